#pragma once
// Deterministic pictures for the still tests: textured (so that every block
// and MCU carries watermark data), uniform, or grey.

#include <cmath>
#include <cstdint>
#include <vector>

namespace orvel::test {

// Unpadded rows of width x 3 bytes: smooth waves plus a little fixed noise.
inline std::vector<std::uint8_t> TexturedPicture(int width, int height, std::uint32_t seed = 1)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t n = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                n = n * 1664525u + 1013904223u;
                const double v = 128 + 50 * std::sin((x + 13 * c) / 6.0) * std::cos((y + 7 * c) / 9.0) +
                                 static_cast<int>((n >> 24) % 31) - 15;
                p[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
            }
    return p;
}

inline std::vector<std::uint8_t> GreyTexture(int width, int height)
{
    const std::vector<std::uint8_t> rgb = TexturedPicture(width, height);
    std::vector<std::uint8_t> g(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] = rgb[3 * i + 1];
    return g;
}

} // namespace orvel::test
