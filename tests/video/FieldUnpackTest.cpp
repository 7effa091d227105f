// The field-packed layout, byte for byte: where each part of the planar
// picture lies in the decoded YUY2 rows, and that the simulator's packing is
// its exact inverse.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decode/VideoDecoder.h"
#include "tools/simulator/FieldPacking.h"

namespace orvel {
namespace {

// A field-packed size: the payload's width and its header height, 136 or 272 lines. The scale s =
// headerLines / 136 is 1 or 2, and the picture shown is 240 * s lines.
struct Size {
    int width;
    int headerLines;
};

// These four sizes are the ones the layout accepts. The refusal test at the end shows that 352 and
// 720 wide, or 240 header lines, are turned down.
constexpr Size kSizes[] = {{320, 136}, {640, 136}, {640, 272}, {320, 272}};

// A decoded picture whose every byte tells where it came from.
std::uint8_t Marker(std::size_t row, std::size_t offset) { return static_cast<std::uint8_t>(row * 31 + offset * 7 + (offset >> 5)); }

// Each byte is set to Marker(row, offset), so a byte found in the unpacked picture can be matched
// to the decoded row and byte offset it was taken from. The buffer holds rows * width * 2 bytes,
// two per pixel as in YUY2.
std::vector<std::uint8_t> MarkedYuy2(int width, int rows)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(width) * 2 * static_cast<std::size_t>(rows));
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
        for (std::size_t o = 0; o < static_cast<std::size_t>(width) * 2; ++o)
            v[r * static_cast<std::size_t>(width) * 2 + o] = Marker(r, o);
    return v;
}

TEST(FieldUnpack, PartsComeFromTheirPlaces)
{
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.headerLines);
        const std::size_t w = static_cast<std::size_t>(size.width);
        // s scales every row count below. Example: 640x272 gives s = 2 and lines = 480, so the
        // planar buffer is 640 * 480 * 9 / 8 = 345600 bytes.
        const std::size_t s = static_cast<std::size_t>(size.headerLines / 136);
        const std::size_t lines = 240 * s;
        // The chroma planes are a quarter of the width and a quarter of the height. So c1 starts
        // after w * lines luma bytes, and c2 starts after c1's cw * lines / 4 bytes. Together they
        // make up the extra 1/8 in 9/8.
        const std::size_t cw = w / 4;
        const std::vector<std::uint8_t> yuy2 = MarkedYuy2(size.width, size.headerLines);
        // The buffer starts filled with 0xEE. The second unpack below starts from 0x11, and a byte
        // the unpack skipped would make the two results differ.
        std::vector<std::uint8_t> planar(w * lines * 9 / 8, 0xEE);
        ASSERT_TRUE(UnpackFieldPicture(yuy2, size.width, size.headerLines, planar));
        const std::uint8_t* luma = planar.data();
        const std::uint8_t* c1 = luma + w * lines;
        const std::uint8_t* c2 = c1 + cw * lines / 4;

        // (picture byte, decoded row, decoded byte offset)
        struct Expect {
            const std::uint8_t* at;
            std::size_t row;
            std::size_t offset;
        };
        // The entries pin the first and last byte of each region. Luma rows below 135s take the Y
        // bytes (even offsets) of the same decoded rows. Luma rows 135s to 239s - 1 take the
        // chroma bytes (odd offsets) of decoded rows 0 to 104s - 1. Each chroma plane is built
        // from halves and quarters of decoded rows 104s to 136s - 1.
        const Expect expects[] = {
            {luma, 0, 0},                                                 // Y bytes
            {luma + (135 * s - 1) * w + w - 1, 135 * s - 1, 2 * w - 2},
            {luma + 135 * s * w, 0, 1},                                   // U then V of decoded row 0
            {luma + 135 * s * w + w / 2, 0, 3},
            {luma + (239 * s - 1) * w + w - 1, 104 * s - 1, 2 * w - 1},
            {c1, 104 * s, 1},                                             // first halves of rows 104s..
            {c2 + (32 * s - 1) * cw + cw - 1, 136 * s - 1, w - 1},
            {c1 + 32 * s * cw, 104 * s, w + 1},                           // left halves of rows 32s..
            {c2 + (60 * s - 1) * cw + cw / 2 - 1, 132 * s - 1, w + w / 2 - 1},
            {c1 + 32 * s * cw + cw / 2, 132 * s, w + 1},                  // right halves, rows 32s..36s-1
            {c1 + (36 * s - 1) * cw + cw - 1, 136 * s - 1, w + w / 2 - 3},
            {c1 + 36 * s * cw + cw / 2, 104 * s, w + w / 2 + 1},          // right halves, rows 36s..
            {c2 + (60 * s - 1) * cw + cw - 1, 128 * s - 1, 2 * w - 1},
        };
        // The message prints the planar byte index, so a failing entry can be found in the table
        // above.
        for (const Expect& e : expects)
            EXPECT_EQ(*e.at, Marker(e.row, e.offset)) << "picture byte " << (e.at - luma);
        // The rows the layout cannot carry are black.
        for (std::size_t i = 239 * s * w; i < lines * w; ++i)
            ASSERT_EQ(luma[i], 0) << i;
        // Every byte is written: a second unpack over other contents agrees.
        std::vector<std::uint8_t> again(planar.size(), 0x11);
        // This unpack writes into a buffer with different starting contents. Matching the first
        // result shows that no byte kept its fill value.
        ASSERT_TRUE(UnpackFieldPicture(yuy2, size.width, size.headerLines, again));
        EXPECT_EQ(again, planar);
    }
}

TEST(FieldUnpack, PackingIsTheInverse)
{
    // The fixed seed makes the random picture the same on every run, so a failing byte index can
    // be reproduced.
    std::mt19937 random(7);
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.headerLines);
        const std::size_t w = static_cast<std::size_t>(size.width);
        // source is one full planar picture at this line count: luma, then both quarter-size
        // chroma planes, 9/8 bytes per luma pixel.
        const int lines = FieldPictureLines(size.headerLines);
        std::vector<std::uint8_t> source(w * static_cast<std::size_t>(lines) * 9 / 8);
        for (std::uint8_t& b : source)
            b = static_cast<std::uint8_t>(random());
        const std::vector<std::uint8_t> packed = sim::PackFieldPicture(source, size.width, lines);
        // The packed payload must be exactly the YUY2 size of the header picture: two bytes per
        // pixel over headerLines rows.
        ASSERT_EQ(packed.size(), w * 2 * static_cast<std::size_t>(size.headerLines));
        std::vector<std::uint8_t> unpacked(source.size());
        ASSERT_TRUE(UnpackFieldPicture(packed, size.width, size.headerLines, unpacked));
        // lost is the final s luma rows that the layout cannot carry. Example: 640x272 has s = 2,
        // so 2 * 640 = 1280 bytes. Only those bytes come back as 0; every other luma and chroma
        // byte must round-trip unchanged.
        const std::size_t lost = (240u - 239u) * static_cast<std::size_t>(size.headerLines / 136) * w;
        const std::size_t lumaEnd = w * static_cast<std::size_t>(lines);
        for (std::size_t i = 0; i < source.size(); ++i) {
            const bool black = i >= lumaEnd - lost && i < lumaEnd;
            ASSERT_EQ(unpacked[i], black ? 0 : source[i]) << i;
        }
    }
}

TEST(FieldUnpack, RefusesOtherSizesAndShortBuffers)
{
    // The YUY2 source is the 640x272 size. Its full length is also long enough for the 320x136
    // cases, so only the byte counts given in each case decide whether a buffer is short.
    const std::vector<std::uint8_t> yuy2 = MarkedYuy2(640, 272);
    std::vector<std::uint8_t> planar(640 * 480 * 9 / 8);
    struct Case {
        int width;
        int headerLines;
        std::size_t yuy2Bytes;
        std::size_t planarBytes;
    };
    // The last four cases have a valid size but one buffer one byte short. The input is 320 * 2 *
    // 136 - 1 or yuy2.size() - 1 bytes, and the output is 320 * 240 * 9 / 8 - 1 bytes.
    const Case cases[] = {
        {352, 136, yuy2.size(), planar.size()},   // no layout for this width
        {720, 136, yuy2.size(), planar.size()},
        {320, 240, yuy2.size(), planar.size()},   // not a field height
        {320, 136, 320 * 2 * 136 - 1, planar.size()},
        {320, 136, yuy2.size(), 320 * 240 * 9 / 8 - 1},
        {640, 272, yuy2.size() - 1, planar.size()},
    };
    // Each case makes spans over the same two buffers with its own byte count, so a short buffer
    // needs no copy.
    for (const Case& c : cases)
        EXPECT_FALSE(UnpackFieldPicture({yuy2.data(), c.yuy2Bytes}, c.width, c.headerLines, {planar.data(), c.planarBytes}))
            << c.width << "x" << c.headerLines;
}

} // namespace
} // namespace orvel
