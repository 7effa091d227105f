// CDib: BMP files written and read back, sizes and damaged input.

#include <gtest/gtest.h>

#include <fstream>

#include "base/ByteReader.h"
#include "decode/CDib.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file in binary into bytes; a file that cannot be opened gives an empty vector.
Bytes Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// 3 pixels of 3 bytes make 9, which is rounded up to a 4-byte boundary as 12. Five rows give 60,
// which must equal both biSizeImage and the pixel part of the file size.
TEST(CDib, Width3RowsArePaddedTo12Bytes)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(3, 5, 24));
    const Bytes file = dib.Serialize();
    const ByteReader r(file);
    ASSERT_EQ(file.size(), 14u + 40 + 12 * 5);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(r.U32(2), 14u + 40 + 12 * 5);
    // Offset 10 holds the pixel offset, here right after the two headers, and offset 14 holds the
    // info header size.
    EXPECT_EQ(r.U32(10), 54u);
    EXPECT_EQ(r.U32(14), 40u);
    EXPECT_EQ(r.U32(34), 60u);   // biSizeImage
}

TEST(CDib, EightBitPictureRoundTripsWithItsPalette)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(7, 3, 8));
    // Filling with i * 7, truncated to a byte, gives distinct values at different places, so any
    // shift in the round trip would show.
    for (std::size_t i = 0; i < dib.Bits().size(); ++i)
        dib.Bits()[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes file = dib.Serialize();
    // The palette is 256 entries of 4 bytes each, making 1024 bytes. Rows of 7 one-byte pixels are
    // padded to 8.
    EXPECT_EQ(file.size(), 14u + 40 + 1024 + 8 * 3);
    CDib back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.Header().biWidth, 7);
    EXPECT_EQ(back.Header().biBitCount, 8);
    ASSERT_EQ(back.Palette().size(), 256u);
    // Entry 200 holding 200 in red and blue means the palette written for 8 bits is a grey ramp.
    EXPECT_EQ(back.Palette()[200].red, 200);
    EXPECT_EQ(back.Palette()[200].blue, 200);
    EXPECT_TRUE(std::equal(back.Bits().begin(), back.Bits().end(), dib.Bits().begin(), dib.Bits().end()));
}

TEST(CDib, FirstSnapshotPassWithAGapBeforeThePixelsIsRewrittenAt54AndTruncated)
{
    // The file is built by hand with its pixel offset at 58, leaving a 4-byte gap after the 54
    // bytes of headers. 8 pixels of 3 bytes make 24-byte rows that need no padding.
    const int w = 8, h = 2;
    Bytes file(58 + w * h * 3, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutU32(&file[2], static_cast<std::uint32_t>(file.size()));
    PutU32(&file[10], 58);
    PutU32(&file[14], 40);
    PutS32(&file[18], w);
    PutS32(&file[22], h);
    PutU16(&file[26], 1);
    PutU16(&file[28], 24);
    PutU32(&file[34], w * h * 3);
    for (int i = 0; i < w * h * 3; ++i)
        file[58 + i] = static_cast<std::uint8_t>(i);
    test::TempDir dir;
    const auto path = dir / "snap.bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    CDib dib;
    ASSERT_TRUE(dib.Load(path.string()));
    ASSERT_EQ(dib.Bits().size(), static_cast<std::size_t>(w * h * 3));
    // Store returns the number of bytes written. Moving the pixels back to 54 makes the file 4
    // bytes shorter, so the old file must be truncated and not overwritten in place.
    ASSERT_EQ(dib.Store(path.string()), file.size() - 4);
    const Bytes rewritten = Slurp(path);
    ASSERT_EQ(rewritten.size(), file.size() - 4);   // no stale tail
    EXPECT_EQ(ByteReader(rewritten).U32(10), 54u);
    EXPECT_TRUE(std::equal(rewritten.begin() + 54, rewritten.end(), file.begin() + 58));
}

TEST(CDib, DamagedFilesFailAndLeaveTheObjectEmpty)
{
    CDib good;
    ASSERT_TRUE(good.Create(4, 4, 8));
    const Bytes file = good.Serialize();
    // A failure counts only if Load returns false and also leaves the object empty with no pixel
    // bytes.
    auto fails = [](Bytes bytes) {
        CDib dib;
        const bool ok = dib.Load(bytes);
        return !ok && dib.IsEmpty() && dib.Bits().empty();
    };
    Bytes ba = file;
    ba[1] = 'A';
    EXPECT_TRUE(fails(ba));                                   // signature
    // 13 bytes is one short of the 14-byte file header.
    EXPECT_TRUE(fails(Bytes(file.begin(), file.begin() + 13)));  // short file header
    // A 4 x 4 8-bit file is 54 + 1024 + 16 = 1094 bytes, so cutting it at 500 ends inside the
    // palette, before the pixels.
    EXPECT_TRUE(fails(Bytes(file.begin(), file.begin() + 500))); // pixel offset past the end
    Bytes offset = file;
    // An offset of 5 points inside the file header itself.
    PutU32(&offset[10], 5);
    EXPECT_TRUE(fails(offset));
    Bytes colours = file;
    PutU32(&colours[46], 0x40000000);                         // biClrUsed far beyond the file
    EXPECT_TRUE(fails(colours));
    Bytes small = file;
    PutU32(&small[14], 12);                                   // a 12-byte core header
    EXPECT_TRUE(fails(small));
    EXPECT_TRUE(fails({}));
}

TEST(CDib, ShortPixelBlockLoadsButIsNeitherCompleteNorStored)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(10, 10, 24));
    Bytes file = dib.Serialize();
    file.resize(file.size() - 7);
    ASSERT_TRUE(dib.Load(file));
    EXPECT_FALSE(dib.HasAllPixels());
    EXPECT_TRUE(dib.Serialize().empty());
}

} // namespace
} // namespace orvel
