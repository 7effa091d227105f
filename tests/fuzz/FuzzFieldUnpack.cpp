// Arbitrary payloads through the codec-interface half of DecodeFrame and the
// field unpacking. The first byte picks what the rest becomes:
//   0: raw UnpackFieldPicture input with a width and height from the data;
//   1: a whole payload, header included, as a recorded frame carries it;
//   2: compressed data behind a well-formed header of a size the recorder
//      writes (MJPG plain or field-packed, MP42), so libavcodec sees it;
// with a change map and a repeat picture taken from the data as well. The
// third byte's top bits pick the frame type: 2 (a change frame) when bit 7 is
// set, else 32 (the own codec, with the channel's reference planes) when bit 6
// is, else 1. One decoder and one set of reference planes live across inputs,
// as in playback, so connection changes and failed decodes follow one another.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ByteReader.h"
#include "decode/VideoDecoder.h"

namespace {

struct Shape {
    int width;
    int height;
    std::uint32_t fourcc;
};

constexpr Shape kShapes[] = {
    {320, 136, orvel::kFourCCMjpg}, {640, 136, orvel::kFourCCMjpg}, {640, 272, orvel::kFourCCMjpg},
    {320, 272, orvel::kFourCCMjpg}, {352, 136, orvel::kFourCCMjpg}, {352, 240, orvel::kFourCCMjpg},
    {352, 240, orvel::kFourCCMp42}, {320, 240, orvel::kFourCCMp42}, {16, 16, orvel::kFourCCMp42},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvel::VideoDecoder decoder;
    if (size < 4)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    const int format = data[1] % 4;                       // 0 and 3 are refused
    const std::uint8_t pick = data[2];
    const std::uint8_t mapLength = data[3];
    data += 4;
    size -= 4;

    if (mode == 0) {
        const int widths[] = {320, 640, 352, 0};
        const int heights[] = {136, 272, 240, -1};
        std::vector<std::uint8_t> planar(static_cast<std::size_t>(pick) * 1500);
        orvel::UnpackFieldPicture({data, size}, widths[pick & 3], heights[(pick >> 2) & 3], planar);
        return 0;
    }

    // Change map and repeat picture: a prefix of the data, any length.
    const std::size_t mapBytes = mapLength < size ? mapLength : size;
    static orvel::ReferencePlanes planes = orvel::ReferencePlanes::Allocate();
    orvel::VideoDecoder::References refs;
    refs.planes = &planes;
    refs.changeMap = {data, mapBytes};
    refs.repeatPicture = {data, size};
    std::vector<std::uint8_t> payload;
    if (mode == 1) {
        payload.assign(data, data + size);
    } else {
        const Shape& s = kShapes[pick % (sizeof kShapes / sizeof kShapes[0])];
        payload.assign(44, 0);
        orvel::PutU32(&payload[0], 40);
        orvel::PutS32(&payload[4], s.width);
        orvel::PutS32(&payload[8], s.height);
        orvel::PutU16(&payload[12], 1);
        orvel::PutU16(&payload[14], 24);
        orvel::PutU32(&payload[16], s.fourcc);
        payload.insert(s.fourcc == orvel::kFourCCMp42 ? payload.begin() + 40 : payload.end(), data, data + size);
    }
    const std::uint8_t* picture = nullptr;
    orvel::BitmapInfoHeader header;
    const int frameType = (pick & 0x80) ? 2 : (pick & 0x40) ? 32 : 1;
    if (decoder.DecodeFrame(frameType, payload, format, picture, header, &refs) && picture != nullptr) {
        // Touch the whole picture so that a short buffer shows.
        const std::size_t bytes = static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight) *
                                  (format == orvel::VideoDecoder::kOutputRgb24 ? 3 : 2);
        volatile std::uint8_t sink = 0;
        for (std::size_t i = 0; i < bytes; i += 61)
            sink = sink ^ picture[i];
        sink = sink ^ picture[bytes - 1];
        const auto luma = decoder.LumaCopy();
        if (!luma.empty())
            sink = sink ^ luma.back();
    }
    return 0;
}
