#pragma once
// The single entry through which a recorded video frame becomes a picture.
// FrameType above 16: the own FrameCodec. FrameType 16 or less: a
// BITMAPINFOHEADER (40 bytes) and compressed data for the codec interface,
// MP42 (data at 40) or MJPG (data at 44); MJPG headers of 136 or 272 lines
// are field-packed pictures that unpack to 240 or 480 lines of 4:1:0 planar
// samples.
//
// One VideoDecoder per decoder slot; not shared between threads. The returned
// picture lives in the decoder's buffers until its next DecodeFrame.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/BitmapInfoHeader.h"
#include "decode/FrameCodec.h"
#include "decode/ReferencePlanes.h"
#include "decode/VideoCodecInterface.h"

namespace orvel {

class VideoDecoder {
public:
    static constexpr int kOutputYuy2 = 1;
    static constexpr int kOutputRgb24 = 2;
    static constexpr std::size_t kOutputBytes = 1'128'960;
    static constexpr std::size_t kPictureBytes = 752'640;
    static constexpr std::size_t kLumaCopyBytes = 376'320;

    // Header lines of field-packed MJPG frames and the lines they unpack to.
    static constexpr int kFieldLinesSingle = 136;   // -> 240
    static constexpr int kFieldLinesDouble = 272;   // -> 480

    // What the caller may add to a frame. The own codec reads and updates the
    // channel's reference planes. A FrameType 2 frame merges against the
    // channel's repeat picture (4:1:0 planar, width x lines x 9 / 8 bytes)
    // where its change map (one bit per 8x8 output block, most significant
    // bit first, width x lines / 512 bytes) has a clear bit.
    struct References {
        ReferencePlanes* planes = nullptr;
        std::span<const std::uint8_t> repeatPicture;
        std::span<const std::uint8_t> changeMap;
    };

    VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes one frame into outputFormat (kOutputYuy2: rows top first,
    // width x 2 bytes; kOutputRgb24: rows bottom first, width x 3 bytes, no
    // padding). On success picture points at the result and header describes
    // it (for MP42 in YUY2 the decompressor's 24-bit header, as the recorder
    // software reports it). False when the frame cannot be decoded or for
    // another outputFormat.
    bool DecodeFrame(int frameType, std::span<const std::uint8_t> payload, int outputFormat,
                     const std::uint8_t*& picture, BitmapInfoHeader& header,
                     const References* references = nullptr);

    // After a successful decode: the picture's luma (width x height bytes,
    // top row first) for MP42, plain MJPG and the own codec in RGB; the whole
    // 4:1:0 planar picture for a field-packed MJPG frame, which the caller
    // keeps as the channel's repeat picture. Other decodes (own codec in
    // YUY2) leave it as it was.
    std::span<const std::uint8_t> LumaCopy() const { return m_lumaView; }

    const VideoCodecInterface& CodecInterface() const { return m_codec; }

private:
    bool DecodeOwnCodec(std::span<const std::uint8_t> payload, int outputFormat, const std::uint8_t*& picture,
                        BitmapInfoHeader& header, const References* references);
    bool DecodeMp42(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload, int outputFormat,
                    const std::uint8_t*& picture, BitmapInfoHeader& header);
    bool DecodeMjpg(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload, int outputFormat,
                    const std::uint8_t*& picture, BitmapInfoHeader& header, const References* references);
    bool DecompressMjpg(const BitmapInfoHeader& in, std::span<const std::uint8_t> payload);

    FrameCodec m_frameCodec;
    VideoCodecInterface m_codec;
    std::vector<std::uint8_t> m_output;      // kOutputBytes
    std::vector<std::uint8_t> m_picture;     // kPictureBytes: YUY2 of MP42 frames
    std::vector<std::uint8_t> m_lumaCopy;    // kLumaCopyBytes
    std::vector<std::uint8_t> m_temporary;   // MJPG decompressor output
    std::span<const std::uint8_t> m_lumaView;  // what LumaCopy() shows
};

// Unpacks a decoded field-packed YUY2 picture (width x 136 or x 272 lines)
// into 4:1:0 planar form (width x 240 or x 480 luma, then two chroma planes
// of a quarter width and height). Widths 320 and 640 only (IsFieldPackedSize);
// false for any other size or when a buffer is too small.
bool UnpackFieldPicture(std::span<const std::uint8_t> yuy2, int width, int headerLines,
                        std::span<std::uint8_t> planar);

// A channel's repeat picture (4:1:0 planar, width x lines x 9 / 8 bytes) in
// an output format: each chroma sample covers 4 x 4 pixels. False for sizes
// that are not multiples of 4, larger than the recorder's pictures, or a
// planar buffer too short for them.
bool RepeatPictureToOutput(std::span<const std::uint8_t> planar, int width, int lines, int outputFormat,
                           std::vector<std::uint8_t>& out, BitmapInfoHeader& header);

// Lines of the unpacked picture for a field-packed header height, or 0.
constexpr int FieldPictureLines(int headerLines)
{
    return headerLines == VideoDecoder::kFieldLinesSingle   ? 240
           : headerLines == VideoDecoder::kFieldLinesDouble ? 480
                                                             : 0;
}

// Whether a field-packed picture of this width and header height unpacks:
// widths 320 and 640, either header height (the layout scales with both).
constexpr bool IsFieldPackedSize(int width, int headerLines)
{
    return (width == 320 || width == 640) && FieldPictureLines(headerLines) != 0;
}

} // namespace orvel
