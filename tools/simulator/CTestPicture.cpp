#include "tools/simulator/CTestPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/LocalTime.h"

namespace orvel::sim {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = 6;   // glyph plus one column of space

// A 5 x 7 font for the few characters drawn; each row's bit 4 is the left pixel.
struct Glyph {
    char ch;
    std::uint8_t rows[kGlyphHeight];
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kFont)
        if (g.ch == c)
            return &g;
    return nullptr;   // drawn as space
}

// 0 -> 0, period/2 -> span, period -> 0: a bounce between the two ends.
int Bounce(std::int64_t ms, std::int64_t periodMs, int span)
{
    const std::int64_t t = ms % periodMs;
    const std::int64_t half = periodMs / 2;
    const std::int64_t up = t < half ? t : periodMs - t;
    return static_cast<int>(up * span / half);
}

// A fully saturated hue (0..360 degrees) at a brightness 0..1, as 8-bit RGB.
void HueToRgb(double hue, double value, double saturation, int rgb[3])
{
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = value - c;
    rgb[0] = static_cast<int>(std::lround((r + m) * 255));
    rgb[1] = static_cast<int>(std::lround((g + m) * 255));
    rgb[2] = static_cast<int>(std::lround((b + m) * 255));
}

constexpr YuvColour kBlack{16, 128, 128};

} // namespace

CTestPicture::CTestPicture(int width, int height, std::uint8_t chromaFormat)
    : m_scale(std::max(1, std::min(width / 176, height / 112))),
      m_picture(PlanarPicture::Filled(width, height, chromaFormat))
{
    const int s = m_scale;
    const int camScale = 2 * s;
    // "CAM 01": six glyphs, boxes with a margin of 2 scale units around the text.
    m_cameraBox = Clip({3 * s, 3 * s, 6 * kAdvance * camScale + 3 * camScale, (kGlyphHeight + 4) * camScale});
    m_clockBox = Clip({3 * s, height - 3 * s - (kGlyphHeight + 4) * s, 8 * kAdvance * s + 3 * s, (kGlyphHeight + 4) * s});
}

CTestPicture::Rect CTestPicture::Clip(Rect r) const
{
    const int x1 = std::min(r.x + r.width, m_picture.width);
    const int y1 = std::min(r.y + r.height, m_picture.height);
    r.x = std::clamp(r.x, 0, m_picture.width);
    r.y = std::clamp(r.y, 0, m_picture.height);
    r.width = std::max(0, x1 - r.x);
    r.height = std::max(0, y1 - r.y);
    return r;
}

const PlanarPicture& CTestPicture::Background(int channel)
{
    PlanarPicture& bg = m_backgrounds[static_cast<std::size_t>(channel)];
    if (!bg.luma.empty())
        return bg;
    // Hue across, brightness down; every channel starts at another hue.
    const int w = m_picture.width;
    const int h = m_picture.height;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c[3];
            HueToRgb(channel * 22.5 + 300.0 * x / w, 0.95 - 0.5 * y / h, 0.6, c);
            std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            for (int i = 0; i < 3; ++i)
                px[i] = static_cast<std::uint8_t>(c[i]);
        }
    bg = PlanarFromRgb(rgb.data(), w, h, m_picture.chromaFormat);
    return bg;
}

void CTestPicture::FillRect(const Rect& rect, YuvColour c)
{
    const Rect r = Clip(rect);
    PlanarPicture& p = m_picture;
    for (int y = r.y; y < r.y + r.height; ++y)
        std::fill_n(p.luma.begin() + static_cast<std::ptrdiff_t>(y) * p.width + r.x, r.width, c.y);
    const int d = ChromaDivisor(p.chromaFormat);
    for (int cy = r.y / d; cy < (r.y + r.height + d - 1) / d && cy < p.ChromaHeight(); ++cy)
        for (int cx = r.x / d; cx < (r.x + r.width + d - 1) / d && cx < p.ChromaWidth(); ++cx) {
            const std::size_t at = static_cast<std::size_t>(cy) * p.ChromaWidth() + cx;
            p.chroma1[at] = c.c1;
            p.chroma2[at] = c.c2;
        }
}

void CTestPicture::FillDisc(int cx, int cy, int radius, YuvColour c)
{
    PlanarPicture& p = m_picture;
    const int r2 = radius * radius;
    for (int y = std::max(0, cy - radius); y <= std::min(p.height - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(p.width - 1, cx + radius); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2)
                p.luma[static_cast<std::size_t>(y) * p.width + x] = c.y;
    // A chroma sample takes the colour when the centre of its area is inside.
    const int d = ChromaDivisor(p.chromaFormat);
    for (int sy = 0; sy < p.ChromaHeight(); ++sy) {
        const int dy = sy * d + d / 2 - cy;
        if (dy * dy > r2)
            continue;
        for (int sx = 0; sx < p.ChromaWidth(); ++sx) {
            const int dx = sx * d + d / 2 - cx;
            if (dx * dx + dy * dy <= r2) {
                p.chroma1[static_cast<std::size_t>(sy) * p.ChromaWidth() + sx] = c.c1;
                p.chroma2[static_cast<std::size_t>(sy) * p.ChromaWidth() + sx] = c.c2;
            }
        }
    }
}

// Luma only: text stands on a box of neutral chroma.
void CTestPicture::DrawText(std::string_view text, int x0, int y0, int scale, std::uint8_t luma)
{
    PlanarPicture& p = m_picture;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = FindGlyph(text[i]);
        if (!g)
            continue;
        const int gx = x0 + static_cast<int>(i) * kAdvance * scale;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col) {
                if (!(g->rows[row] & (0x10 >> col)))
                    continue;
                for (int y = y0 + row * scale; y < y0 + (row + 1) * scale; ++y)
                    for (int x = gx + col * scale; x < gx + (col + 1) * scale; ++x)
                        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                            p.luma[static_cast<std::size_t>(y) * p.width + x] = luma;
            }
    }
}

const PlanarPicture& CTestPicture::Render(int channel, std::int64_t positionMs)
{
    channel &= 15;
    const PlanarPicture& bg = Background(channel);
    m_picture.luma = bg.luma;
    m_picture.chroma1 = bg.chroma1;
    m_picture.chroma2 = bg.chroma2;

    const int s = m_scale;
    const int w = m_picture.width;
    const int h = m_picture.height;
    // The ball crosses the middle band; the square runs along the right edge.
    // Periods differ per channel so that no two cameras move alike.
    const int radius = 6 * s;
    const int ballX = radius + Bounce(positionMs, 8000 + 500 * channel, std::max(1, w - 2 * radius));
    FillDisc(ballX, h / 2, radius, YuvFromRgb(250, 240, 80));
    const int side = 10 * s;
    const int squareY = Bounce(positionMs + 1000 * channel, 6000 + 250 * channel, std::max(1, h - side));
    int rgb[3];
    HueToRgb(channel * 22.5 + 180, 0.9, 1.0, rgb);
    FillRect({w - side - 4 * s, squareY, side, side}, YuvFromRgb(rgb[0], rgb[1], rgb[2]));

    char label[8];
    std::snprintf(label, sizeof label, "CAM %02d", channel + 1);
    const int camScale = 2 * s;
    FillRect(m_cameraBox, kBlack);
    DrawText(label, m_cameraBox.x + 2 * camScale, m_cameraBox.y + 2 * camScale, camScale, 235);

    const std::int64_t second = positionMs / 1000;
    if (second != m_clockSecond) {
        const LocalFields f = ToLocalFields(second);
        std::snprintf(m_clockText, sizeof m_clockText, "%02u:%02u:%02u", static_cast<unsigned>(f.hour) % 100u,
                      static_cast<unsigned>(f.minute) % 100u, static_cast<unsigned>(f.second) % 100u);
        m_clockSecond = second;
    }
    FillRect(m_clockBox, kBlack);
    DrawText(m_clockText, m_clockBox.x + 2 * s, m_clockBox.y + 2 * s, s, 235);
    return m_picture;
}

} // namespace orvel::sim
