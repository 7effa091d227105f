#include "tools/simulator/CMjpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <cstring>
#include <stdexcept>

#include "base/ByteReader.h"
#include "base/BitmapInfoHeader.h"
#include "decode/JpegSession.h"
#include "tools/simulator/FieldPacking.h"

namespace orvel::sim {

namespace {

constexpr std::size_t kMjpgDataOffset = 44;

// Raw-data compression: rows[c] holds one iMCU row (8 lines) of component c,
// padded by the caller; fill(y0) refreshes them for picture lines y0.. y0 + 7.
template <typename Fill>
bool CompressRaw(int width, int height, int quality, JSAMPARRAY rows[3], Fill& fill, std::vector<std::uint8_t>& out)
{
    const auto s = std::make_unique<JpegSession>();
    if (setjmp(s->Jump()))
        return false;
    jpeg_compress_struct& cinfo = s->Compress();
    s->WriteToMemory();
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.raw_data_in = TRUE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(static_cast<int>(cinfo.next_scanline));
        jpeg_write_raw_data(&cinfo, rows, DCTSIZE);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(s->Written().begin(), s->Written().end());
    return true;
}

} // namespace

std::vector<std::uint8_t> Yuy2FromPlanar(const PlanarPicture& p)
{
    const int d = ChromaDivisor(p.chromaFormat);
    const std::size_t w = static_cast<std::size_t>(p.width);
    const std::size_t cw = static_cast<std::size_t>(p.ChromaWidth());
    std::vector<std::uint8_t> out(w * static_cast<std::size_t>(p.height) * 2);
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * w * 2;
        const std::size_t crow = static_cast<std::size_t>(y / d) * cw;
        for (std::size_t x = 0; x < w; x += 2, dst += 4) {
            dst[0] = p.luma[static_cast<std::size_t>(y) * w + x];
            dst[1] = p.chroma1[crow + x / static_cast<std::size_t>(d)];
            dst[2] = p.luma[static_cast<std::size_t>(y) * w + x + 1];
            dst[3] = p.chroma2[crow + x / static_cast<std::size_t>(d)];
        }
    }
    return out;
}

void StoreCompressedHeader(std::uint8_t* out, int width, int height, std::uint32_t fourcc, std::size_t dataBytes)
{
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = fourcc;
    h.biSizeImage = static_cast<std::uint32_t>(dataBytes);
    h.Store(out);
}

std::vector<std::uint8_t> CMjpegEncoder::CompressYuy2(std::span<const std::uint8_t> yuy2, int width, int height) const
{
    if (width < 2 || width % 2 != 0 || height < 1 ||
        yuy2.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2)
        throw std::invalid_argument("CMjpegEncoder: odd width or short picture");
    // Component rows padded to whole blocks (luma to the 16-pixel MCU) by
    // repeating the last sample; lines past the bottom repeat the last line.
    const std::size_t lumaWidth = (static_cast<std::size_t>(width) + 15) / 16 * 16;
    const std::size_t chromaWidth = lumaWidth / 2;
    std::vector<std::uint8_t> planes[3];
    std::vector<JSAMPROW> pointers[3];
    JSAMPARRAY rows[3];
    for (int c = 0; c < 3; ++c) {
        const std::size_t cw = c == 0 ? lumaWidth : chromaWidth;
        planes[c].resize(cw * DCTSIZE);
        for (int r = 0; r < DCTSIZE; ++r)
            pointers[c].push_back(planes[c].data() + static_cast<std::size_t>(r) * cw);
        rows[c] = pointers[c].data();
    }
    const std::size_t w = static_cast<std::size_t>(width);
    auto fill = [&](int y0) {
        for (int r = 0; r < DCTSIZE; ++r) {
            const std::uint8_t* src = yuy2.data() + static_cast<std::size_t>(std::min(y0 + r, height - 1)) * w * 2;
            for (std::size_t x = 0; x < lumaWidth; ++x)
                pointers[0][r][x] = src[2 * std::min(x, w - 1)];
            for (std::size_t i = 0; i < chromaWidth; ++i) {
                const std::size_t pair = std::min(i, w / 2 - 1);
                pointers[1][r][i] = src[4 * pair + 1];
                pointers[2][r][i] = src[4 * pair + 3];
            }
        }
    };
    std::vector<std::uint8_t> jpeg;
    if (!CompressRaw(width, height, m_quality, rows, fill, jpeg))
        throw std::runtime_error("CMjpegEncoder: libjpeg refused the picture");
    return jpeg;
}

std::vector<std::uint8_t> CMjpegEncoder::EncodeYuy2(std::span<const std::uint8_t> yuy2, int width, int height,
                                                    std::uint32_t fourcc) const
{
    const std::vector<std::uint8_t> jpeg = CompressYuy2(yuy2, width, height);
    std::vector<std::uint8_t> payload(kMjpgDataOffset + jpeg.size(), 0);
    StoreCompressedHeader(payload.data(), width, height, fourcc, jpeg.size());
    std::memcpy(payload.data() + kMjpgDataOffset, jpeg.data(), jpeg.size());
    return payload;
}

std::vector<std::uint8_t> CMjpegEncoder::Encode(const PlanarPicture& picture, std::uint32_t fourcc) const
{
    return EncodeYuy2(Yuy2FromPlanar(picture), picture.width, picture.height, fourcc);
}

std::vector<std::uint8_t> CMjpegEncoder::EncodeFieldPacked(const PlanarPicture& picture) const
{
    if (picture.chromaFormat != kChromaFormatQuarter)
        throw std::invalid_argument("CMjpegEncoder: field-packed pictures are 4:1:0");
    const std::vector<std::uint8_t> packed = PackFieldPicture(PlanarBytes(picture), picture.width, picture.height);
    return EncodeYuy2(packed, picture.width, static_cast<int>(packed.size() / (2 * static_cast<std::size_t>(picture.width))));
}

CMjpegEncoder::ChangeFrame CMjpegEncoder::EncodeFieldChange(const PlanarPicture& picture,
                                                            const PlanarPicture& repeatPicture) const
{
    ChangeFrame frame;
    frame.changeMap = MakeChangeMap(picture.luma, repeatPicture.luma, picture.width, picture.height, kChangeMeanAbs);
    frame.payload = EncodeFieldPacked(picture);
    return frame;
}

} // namespace orvel::sim
