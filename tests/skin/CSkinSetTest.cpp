// The skin set's files: the descriptor's N + 1 records, the container chosen
// for the language, rectangle queries and polygon outlines.

#include <gtest/gtest.h>

#include "skin/CSkinSet.h"
#include "tests/common/SkinFixture.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Item;
using test::PointItem;

std::vector<std::uint8_t> Descriptor(const std::vector<SkinItem>& items, std::uint32_t count)
{
    // The count is written as given, whatever the number of records, so the tests can make the two
    // disagree.
    return skinbuilder::EncodeDescriptor(items, count);
}

TEST(CSkinSetTest, CountZeroHoldingOneRecordYieldsThatItem)
{
    bool complete = false;
    // A count of N means N + 1 records, so a count of zero still reads one.
    const auto items = CSkinSet::ParseDescriptor(Descriptor({Item(7, 3, 1, 2, 3, 4)}, 0), complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(7).left, 1);
    EXPECT_EQ(items.at(7).bottom, 4);
}

TEST(CSkinSetTest, CountTwoHoldingTwoRecordsYieldsBoth)
{
    bool complete = false;
    const auto items = CSkinSet::ParseDescriptor(Descriptor({Item(1, 3, 0, 0, 1, 1), Item(2, 3, 0, 0, 2, 2)}, 2), complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_TRUE(items.count(1) && items.count(2));
}

TEST(CSkinSetTest, CountReadsOneRecordMoreThanItSays)
{
    bool complete = false;
    const auto items = CSkinSet::ParseDescriptor(
        Descriptor({Item(1, 3, 0, 0, 1, 1), Item(2, 3, 0, 0, 2, 2), Item(3, 3, 0, 0, 3, 3)}, 1), complete);
    // Count 1 reads two records, and the third record is ignored even though it is in the file.
    EXPECT_EQ(items.size(), 2u);
    EXPECT_FALSE(items.count(3));
}

TEST(CSkinSetTest, LaterRecordWithTheSameIdWins)
{
    bool complete = false;
    const auto items =
        CSkinSet::ParseDescriptor(Descriptor({Item(4, 3, 0, 0, 10, 10), Item(4, 3, 5, 5, 20, 20)}, 1), complete);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(4).left, 5);
    EXPECT_EQ(items.at(4).right, 20);
}

TEST(CSkinSetTest, HugeCountReadsOnlyWhatTheFileHolds)
{
    bool complete = false;
    // Count + 1 does not fit in 32 bits. Even so, the parse reads the single record present and
    // reports it as complete.
    const auto items = CSkinSet::ParseDescriptor(Descriptor({Item(1, 3, 0, 0, 1, 1)}, 0xFFFFFFFFu), complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(items.size(), 1u);
}

TEST(CSkinSetTest, RecordCutShortMakesAnEmptySetWithADiagnostic)
{
    test::TempDir dir;
    std::vector<std::uint8_t> bytes = Descriptor({Item(1, 3, 0, 0, 1, 1), Item(2, 3, 0, 0, 2, 2)}, 1);
    // Dropping 10 bytes cuts the second record short, so Load fails, keeps no item, and names the
    // descriptor in its message.
    bytes.resize(bytes.size() - 10);
    test::WriteFile(dir / "rsc" / "Data01.dsc", bytes);
    CSkinSet set;
    EXPECT_FALSE(set.Load(dir.Str(), "Data01", 2));
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_NE(set.Diagnostic().find("Data01.dsc"), std::string::npos);
}

TEST(CSkinSetTest, MissingOrShortDescriptorIsAnEmptySetAndNothingIsCreated)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "rsc");
    CSkinSet set;
    EXPECT_FALSE(set.Load(dir.Str(), "Data05", 2));
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_FALSE(set.Diagnostic().empty());
    // A failed Load must create neither the descriptor nor the container.
    EXPECT_FALSE(std::filesystem::exists(dir / "rsc" / "Data05.dsc"));
    EXPECT_FALSE(std::filesystem::exists(dir / "rsc" / "Data05.chk"));

    // A two-byte file is too short to hold a record.
    test::WriteFile(dir / "rsc" / "Data05.dsc", {1, 0});
    EXPECT_FALSE(set.Load(dir.Str(), "Data05", 2));
    EXPECT_EQ(set.Count(), 0u);
}

TEST(CSkinSetTest, MissingContainerKeepsTheItemsAndSaysSo)
{
    test::TempDir dir;
    test::WriteFile(dir / "rsc" / "Data04.dsc", Descriptor({Item(1, 3, 0, 0, 10, 10)}, 0));
    CSkinSet set;
    // A missing container still counts as a successful load: the rectangles are usable without
    // pictures, and the message names the .chk file.
    EXPECT_TRUE(set.Load(dir.Str(), "Data04", 2));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_NE(set.Diagnostic().find("Data04.chk"), std::string::npos);
}

struct ContainerCase {
    int languageIndex;
    std::vector<std::string> files;   // in rsc besides the descriptor
    std::string chosen;
};

class ContainerChoice : public ::testing::TestWithParam<ContainerCase> {};

// Only the descriptor and the listed files exist, so the chosen container shows how the language
// index picks among them.
TEST_P(ContainerChoice, FollowsTheLanguageAndTheExactName)
{
    const ContainerCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir / "rsc" / "Data03.dsc", Descriptor({Item(1, 3, 0, 0, 1, 1)}, 0));
    for (const std::string& f : c.files)
        test::WriteFile(dir / "rsc" / f, {0});
    CSkinSet set;
    ASSERT_TRUE(set.Load(dir.Str(), "Data03", c.languageIndex));
    EXPECT_EQ(std::filesystem::path(set.ContainerPath()).filename().string(), c.chosen);
}

// Index 0 picks _kr, 1 picks _ch and 4 picks _pt; the other indexes always take the default
// container.
INSTANTIATE_TEST_SUITE_P(
    CSkinSetTest, ContainerChoice,
    ::testing::Values(ContainerCase{0, {"Data03.chk", "Data03_kr.chk"}, "Data03_kr.chk"},
                      ContainerCase{1, {"Data03.chk", "Data03_ch.chk"}, "Data03_ch.chk"},
                      ContainerCase{4, {"Data03.chk", "Data03_pt.chk"}, "Data03_pt.chk"},
                      // Japanese texts, default pictures.
                      ContainerCase{3, {"Data03.chk", "Data03_kr.chk"}, "Data03.chk"},
                      ContainerCase{2, {"Data03.chk", "Data03_pt.chk"}, "Data03.chk"},
                      // A name that differs in letter case is not the localised container.
                      ContainerCase{0, {"Data03.chk", "Data03_KR.chk"}, "Data03.chk"},
                      ContainerCase{4, {"Data03.chk", "data03_pt.chk"}, "Data03.chk"},
                      // Missing: the default one, without a message.
                      ContainerCase{1, {"Data03.chk"}, "Data03.chk"}));

TEST(CSkinSetTest, RectangleQueryAnswersForPointItemsOnly)
{
    test::TempDir dir;
    test::WriteFile(dir / "rsc" / "Data20.dsc",
                    Descriptor({Item(10, kPointKind, 81, 91, 801, 346), Item(3, 3, 1, 2, 3, 4)}, 1));
    CSkinSet set;
    ASSERT_TRUE(set.Load(dir.Str(), "Data20", 2));
    EXPECT_EQ(set.Rectangle(10), (SkinRect{81, 91, 801, 346}));
    // Items of another kind, and ids that are not there, both give kNoRect.
    EXPECT_EQ(set.Rectangle(3), kNoRect);
    EXPECT_EQ(set.Rectangle(99), kNoRect);
}

CSkinSet SetOf(const std::vector<SkinItem>& items)
{
    test::TempDir dir;
    // No count is passed here, unlike Descriptor. The outline tests below query the set after this
    // folder has gone out of scope.
    test::WriteFile(dir / "rsc" / "Data15.dsc", skinbuilder::EncodeDescriptor(items));
    CSkinSet set;
    EXPECT_TRUE(set.Load(dir.Str(), "Data15", 2));
    return set;
}

SkinItem Window(int points, int firstPoint)
{
    SkinItem w = Item(1, 3, 0, 0, 100, 50);
    // paramB is the number of outline points and paramC is the id of the point item where the
    // outline starts.
    w.paramB = points;
    w.paramC = firstPoint;
    return w;
}

TEST(CSkinSetTest, OutlineOfFivePointsVisitsThreePointItemsAndTakesTheFirstPointOfTheThird)
{
    const CSkinSet set = SetOf({Window(5, 20), PointItem(20, 0, 0, 10, 0, true, 21), PointItem(21, 20, 5, 20, 30, true, 22),
                                PointItem(22, 10, 40, 0, 40, true, 23), PointItem(23, 99, 99, 99, 99, true, -1)});
    const std::vector<SkinPoint> points = set.OutlinePoints(*set.Find(1));
    // Item 20 gives two points and item 21 gives two. Item 22 gives only its first point, because
    // that reaches the five asked for, so (0, 40) is left out.
    EXPECT_EQ(points, (std::vector<SkinPoint>{{0, 0}, {10, 0}, {20, 5}, {20, 30}, {10, 40}}));
}

TEST(CSkinSetTest, PointItemWithOnePointGivesOne)
{
    const CSkinSet set =
        SetOf({Window(3, 20), PointItem(20, 0, 0, 50, 50, false, 21), PointItem(21, 30, 0, 30, 20, true, 22)});
    // A false flag makes the item give only its first point, (0, 0); item 21 then adds two points
    // to reach three.
    EXPECT_EQ(set.OutlinePoints(*set.Find(1)), (std::vector<SkinPoint>{{0, 0}, {30, 0}, {30, 20}}));
}

TEST(CSkinSetTest, OutlineOfTwoPointsLeavesTheWindowRectangular)
{
    const CSkinSet set = SetOf({Window(2, 20), PointItem(20, 0, 0, 10, 0, true, -1)});
    // An outline of two points comes back empty.
    EXPECT_TRUE(set.OutlinePoints(*set.Find(1)).empty());
}

TEST(CSkinSetTest, MissingFirstPointItemMeansNoOutline)
{
    const CSkinSet set = SetOf({Window(4, 20), PointItem(21, 0, 0, 10, 0, true, -1)});
    EXPECT_TRUE(set.OutlinePoints(*set.Find(1)).empty());
}

TEST(CSkinSetTest, MissingLaterPointItemIsStoodInForByTheLastOneFound)
{
    const CSkinSet set = SetOf({Window(6, 20), PointItem(20, 0, 0, 10, 0, true, 21), PointItem(21, 20, 20, 0, 20, true, 77)});
    // Item 21 points to 77, which does not exist, so 21 is repeated: 2 + 2 + 2 gives the six
    // points asked for.
    EXPECT_EQ(set.OutlinePoints(*set.Find(1)),
              (std::vector<SkinPoint>{{0, 0}, {10, 0}, {20, 20}, {0, 20}, {20, 20}, {0, 20}}));
}

TEST(CSkinSetTest, OutlineCountBeyondAnyWindowIsTakenAsDamage)
{
    // A count above kMaxOutlinePoints gives no outline, even though item 20 points to itself and
    // could supply any number of points.
    const CSkinSet set = SetOf({Window(kMaxOutlinePoints + 1, 20), PointItem(20, 0, 0, 10, 0, true, 20)});
    EXPECT_TRUE(set.OutlinePoints(*set.Find(1)).empty());
}

TEST(CSkinSetTest, ImagesAreReadFromTheContainerAtTheirOffsets)
{
    test::TempDir dir;
    test::ContainerMaker container;
    SkinItem a = Item(1, 1, 0, 0, 4, 2), b = Item(2, 1, 0, 0, 3, 3), none = Item(3, 3, 0, 0, 3, 3);
    // AddTo stores the picture in the container and records its place in the item, here with a
    // depth of 24.
    container.AddTo(a, 4, 2, 24, test::Solid(4, 2, 0xff102030));
    container.AddTo(b, 3, 3, 24, test::Solid(3, 3, 0xffa0b0c0));
    test::WriteSkinSet(dir.Path(), "Data02", {a, b, none}, container);
    CSkinSet set;
    ASSERT_TRUE(set.Load(dir.Str(), "Data02", 2));
    SkinImage image;
    std::string why;
    ASSERT_TRUE(set.ReadImage(*set.Find(2), image, why)) << why;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.pixels.front(), 0xffa0b0c0u);
    // Item 3 has no picture in the container, so reading it fails.
    EXPECT_FALSE(set.ReadImage(*set.Find(3), image, why));
}

} // namespace
} // namespace orvel
