#pragma once
// Writing the skin's two file formats: the descriptor (a count N, then N + 1
// item records of twelve little-endian 32-bit fields) and the bitmap files an
// image container holds one after another. The viewer only ever reads them;
// the skin builder and the tests' fixtures write them.

#include <cstdint>
#include <string>
#include <vector>

#include "skin/SkinItem.h"

namespace orvel::skinbuilder {

// The count field is items.size() - 1, so that the N + 1 records the reader
// takes are exactly these (0 for no item).
std::vector<std::uint8_t> EncodeDescriptor(const std::vector<SkinItem>& items);
// The same with a count of one's own (fixtures of odd descriptors).
std::vector<std::uint8_t> EncodeDescriptor(const std::vector<SkinItem>& items, std::uint32_t count);

// A bitmap file of 16 (5-5-5), 24 or 32 bits per pixel, rows bottom first,
// from 0xffRRGGBB words, top row first.
std::vector<std::uint8_t> EncodeBitmapFile(int width, int height, int bitCount, const std::vector<std::uint32_t>& pixels);

// Writes bytes to path (replacing it); false with a reason.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace orvel::skinbuilder
