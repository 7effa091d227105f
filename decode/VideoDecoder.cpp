/*
 * Turns one recorded frame into a picture: frame types above 16 go to the own frame codec, and the
 * rest start with a bitmap header whose FourCC picks the MP42 or MJPG path through one
 * VideoCodecInterface connection. Each path hands back a pointer and a header, writing into the
 * decoder's own buffers (m_output, m_picture) or taking the frame codec's pixels, and refreshes
 * m_lumaView with a luma copy. MJPG pictures whose height marks a field-packed layout are unpacked
 * into 4:1:0 planes, optionally patched block by block from a repeat picture, then converted. A
 * pointer into m_output or m_picture is overwritten by the next decode that writes that buffer.
 */
#include "decode/VideoDecoder.h"

#include <algorithm>
#include <cstring>

#include "base/Trace.h"
#include "decode/VideoPixel.h"

namespace orvel {

namespace {

// Every payload of frame types up to 16 begins with a bitmap header of this size; shorter payloads
// are refused before parsing.
constexpr std::size_t kCompressedHeaderBytes = BitmapInfoHeader::kSize;
// MP42 compressed data starts at byte 40 of the payload; DecodeMp42 needs at least one byte beyond
// it.
constexpr std::size_t kMp42DataOffset = 40;
constexpr std::size_t kMjpgDataOffset = 44;   // four bytes after the header are skipped

// The header's FourCC as text in upper case (ASCII letters only).
std::uint32_t UpperFourCC(std::uint32_t fourcc)
{
    // Works byte by byte, lowest byte first; only a to z change, so 'mp42' becomes 'MP42' and
    // digits pass through unchanged.
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        auto c = static_cast<std::uint8_t>(fourcc >> (8 * i));
        if (c >= 'a' && c <= 'z')
            c = static_cast<std::uint8_t>(c - 'a' + 'A');
        out |= static_cast<std::uint32_t>(c) << (8 * i);
    }
    return out;
}

// Writes only biSize, size, planes, bit count, compression and image size; other fields keep what
// the caller's header held. Example: 720 x 560 gives 1,209,600 bytes as RGB24 and 806,400 as YUY2.
void SetPictureHeader(BitmapInfoHeader& h, int width, int height, int outputFormat)
{
    const bool rgb = outputFormat == VideoDecoder::kOutputRgb24;
    h.biSize = BitmapInfoHeader::kSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = rgb ? 24 : 16;
    h.biCompression = rgb ? 0 : kFourCCYuy2;
    h.biSizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * (rgb ? 3 : 2);
}

// A full header as the decompressor's format query gives it.
BitmapInfoHeader PictureHeader(int width, int height, int outputFormat)
{
    // Starts from a default header, so the fields SetPictureHeader leaves alone take their
    // defaults.
    BitmapInfoHeader h;
    SetPictureHeader(h, width, height, outputFormat);
    return h;
}

// YUY2 pairs to 24-bit pixels, bottom row first.
void Yuy2ToRgb(const std::uint8_t* yuy2, int width, int height, std::uint8_t* rgb)
{
    const std::size_t w = static_cast<std::size_t>(width);
    // Each 4-byte group Y0 U Y1 V gives two pixels sharing U and V; source row y lands in output
    // row height-1-y.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = yuy2 + static_cast<std::size_t>(y) * w * 2;
        std::uint8_t* d = rgb + static_cast<std::size_t>(height - 1 - y) * w * 3;
        for (int x = 0; x < width; x += 2, s += 4, d += 6) {
            video::YuvToRgb(s[0], s[1], s[3], d);
            video::YuvToRgb(s[2], s[1], s[3], d + 3);
        }
    }
}

// 4:1:0 planar (each chroma sample covers 4 x 4 pixels) to YUY2 or 24-bit
// pixels, bottom row first.
void PlanarToOutput(const std::uint8_t* planar, int width, int lines, int outputFormat, std::uint8_t* out)
{
    // The planar buffer holds width x lines luma bytes, then plane 1 and plane 2, each width/4 x
    // lines/4. Example: 640 x 480 puts plane 1 at 307,200 and plane 2 at 326,400.
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t cw = w / 4;
    const std::uint8_t* c1 = planar + w * static_cast<std::size_t>(lines);
    const std::uint8_t* c2 = c1 + cw * static_cast<std::size_t>(lines / 4);
    for (int y = 0; y < lines; ++y) {
        const std::uint8_t* luma = planar + static_cast<std::size_t>(y) * w;
        // Luma rows 0 to 3 share chroma row 0, and x/4 picks the sample within it, so pixels 0 to
        // 3 share one.
        const std::size_t chromaRow = static_cast<std::size_t>(y / 4) * cw;
        // YUY2 stays top row first; x is even, so a pair never straddles two chroma samples.
        if (outputFormat == VideoDecoder::kOutputYuy2) {
            std::uint8_t* d = out + static_cast<std::size_t>(y) * w * 2;
            for (std::size_t x = 0; x < w; x += 2, d += 4) {
                d[0] = luma[x];
                d[1] = c1[chromaRow + x / 4];
                d[2] = luma[x + 1];
                d[3] = c2[chromaRow + x / 4];
            }
        } else {
            // RGB is written bottom row first, one conversion per pixel.
            std::uint8_t* d = out + static_cast<std::size_t>(lines - 1 - y) * w * 3;
            for (std::size_t x = 0; x < w; ++x, d += 3)
                video::YuvToRgb(luma[x], c1[chromaRow + x / 4], c2[chromaRow + x / 4], d);
        }
    }
}

} // namespace

bool RepeatPictureToOutput(std::span<const std::uint8_t> planar, int width, int lines, int outputFormat,
                           std::vector<std::uint8_t>& out, BitmapInfoHeader& header)
{
    // Width and lines must be multiples of 4 so that the 4 x 4 chroma grid covers the picture
    // exactly.
    if (width <= 0 || lines <= 0 || width % 4 != 0 || lines % 4 != 0 ||
        (outputFormat != VideoDecoder::kOutputYuy2 && outputFormat != VideoDecoder::kOutputRgb24))
        return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(lines);
    // Input must hold luma plus two planes of a sixteenth each, pixels x 9/8: 640 x 480 needs
    // 345,600 bytes.
    if (pixels > VideoDecoder::kLumaCopyBytes || planar.size() < pixels * 9 / 8)
        return false;
    // out is resized to exactly twice (YUY2) or three times (RGB24) the pixel count.
    out.resize(pixels * (outputFormat == VideoDecoder::kOutputYuy2 ? 2 : 3));
    PlanarToOutput(planar.data(), width, lines, outputFormat, out.data());
    SetPictureHeader(header, width, lines, outputFormat);
    return true;
}

bool UnpackFieldPicture(std::span<const std::uint8_t> yuy2, int width, int headerLines,
                        std::span<std::uint8_t> planar)
{
    // Only sizes IsFieldPackedSize accepts follow the fixed layout below; s scales every row count
    // in it.
    if (!IsFieldPackedSize(width, headerLines))
        return false;
    const int s = headerLines / VideoDecoder::kFieldLinesSingle;   // 1 or 2: row numbers scale
    const int lines = FieldPictureLines(headerLines);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t rowBytes = 2 * w;
    const std::size_t cw = w / 4;
    const std::size_t chromaBytes = cw * static_cast<std::size_t>(lines / 4);
    // Needs the whole decoded YUY2 picture and room for luma plus both chroma planes.
    if (yuy2.size() < rowBytes * static_cast<std::size_t>(headerLines) ||
        planar.size() < w * static_cast<std::size_t>(lines) + 2 * chromaBytes)
        return false;

    auto row = [&](int r) { return yuy2.data() + static_cast<std::size_t>(r) * rowBytes; };
    std::uint8_t* luma = planar.data();
    std::uint8_t* c1 = luma + w * static_cast<std::size_t>(lines);
    std::uint8_t* c2 = c1 + chromaBytes;
    // For s = 1: luma rows 0 to 134 are the Y bytes of decoded rows 0 to 134, rows 135 to 238 come
    // from the U and V bytes of decoded rows 0 to 103, and chroma uses decoded rows 104 to 135.
    const int lumaRows = 135 * s;      // from the Y bytes
    const int packedRows = 104 * s;    // luma rows carried in U/V bytes
    const int chromaTop = 32 * s;      // chroma rows from whole first halves

    for (int r = 0; r < lumaRows; ++r) {
        const std::uint8_t* src = row(r);
        std::uint8_t* dst = luma + static_cast<std::size_t>(r) * w;
        for (std::size_t x = 0; x < w; ++x)
            dst[x] = src[2 * x];
    }
    for (int k = 0; k < packedRows; ++k) {
        const std::uint8_t* src = row(k);
        std::uint8_t* dst = luma + static_cast<std::size_t>(lumaRows + k) * w;
        // Each decoded row yields one luma row: its U bytes fill the left half, its V bytes the
        // right half.
        for (std::size_t i = 0; i < w / 2; ++i) {
            dst[i] = src[4 * i + 1];
            dst[w / 2 + i] = src[4 * i + 3];
        }
    }
    // The layout carries one (or two) luma rows fewer than the picture has.
    std::memset(luma + static_cast<std::size_t>(lumaRows + packedRows) * w, 0,
                static_cast<std::size_t>(lines - lumaRows - packedRows) * w);

    // U bytes of bytes [from, from + count) of decoded row r into plane 1 at
    // dst, V bytes into plane 2.
    auto chroma = [&](int r, std::size_t from, std::size_t count, std::size_t dst) {
        // count bytes hold count/4 YUYV groups, so a w-byte span gives cw samples to each plane
        // and a half span cw/2.
        const std::uint8_t* src = row(r) + from;
        for (std::size_t i = 0; i < count / 4; ++i) {
            c1[dst + i] = src[4 * i + 1];
            c2[dst + i] = src[4 * i + 3];
        }
    };
    // Chroma rows 0 to 32s-1 come whole from the first w bytes of decoded rows 104s to 136s-1.
    for (int j = 0; j < chromaTop; ++j)
        chroma(packedRows + j, 0, w, static_cast<std::size_t>(j) * cw);
    // The rest comes in half-row pieces: bytes [w, 1.5w) of the 32s chroma
    // rows' sources, then bytes [1.5w, 2w) of the first 24s of them; they fill
    // the left halves of chroma rows 32s.. 60s-1, then the right halves.
    const int half = 28 * s;
    // For s = 1: p 0 to 27 fill left halves of chroma rows 32 to 59 from rows 104 to 131; p 28 to
    // 31 fill right halves of rows 32 to 35 from rows 132 to 135; p 32 to 55 fill right halves of
    // rows 36 to 59 from bytes [1.5w, 2w) of rows 104 to 127.
    for (int p = 0; p < 2 * half; ++p) {
        const bool first = p < chromaTop;
        const int r = packedRows + (first ? p : p - chromaTop);
        const std::size_t from = first ? w : w + w / 2;
        const int dstRow = chromaTop + (p < half ? p : p - half);
        const std::size_t dstCol = p < half ? 0 : cw / 2;
        chroma(r, from, w / 2, static_cast<std::size_t>(dstRow) * cw + dstCol);
    }
    return true;
}

// Buffers get their sizes once here; the decode paths write into them without growing them, except
// m_temporary.
VideoDecoder::VideoDecoder()
    : m_output(kOutputBytes), m_picture(kPictureBytes), m_lumaCopy(kLumaCopyBytes)
{
}

bool VideoDecoder::DecodeFrame(int frameType, std::span<const std::uint8_t> payload, int outputFormat,
                               const std::uint8_t*& picture, BitmapInfoHeader& header,
                               const References* references)
{
    // Types above 16 carry the own codec's payload with no bitmap header; every other type,
    // negative ones included, must start with one.
    if (frameType > 16)
        return DecodeOwnCodec(payload, outputFormat, picture, header, references);

    if (payload.size() < kCompressedHeaderBytes)
        return false;
    const BitmapInfoHeader in = BitmapInfoHeader::Parse(payload);
    // The MP42 test ignores letter case; every other FourCC goes to the MJPG path, which accepts
    // only an exact upper-case MJPG.
    if (UpperFourCC(in.biCompression) == kFourCCMp42)
        return DecodeMp42(in, payload, outputFormat, picture, header);
    return DecodeMjpg(in, payload, outputFormat, picture, header, references);
}

bool VideoDecoder::DecodeOwnCodec(std::span<const std::uint8_t> payload, int outputFormat,
                                  const std::uint8_t*& picture, BitmapInfoHeader& header,
                                  const References* references)
{
    // Only the two known formats pass, since the value is cast straight to FrameOutputFormat.
    if (outputFormat != kOutputYuy2 && outputFormat != kOutputRgb24)
        return false;
    FramePicture result;
    // Without References the frame codec receives nullptr instead of reference planes.
    if (m_frameCodec.Decode(payload, static_cast<FrameOutputFormat>(outputFormat),
                            references != nullptr ? references->planes : nullptr, result) != FrameCodec::kResultOk)
        return false;
    picture = result.pixels;
    SetPictureHeader(header, result.width, result.height, outputFormat);   // other fields stay the caller's
    // Only RGB output refreshes m_lumaView here; after a YUY2 decode it still shows what the
    // previous decode set.
    if (outputFormat == kOutputRgb24)
        m_lumaView = m_frameCodec.LumaCopy();
    return true;
}

bool VideoDecoder::DecodeMp42(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload,
                              int outputFormat, const std::uint8_t*& picture, BitmapInfoHeader& header)
{
    // A payload of exactly 40 bytes has no data and fails; Connect reopens only when codec or size
    // changed.
    if (payload.size() <= kMp42DataOffset || !m_codec.Connect(VideoCodecInterface::Codec::Mp42, in.biWidth, in.biHeight))
        return false;
    // Decoded before the output format is looked at: delta frames need every
    // frame to pass through the decompressor.
    if (!m_codec.Decompress(payload.subspan(kMp42DataOffset), m_output))
        return false;
    // The size comes from the open connection, which equals the header's size after a successful
    // Connect.
    const BitmapInfoHeader out = m_codec.OutputFormat();
    const int width = out.biWidth;
    const int height = out.biHeight;
    const std::size_t w = static_cast<std::size_t>(width);

    // Luma copy top row first, from the bottom-up picture.
    for (int y = 0; y < height; ++y) {
        // Row height-1-y of the bottom-up picture is picture row y, so the luma copy comes out top
        // row first.
        const std::uint8_t* s = m_output.data() + static_cast<std::size_t>(height - 1 - y) * w * 3;
        std::uint8_t* d = m_lumaCopy.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x)
            d[x] = video::LumaOfRgb(s + 3 * x);
    }
    m_lumaView = {m_lumaCopy.data(), w * static_cast<std::size_t>(height)};
    // RGB hands out the decompressor's buffer itself, still bottom row first.
    if (outputFormat == kOutputRgb24) {
        picture = m_output.data();
    } else if (outputFormat == kOutputYuy2) {
        // YUY2 reuses the luma copy and takes both chroma values of each pair from its left pixel,
        // top row first.
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = m_output.data() + static_cast<std::size_t>(height - 1 - y) * w * 3;
            const std::uint8_t* luma = m_lumaCopy.data() + static_cast<std::size_t>(y) * w;
            std::uint8_t* d = m_picture.data() + static_cast<std::size_t>(y) * w * 2;
            for (std::size_t x = 0; x < w; x += 2, d += 4) {
                d[0] = luma[x];
                d[1] = video::Chroma1OfRgb(s + 3 * x);
                d[2] = luma[x + 1];
                d[3] = video::Chroma2OfRgb(s + 3 * x);
            }
        }
        picture = m_picture.data();
    } else {
        // An unknown format fails only after the frame has passed the decompressor, so delta
        // frames stay in step.
        Trace("219 line in .\\OrvelDecompress", "OrvelDecompress (MP4): Invalid target color space.");
        return false;
    }
    // Both formats report the decompressor's own (24-bit) header.
    header = out;
    return true;
}

bool VideoDecoder::DecompressMjpg(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload)
{
    // A refused size leaves nothing open, so the next frame tries Connect afresh anyway.
    if (!m_codec.Connect(VideoCodecInterface::Codec::Mjpg, in.biWidth, in.biHeight))
        return false;
    // m_temporary takes the YUY2 size of the header's picture, width x height x 2 bytes.
    m_temporary.resize(static_cast<std::size_t>(in.biWidth) * static_cast<std::size_t>(in.biHeight) * 2);
    // A payload of 44 bytes or fewer counts as a failed decompression and also forgets the size.
    if (payload.size() <= kMjpgDataOffset || !m_codec.Decompress(payload.subspan(kMjpgDataOffset), m_temporary)) {
        m_codec.ForgetSize();   // the next frame reopens the connection
        return false;
    }
    return true;
}

bool VideoDecoder::DecodeMjpg(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload,
                              int outputFormat, const std::uint8_t*& picture, BitmapInfoHeader& header,
                              const References* references)
{
    // Any FourCC other than MP42 lands here; only MJPG itself decodes.
    if (in.biCompression != kFourCCMjpg ||
        (outputFormat != kOutputYuy2 && outputFormat != kOutputRgb24))
        return false;
    const int width = in.biWidth;
    const int headerLines = in.biHeight;
    // Zero means the header's height is the picture's own; nonzero heights follow the field-packed
    // layout.
    const int lines = FieldPictureLines(headerLines);
    // Field-packed pictures of widths without a known layout are refused
    // rather than shown as the raw packing.
    if (lines != 0 && !IsFieldPackedSize(width, headerLines))
        return false;
    if (!DecompressMjpg(in, payload))
        return false;
    const std::size_t w = static_cast<std::size_t>(width);

    // Ordinary picture: luma is every even byte of the YUY2 rows; YUY2 output is a straight copy,
    // RGB a bottom-up conversion.
    if (lines == 0) {
        const std::size_t pixels = w * static_cast<std::size_t>(headerLines);
        for (std::size_t i = 0; i < pixels; ++i)
            m_lumaCopy[i] = m_temporary[2 * i];
        m_lumaView = {m_lumaCopy.data(), pixels};
        if (outputFormat == kOutputYuy2)
            std::memcpy(m_output.data(), m_temporary.data(), pixels * 2);
        else
            Yuy2ToRgb(m_temporary.data(), width, headerLines, m_output.data());
        header = PictureHeader(width, headerLines, outputFormat);
        picture = m_output.data();
        return true;
    }

    // m_lumaCopy receives the whole planar picture, luma then both chroma planes, hence the view's
    // 9/8 span.
    if (!UnpackFieldPicture(m_temporary, width, headerLines, m_lumaCopy))
        return false;
    m_lumaView = {m_lumaCopy.data(), w * static_cast<std::size_t>(lines) * 9 / 8};
    // The patch runs only when both the change map and the repeat picture are non-empty; otherwise
    // the frame stays as decoded.
    if (references != nullptr && !references->changeMap.empty() && !references->repeatPicture.empty()) {
        // Blocks whose bit is clear did not change: their luma comes from the
        // repeat picture. Chroma always comes from the new frame.
        const std::size_t blocksAcross = w / 8;
        // Blocks are 8 x 8 luma pixels, numbered row by row. Example: 640 x 240 gives 80 blocks
        // across, 2,400 blocks and a map of 300 bytes.
        const std::size_t blocks = blocksAcross * static_cast<std::size_t>(lines / 8);
        if (references->changeMap.size() < blocks / 8 || references->repeatPicture.size() < w * static_cast<std::size_t>(lines))
            return false;
        for (std::size_t b = 0; b < blocks; ++b) {
            // Bits are read most significant first: block 81 is bit 6 of byte 10, and at width 640
            // its origin is row 8, column 8, offset 5,128.
            if ((references->changeMap[b / 8] >> (7 - b % 8)) & 1)
                continue;
            const std::size_t origin = (b / blocksAcross) * 8 * w + (b % blocksAcross) * 8;
            for (std::size_t r = 0; r < 8; ++r)   // memmove: the caller may pass our own copy
                std::memmove(m_lumaCopy.data() + origin + r * w, references->repeatPicture.data() + origin + r * w, 8);
        }
    }
    // Field-packed output uses lines, not the header's height, for both picture and header.
    PlanarToOutput(m_lumaCopy.data(), width, lines, outputFormat, m_output.data());
    header = PictureHeader(width, lines, outputFormat);
    picture = m_output.data();
    return true;
}

} // namespace orvel
