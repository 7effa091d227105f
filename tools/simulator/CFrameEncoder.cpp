#include "tools/simulator/CFrameEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/ByteReader.h"
#include "decode/InverseDct.h"

namespace orvel::sim {

namespace {

// The viewer's colour constants in 16.16 fixed point, as reals.
constexpr double kLumaGain = 76309.0 / 65536.0;
constexpr double kK1 = 117504.0 / 65536.0;   // chroma 1 into byte 0 (blue)
constexpr double kK2 = 138453.0 / 65536.0;   // chroma 2 into byte 2 (red)
constexpr double kK3 = 13954.0 / 65536.0;    // chroma 2 out of green
constexpr double kK4 = 34903.0 / 65536.0;    // chroma 1 out of green

constexpr std::size_t kLumaPlaneLimit = 376320;   // samples of the decoder's luma plane

std::uint8_t ClampByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// C[u][x] = c(u)/2 cos((2x+1)u pi/16): F = C f C^T is the transform whose
// inverse f = C^T F C the decoder's fixed-point inverse approximates; the
// reconstruction below uses that very inverse, so encoder and decoder agree
// on every reference sample. Every
// pass below adds scaled rows of 8, a shape compilers turn into vector code.
struct DctMatrices {
    float c[64];    // c[u * 8 + x]
    float ct[64];   // ct[x * 8 + u]
};

const DctMatrices& Dct()
{
    static const DctMatrices m = [] {
        DctMatrices t{};
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x) {
                const float v = static_cast<float>((u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16));
                t.c[u * 8 + x] = v;
                t.ct[x * 8 + u] = v;
            }
        return t;
    }();
    return m;
}

// out[r][:] = sum_k a[r][k] * b[k][:]
inline void MultiplyRows(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 8; ++r) {
        float acc[8] = {};
        for (int k = 0; k < 8; ++k) {
            const float f = a[r * 8 + k];
            for (int i = 0; i < 8; ++i)
                acc[i] += f * b[k * 8 + i];
        }
        for (int i = 0; i < 8; ++i)
            out[r * 8 + i] = acc[i];
    }
}

void ForwardDct(const float* in, float* out)
{
    float tmp[64];
    MultiplyRows(in, Dct().ct, tmp);    // f C^T
    MultiplyRows(Dct().c, tmp, out);    // C (f C^T)
}

inline int RoundToInt(float v) { return static_cast<int>(v + (v >= 0 ? 0.5f : -0.5f)); }

// MSB-first bits; the decoder reads them as big-endian 16-bit words.
class CBitWriter {
public:
    explicit CBitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    // count <= 32
    void Put(std::uint32_t bits, int count)
    {
        m_acc = (m_acc << count) | (bits & ((std::uint64_t{1} << count) - 1));
        m_count += count;
        if (m_count >= 32) {
            m_count -= 32;
            const auto word = static_cast<std::uint32_t>(m_acc >> m_count);
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                           static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            m_out.insert(m_out.end(), bytes, bytes + 4);
        }
    }

    // Ones fill the last byte, and a byte of ones makes whole words: the
    // decoder never needs them, but every 16-bit word it loads is complete.
    void Finish(std::size_t dataStart)
    {
        if (m_count % 8 != 0)
            Put(0xFF, 8 - m_count % 8);
        for (; m_count > 0; m_count -= 8)
            m_out.push_back(static_cast<std::uint8_t>(m_acc >> (m_count - 8)));
        if ((m_out.size() - dataStart) % 2 != 0)
            m_out.push_back(0xFF);
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_acc = 0;
    int m_count = 0;
};

int MagnitudeSize(int v) { return std::bit_width(static_cast<unsigned>(v < 0 ? -v : v)); }

// A Huffman code, then s bits of the value (T.81 F.1.2: a negative value as v - 1).
inline void PutSymbol(CBitWriter& w, const HuffmanCode& code, int v, int s)
{
    const std::uint32_t value = static_cast<std::uint32_t>(v < 0 ? v - 1 : v) & ((1u << s) - 1);
    w.Put((std::uint32_t{code.code} << s) | value, code.length + s);
}

// One block of quantised coefficients in zig-zag order; last is the position
// of the last non-zero one (0 when there is none), -1 to search for it.
void EncodeBlock(CBitWriter& w, const std::int16_t* zz, int last, int& predictor,
                 const std::array<HuffmanCode, 256>& dc, const std::array<HuffmanCode, 256>& ac)
{
    const int diff = zz[0] - predictor;
    predictor = zz[0];
    const int ds = MagnitudeSize(diff);
    PutSymbol(w, dc[static_cast<std::size_t>(ds)], diff, ds);

    if (last < 0)
        for (last = 63; last > 0 && zz[last] == 0;)
            --last;
    int run = 0;
    for (int e = 1; e <= last; ++e) {
        if (zz[e] == 0) {
            ++run;
            continue;
        }
        for (; run >= 16; run -= 16)
            PutSymbol(w, ac[0xF0], 0, 0);   // ZRL
        const int s = MagnitudeSize(zz[e]);
        PutSymbol(w, ac[static_cast<std::size_t>((run << 4) | s)], zz[e], s);
        run = 0;
    }
    if (last < 63)
        PutSymbol(w, ac[0x00], 0, 0);   // EOB; a block whose last coefficient is set ends without one
}

} // namespace

PlanarPicture PlanarPicture::Filled(int w, int h, std::uint8_t format, std::uint8_t y, std::uint8_t c1, std::uint8_t c2)
{
    PlanarPicture p;
    p.width = w;
    p.height = h;
    p.chromaFormat = format;
    p.luma.assign(static_cast<std::size_t>(w) * h, y);
    const std::size_t chroma = static_cast<std::size_t>(p.ChromaWidth()) * p.ChromaHeight();
    p.chroma1.assign(chroma, c1);
    p.chroma2.assign(chroma, c2);
    return p;
}

YuvColour YuvFromRgb(int r, int g, int b)
{
    // Solve B = Y' + K1 c1, R = Y' + K2 c2, G = Y' - K4 c1 - K3 c2 for Y', c1, c2.
    const double wb = kK4 / kK1;
    const double wr = kK3 / kK2;
    const double yp = (g + wb * b + wr * r) / (1 + wb + wr);
    return {ClampByte(16 + yp / kLumaGain), ClampByte(128 + (b - yp) / kK1), ClampByte(128 + (r - yp) / kK2)};
}

PlanarPicture PlanarFromRgb(const std::uint8_t* rgb, int width, int height, std::uint8_t chromaFormat)
{
    PlanarPicture p = PlanarPicture::Filled(width, height, chromaFormat);
    const int d = ChromaDivisor(chromaFormat);
    std::vector<int> c1(p.chroma1.size()), c2(p.chroma2.size());
    const int cw = p.ChromaWidth();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* px = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            const YuvColour c = YuvFromRgb(px[0], px[1], px[2]);
            p.luma[static_cast<std::size_t>(y) * width + x] = c.y;
            const std::size_t ci = static_cast<std::size_t>(y / d) * cw + x / d;
            if (ci < c1.size()) {
                c1[ci] += c.c1;
                c2[ci] += c.c2;
            }
        }
    for (std::size_t i = 0; i < c1.size(); ++i) {
        p.chroma1[i] = static_cast<std::uint8_t>((c1[i] + d * d / 2) / (d * d));
        p.chroma2[i] = static_cast<std::uint8_t>((c2[i] + d * d / 2) / (d * d));
    }
    return p;
}

namespace {

int TileSize(int extent) { return extent % 16 == 0 ? 16 : extent % 8 == 0 ? 8 : 4; }

// Turns every tw x th tile of a plane by 180 degrees; unit = 2 moves pixel pairs.
void RotatePlane(std::vector<std::uint8_t>& plane, int width, int height, int tw, int th, int unit)
{
    std::vector<std::uint8_t> out(plane);
    for (int ty = 0; ty + th <= height; ty += th)
        for (int tx = 0; tx + tw <= width; tx += tw)
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const int rx = tw - unit - (x / unit) * unit + x % unit;
                    const int ry = th - 1 - y;
                    out[static_cast<std::size_t>(ty + ry) * width + tx + rx] =
                        plane[static_cast<std::size_t>(ty + y) * width + tx + x];
                }
    plane.swap(out);
}

} // namespace

void RotateTiles(PlanarPicture& p)
{
    const int d = ChromaDivisor(p.chromaFormat);
    const int f = TileSize(p.width);
    const int g = TileSize(p.height);
    RotatePlane(p.luma, p.width, p.height, f, g, 2);
    // A chroma sample covers D x D pixels, whole pixel pairs that move together.
    const int cf = std::max(1, f / d);
    const int cg = std::max(1, g / d);
    RotatePlane(p.chroma1, p.ChromaWidth(), p.ChromaHeight(), cf, cg, 1);
    RotatePlane(p.chroma2, p.ChromaWidth(), p.ChromaHeight(), cf, cg, 1);
}

bool CFrameEncoder::IsCodableSize(int width, int height, std::uint8_t chromaFormat)
{
    const int d = ChromaDivisor(chromaFormat);
    if (d == 0 || width <= 0 || height <= 0 || width > kFrameCodecMaxWidth || height > kFrameCodecMaxHeight)
        return false;
    // The decoder's block-to-raster conversion lines up only for these widths.
    if (width % (8 * d) != 0 || height % d != 0)
        return false;
    return static_cast<std::size_t>(RoundUp8(width)) * RoundUp8(height) <= kLumaPlaneLimit;
}

const PlanarPicture& CFrameEncoder::Reconstruction() const
{
    if (!m_reconStale)
        return m_recon;
    // Cut the padding off the planes of the last frame.
    m_recon = PlanarPicture::Filled(m_reconWidth, m_reconHeight, m_reconFormat);
    const Plane* planes = m_reconInReference ? m_refRecon : m_work;
    std::vector<std::uint8_t>* dst[3] = {&m_recon.luma, &m_recon.chroma1, &m_recon.chroma2};
    const int widths[3] = {m_recon.width, m_recon.ChromaWidth(), m_recon.ChromaWidth()};
    const int heights[3] = {m_recon.height, m_recon.ChromaHeight(), m_recon.ChromaHeight()};
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < heights[i]; ++y)
            std::memcpy(dst[i]->data() + static_cast<std::size_t>(y) * widths[i],
                        planes[i].samples.data() + static_cast<std::size_t>(y) * planes[i].width,
                        static_cast<std::size_t>(widths[i]));
    m_reconStale = false;
    return m_recon;
}

bool CFrameEncoder::HasReferenceFor(const PlanarPicture& p) const
{
    return m_hasReference && m_refWidth == p.width && m_refHeight == p.height && m_refFormat == p.chromaFormat;
}

namespace {

bool BlocksEqual(const std::uint8_t* a, const std::uint8_t* b, int stride)
{
    for (int y = 0; y < 8; ++y, a += stride, b += stride) {
        std::uint64_t u = 0;
        std::uint64_t v = 0;
        std::memcpy(&u, a, 8);
        std::memcpy(&v, b, 8);
        if (u != v)
            return false;
    }
    return true;
}

void CopyBlock(const std::uint8_t* from, std::uint8_t* to, int stride)
{
    for (int y = 0; y < 8; ++y, from += stride, to += stride)
        std::memcpy(to, from, 8);
}

} // namespace

void CFrameEncoder::PadPlane(const std::vector<std::uint8_t>& src, int w, int h, Plane& out)
{
    out.width = RoundUp8(w);
    out.height = RoundUp8(h);
    out.samples.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = src.data() + static_cast<std::size_t>(std::min(y, h - 1)) * w;
        std::uint8_t* dst = out.samples.data() + static_cast<std::size_t>(y) * out.width;
        std::memcpy(dst, row, static_cast<std::size_t>(w));
        std::memset(dst + w, row[w - 1], static_cast<std::size_t>(out.width - w));
    }
}

std::vector<std::uint8_t> CFrameEncoder::Encode(const PlanarPicture& input, std::uint8_t frameKind, int quality,
                                                bool blockRotated)
{
    if (!IsCodableSize(input.width, input.height, input.chromaFormat))
        throw std::logic_error("CFrameEncoder: a picture size the codec cannot carry");
    const std::size_t chromaSamples = static_cast<std::size_t>(input.ChromaWidth()) * input.ChromaHeight();
    if (input.luma.size() != static_cast<std::size_t>(input.width) * input.height ||
        input.chroma1.size() != chromaSamples || input.chroma2.size() != chromaSamples)
        throw std::logic_error("CFrameEncoder: planes that do not match the picture size");
    const bool inter = frameKind == kFrameKindInter;
    const bool intra = frameKind == kFrameKindIntra;
    if (inter && !HasReferenceFor(input))
        throw std::logic_error("CFrameEncoder: an inter frame without a matching intra frame before it");
    quality = std::clamp(quality, 0, 255);

    PlanarPicture rotated;
    if (blockRotated) {
        rotated = input;
        RotateTiles(rotated);
    }
    const PlanarPicture& pic = blockRotated ? rotated : input;
    // Blocks whose source equals the last intra frame's reuse its coding: zero
    // differences in inter frames, its coefficients in the others.
    const bool reuse = HasReferenceFor(pic) && m_refQuality == quality;

    PadPlane(pic.luma, pic.width, pic.height, m_src[0]);
    PadPlane(pic.chroma1, pic.ChromaWidth(), pic.ChromaHeight(), m_src[1]);
    PadPlane(pic.chroma2, pic.ChromaWidth(), pic.ChromaHeight(), m_src[2]);
    std::vector<std::uint8_t> same[3];
    for (int i = 0; i < 3; ++i) {
        const Plane& s = m_src[i];
        m_work[i].width = s.width;
        m_work[i].height = s.height;
        // Reused blocks reconstruct as the reference: start from a copy of it.
        if (reuse)
            m_work[i].samples = m_refRecon[i].samples;
        else
            m_work[i].samples.resize(s.samples.size());
        if (intra)
            m_workCoefficients[i].resize(s.samples.size());
        const int pbw = s.width / 8;
        same[i].assign(s.samples.size() / 64, 0);
        for (std::size_t b = 0; reuse && b < same[i].size(); ++b) {
            const std::size_t at = b / pbw * 8 * s.width + b % pbw * 8;
            same[i][b] = BlocksEqual(&s.samples[at], &m_refSource[i].samples[at], s.width);
        }
    }

    // Header; width and height + 1000 mark a block-rotated picture.
    std::vector<std::uint8_t> out(kFrameCodecHeaderBytes);
    const int marker = blockRotated ? 1000 : 0;
    PutU16(out.data(), static_cast<std::uint16_t>(pic.width + marker));
    PutU16(out.data() + 2, static_cast<std::uint16_t>(pic.height + marker));
    out[4] = pic.chromaFormat;
    out[5] = frameKind;
    out[6] = static_cast<std::uint8_t>(quality);

    // The BlockChangeMap: a set bit makes the decoder add the reference block.
    const Plane& luma = m_src[0];
    const int bw = luma.width / 8;
    m_lumaBlocks = bw * (luma.height / 8);
    m_differenceBlocks = 0;
    std::vector<std::uint8_t> difference(static_cast<std::size_t>(m_lumaBlocks), 0);
    if (inter) {
        const std::size_t mapAt = out.size();
        out.resize(mapAt + BlockChangeMapBytes(pic.width, pic.height), 0);
        for (int b = 0; b < m_lumaBlocks; ++b) {
            bool small = same[0][static_cast<std::size_t>(b)] != 0;
            if (!small) {
                const std::size_t at0 = static_cast<std::size_t>(b / bw) * 8 * luma.width + b % bw * 8;
                int sad = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const std::size_t at = at0 + static_cast<std::size_t>(y) * luma.width + x;
                        sad += std::abs(luma.samples[at] - m_refRecon[0].samples[at]);
                    }
                small = sad <= 64 * kDifferenceMeanAbs;
            }
            if (small) {
                difference[static_cast<std::size_t>(b)] = 1;
                out[mapAt + static_cast<std::size_t>(b / 8)] |= static_cast<std::uint8_t>(1u << (b % 8));
                ++m_differenceBlocks;
            }
        }
    }

    const InverseDctKernels& idct = InverseDct();
    const std::size_t dataStart = out.size();
    CBitWriter w(out);
    for (int plane = 0; plane < 3; ++plane) {
        const bool chroma = plane > 0;
        const auto& quant = QuantTable(chroma ? CodecPlane::Chroma : CodecPlane::Luma, quality);
        const auto& dc = StandardHuffmanCodes(chroma ? HuffmanTableId::ChromaDc : HuffmanTableId::LumaDc);
        const auto& ac = StandardHuffmanCodes(chroma ? HuffmanTableId::ChromaAc : HuffmanTableId::LumaAc);
        float reciprocal[64];
        for (int k = 0; k < 64; ++k)
            reciprocal[k] = 1.0f / static_cast<float>(quant[static_cast<std::size_t>(k)]);

        const Plane& s = m_src[plane];
        const Plane& ref = m_refRecon[plane];
        Plane& r = m_work[plane];
        const int pbw = s.width / 8;
        const int blocks = pbw * (s.height / 8);
        int predictor = 0;   // reset for every plane
        for (int b = 0; b < blocks; ++b) {
            const std::size_t at0 = static_cast<std::size_t>(b / pbw) * 8 * s.width + b % pbw * 8;
            // Chroma of an inter frame is always a difference; luma where the map says so.
            const bool predicted = inter && (chroma || difference[static_cast<std::size_t>(b)]);
            std::int16_t* zz = nullptr;
            std::int16_t local[64];
            if (intra)
                zz = &m_workCoefficients[plane][static_cast<std::size_t>(b) * 64];
            else
                zz = local;

            if (same[plane][static_cast<std::size_t>(b)]) {
                static constexpr std::int16_t kZero[64] = {};
                if (predicted) {
                    EncodeBlock(w, kZero, 0, predictor, dc, ac);
                } else {
                    std::copy_n(&m_refCoefficients[plane][static_cast<std::size_t>(b) * 64], 64, zz);
                    EncodeBlock(w, zz, -1, predictor, dc, ac);
                }
                continue;   // m_work holds the reference block already

            }

            float block[64];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const std::size_t at = at0 + static_cast<std::size_t>(y) * s.width + x;
                    block[y * 8 + x] = static_cast<float>(s.samples[at]) -
                                       (predicted ? static_cast<float>(ref.samples[at]) : 0.0f);
                }
            float coef[64];
            ForwardDct(block, coef);
            std::int16_t dequant[64];
            int last = 0;
            for (int k = 0; k < 64; ++k) {
                // AC sizes stop at 10 bits; DC differences then fit the 11 of the DC tables.
                const int q = std::clamp(RoundToInt(coef[k] * reciprocal[k]), -1023, 1023);
                const int z = kNaturalToZigZag[static_cast<std::size_t>(k)];
                zz[z] = static_cast<std::int16_t>(q);
                dequant[k] = static_cast<std::int16_t>(q * quant[static_cast<std::size_t>(k)]);
                last = q != 0 && z > last ? z : last;
            }
            EncodeBlock(w, zz, last, predictor, dc, ac);
            if (predicted && last == 0 && zz[0] == 0) {
                CopyBlock(&ref.samples[at0], &r.samples[at0], s.width);
                continue;
            }

            std::int16_t refBlock[64];
            std::int16_t pixels[64];
            if (predicted)
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        refBlock[y * 8 + x] = ref.samples[at0 + static_cast<std::size_t>(y) * s.width + x];
            idct.transformAdd(dequant, predicted ? refBlock : nullptr, pixels);   // clamps to 0..255
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    r.samples[at0 + static_cast<std::size_t>(y) * s.width + x] =
                        static_cast<std::uint8_t>(pixels[y * 8 + x]);
        }
    }
    w.Finish(dataStart);

    m_reconWidth = pic.width;
    m_reconHeight = pic.height;
    m_reconFormat = pic.chromaFormat;
    m_reconInReference = intra;
    m_reconStale = true;
    // An intra frame becomes the reference.
    if (intra) {
        for (int i = 0; i < 3; ++i) {
            std::swap(m_refRecon[i], m_work[i]);
            std::swap(m_refSource[i], m_src[i]);
            std::swap(m_refCoefficients[i], m_workCoefficients[i]);
        }
        m_refWidth = pic.width;
        m_refHeight = pic.height;
        m_refFormat = pic.chromaFormat;
        m_refQuality = quality;
        m_hasReference = true;
    }
    return out;
}

} // namespace orvel::sim
