#pragma once
// One record of a skin descriptor: twelve signed 32-bit little-endian fields,
// 48 bytes. A window asks its skin set for items by id.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvel {

struct SkinItem {
    static constexpr std::size_t kSize = 48;

    std::int32_t id = 0;            // 0
    std::int32_t kind = 0;          // 4: kPointKind marks a point or rectangle item
    std::int32_t left = 0;          // 8   (a point item: first point x)
    std::int32_t top = 0;           // 12  (first point y)
    std::int32_t right = 0;         // 16  (second point x)
    std::int32_t bottom = 0;        // 20  (second point y)
    std::int32_t paramA = 0;        // 24: text colour of a label, 0x00BBGGRR
    std::int32_t imageFlag = 0;     // 28: > 0 when the item has an image
    std::int32_t imageOffset = 0;   // 32: where its bitmap starts in the container
    std::int32_t visible = 0;       // 36: non-zero creates the control visible
    std::int32_t paramB = 0;        // 40: outline count, font height, list type, point count, packed pair
    std::int32_t paramC = 0;        // 44: first outline point, next point, sort flag, control value

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The only kind value the program inspects.
inline constexpr std::int32_t kPointKind = 20;

// Kinds our skin builder writes, so that a descriptor reads as a listing.
// The program itself looks at kPointKind only.
enum SkinKind : std::int32_t {
    kPictureKind = 1,
    kWindowKind = 2,
    kButtonKind = 3,
    kLabelKind = 4,
    kComboKind = 5,
    kPictureBoxKind = 6,
    kImageKind = 7,
};

// A rectangle as four edges (left, top, right, bottom).
using SkinRect = std::array<int, 4>;
inline constexpr SkinRect kNoRect{-1, -1, -1, -1};

} // namespace orvel
