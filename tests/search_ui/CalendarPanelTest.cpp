// The calendars of the main window: the search panel's year and month
// buttons, its marks from the backup's month availability, the day click's
// whole sequence, the folder, picture mode and daylight buttons, the
// keyboard's month steps, and the vendor-3 calendar/controls switch and
// month calendar panel.

#include <QDate>
#include <QTest>

#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/CVolumePanel.h"
#include "search_ui/CCalendarSwitchPanel.h"
#include "search_ui/CMonthCalendarPanel.h"
#include "search_ui/CSearchPanel.h"
#include "search_ui/CTimeBarWindow.h"
#include "search_ui/TimeBarSkin.h"
#include "skin/CSkinButton.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ScopedTz.h"

namespace orvel {
namespace {

// Channels 3 to 5 on two days of March 2024.
constexpr char kTwoDays[] =
    "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=3-5\nRate=1\n"
    "[Stretch2]\nStart=2024-03-20 10:00:00\nDuration=1m\nChannels=4\nRate=1\nEvent=MOTION\n";

// Each test starts the viewer through Start with a vendor number: 0 here, 3 in the subclass. m_tz
// pins the zone to UTC, so the epoch seconds asserted for play positions equal the backup's
// wall-clock times.
class CalendarPanelTest : public test::ViewerFixture {
protected:
    void SetUp() override { Start(0); }
    CSearchPanel& Search() { return *m_frame->SearchPanel(); }
    CTimeBarWindow& TimeBar() { return *Search().TimeBar(); }
    // The month is written straight into the current time of interest. Tests call this again after
    // Open because opening a backup moves the current date (see the day-5 check below).
    void ShowMonth(int year, int month)
    {
        m_app->Current().year = year;
        m_app->Current().month = month;
    }
    // Cells holds one position per day, indexed day - 1. The +8,+9 offset lands near the middle of
    // a 17-by-20 cell, so the click hits the day and not the gap between cells.
    QPoint CellCentre(CCalendarPanel& panel, int day)
    {
        const month_calendar::CellPos c = panel.Cells()[static_cast<std::size_t>(day - 1)];
        return {c.x + 8, c.y + 9};
    }
    void Press(CSkinButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Whether the weekday column left of the panel's grid shows any text.
    bool WeekdayNamesShown(CCalendarPanel& panel)
    {
        const QImage shot = panel.grab().toImage();
        // Day 1 lies in the grid's first column, in its weekday's row.
        const int weekday = QDate(m_app->Current().year, m_app->Current().month, 1).dayOfWeek() % 7;
        const month_calendar::CellPos first = panel.Cells()[0];
        // The strip runs from the grid's top row down seven rows, covering every weekday name
        // whatever day the month starts on.
        const QRect column(first.x - 28, first.y - month_calendar::kPitchY * weekday, 24, month_calendar::kPitchY * 7);
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x)
                if (shot.pixelColor(x, y).lightness() > 100)
                    return true;
        return false;
    }
    // Declared last, so the zone is set after the fixture's own members and restored before they
    // are destroyed.
    test::ScopedTz m_tz{"UTC"};
};

// Month steps wrap inside the year without carrying into it, and every step resets the day to 1
// and the seconds to 0 while the hour and minute stay.
TEST_F(CalendarPanelTest, YearAndMonthButtonsMoveTheMonthShownToItsFirstDay)
{
    DateTimeOfInterest& c = m_app->Current();
    c = {2024, 12, 17, 9, 41, 33};
    Press(Search().Button(CSearchPanel::kMonthUp));
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 1);   // months wrap within the year
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 9);
    EXPECT_EQ(c.minute, 41);
    EXPECT_EQ(c.second, 0);
    Press(Search().Button(CSearchPanel::kMonthDown));
    EXPECT_EQ(c.month, 12);
    Press(Search().Button(CSearchPanel::kYearUp));
    EXPECT_EQ(c.year, 2025);
    // Years wrap within 1970..2038: back from 1970 gives 2038, and forward from 2038 gives 1970.
    c.year = 1970;
    Press(Search().Button(CSearchPanel::kYearDown));
    EXPECT_EQ(c.year, 2038);
    Press(Search().Button(CSearchPanel::kYearUp));
    EXPECT_EQ(c.year, 1970);
}

// Pairs each search-panel button with the text its tooltip must show. The daylight button must
// also be a toggle.
TEST_F(CalendarPanelTest, ToolTipsComeFromTheLanguageFile)
{
    const struct {
        int item;
        const char* tip;
    } tips[] = {{CSearchPanel::kYearUp, "Next Year"},         {CSearchPanel::kYearDown, "Previous Year"},
                {CSearchPanel::kMonthUp, "Month Up"},         {CSearchPanel::kMonthDown, "Month Down"},
                {CSearchPanel::kDetailSearch, "Detail Search"}, {CSearchPanel::kSelectFolder, "Select DVR Backup Folder"},
                {CSearchPanel::kDaylight, "Daylight"}};
    for (const auto& t : tips)
        EXPECT_EQ(Search().ToolTip().ToolText(Search().Button(t.item)), QString::fromLatin1(t.tip)) << t.item;
    EXPECT_TRUE(Search().Button(CSearchPanel::kDaylight)->IsToggle());
}

TEST_F(CalendarPanelTest, MarksAreTheDaysWithRecordingsAndNoneWithoutABackup)
{
    ShowMonth(2024, 3);
    // Before any Open there is no backup, so all 31 marks are false even for a month kTwoDays
    // would fill.
    EXPECT_EQ(Search().Marks(), (std::array<bool, 31>{}));
    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    ShowMonth(2024, 3);
    const std::array<bool, 31> marks = Search().Marks();
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(marks[static_cast<std::size_t>(day - 1)], day == 5 || day == 20) << day;
    ShowMonth(2024, 4);
    EXPECT_EQ(Search().Marks(), (std::array<bool, 31>{}));
}

TEST_F(CalendarPanelTest, TheCalendarIsDrawnWithItsRings)
{
    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    ShowMonth(2024, 3);
    const QImage shot = Search().grab().toImage();
    const auto cells = Search().Cells();
    // A day cell in dark grey, a ring of green at the left edge of a marked
    // day's cell, none at an unmarked one.
    const month_calendar::CellPos d4 = cells[3], d5 = cells[4];
    // A pixel just inside day 4's top-left corner shows the plain cell colour, because day 4 has
    // no recording.
    EXPECT_EQ(shot.pixelColor(d4.x + 1, d4.y + 1), QColor(0x33, 0x33, 0x33));
    const auto greenAt = [&shot](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return c.green() > 150 && c.red() < 100 && c.blue() < 100;
    };
    // The ring is probed at the cell's left edge, halfway down its 20-pixel height.
    EXPECT_TRUE(greenAt(d5.x, d5.y + 9));
    EXPECT_FALSE(greenAt(d4.x, d4.y + 9));
    EXPECT_TRUE(WeekdayNamesShown(Search()));
}

TEST_F(CalendarPanelTest, ADayClickOpensTheDayAtMidnightWithTheFirstRecordingChannelSelected)
{
    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    ShowMonth(2024, 3);
    // Day 20 has a single one-minute stretch on channel 4 at 10:00, so the seek from midnight must
    // skip ten empty hours.
    QTest::mouseClick(&Search(), Qt::LeftButton, {}, CellCentre(Search(), 20));
    ASSERT_TRUE(TimeBar().isVisible());
    EXPECT_EQ(TimeBar().Date(), (CivilDate{2024, 3, 20}));
    const DateTimeOfInterest& c = m_app->Current();
    EXPECT_EQ(c.day, 20);
    // The time of interest follows the first picture shown: 10:00.
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(m_app->Backup().PlaybackDayLists()->SelectedDay(), (CivilDate{2024, 3, 20}));
    EXPECT_EQ(m_app->Engine().SelectedDay(), (CivilDate{2024, 3, 20}));
    // The seek from 00:00 lands on the day's first recording: 10:00 on channel 4.
    EXPECT_EQ(m_app->Engine().PlayPositionMs() / 1000, 1710928800);
    EXPECT_EQ(m_frame->VideoArea()->SelectedChannel(), 4);
    // Minute 600 is 10 × 60, the start of Stretch2, which carries Event=MOTION.
    EXPECT_EQ(m_app->Backup().MinuteMap().At(4, 600), EventFlags::Motion);
    // The other panels wait while the chart is up.
    EXPECT_FALSE(m_frame->Panel(CMainFrame::kSearch)->isEnabled());
    EXPECT_FALSE(m_frame->Panel(CMainFrame::kPlay)->isEnabled());
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kVideoArea)->isEnabled());
    TimeBar().Close();
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kSearch)->isEnabled());

    QTest::mouseClick(&Search(), Qt::LeftButton, {}, CellCentre(Search(), 5));
    EXPECT_TRUE(TimeBar().isVisible());
    // On the 5th, channels 3 to 5 all start at 08:00, and the lowest one, 3, is selected.
    EXPECT_EQ(m_frame->VideoArea()->SelectedChannel(), 3);
    // 1709625600 is 2024-03-05 08:00:00 UTC: 64 days after 1704067200, plus 28800 seconds.
    EXPECT_EQ(m_app->Engine().PlayPositionMs() / 1000, 1709625600);
}

TEST_F(CalendarPanelTest, ADayClickShowsWhichChannelsHaveSoundInTheDaysFirstBlock)
{
    // Sound on channels 3 and 5 on the 5th; none on the 20th.
    constexpr char kSound[] =
        "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=3-5\nRate=1\nAudio=3,5\n"
        "[Stretch2]\nStart=2024-03-20 10:00:00\nDuration=1m\nChannels=4\nRate=1\nNewFile=1\n";
    ASSERT_TRUE(Open(MakeBackup("backup", kSound)));
    const CAudioMgr& audio = m_frame->Audio();
    auto* volume = static_cast<CVolumePanel*>(m_frame->Panel(CMainFrame::kVolume));
    const struct {
        int day;
        std::uint16_t presence;
    } cases[] = {{20, 0}, {5, (1u << 3) | (1u << 5)}, {20, 0}};
    for (const auto& c : cases) {
        ShowMonth(2024, 3);
        QTest::mouseClick(&Search(), Qt::LeftButton, {}, CellCentre(Search(), c.day));
        ASSERT_TRUE(TimeBar().isVisible()) << c.day;
        EXPECT_EQ(audio.AudioPresence(), c.presence) << c.day;
        // Outside picture mode no audio button can be chosen.
        for (int ch = 0; ch < 16; ++ch)
            EXPECT_FALSE(volume->AudioButton(ch)->isEnabled()) << c.day << ' ' << ch;
        // Closing before the next click lets each case start from a fresh chart.
        TimeBar().Close();
    }
}

TEST_F(CalendarPanelTest, ADayWithoutDataOrNoBackupDoesNothing)
{
    ShowMonth(2024, 3);
    // Without a backup, DayClick returns false and no chart opens.
    EXPECT_FALSE(Search().DayClick(CellCentre(Search(), 5)));
    EXPECT_FALSE(TimeBar().isVisible());
    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    ShowMonth(2024, 3);
    const std::int64_t before = m_app->Engine().PlayPositionMs();
    // The 6th has no recording, so the click must leave the date and the play position exactly as
    // they were.
    QTest::mouseClick(&Search(), Qt::LeftButton, {}, CellCentre(Search(), 6));
    EXPECT_FALSE(TimeBar().isVisible());
    EXPECT_EQ(m_app->Current().day, 5);   // the earliest day, as the open left it
    EXPECT_EQ(m_app->Engine().PlayPositionMs(), before);
    // Between the cells of the grid and outside it.
    EXPECT_FALSE(Search().DayClick({2, 2}));
    // No chart opened, so the play panel was never disabled.
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kPlay)->isEnabled());
}

TEST_F(CalendarPanelTest, DetailSearchEntersPictureMode)
{
    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    Press(Search().Button(CSearchPanel::kDetailSearch));
    // View mode 3 is what the other tests call picture mode, and the search panel hides when it is
    // entered.
    EXPECT_EQ(m_frame->ViewMode(), 3);
    EXPECT_FALSE(Search().isVisible());
}

TEST_F(CalendarPanelTest, PageKeysMoveTheCalendarByAMonth)
{
    // Key clicks reach the frame's shortcuts only once its window is active.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    ShowMonth(2024, 1);
    // PageUp from January gives December of the same year, the same wrap as the month-up button.
    QTest::keyClick(m_frame.get(), Qt::Key_PageUp);
    EXPECT_EQ(m_app->Current().month, 12);
    EXPECT_EQ(m_app->Current().year, 2024);
    QTest::keyClick(m_frame.get(), Qt::Key_PageDown);
    QTest::keyClick(m_frame.get(), Qt::Key_PageDown);
    // Two PageDown steps from December wrap to January, then move to February.
    EXPECT_EQ(m_app->Current().month, 2);
}

class VendorThreeCalendarTest : public CalendarPanelTest {
protected:
    // Vendor 3 adds the calendar switch and month calendar panels that the test below casts to.
    void SetUp() override { Start(3); }
};

TEST_F(VendorThreeCalendarTest, TheSwitchShowsTheMonthCalendarWhoseDayClickOpensTheChart)
{
    auto* sw = qobject_cast<CCalendarSwitchPanel*>(m_frame->Panel(CMainFrame::kCalendarSwitch));
    auto* month = qobject_cast<CMonthCalendarPanel*>(m_frame->Panel(CMainFrame::kMonthCalendar));
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(month, nullptr);
    EXPECT_FALSE(month->isVisible());
    Press(sw->CalendarButton());
    EXPECT_TRUE(month->isVisible());
    EXPECT_FALSE(m_frame->Panel(CMainFrame::kLayout)->isVisible());
    EXPECT_FALSE(m_frame->Panel(CMainFrame::kChannel)->isVisible());
    // Showing the month calendar hides the layout and channel panels and puts the frame in view
    // mode 1.
    EXPECT_EQ(m_frame->ViewMode(), 1);
    EXPECT_TRUE(sw->CalendarButton()->IsLit());
    EXPECT_FALSE(sw->ControlsButton()->IsLit());

    ASSERT_TRUE(Open(MakeBackup("backup", kTwoDays)));
    // Pressed again after Open so that the month panel is showing for the backup just loaded.
    Press(sw->CalendarButton());
    ShowMonth(2024, 3);
    // The search panel leaves its calendar, weekday names included, to this panel.
    EXPECT_FALSE(Search().DrawsCalendar());
    EXPECT_FALSE(WeekdayNamesShown(Search()));
    EXPECT_TRUE(WeekdayNamesShown(*month));
    EXPECT_FALSE(Search().DayClick(CellCentre(Search(), 5)));
    // Index 4 is the 5th, a recorded day in kTwoDays.
    EXPECT_EQ(month->Marks()[4], true);
    Press(month->Button(CCalendarPanel::kMonthUp));
    EXPECT_EQ(m_app->Current().month, 4);
    // Up then down returns to March before the click on the 5th.
    Press(month->Button(CCalendarPanel::kMonthDown));
    QTest::mouseClick(month, Qt::LeftButton, {}, CellCentre(*month, 5));
    ASSERT_TRUE(TimeBar().isVisible());
    // The chart disables the month panel and the switch just as it disables the search panel for
    // vendor 0, and Confirm re-enables them.
    EXPECT_FALSE(month->isEnabled());
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_TRUE(TimeBar().Layout().layout3);
    EXPECT_EQ(TimeBar().Layout().rowTop, 128);
    EXPECT_TRUE(TimeBar().Button(time_bar_skin::kVendorFirst)->isVisible());
    TimeBar().Confirm();
    EXPECT_TRUE(month->isEnabled());

    // The controls button reverses the switch, hiding the month calendar and showing the layout
    // panel again.
    Press(sw->ControlsButton());
    EXPECT_FALSE(month->isVisible());
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kLayout)->isVisible());
}

} // namespace
} // namespace orvel
