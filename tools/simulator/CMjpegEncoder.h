#pragma once
// Motion-JPEG frames as the recorder writes them: a baseline JPEG with 4:2:2
// sampling (libjpeg, raw YCbCr samples, no colour conversion, so the bytes of
// a YUY2 picture go in and come out unchanged but for the compression),
// wrapped in the payload layout the viewer reads: a BITMAPINFOHEADER with
// FourCC MJPG, four skipped bytes, the JPEG at offset 44. Plain frames,
// field-packed frames (FieldPacking.h) and FrameType 2 change frames.

#include <cstdint>
#include <span>
#include <vector>

#include "decode/VideoCodecInterface.h"
#include "tools/simulator/CFrameEncoder.h"

namespace orvel::sim {

// YUY2 bytes of a planar picture: Y0, chroma 1, Y1, chroma 2 per pixel pair,
// the chroma sample of the pair's first pixel (nearest neighbour).
std::vector<std::uint8_t> Yuy2FromPlanar(const PlanarPicture& picture);

// The 40-byte header of a compressed frame: width, height, 24 bits, FourCC,
// image size = the compressed size.
void StoreCompressedHeader(std::uint8_t* out, int width, int height, std::uint32_t fourcc, std::size_t dataBytes);

class CMjpegEncoder {
public:
    // Change frames mark a block as changed above this mean absolute luma
    // difference to the repeat picture.
    static constexpr int kChangeMeanAbs = 4;

    explicit CMjpegEncoder(int quality = 90) : m_quality(quality) {}

    // A JPEG of YUY2 pixels (rows top first); byte 1 of each pair becomes the
    // first chroma component, byte 3 the second. width even; throws
    // std::runtime_error when libjpeg refuses.
    std::vector<std::uint8_t> CompressYuy2(std::span<const std::uint8_t> yuy2, int width, int height) const;

    // A frame payload around CompressYuy2. fourcc is normally MJPG; the
    // recorder's "BULJ" marks a picture whose tiles it rotated.
    std::vector<std::uint8_t> EncodeYuy2(std::span<const std::uint8_t> yuy2, int width, int height,
                                         std::uint32_t fourcc = kFourCCMjpg) const;

    // A plain frame of a planar picture of any chroma format.
    std::vector<std::uint8_t> Encode(const PlanarPicture& picture, std::uint32_t fourcc = kFourCCMjpg) const;

    // A field-packed frame (header height 136 or 272) of a 4:1:0 picture
    // (ChromaFormat 0) 320 or 640 wide and 240 or 480 lines high.
    std::vector<std::uint8_t> EncodeFieldPacked(const PlanarPicture& picture) const;

    // A FrameType 2 frame: the change map that precedes the payload in the
    // data file, against the channel's repeat picture, and the field-packed
    // payload of the whole new picture.
    struct ChangeFrame {
        std::vector<std::uint8_t> changeMap;
        std::vector<std::uint8_t> payload;
    };
    ChangeFrame EncodeFieldChange(const PlanarPicture& picture, const PlanarPicture& repeatPicture) const;

private:
    int m_quality;
};

} // namespace orvel::sim
