#pragma once
// The compressor behind the video stream of an AVI clip, on libavcodec. The
// writer's codec selector picks it:
//
//   0  the export's compressor: MPEG-4 Visual, ISO/IEC 14496-2 (libavcodec's
//      mpeg4, Simple Profile) stored under FourCC M4S2, the tag that VLC,
//      mpv, ffmpeg and the MPEG-4 Visual decoder built into Windows (7 and
//      later) all take.
//      The recorder's own choice, Indeo 5, has no encoder anywhere. Its
//      "quality 7,000 of 10,000" becomes a constant quantiser of 4 (of 2..31):
//      pictures stay close to the source (about 40 dB) at some 8 KiB a
//      704 x 480 frame, well inside the 30 KiB a frame that the export
//      reserves on the target drive. Its key frame interval 0 ("compressor's
//      default") is libavcodec's default group of 12 frames.
//   1  uncompressed 24-bit frames (handler 0, BI_RGB); widths a multiple of
//      4, whose rows need no padding.
//   2  Cinepak (cvid), libavcodec's cinepak encoder with its defaults.
//
// Pictures come in as the decoder delivers them: 24 bits a pixel in the byte
// order B, G, R, bottom row first, no row padding.

#include <cstdint>
#include <memory>
#include <span>

#include "decode/LibavHandles.h"

namespace orvel {

class AviVideoEncoder {
public:
    static constexpr int kSelectorMpeg4 = 0;
    static constexpr int kSelectorUncompressed = 1;
    static constexpr int kSelectorCinepak = 2;
    static constexpr int kMpeg4Quantiser = 4;

    AviVideoEncoder();
    ~AviVideoEncoder();
    AviVideoEncoder(const AviVideoEncoder&) = delete;
    AviVideoEncoder& operator=(const AviVideoEncoder&) = delete;

    // Prepares the compressor of a selector for width x height pictures at
    // frameRate frames a second. False for an unknown selector or a size the
    // compressor refuses (uncompressed: width not a multiple of 4; Cinepak:
    // width or height not a multiple of 4).
    bool Open(int selector, int width, int height, int frameRate);

    // Compresses the next picture (width x height x 3 bytes). On success data
    // holds the coded frame until the next call and key tells whether a
    // decoder can start at it. Every picture gives exactly one frame.
    bool Encode(const std::uint8_t* bgrBottomUp, std::span<const std::uint8_t>& data, bool& key);

    // The stream header's handler and the format's compression field.
    std::uint32_t FourCC() const { return m_fourCC; }
    // Whether frames are stored compressed ("##dc") or as plain DIBs ("##db").
    bool Compressed() const { return m_selector != kSelectorUncompressed; }

private:
    int m_selector = -1;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_fourCC = 0;
    std::int64_t m_pts = 0;
    AvCodecContextPtr m_context;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    SwsContextPtr m_scaler;
};

} // namespace orvel
