#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "data/CFileIndex.h"
#include "data/CFileList.h"
#include "tests/common/DataFileMaker.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Frame;
using test::MakeBlock;
using test::WriteDataFile;

constexpr std::int32_t kDay = 1709596800;   // 2024-03-05 00:00 UTC (tests run with TZ=UTC)

TEST(CFileIndexTest, IndexesOnlyRegularFilesEndingInLowerCaseDdf)
{
    test::TempDir dir;
    WriteDataFile(dir / "a.ddf", {MakeBlock({{0, kDay + 100}})});
    WriteDataFile(dir / "b.DDF", {MakeBlock({{0, kDay + 50}})});
    std::filesystem::create_directory(dir / "x.ddf");
    ASSERT_EQ(::mkfifo((dir / "pipe.ddf").c_str(), 0600), 0);   // must not hang the scan

    CFileIndex index;
    NullProgressSink progress;
    ASSERT_TRUE(index.Build(dir.Str(), progress));
    ASSERT_EQ(index.Count(), 1);
    const FileIndexRecord& r = index.Records()[0];
    EXPECT_EQ(r.path, (dir / "a.ddf").string());
    EXPECT_EQ(r.firstTime, kDay + 100);
    EXPECT_EQ(r.present, kPresentIndexed);
    EXPECT_EQ(r.driveLetter, static_cast<std::uint8_t>(dir.Str()[0]));
    EXPECT_EQ(index.PathOf(0), r.path);
    EXPECT_EQ(index.PathOf(1), "");
}

TEST(CFileIndexTest, FirstTimeIsTheSmallestStartOfAnyUsedBlock)
{
    test::TempDir dir;
    const std::string path = (dir / "late.ddf").string();
    // Blocks 0 to 4 free, block 5 used, block 6 used with a later start.
    WriteDataFile(path, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         MakeBlock({{1, kDay + 500}}), MakeBlock({{1, kDay + 900}})});
    EXPECT_EQ(CFileIndex::FirstTimeOf(path), kDay + 500);
    WriteDataFile((dir / "empty.ddf").string(), {std::nullopt, std::nullopt});
    EXPECT_EQ(CFileIndex::FirstTimeOf((dir / "empty.ddf").string()), 0);
    EXPECT_EQ(CFileIndex::FirstTimeOf((dir / "missing.ddf").string()), 0);
}

TEST(CFileIndexTest, FilesAreNumberedInTheOrderOfTheirFirstTimeThenName)
{
    test::TempDir dir;
    // Names deliberately out of time order.
    WriteDataFile(dir / "a.ddf", {MakeBlock({{0, kDay + 3000}})});
    WriteDataFile(dir / "b.ddf", {MakeBlock({{0, kDay + 1000}})});
    WriteDataFile(dir / "d.ddf", {MakeBlock({{0, kDay + 2000}})});
    WriteDataFile(dir / "c.ddf", {MakeBlock({{0, kDay + 2000}})});
    CFileIndex index;
    NullProgressSink progress;
    ASSERT_TRUE(index.Build(dir.Str() + "/", progress));
    std::vector<std::string> names;
    for (const FileIndexRecord& r : index.Records()) {
        EXPECT_EQ(r.fileNumber, names.size());
        names.push_back(std::filesystem::path(r.path).filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b.ddf", "c.ddf", "d.ddf", "a.ddf"}));
    EXPECT_EQ(index.Records()[0].path, dir.Str() + "/b.ddf");   // no doubled separator
}

TEST(CFileIndexTest, FailuresNameTheirCause)
{
    NullProgressSink progress;
    {
        CFileIndex index;
        EXPECT_FALSE(index.Build("", progress));
        EXPECT_EQ(index.Error().code, OpenErrorCode::EmptyPath);
    }
    test::TempDir dir;
    {
        CFileIndex index;
        EXPECT_FALSE(index.Build((dir / "nope").string(), progress));
        EXPECT_EQ(index.Error().code, OpenErrorCode::FolderMissing);
    }
    {
        CFileIndex index;
        EXPECT_FALSE(index.Build(dir.Str(), progress));
        EXPECT_EQ(index.Error().code, OpenErrorCode::NoDataFile);
    }
    WriteDataFile(dir / "good.ddf", {MakeBlock({{0, kDay}})});
    // Two megabytes less one byte: no block at all.
    std::ofstream(dir / "short.ddf").write(std::string(2 * 1024 * 1024 - 1, '\x01').data(), 2 * 1024 * 1024 - 1);
    {
        CFileIndex index;
        EXPECT_FALSE(index.Build(dir.Str(), progress));
        EXPECT_EQ(index.Error().code, OpenErrorCode::FileWithoutUsedBlock);
        EXPECT_EQ(index.Error().path, (dir / "short.ddf").string());
        EXPECT_EQ(index.Count(), 0);
    }
}

class CountingProgress : public ProgressSink {
public:
    void Begin(std::string_view title, int range) override
    {
        titles.emplace_back(title);
        ranges.push_back(range);
    }
    void Step() override { ++steps; }
    void End() override { ++ends; }
    std::vector<std::string> titles;
    std::vector<int> ranges;
    int steps = 0;
    int ends = 0;
};

TEST(CFileIndexTest, ProgressCoversEveryFileAndEndsOnFailureToo)
{
    test::TempDir dir;
    WriteDataFile(dir / "a.ddf", {MakeBlock({{0, kDay}})});
    WriteDataFile(dir / "b.ddf", {MakeBlock({{0, kDay + 1}})});
    CountingProgress ok;
    CFileIndex index;
    ASSERT_TRUE(index.Build(dir.Str(), ok));
    EXPECT_EQ(ok.titles, std::vector<std::string>{"Make File Index..."});
    EXPECT_EQ(ok.ranges, std::vector<int>{2});
    EXPECT_EQ(ok.steps, 2);
    EXPECT_EQ(ok.ends, 1);

    WriteDataFile(dir / "c.ddf", {std::nullopt});
    CountingProgress failed;
    EXPECT_FALSE(index.Build(dir.Str(), failed));
    EXPECT_EQ(failed.ends, 1);
}

TEST(CFileListTest, LooksUpByKeyAndByDate)
{
    test::TempDir dir;
    WriteDataFile(dir / "1.ddf", {MakeBlock({{0, kDay + 3600}})});            // 03-05
    WriteDataFile(dir / "2.ddf", {MakeBlock({{0, kDay + 7200}})});            // 03-05
    WriteDataFile(dir / "3.ddf", {MakeBlock({{0, kDay + 3 * 86400}})});       // 03-08
    WriteDataFile(dir / "4.ddf", {MakeBlock({{0, kDay + 5 * 86400 + 60}})});  // 03-10
    CFileIndex index;
    NullProgressSink progress;
    ASSERT_TRUE(index.Build(dir.Str(), progress));
    CFileList list;
    list.Build(index);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.EarliestTime(), kDay + 3600);

    const std::uint8_t drive = static_cast<std::uint8_t>(dir.Str()[0]);
    EXPECT_EQ(list.FindByKey(FileKey{drive, 2}), 2);
    EXPECT_EQ(list.FindByKey(FileKey{static_cast<std::uint8_t>(drive + 1), 2}), -1);
    EXPECT_EQ(list.FindByKey(FileKey{drive, 9}), -1);

    struct Case {
        CivilDate date;
        DateLookup expected;
    };
    const Case cases[] = {
        {{2024, 3, 5}, {true, 0, 1}},    // two files on one date form a run
        {{2024, 3, 8}, {true, 2, 2}},
        {{2024, 3, 10}, {true, 3, 3}},
        {{2024, 3, 4}, {false, 0, 0}},   // before everything
        {{2024, 3, 6}, {false, 1, 2}},   // between
        {{2024, 3, 9}, {false, 2, 3}},
        {{2024, 3, 11}, {false, 3, 3}},  // after everything
    };
    for (const Case& c : cases) {
        const DateLookup got = list.FindByDate(c.date);
        EXPECT_EQ(got.hit, c.expected.hit) << c.date.day;
        EXPECT_EQ(got.first, c.expected.first) << c.date.day;
        EXPECT_EQ(got.last, c.expected.last) << c.date.day;
    }
}

} // namespace
} // namespace orvel
