#pragma once
// Brightness, contrast, saturation and hue of a 24-bit picture, in integer
// arithmetic (it runs on every shown frame of an adjusted channel).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvel {

// Adjusts a copy of source (pixelCount pixels of 3 bytes) into work and
// returns work's pixels. All four settings are 0..255; 128 leaves hue and
// saturation as they are.
std::uint8_t* AdjustPicture(int width, int height, std::span<const std::uint8_t> source, std::size_t pixelCount,
                            int hue, int brightness, int saturation, int contrast, std::vector<std::uint8_t>& work);

} // namespace orvel
