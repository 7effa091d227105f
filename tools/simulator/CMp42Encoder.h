#pragma once
// MPEG-4 (MS-MPEG4 v2, FourCC MP42) frames through libavcodec's msmpeg4v2
// encoder: a BITMAPINFOHEADER with FourCC MP42 and the coded frame at offset
// 40, the payload layout the viewer reads. Key frames are intra frames; the
// others are delta frames predicted from the frame before, so a channel's
// frames must be decoded in order from its last key frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "decode/LibavHandles.h"
#include "tools/simulator/CFrameEncoder.h"

namespace orvel::sim {

class CMp42Encoder {
public:
    // width and height even; quantiser 2 (fine) .. 31 (coarse). Throws
    // std::runtime_error when libavcodec cannot open the encoder.
    CMp42Encoder(int width, int height, int quantiser = 3);
    ~CMp42Encoder();
    CMp42Encoder(const CMp42Encoder&) = delete;
    CMp42Encoder& operator=(const CMp42Encoder&) = delete;

    // The payload of the next frame of a planar picture of the encoder's size
    // (any chroma format). Like a recorder that compresses what its camera
    // sees, it codes the colours the viewer shows for that picture (its own
    // conversion of the planes) in the YUV of standard MPEG-4 video: ITU-R
    // BT.601, limited range, 4:2:0. keyFrame forces an intra frame; the first
    // frame always is one.
    std::vector<std::uint8_t> Encode(const PlanarPicture& picture, bool keyFrame);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Whether the last frame came out as a key frame.
    bool LastWasKey() const { return m_lastKey; }

private:
    int m_width;
    int m_height;
    int m_quantiser;
    std::int64_t m_pts = 0;
    bool m_lastKey = false;
    AvCodecContextPtr m_context;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    SwsContextPtr m_toYuv;                // 24-bit pixels to the encoder's YUV
    std::vector<std::uint8_t> m_pixels;   // the picture as the viewer shows it
};

} // namespace orvel::sim
