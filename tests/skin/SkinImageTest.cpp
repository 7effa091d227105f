// Pictures of the image container: 16, 24 and 32 bits per pixel, rows either
// way up, and the damaged headers that must give no picture.

#include <gtest/gtest.h>

#include "base/ByteReader.h"
#include "skin/SkinImage.h"
#include "tests/common/SkinFixture.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
const std::vector<std::uint32_t> kPicture = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff000000, 0xff808080};

// Each test below runs once for every depth in the instantiation (16, 24 and 32), and GetParam()
// is the depth passed to the encoder.
class BitDepth : public ::testing::TestWithParam<int> {};

TEST_P(BitDepth, DecodesTopRowFirst)
{
    // The encoder receives kPicture top row first, so at 24 and 32 bits a decoder that gives rows
    // back in that order returns the same vector.
    const std::vector<std::uint8_t> file = skinbuilder::EncodeBitmapFile(3, 2, GetParam(), kPicture);
    SkinImage image;
    std::string why;
    ASSERT_TRUE(DecodeContainerImage(file, 0, image, why)) << why;
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // At 16 bits only red, black and grey are checked, because their channels are the values whose
    // reduced result the test pins down.
    if (GetParam() == 16) {
        // Five bits a colour: full and empty stay full and empty; grey 0x80 becomes 0x84.
        EXPECT_EQ(image.pixels[0], 0xffff0000u);
        EXPECT_EQ(image.pixels[4], 0xff000000u);
        EXPECT_EQ(image.pixels[5], 0xff848484u);
    } else {
        EXPECT_EQ(image.pixels, kPicture);
    }
}

INSTANTIATE_TEST_SUITE_P(SkinImageTest, BitDepth, ::testing::Values(16, 24, 32));

TEST(SkinImageTest, NegativeHeightMeansTopRowStoredFirst)
{
    std::vector<std::uint8_t> file = skinbuilder::EncodeBitmapFile(3, 2, 24, kPicture);
    // Flip the stored rows and mark the height negative.
    const std::size_t row = 12;
    // A 3-pixel row of 24-bit colour takes 9 bytes, padded to 12. The pixels start at 54, which is
    // the 14-byte file header plus the 40-byte info header, so this swaps the two stored rows.
    std::swap_ranges(file.begin() + 54, file.begin() + 54 + row, file.begin() + 54 + row);
    // The info header starts at 14 and its height field is 8 bytes in, so a negative height here
    // must make the decoder read the first stored row as the top row.
    PutS32(file.data() + 14 + 8, -2);
    SkinImage image;
    std::string why;
    ASSERT_TRUE(DecodeContainerImage(file, 0, image, why)) << why;
    EXPECT_EQ(image.pixels, kPicture);
}

// One corruption of the encoded file: name is the test name, and value is written as 32 bits at
// byte offset at.
struct Damage {
    const char* name;
    std::size_t at;
    std::uint32_t value;
};

class DamagedHeader : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedHeader, GivesNoPicture)
{
    std::vector<std::uint8_t> file = skinbuilder::EncodeBitmapFile(3, 2, 24, kPicture);
    // Only one 32-bit field changes, so the rest of the header stays valid and the refusal can
    // come only from that field.
    PutU32(file.data() + GetParam().at, GetParam().value);
    SkinImage image;
    std::string why;
    EXPECT_FALSE(DecodeContainerImage(file, 0, image, why));
    // A refused decode must also leave the image empty and give a reason in why.
    EXPECT_TRUE(image.Empty());
    EXPECT_FALSE(why.empty());
}

// Offsets below 14 fall in the file header and 14 + n falls n bytes into the info header. The
// lambda takes each test's name from Damage::name.
INSTANTIATE_TEST_SUITE_P(
    SkinImageTest, DamagedHeader,
    ::testing::Values(Damage{"type", 0, 0x00004d42u ^ 0x0101},          // not "BM"
                      Damage{"fileSizeShort", 2, 60},                    // fewer pixel bytes than rows
                      Damage{"pixelOffsetBeyond", 10, 0x7fffffff},
                      Damage{"eightBits", 14 + 14, 8},                   // needs a colour table
                      Damage{"compressed", 14 + 16, 1},
                      Damage{"zeroWidth", 14 + 4, 0},
                      Damage{"hugeWidth", 14 + 4, 0x40000000},
                      Damage{"hugeHeight", 14 + 8, 0x40000000}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SkinImageTest, OffsetsBeyondOrInsideTheContainerEnd)
{
    const std::vector<std::uint8_t> file = skinbuilder::EncodeBitmapFile(3, 2, 24, kPicture);
    SkinImage image;
    std::string why;
    // The second argument is where the picture starts inside the bytes. One past the end leaves
    // nothing to read.
    EXPECT_FALSE(DecodeContainerImage(file, file.size() + 1, image, why));
    // Starting 20 bytes before the end leaves too few bytes for even the 54 bytes of headers.
    EXPECT_FALSE(DecodeContainerImage(file, file.size() - 20, image, why));
    // Dropping the last byte leaves the final row one byte short.
    std::vector<std::uint8_t> cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(DecodeContainerImage(cut, 0, image, why));
}

TEST(SkinImageTest, ReadsTheSecondPictureOfAContainerFile)
{
    test::TempDir dir;
    test::ContainerMaker container;
    container.Add(2, 2, 32, test::Solid(2, 2, 0xff111111));
    // Add appends a picture and returns the offset where it starts, which is then passed as the
    // position to read.
    const std::int32_t second = container.Add(3, 2, 16, kPicture);
    test::WriteFile(dir / "c.chk", container.Bytes());
    SkinImage image;
    std::string why;
    ASSERT_TRUE(ReadContainerImage((dir / "c.chk").string(), static_cast<std::uint64_t>(second), image, why)) << why;
    EXPECT_EQ(image.width, 3);
    // pixels[1] is green, from the top row, so this checks both the 16-bit colour and the row
    // order inside a container file.
    EXPECT_EQ(image.pixels[1], 0xff00ff00u);
    EXPECT_FALSE(ReadContainerImage((dir / "missing.chk").string(), 0, image, why));
}

TEST(SkinImageTest, FileShorterThanItsHeaderClaimsIsRefusedWithoutReadingOn)
{
    test::TempDir dir;
    // A 64 x 64 picture at 24 bits has rows of 192 bytes. Cutting the file to 200 bytes keeps the
    // 54-byte header and leaves 146 bytes, less than one row.
    std::vector<std::uint8_t> file = skinbuilder::EncodeBitmapFile(64, 64, 24, test::Solid(64, 64, 0xff445566));
    file.resize(200);
    test::WriteFile(dir / "c.chk", file);
    SkinImage image;
    std::string why;
    EXPECT_FALSE(ReadContainerImage((dir / "c.chk").string(), 0, image, why));
    EXPECT_TRUE(image.Empty());
}

} // namespace
} // namespace orvel
