#pragma once
// Some recorders store pictures with every tile turned by 180 degrees. The
// tiles are 16, 8 or 4 pixels wide (the largest that divides the width) and
// as high (from the height); inside a tile pixels move in pairs, so that the
// two pixels of a pair keep their order (a YUY2 pair shares its chroma).

#include <cstdint>
#include <span>

namespace orvel {

// Turns every whole tile of a picture (rows of width * bytesPerPixel bytes)
// by 180 degrees in place; doing it twice gives the picture back. Tiles that
// do not fit (a size not a multiple of 4) are left as they are.
void RotateTiles180(std::span<std::uint8_t> picture, int width, int height, int bytesPerPixel);

} // namespace orvel
