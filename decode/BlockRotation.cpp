/*
 * Turns each whole tile of a picture by 180 degrees in place. It does this by swapping pixel pairs
 * between the top and bottom halves of the tile, mirrored in both directions.
 */
#include "decode/BlockRotation.h"

#include <algorithm>
#include <cstddef>

namespace orvel {

namespace {

// Picks the largest of 16, 8 or 4 that divides the extent, and otherwise 4. For example, width 40
// gives 8, and width 30 gives 4.
int TileSize(int extent) { return extent % 16 == 0 ? 16 : extent % 8 == 0 ? 8 : 4; }

} // namespace

void RotateTiles180(std::span<std::uint8_t> picture, int width, int height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    // Dividing instead of multiplying rowBytes by height avoids overflow. A buffer shorter than
    // height rows is left untouched.
    if (picture.size() / rowBytes < static_cast<std::size_t>(height))
        return;
    const int tw = TileSize(width), th = TileSize(height);
    const std::size_t unit = 2 * static_cast<std::size_t>(bytesPerPixel);   // a pixel pair
    const int units = tw / 2;
    std::uint8_t tmp[6];
    // Only tiles that fit entirely are turned. A right or bottom remainder narrower than a tile
    // stays as it is.
    for (int ty = 0; ty + th <= height; ty += th) {
        for (int tx = 0; tx + tw <= width; tx += tw) {
            const std::size_t left = static_cast<std::size_t>(tx) * static_cast<std::size_t>(bytesPerPixel);
            // Swap unit (r, u) with (th-1-r, units-1-u) over the first half of the tile.
            for (int k = 0; k < th * units / 2; ++k) {
                const int r = k / units, u = k % units;
                std::uint8_t* a = picture.data() + static_cast<std::size_t>(ty + r) * rowBytes + left + unit * static_cast<std::size_t>(u);
                std::uint8_t* b = picture.data() + static_cast<std::size_t>(ty + th - 1 - r) * rowBytes + left +
                                  unit * static_cast<std::size_t>(units - 1 - u);
                std::copy_n(a, unit, tmp);
                std::copy_n(b, unit, a);
                std::copy_n(tmp, unit, b);
            }
        }
    }
}

} // namespace orvel
