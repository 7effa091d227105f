#include "decode/FrameCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/ByteReader.h"
#include "decode/ColourConvert.h"
#include "decode/FrameBitReader.h"
#include "decode/FrameCodecTables.h"
#include "decode/HuffmanDecoder.h"
#include "decode/InverseDct.h"

namespace orvel {

std::optional<FrameCodecHeader> ParseFrameCodecHeader(std::span<const std::uint8_t> payload)
{
    const ByteReader r(payload);
    if (!r.Has(0, kFrameCodecHeaderBytes))
        return std::nullopt;
    FrameCodecHeader h;
    h.width = r.U16(0);         // 0: width
    h.height = r.U16(2);        // 2: height
    h.chromaFormat = r.U8(4);   // 4: ChromaFormat
    h.frameKind = r.U8(5);      // 5: FrameKind
    h.quality = r.U8(6);        // 6: quality
    if (h.width > kFrameCodecMaxWidth || h.height > kFrameCodecMaxHeight)
        return std::nullopt;
    // Refused as well, though the recorder never writes them: an empty
    // picture has nothing to show, and other formats have no chroma divisor.
    if (h.width == 0 || h.height == 0 || ChromaDivisor(h.chromaFormat) == 0)
        return std::nullopt;
    h.mapBytes = h.frameKind == kFrameKindInter ? BlockChangeMapBytes(h.width, h.height) : 0;
    if (!r.Has(kFrameCodecHeaderBytes, h.mapBytes))  // 7: BlockChangeMap, cut short
        return std::nullopt;
    h.dataOffset = kFrameCodecHeaderBytes + h.mapBytes;
    return h;
}

FrameCodec::FrameCodec()
    : m_luma(ReferencePlanes::kLumaSamples),
      m_chroma1(ReferencePlanes::kChromaSamples),
      m_chroma2(ReferencePlanes::kChromaSamples)
{
    // The shared decoding tables are built here, once per process, rather
    // than inside the first frame.
    StandardHuffmanDecodeTable(HuffmanTableId::LumaDc);
}

void FrameCodec::SetGeometry(const FrameCodecHeader& h)
{
    if (h.width == m_width && h.height == m_height && h.chromaFormat == m_chromaFormat)
        return;
    m_width = h.width;
    m_height = h.height;
    m_chromaFormat = h.chromaFormat;
    m_divisor = ChromaDivisor(h.chromaFormat);
    m_w8 = RoundUp8(h.width);
    m_h8 = RoundUp8(h.height);
    m_cw8 = RoundUp8(h.width / m_divisor);
    m_ch8 = RoundUp8(h.height / m_divisor);
    m_lumaBlocks = static_cast<std::size_t>(m_w8) * static_cast<std::size_t>(m_h8) / 64;
    m_chromaBlocks = static_cast<std::size_t>(m_cw8) * static_cast<std::size_t>(m_ch8) / 64;
    // Pictures beyond the standard plane size (720 x 560 rounds to 403,200
    // luma samples) get larger planes instead of being refused.
    const std::size_t luma = m_lumaBlocks * 64, chroma = std::max<std::size_t>(m_chromaBlocks * 64, 64);
    if (m_luma.size() < luma)
        m_luma.resize(luma);
    if (m_chroma1.size() < chroma) {
        m_chroma1.resize(chroma);
        m_chroma2.resize(chroma);
    }
}

void FrameCodec::DecodePlanes(const FrameCodecHeader& h, std::span<const std::uint8_t> payload,
                              const ReferencePlanes* refs, const Planes& out)
{
    const bool inter = refs != nullptr;
    if (inter) {
        m_blockChanged.resize(m_lumaBlocks);
        const std::uint8_t* map = payload.data() + kFrameCodecHeaderBytes;
        for (std::size_t i = 0; i < m_lumaBlocks; ++i)
            m_blockChanged[i] = static_cast<std::uint8_t>((map[i >> 3] >> (i & 7)) & 1);
    }

    FrameBitReader bits;
    bits.Reset(payload.subspan(h.dataOffset));
    const InverseDctKernels& idct = InverseDct();
    // Once a block has read past the payload's end every later block is left
    // with zero coefficients: decoding stops cleanly, the picture stays defined.
    bool stopped = false;
    // Zero between blocks: each block clears only the rows it wrote.
    alignas(16) std::int16_t coef[64] = {};

    auto plane = [&](std::int16_t* dst, std::size_t blocks, HuffmanTableId dcId, HuffmanTableId acId,
                     CodecPlane kind, const std::int16_t* ref, const std::uint8_t* flags) {
        const HuffmanDecodeTable& dc = StandardHuffmanDecodeTable(dcId);
        const HuffmanDecodeTable& ac = StandardHuffmanDecodeTable(acId);
        const std::uint16_t* quant = QuantTable(kind, h.quality).data();
        std::int16_t predictor = 0;  // reset at the start of every plane
        for (std::size_t i = 0; i < blocks; ++i) {
            const std::int16_t* blockRef = ref && (!flags || flags[i]) ? ref + 64 * i : nullptr;
            std::int16_t* block = dst + 64 * i;
            if (stopped) {
                idct.dcOnlyAdd(0, blockRef, block);
                continue;
            }
            const unsigned rows = DecodeCodecBlock(bits, dc, ac, predictor, quant, coef);
            stopped = bits.PastEnd();
            if (rows)
                idct.transformAddRows(coef, rows, blockRef, block);
            else
                idct.dcOnlyAdd(coef[0], blockRef, block);
            for (unsigned written = rows | 1; written != 0; written &= written - 1)
                std::memset(coef + 8 * std::countr_zero(written), 0, 8 * sizeof coef[0]);
        }
    };

    plane(out.luma, m_lumaBlocks, HuffmanTableId::LumaDc, HuffmanTableId::LumaAc, CodecPlane::Luma,
          inter ? refs->luma.data() : nullptr, inter ? m_blockChanged.data() : nullptr);
    plane(out.chroma1, m_chromaBlocks, HuffmanTableId::ChromaDc, HuffmanTableId::ChromaAc, CodecPlane::Chroma,
          inter ? refs->chroma1.data() : nullptr, nullptr);
    plane(out.chroma2, m_chromaBlocks, HuffmanTableId::ChromaDc, HuffmanTableId::ChromaAc, CodecPlane::Chroma,
          inter ? refs->chroma2.data() : nullptr, nullptr);

    if (m_chromaBlocks == 0) {
        // A picture narrower or lower than D pixels has no chroma blocks; it
        // is shown with neutral chroma from one stand-in block.
        std::fill_n(out.chroma1, 64, std::int16_t{128});
        std::fill_n(out.chroma2, 64, std::int16_t{128});
    }
}

namespace {

// Row y of the picture in the block-major planes.
struct RowGeometry {
    int lumaBlocksPerRow, chromaBlocksPerRow, chromaWidth, chromaHeight, divisor;

    // The group of rows from y (a multiple of D) that share a chroma row.
    ColourRow Row(const std::int16_t* luma, const std::int16_t* c1, const std::int16_t* c2, int width, int height,
                  int y) const
    {
        // Chroma rows past the plane (heights not a multiple of 8 * D) repeat its last row.
        const int cy = std::min(y / divisor, chromaHeight - 1);
        const std::size_t lumaAt = (static_cast<std::size_t>(y >> 3) * static_cast<std::size_t>(lumaBlocksPerRow)) * 64 +
                                   static_cast<std::size_t>(y & 7) * 8;
        const std::size_t chromaAt =
            (static_cast<std::size_t>(cy >> 3) * static_cast<std::size_t>(chromaBlocksPerRow)) * 64 +
            static_cast<std::size_t>(cy & 7) * 8;
        ColourRow row;
        row.luma = luma + lumaAt;
        row.chroma1 = c1 + chromaAt;
        row.chroma2 = c2 + chromaAt;
        row.width = width;
        row.divisor = divisor;
        row.chromaWidth = chromaWidth;
        row.rows = std::min(divisor, height - y);
        return row;
    }
};

RowGeometry Geometry(int w8, int cw8, int ch8, std::size_t chromaBlocks, int divisor)
{
    const bool standIn = chromaBlocks == 0;
    return {w8 / 8, standIn ? 1 : cw8 / 8, standIn ? 8 : cw8, standIn ? 8 : ch8, divisor};
}

}  // namespace

void FrameCodec::ConvertYuy2(const FrameCodecHeader& h, const Planes& in)
{
    const std::size_t rowBytes = static_cast<std::size_t>(h.width) * 2;
    m_output.resize(rowBytes * static_cast<std::size_t>(h.height));
    const RowGeometry g = Geometry(m_w8, m_cw8, m_ch8, m_chromaBlocks, m_divisor);
    const ColourKernels& k = ColourConvert();
    const auto stride = static_cast<std::ptrdiff_t>(rowBytes);
    for (int y = 0; y < h.height; y += m_divisor)
        k.yuy2(g.Row(in.luma, in.chroma1, in.chroma2, h.width, h.height, y),
               m_output.data() + rowBytes * static_cast<std::size_t>(y), stride);
}

void FrameCodec::ConvertRgb(const FrameCodecHeader& h, const Planes& in)
{
    const std::size_t w = static_cast<std::size_t>(h.width);
    const std::size_t rowBytes = w * 3;
    m_output.resize(rowBytes * static_cast<std::size_t>(h.height));
    m_lumaCopySize = w * static_cast<std::size_t>(h.height);
    if (m_lumaCopy.size() < m_lumaCopySize)
        m_lumaCopy.resize(m_lumaCopySize);
    const RowGeometry g = Geometry(m_w8, m_cw8, m_ch8, m_chromaBlocks, m_divisor);
    const ColourKernels& k = ColourConvert();
    // Picture row y lands in output row height - 1 - y: bottom row first.
    for (int y = 0; y < h.height; y += m_divisor)
        k.rgb(g.Row(in.luma, in.chroma1, in.chroma2, h.width, h.height, y),
              m_output.data() + rowBytes * static_cast<std::size_t>(h.height - 1 - y),
              -static_cast<std::ptrdiff_t>(rowBytes), m_lumaCopy.data() + w * static_cast<std::size_t>(y),
              static_cast<std::ptrdiff_t>(w));
}

int FrameCodec::Decode(std::span<const std::uint8_t> payload, FrameOutputFormat format, ReferencePlanes* references,
                       FramePicture& picture)
{
    // Formats other than 1 and 2 are refused like a bad header, before any work.
    if (format != FrameOutputFormat::Yuy2 && format != FrameOutputFormat::Rgb24)
        return kResultRefused;
    const std::optional<FrameCodecHeader> header = ParseFrameCodecHeader(payload);
    if (!header)
        return kResultRefused;
    const FrameCodecHeader& h = *header;
    const bool inter = h.frameKind == kFrameKindInter;
    const bool refsComplete = references && references->Complete();
    // Checked before decoding: the outcome is the same, the output untouched.
    if (inter && !refsComplete)
        return kResultNoReference;

    SetGeometry(h);
    const std::size_t lumaSamples = m_lumaBlocks * 64, chromaSamples = m_chromaBlocks * 64;
    auto fit = [](std::vector<std::int16_t>& v, std::size_t n) {
        if (v.size() < n)
            v.resize(n);  // planes too small for this picture are enlarged (zero-filled)
    };
    // An intra picture that replaces a complete set is decoded straight into
    // it, sparing the copy; one without chroma blocks keeps the stand-in
    // chroma in the codec's own planes and the set's chroma as it was.
    const bool intoReferences = h.frameKind == kFrameKindIntra && refsComplete && m_chromaBlocks > 0;
    if (inter || intoReferences) {
        fit(references->luma, lumaSamples);
        fit(references->chroma1, chromaSamples);
        fit(references->chroma2, chromaSamples);
    }
    const Planes planes = intoReferences
                              ? Planes{references->luma.data(), references->chroma1.data(), references->chroma2.data()}
                              : Planes{m_luma.data(), m_chroma1.data(), m_chroma2.data()};
    DecodePlanes(h, payload, inter ? references : nullptr, planes);

    if (h.frameKind == kFrameKindIntra && refsComplete && !intoReferences) {
        fit(references->luma, lumaSamples);
        std::copy_n(m_luma.data(), lumaSamples, references->luma.data());
    }

    if (format == FrameOutputFormat::Yuy2)
        ConvertYuy2(h, planes);
    else
        ConvertRgb(h, planes);
    picture.pixels = m_output.data();
    picture.size = m_output.size();
    picture.width = h.width;
    picture.height = h.height;
    picture.frameKind = h.frameKind;
    return kResultOk;
}

}  // namespace orvel
