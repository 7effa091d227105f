#pragma once
// The recorder's field packing of Motion-JPEG frames: a 4:1:0 planar picture
// (width x lines luma, then two chroma planes of width/4 x lines/4) of 240 or
// 480 lines is laid into the bytes of a YUY2 picture of 136 or 272 lines,
// which is then compressed as an ordinary MJPG frame. The viewer's
// UnpackFieldPicture is the exact inverse, except for the last luma row (two
// rows for 480 lines) that the layout has no room for and the viewer shows
// black. Also the change map of FrameType 2 frames.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/simulator/CFrameEncoder.h"

namespace orvel::sim {

// The planar bytes of a 4:1:0 picture (ChromaFormat 0): luma, chroma 1,
// chroma 2, width x height x 9 / 8 bytes, the viewer's repeat-picture form.
std::vector<std::uint8_t> PlanarBytes(const PlanarPicture& picture);

// YUY2 bytes (width x 2 a row, 136 or 272 rows) that carry a planar picture
// of width 320 or 640 and 240 or 480 lines; throws std::invalid_argument for
// other sizes or a short buffer. Bytes the layout leaves unused are filled so
// that they compress well.
std::vector<std::uint8_t> PackFieldPicture(std::span<const std::uint8_t> planar, int width, int lines);

// One bit per 8x8 luma block in raster order, most significant bit first
// (width x lines / 512 bytes): set where the block's mean absolute difference
// to the reference exceeds threshold, so the viewer takes the new luma there
// and keeps the reference luma elsewhere. width and lines are multiples of 8.
std::vector<std::uint8_t> MakeChangeMap(std::span<const std::uint8_t> luma, std::span<const std::uint8_t> referenceLuma,
                                        int width, int lines, int threshold);

} // namespace orvel::sim
