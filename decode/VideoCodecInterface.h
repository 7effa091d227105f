#pragma once
// The decompressor connection of one VideoDecoder, built on libavcodec
// (msmpeg4v2 for MP42, mjpeg for MJPG). It keeps the recorder software's
// connection rules: one connection at a time, for one codec and one picture
// size; a frame of another codec or size closes it and opens the matching one;
// a failed Motion-JPEG decompression forgets the size so that the next frame
// reopens. What it delivers is what the decompressors of the recording system
// deliver: MP42 as a 24-bit picture, bottom row first, in the colours of
// standard MPEG-4 video (libswscale, BT.601 limited range unless the stream
// says otherwise); MJPG as YUY2.
//
// Each connection has a libavcodec context of its own and shares nothing with
// the others: decoders of different threads (playback beside an export) never
// wait for each other or fail because of each other. One connection is used
// by one thread at a time.

#include <cstdint>
#include <memory>
#include <span>

#include "base/BitmapInfoHeader.h"
#include "base/FourCC.h"

namespace orvel {

inline constexpr std::uint32_t kFourCCMp42 = MakeFourCC('M', 'P', '4', '2');
inline constexpr std::uint32_t kFourCCMjpg = MakeFourCC('M', 'J', 'P', 'G');
inline constexpr std::uint32_t kFourCCYuy2 = MakeFourCC('Y', 'U', 'Y', '2');

class VideoCodecInterface {
public:
    enum class Codec { None, Mp42, Mjpg };

    // Largest picture the viewer's buffers take (w x h pixels); larger
    // headers are refused before any decompressor sees them.
    static constexpr std::int64_t kMaxPixels = 376'320;

    VideoCodecInterface();
    ~VideoCodecInterface();
    VideoCodecInterface(const VideoCodecInterface&) = delete;
    VideoCodecInterface& operator=(const VideoCodecInterface&) = delete;

    // Keeps the open connection when it serves codec at width x height, else
    // closes it and opens one that does. False (and nothing open) when the
    // size is not decodable here: width even and >= 2, height >= 1, at most
    // kMaxPixels in all; or when the decompressor cannot be opened.
    bool Connect(Codec codec, int width, int height);

    // Forgets the connection's size so that the next Connect reopens.
    void ForgetSize() { m_width = m_height = -1; }

    // Closes the open connection, if any.
    void Close();

    // Decompresses one frame of the connected codec and size into out, which
    // must hold OutputFormat().biSizeImage bytes: MP42 gives 24-bit pixels,
    // width x 3 bytes a row, no padding, bottom row first; MJPG gives YUY2,
    // width x 2 bytes a row, top row first. False when the data does not
    // decode to a picture of the connected size.
    bool Decompress(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

    // The format query: the header of the picture Decompress writes.
    BitmapInfoHeader OutputFormat() const;

    Codec CurrentCodec() const { return m_codec; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Connections opened so far; tells tests when a frame reopened.
    int OpenCount() const { return m_openCount; }

private:
    struct Context;

    std::unique_ptr<Context> m_context;
    Codec m_codec = Codec::None;
    int m_width = -1;
    int m_height = -1;
    int m_openWidth = 0;    // size the open context was made for
    int m_openHeight = 0;
    int m_openCount = 0;
};

} // namespace orvel
