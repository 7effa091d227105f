// The skin we ship, as the skin builder compiled it into the build's data
// directory: every set loads, every item a window asks for is there with a
// readable picture, the localised containers match the default ones, and
// the geometry some windows fix is kept.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "export/ui/CPictureToolPanel.h"
#include "export/ui/PrintPreviewSkin.h"
#include "playback/ui/CPlayPanel.h"
#include "search_ui/CMonthCalendarPanel.h"
#include "search_ui/CSearchPanel.h"
#include "search_ui/TimeBarSkin.h"
#include "skin/CSkinSet.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Returns every id from first to last, both ends included, so Range(0, 13) gives 14 ids; a first
// greater than last gives an empty list.
std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// The items each window asks its set for.
std::map<std::string, std::vector<int>> WantedItems()
{
    // Keyed by set name, so every loop over this map visits the sets in name order. Data02 lists 0
    // to 15 but leaves out 11, so an item 11 is never demanded of it.
    std::map<std::string, std::vector<int>> wanted;
    wanted["Data01"] = Range(0, 13);
    wanted["Data02"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    wanted["Data03"] = {CSearchPanel::kBackground, CSearchPanel::kYearDown, CSearchPanel::kYearUp,
                        CSearchPanel::kMonthDown, CSearchPanel::kMonthUp, CSearchPanel::kSelectFolder,
                        CSearchPanel::kDetailSearch, CSearchPanel::kDaylight, CSearchPanel::kCalendarGrid,
                        CSearchPanel::kYearText, CSearchPanel::kMonthText};
    wanted["Data04"] = {0, 1};
    wanted["Data05"] = {0, 1};
    wanted["Data06"] = Range(0, 18);
    wanted["Data07"] = Range(0, 18);
    wanted["Data08"] = Range(0, 18);
    // Everything from 0 up to the day bar strip's id is demanded, so a new id past kDayBarStrip
    // needs this bound moved.
    wanted["Data09"] = Range(0, CPlayPanel::kDayBarStrip);
    wanted["Data10"] = {0, 1, 2};
    wanted["Data15"] = {0, 1, 2};
    wanted["Data16"] = {CMonthCalendarPanel::kBackground, CMonthCalendarPanel::kYearDown, CMonthCalendarPanel::kYearUp,
                        CMonthCalendarPanel::kMonthDown, CMonthCalendarPanel::kMonthUp,
                        CMonthCalendarPanel::kCalendarGrid, CMonthCalendarPanel::kYearText,
                        CMonthCalendarPanel::kMonthText};
    wanted["Data20"] = {time_bar_skin::kBackground, time_bar_skin::kConfirm,      time_bar_skin::kClose,
                        time_bar_skin::kZoomIn,     time_bar_skin::kZoomOut,      time_bar_skin::kVendorFirst,
                        time_bar_skin::kVendorSecond, time_bar_skin::kChart,      time_bar_skin::kScale,
                        time_bar_skin::kScrollBar,  time_bar_skin::kDateText,     time_bar_skin::kSearchTime,
                        time_bar_skin::kCaption,    time_bar_skin::kChannelNames, time_bar_skin::kDaylight,
                        time_bar_skin::kLegend};
    // Range fills in every integer between the two constants, so each id from kBackground to
    // kClose must exist, not just the named ones.
    wanted["Data21"] = Range(print_preview_skin::kBackground, print_preview_skin::kClose);
    return wanted;
}

// Uses EXPECT rather than ASSERT, so a failed load is recorded and the set is still returned to
// the caller. A non-empty Diagnostic fails the test even when Load itself succeeds. Language 2 is
// what the tests use for the plain container.
CSkinSet Load(const std::string& name, int language = 2)
{
    CSkinSet set;
    EXPECT_TRUE(set.Load(ORVEL_DATA_DIR, name, language)) << set.Diagnostic();
    EXPECT_TRUE(set.Diagnostic().empty()) << set.Diagnostic();
    return set;
}

TEST(ShippedSkinTest, EverySetHoldsTheItemsItsWindowAsksFor)
{
    const auto wanted = WantedItems();
    // Keeps a set from silently dropping out of WantedItems; the builder test also expects 14
    // sets.
    EXPECT_EQ(wanted.size(), 14u);
    for (const auto& [name, ids] : wanted) {
        const CSkinSet set = Load(name);
        for (int id : ids)
            EXPECT_NE(set.Find(id), nullptr) << name << " item " << id;
    }
}

TEST(ShippedSkinTest, EveryPictureReadsAndButtonsHoldThreeStates)
{
    for (const auto& [name, ids] : WantedItems()) {
        const CSkinSet set = Load(name);
        // Walks every item the set holds, not only the ids WantedItems lists.
        for (const auto& [id, item] : set.Items()) {
            // An imageFlag of zero or below marks an item with no picture to read.
            if (item.imageFlag <= 0)
                continue;
            SkinImage image;
            std::string why;
            // ASSERT stops the whole test at the first unreadable picture, because the size checks
            // below would mean nothing.
            ASSERT_TRUE(set.ReadImage(item, image, why)) << name << " item " << id << ": " << why;
            // A button's pictures sit side by side in three states (the states the button shows as
            // 0, 1 and 2), so a 40-wide button needs a 120-wide image.
            const int states = item.kind == kButtonKind ? 3 : 1;
            EXPECT_EQ(image.width, states * item.Width()) << name << " item " << id;
            EXPECT_EQ(image.height, item.Height()) << name << " item " << id;
        }
    }
}

TEST(ShippedSkinTest, SetsWithWordsHaveLocalisedContainersOfTheSameLayout)
{
    const std::set<std::string> withWords = {"Data02", "Data03", "Data04", "Data07", "Data10",
                                             "Data15", "Data16", "Data20", "Data21"};
    const fs::path rsc = fs::path(ORVEL_DATA_DIR) / "rsc";
    for (const auto& [name, ids] : WantedItems()) {
        for (const char* suffix : {"_kr", "_ch", "_pt"}) {
            const fs::path localised = rsc / (name + suffix + ".chk");
            // Fails both ways: a set with words that lacks a localised file, and a set without
            // words that has one.
            ASSERT_EQ(fs::exists(localised), withWords.count(name) == 1) << localised;
            if (!fs::exists(localised))
                continue;
            // Equal byte size is how "the same layout" is checked against the default container.
            EXPECT_EQ(fs::file_size(localised), fs::file_size(rsc / (name + ".chk"))) << localised;
            // Korean words never look like English ones.
            if (std::string(suffix) == "_kr") {
                EXPECT_NE(test::ReadBytes(localised), test::ReadBytes(rsc / (name + ".chk"))) << localised;
            }
        }
        // The test expects language 0 to pick the _kr container for sets with words. Sets without
        // words fall back to the plain .chk.
        const int language = withWords.count(name) ? 0 : 2;
        EXPECT_EQ(fs::path(Load(name, language).ContainerPath()).filename().string(),
                  name + (withWords.count(name) ? "_kr.chk" : ".chk"));
    }
}

TEST(ShippedSkinTest, TimeBarChartKeepsItsFixedGeometry)
{
    const CSkinSet set = Load("Data20");
    // The scale's fourth value, 91, is the chart's second, and both share 81 and 801. The scroll
    // bar is held only to those two shared values.
    EXPECT_EQ(set.Rectangle(time_bar_skin::kChart), (SkinRect{81, 91, 801, 346}));
    EXPECT_EQ(set.Rectangle(time_bar_skin::kScale), (SkinRect{81, 61, 801, 91}));
    EXPECT_EQ(set.Rectangle(time_bar_skin::kScrollBar)[0], 81);
    EXPECT_EQ(set.Rectangle(time_bar_skin::kScrollBar)[2], 801);
}

TEST(ShippedSkinTest, DayBarDrawsOneColumnPerEightMinutesAcross192Pixels)
{
    const CSkinSet set = Load("Data09");
    const SkinItem& track = *set.Find(CPlayPanel::kDayBarTrack);
    // The minutes are drawn from left + 6 to right - 1.
    EXPECT_EQ((track.right - 1) - (track.left + 6), 192);
    EXPECT_EQ(set.Find(CPlayPanel::kDayBarThumb)->paramB, 1) << "the third picture belongs to the bar";
    EXPECT_EQ(set.Find(CPlayPanel::kSpeedList)->paramB, 1) << "a drop-down list";
}

TEST(ShippedSkinTest, PrintPreviewBackgroundIs799By600)
{
    const CSkinSet set = Load("Data21");
    const SkinItem& background = *set.Find(print_preview_skin::kBackground);
    // The background must start at the origin and measure exactly 799 by 600.
    EXPECT_EQ(background.left, 0);
    EXPECT_EQ(background.top, 0);
    EXPECT_EQ(background.Width(), 799);
    EXPECT_EQ(background.Height(), 600);
}

TEST(ShippedSkinTest, MainWindowPanelsFitTheWindowAndOverlapOnlyWhereTheyTakeTurns)
{
    const CSkinSet set = Load("Data01");
    // Panels shown in turn: search and picture tools; layout and channel
    // panels and the month calendar.
    const std::set<std::pair<int, int>> inTurn = {{6, 7}, {3, 13}, {4, 13}};
    // Ids 9 and 10 are not checked as panels.
    const std::vector<int> panels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13};
    for (int a : panels) {
        const SkinItem& p = *set.Find(a);
        EXPECT_GE(p.left, 0);
        EXPECT_GE(p.top, 0);
        EXPECT_LE(p.right, CMainFrame::kWidth);
        EXPECT_LE(p.bottom, CMainFrame::kHeight);
        for (int b : panels) {
            // Each unordered pair is tested once, and pairs that take turns are allowed to
            // overlap.
            if (b <= a || inTurn.count({a, b}))
                continue;
            const SkinItem& q = *set.Find(b);
            // Two rectangles are apart when one ends at or before the other starts on either axis.
            // Edges that only touch, such as right 100 against left 100, therefore pass.
            const bool apart = p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
            EXPECT_TRUE(apart) << "items " << a << " and " << b;
        }
    }
    // The panels that take turns with another both start hidden.
    EXPECT_EQ(set.Find(7)->visible, 0);
    EXPECT_EQ(set.Find(13)->visible, 0);
}

TEST(ShippedSkinTest, LogoAndIdlePictureAreBitmapFiles)
{
    SkinImage logo, idle;
    std::string why;
    // Index 0 lets the container reader read a plain bitmap file as well.
    ASSERT_TRUE(ReadContainerImage(std::string(ORVEL_DATA_DIR) + "/logo.bmp", 0, logo, why)) << why;
    ASSERT_TRUE(ReadContainerImage(std::string(ORVEL_DATA_DIR) + "/ZivuRuza.bmp", 0, idle, why)) << why;
    const CSkinSet logoPanel = Load("Data05");
    const SkinItem& box = *logoPanel.Find(1);
    // The logo must exactly fill item 1 of Data05.
    EXPECT_EQ(logo.width, box.Width());
    EXPECT_EQ(logo.height, box.Height());
    // The idle picture: 320 x 240 x 3 bytes of pixels where its header says.
    const std::vector<std::uint8_t> bytes = test::ReadBytes(fs::path(ORVEL_DATA_DIR) / "ZivuRuza.bmp");
    // 54 bytes is a 14-byte bitmap file header plus a 40-byte info header.
    ASSERT_GE(bytes.size(), 54u);
    // The pixel data offset is stored little-endian at bytes 10 to 13 of a bitmap file header.
    const std::uint32_t offset = bytes[10] | (bytes[11] << 8) | (bytes[12] << 16) | (std::uint32_t{bytes[13]} << 24);
    // 320 × 240 × 3 = 230400. Rows of 960 bytes are already a multiple of 4, so there is no
    // padding, and nothing may follow the pixels.
    EXPECT_EQ(bytes.size() - offset, 320u * 240u * 3u);
    EXPECT_EQ(idle.width, 320);
    EXPECT_EQ(idle.height, 240);
}

} // namespace
} // namespace orvel
