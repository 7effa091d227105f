#pragma once
// Source pictures of the recorder simulator, made so that a person can judge
// a decoded frame at a glance: a colour gradient that differs per channel, the
// camera number ("CAM 01" for channel 0) in a black box at the top left, a
// running clock (HH:MM:SS of the frame's local time) at the bottom left, a
// ball that bounces from side to side and a square that moves up and down.
// Everything follows from the channel and the time, so the same call always
// gives the same picture (for a given time zone).

#include <array>
#include <cstdint>
#include <string_view>

#include "tools/simulator/CFrameEncoder.h"

namespace orvel::sim {

class CTestPicture {
public:
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // width and height as the codec carries them (CFrameEncoder::IsCodableSize).
    CTestPicture(int width, int height, std::uint8_t chromaFormat);

    // The picture of channel 0..15 at a position in milliseconds (UTC seconds
    // x 1000 + milliseconds); valid until the next call.
    const PlanarPicture& Render(int channel, std::int64_t positionMs);

    // Where the camera number and the clock boxes lie (clipped to the picture).
    Rect CameraNumberRect() const { return m_cameraBox; }
    Rect ClockRect() const { return m_clockBox; }

private:
    const PlanarPicture& Background(int channel);
    void FillRect(const Rect& r, YuvColour c);
    void FillDisc(int cx, int cy, int radius, YuvColour c);
    void DrawText(std::string_view text, int x, int y, int scale, std::uint8_t luma);
    Rect Clip(Rect r) const;

    int m_scale;   // text and shape size for the picture size
    Rect m_cameraBox;
    Rect m_clockBox;
    PlanarPicture m_picture;
    std::array<PlanarPicture, 16> m_backgrounds;   // made on first use
    std::int64_t m_clockSecond = -1;
    char m_clockText[9] = {};
};

} // namespace orvel::sim
