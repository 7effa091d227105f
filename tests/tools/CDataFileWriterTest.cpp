/*
 * Checks that CDataFileWriter places kBlockSize slots back to back, in the order of the AddBlock
 * and AddFreeBlocks calls, with an optional short tail after the last slot. It also checks that
 * Write produces a sparse file and refuses to overwrite one. The file is read back with
 * CReadOnlyFile, so the layout is checked as a reader sees it.
 */
#include "tools/simulator/CDataFileWriter.h"

#include <sys/stat.h>

#include <vector>

#include <gtest/gtest.h>

#include "data/BackupTypes.h"
#include "data/CReadOnlyFile.h"
#include "tests/common/TempDir.h"
#include "tools/simulator/CBlockBuilder.h"

namespace orvel::sim {
namespace {

TEST(CDataFileWriterTest, WritesBlocksFreeSlotsAndTailSparsely)
{
    test::TempDir dir;
    CBlockBuilder b;
    ASSERT_TRUE(b.AddFrame(1, 32, 16, 1000, 0, std::vector<std::uint8_t>(6000, 0xAB)));
    const std::vector<std::uint8_t> image = b.Finish();

    CDataFileWriter w;
    w.AddBlock(image);
    // Free slots take slot positions 1 and 2 and read back as all zero bytes.
    w.AddFreeBlocks(2);
    w.AddBlock(image);
    const std::vector<std::uint8_t> tail(image.begin(), image.begin() + 100);   // a block cut short
    w.SetTail(tail);
    EXPECT_EQ(w.SlotCount(), 4);
    // The tail adds only its own length, not a whole block: 4 slots plus 100 bytes.
    EXPECT_EQ(w.FileSize(), 4 * kBlockSize + 100);

    const std::string path = (dir / "BK0001.ddf").string();
    std::string error;
    ASSERT_TRUE(w.Write(path, error)) << error;

    CReadOnlyFile f(path);
    ASSERT_TRUE(f.IsOpen());
    ASSERT_EQ(f.Size(), 4 * kBlockSize + 100);
    // A partial block at the end of the file does not count toward the block count.
    EXPECT_EQ(BlockCountForSize(f.Size()), 4);
    std::vector<std::uint8_t> block(kBlockSize);
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(f.ReadExact(slot * kBlockSize, block));
        if (slot == 1 || slot == 2)
            EXPECT_EQ(block, std::vector<std::uint8_t>(kBlockSize, 0)) << "slot " << slot;
        else
            EXPECT_EQ(block, image) << "slot " << slot;
    }
    std::vector<std::uint8_t> readTail(100);
    ASSERT_TRUE(f.ReadExact(4 * kBlockSize, readTail));
    EXPECT_EQ(readTail, tail);

    // Only the written pages take space: far less than one block per used slot.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_blocks counts 512-byte units, so this is the space the whole file takes on disk.
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, kBlockSize);
}

TEST(CDataFileWriterTest, RefusesToReplaceAnExistingFile)
{
    test::TempDir dir;
    CDataFileWriter w;
    w.AddFreeBlocks(1);
    const std::string path = (dir / "BK0001.ddf").string();
    std::string error;
    ASSERT_TRUE(w.Write(path, error)) << error;
    // A second Write to the same path fails, and the error text names the file.
    EXPECT_FALSE(w.Write(path, error));
    EXPECT_NE(error.find("BK0001.ddf"), std::string::npos) << error;
}

} // namespace
} // namespace orvel::sim
