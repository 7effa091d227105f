// The time-bar window on simulator backups: selecting by click, drag and
// typing, zoom by the scale and the buttons, the scroll bar, the confirm
// that seeks the engine, the jumps between events, the window's drag, the
// repeated hour of the day the clocks go back reachable in both
// occurrences, and the demo backup's chart drawn in the event colours.

#include <QDir>
#include <QScrollBar>
#include <QTest>

#include "search_ui/CSearchPanel.h"
#include "search_ui/CTimeBarWindow.h"
#include "search_ui/TimeBarSkin.h"
#include "skin/CSkinButton.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ScopedTz.h"
#include "tools/simulator/CScenario.h"

namespace orvel {
namespace {

namespace tb = time_bar;

// All channels 08:00 to 08:10, motion on channel 2 at 09:15 for 3 minutes,
// sensor on channel 6 at 14:30 for 2 minutes.
constexpr char kDay[] =
    "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=10m\nChannels=all\nRate=0.2\n"
    "[Stretch2]\nStart=2024-03-05 09:15:00\nDuration=3m\nChannels=2\nRate=1\nEvent=MOTION\n"
    "[Stretch3]\nStart=2024-03-05 14:30:00\nDuration=2m\nChannels=6\nRate=1\nEvent=SENSOR\n";

constexpr std::int64_t kDayStart = 1709596800;   // 2024-03-05 00:00 UTC

class TimeBarWindowTest : public test::ViewerFixture {
protected:
    void SetUp() override { Start(0); }
    CTimeBarWindow& TimeBar() { return *m_frame->SearchPanel()->TimeBar(); }
    // Both steps are asserted, but an ASSERT inside a helper only returns from the helper, so a
    // test whose backup or day fails to open still runs its remaining lines and reports further
    // failures.
    void OpenDay(const std::string& scenario, const CivilDate& day)
    {
        ASSERT_TRUE(Open(MakeBackup("backup", scenario)));
        ASSERT_TRUE(TimeBar().OpenDay(day));
    }
    // The engine's position is in milliseconds; integer division truncates it to whole seconds, so
    // a frame at 14:30:00.400 still compares equal to kDayStart + 52200.
    std::int64_t PlaySeconds() { return m_app->Engine().PlayPositionMs() / 1000; }
    // The x depends on the current zoom and scroll, so call this only after the zoom has been set;
    // the y lies 20 pixels below the first row's top, inside the chart rather than on the scale.
    QPoint ChartPoint(int hour, int minute)
    {
        return {TimeBar().ZoomState().XOf(hour, minute), TimeBar().Layout().rowTop + 20};
    }
    // Members are built before SetUp runs, so the zone is already UTC when Start opens the viewer,
    // and every kDayStart-based expectation relies on it.
    test::ScopedTz m_tz{"UTC"};
};

TEST_F(TimeBarWindowTest, ConfirmSeeksEveryChannelToTheChosenMinuteAndCloses)
{
    OpenDay(kDay, {2024, 3, 5});
    // Before anything is chosen, the caption shows midnight rather than an empty time.
    EXPECT_EQ(TimeBar().SearchTimeText(), QStringLiteral("Search Time : 00:00"));
    // Zoom 2 around 08:00 gives a pixel a minute.
    TimeBar().ScaleClick(TimeBar().ZoomState().XOf(8, 0));
    ASSERT_EQ(TimeBar().ZoomState().Factor(), 2);
    QTest::mouseClick(&TimeBar(), Qt::LeftButton, {}, ChartPoint(8, 5));
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{8, 5}));
    EXPECT_EQ(TimeBar().SearchTimeText(), QStringLiteral("Search Time : 08:05"));
    QTest::mouseClick(TimeBar().Button(time_bar_skin::kConfirm), Qt::LeftButton);
    EXPECT_FALSE(TimeBar().isVisible());
    // Both sides are divided by 60, so any second inside 08:05 passes: 29100 seconds after
    // kDayStart, rounded down to the minute.
    EXPECT_EQ(PlaySeconds() / 60, (kDayStart + 8 * 3600 + 5 * 60) / 60);   // the first frame of 08:05
    const DateTimeOfInterest& c = m_app->Current();
    EXPECT_EQ(c.hour, 8);
    EXPECT_EQ(c.minute, 5);
    EXPECT_EQ(m_app->Frames().PresentMask(), 0xFFFF);
    // Once the time bar closes, the main frame's search panel must be usable again.
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kSearch)->isEnabled());
}

TEST_F(TimeBarWindowTest, ADragSelectsWhereTheButtonIsReleased)
{
    OpenDay(kDay, {2024, 3, 5});
    QTest::mousePress(&TimeBar(), Qt::LeftButton, {}, ChartPoint(3, 0));
    // The move is built by hand so that its buttons state reports the left button as held, which
    // makes it a drag between the press at 03:00 and the release.
    QMouseEvent move(QEvent::MouseMove, ChartPoint(14, 30), TimeBar().mapToGlobal(ChartPoint(14, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&TimeBar(), &move);
    QTest::mouseRelease(&TimeBar(), Qt::LeftButton, {}, ChartPoint(14, 30));
    // The press point (03:00) is ignored; only the release point counts.
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{14, 30}));
    QTest::keyClick(&TimeBar(), Qt::Key_Return);
    // Return confirms just as the confirm button does. The seek is compared to the exact second
    // because 14:30:00 is where the sensor stretch starts.
    EXPECT_EQ(PlaySeconds(), kDayStart + 14 * 3600 + 30 * 60);
}

TEST_F(TimeBarWindowTest, ScaleClicksAndButtonsZoomAndTheScrollBarMovesTheHours)
{
    OpenDay(kDay, {2024, 3, 5});
    CTimeBarWindow& w = TimeBar();
    // At factor 1 the whole day is visible, so there is nothing to zoom out to or scroll.
    EXPECT_FALSE(w.Button(time_bar_skin::kZoomOut)->isEnabled());
    EXPECT_FALSE(w.ScrollBar()->isEnabled());
    // A click at this height hits the scale strip rather than a chart row, so it zooms instead of
    // selecting.
    const int scaleY = 75;
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.ZoomState().XOf(22, 0), scaleY));
    EXPECT_EQ(w.ZoomState().Factor(), 2);
    // The results fit a span of 24 / factor hours kept inside the day: factor 2 shows 12 hours,
    // and around 22:00 that span ends at 24, so it starts at 12.
    EXPECT_EQ(w.ZoomState().FirstHour(), 12);
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.ZoomState().XOf(22, 0), scaleY));
    EXPECT_EQ(w.ZoomState().Factor(), 4);
    // At factor 4 the span is 6 hours; kept inside the day around 22:00, it runs from 18 to 24.
    EXPECT_EQ(w.ZoomState().FirstHour(), 18);
    EXPECT_EQ(w.ZoomState().LastHour(), 24);
    EXPECT_TRUE(w.ScrollBar()->isEnabled());
    // The maximum is 24 minus the 6 visible hours, and the value equals FirstHour.
    EXPECT_EQ(w.ScrollBar()->maximum(), 18);
    EXPECT_EQ(w.ScrollBar()->value(), 18);
    // Setting the scroll value moves the first visible hour directly, which gives 06:00 to 12:00
    // at factor 4.
    w.ScrollBar()->setValue(6);
    EXPECT_EQ(w.ZoomState().FirstHour(), 6);
    QTest::mouseClick(w.Button(time_bar_skin::kZoomIn), Qt::LeftButton);
    EXPECT_EQ(w.ZoomState().Factor(), 8);
    // Factor 8 is the last step, so zoom in is disabled there.
    EXPECT_FALSE(w.Button(time_bar_skin::kZoomIn)->isEnabled());
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.ZoomState().XOf(22, 0), scaleY));
    // A scale click at the largest factor wraps back to the whole day instead of zooming further.
    EXPECT_EQ(w.ZoomState().Factor(), 1);
    EXPECT_EQ(w.ZoomState().FirstHour(), 0);
}

TEST_F(TimeBarWindowTest, ATypedTimeIsSelectedAndEnterConfirmsIt)
{
    OpenDay(kDay, {2024, 3, 5});
    for (Qt::Key key : {Qt::Key_1, Qt::Key_4})
        QTest::keyClick(&TimeBar(), key);
    // Two digits fill the hour; the minutes show as underscores until they are typed.
    EXPECT_EQ(TimeBar().SearchTimeText(), QStringLiteral("Search Time : 14:__"));
    QTest::keyClick(&TimeBar(), Qt::Key_Colon);
    QTest::keyClick(&TimeBar(), Qt::Key_3);
    QTest::keyClick(&TimeBar(), Qt::Key_1);
    // The colon moves entry to the minutes, so 3 and 1 complete 14:31.
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{14, 31}));
    // A time that does not exist is dropped; three digits are H:MM.
    for (Qt::Key key : {Qt::Key_2, Qt::Key_5, Qt::Key_0, Qt::Key_0})
        QTest::keyClick(&TimeBar(), key);
    // 2500 would be hour 25, which does not exist, so the typed time is dropped and 14:31 stays
    // selected.
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{14, 31}));
    for (Qt::Key key : {Qt::Key_8, Qt::Key_0, Qt::Key_7})
        QTest::keyClick(&TimeBar(), key);
    // Here 807 is read as 8:07, and Enter works as Return does.
    QTest::keyClick(&TimeBar(), Qt::Key_Enter);
    EXPECT_FALSE(TimeBar().isVisible());
    EXPECT_EQ(PlaySeconds() / 60, (kDayStart + 8 * 3600 + 7 * 60) / 60);
}

TEST_F(TimeBarWindowTest, NextAndPreviousJumpBetweenEventsAndSeek)
{
    OpenDay(kDay, {2024, 3, 5});
    QTest::keyClick(&TimeBar(), Qt::Key_N);
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{9, 15}));
    // Unlike a click, a jump also seeks the engine at once, landing on the start of the motion
    // stretch.
    EXPECT_EQ(PlaySeconds(), kDayStart + 9 * 3600 + 15 * 60);
    QTest::keyClick(&TimeBar(), Qt::Key_N);
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{14, 30}));
    QTest::keyClick(&TimeBar(), Qt::Key_N);   // no further event
    // With no later event, the selection stays at 14:30; the jump does not wrap to the first
    // event.
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{14, 30}));
    QTest::keyClick(&TimeBar(), Qt::Key_P);
    EXPECT_EQ(TimeBar().Selection(), (tb::HourMinute{9, 15}));
    EXPECT_EQ(PlaySeconds(), kDayStart + 9 * 3600 + 15 * 60);
    TimeBar().Close();
    // In the main window, from the play position.
    EXPECT_TRUE(m_frame->SearchPanel()->JumpToEvent(true));
    EXPECT_EQ(PlaySeconds(), kDayStart + 14 * 3600 + 30 * 60);
    // A failed jump returns false and leaves the position at 14:30, which is why the backward jump
    // next lands on 09:15.
    EXPECT_FALSE(m_frame->SearchPanel()->JumpToEvent(true));
    EXPECT_TRUE(m_frame->SearchPanel()->JumpToEvent(false));
    EXPECT_EQ(PlaySeconds(), kDayStart + 9 * 3600 + 15 * 60);
    m_frame->activateWindow();
    // Key clicks go to the active window, so the main frame must be active before N is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    QTest::keyClick(m_frame.get(), Qt::Key_N);
    EXPECT_EQ(PlaySeconds(), kDayStart + 14 * 3600 + 30 * 60);
    // The main frame's jump also updates the application's current time, not just the engine.
    EXPECT_EQ(m_app->Current().hour, 14);
}

TEST_F(TimeBarWindowTest, TheCaptionDragsTheWindowWithinTheMainWindow)
{
    OpenDay(kDay, {2024, 3, 5});
    CTimeBarWindow& w = TimeBar();
    const QPoint start = w.pos();
    // The point at (300, 20) is in the caption, so the press starts a window drag rather than a
    // chart selection.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(300, 20));
    QMouseEvent move(QEvent::MouseMove, QPoint(250, 60), w.mapToGlobal(QPoint(250, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(250, 60));
    // Moving from (300, 20) to (250, 60) moves the window by the same offset, -50 and 40.
    EXPECT_EQ(w.pos(), start + QPoint(-50, 40));
    EXPECT_EQ(w.Selection(), (tb::HourMinute{0, 0}));   // a drag selects nothing
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(300, 20));
    QMouseEvent far(QEvent::MouseMove, QPoint(300, 5000), w.mapToGlobal(QPoint(300, 5000)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &far);
    // A move far below the main window is clamped, so the window's top stays within the frame's
    // height less 44 pixels.
    EXPECT_LE(w.y(), m_frame->height() - 44);
}

// Central European time: the clocks go back from 03:00 to 02:00 on the last
// Sunday of October, so 02:00 to 03:00 happens twice on 2024-10-27.
class DaylightTest : public TimeBarWindowTest {
protected:
    // This member is built after the base class's UTC zone, so this zone is the one in force when
    // SetUp starts the viewer.
    test::ScopedTz m_cet{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

// Motion at 02:10 in daylight time (00:10 UTC), sensor at 02:20 in standard
// time (01:20 UTC).
constexpr char kRepeatedHour[] =
    "[Stretch1]\nStart=@1729987800\nDuration=5m\nChannels=0\nRate=1\nEvent=MOTION\n"
    "[Stretch2]\nStart=@1729992000\nDuration=5m\nChannels=0\nRate=1\nEvent=SENSOR\n";

TEST_F(DaylightTest, TheRepeatedHourIsReachableInBothOccurrences)
{
    OpenDay(kRepeatedHour, {2024, 10, 27});
    CTimeBarWindow& w = TimeBar();
    ASSERT_TRUE(w.Transition().isTransition);
    // The repeated hour is 02:00, the hour that happens twice.
    EXPECT_EQ(w.Transition().repeatedHour, 2);
    // The day starts with the second occurrence; both daylight buttons unlit.
    EXPECT_FALSE(w.Daylight());
    EXPECT_FALSE(m_frame->SearchPanel()->Button(CSearchPanel::kDaylight)->IsLit());
    EXPECT_TRUE(w.Button(time_bar_skin::kDaylight)->isVisible());
    const CMinuteMap& map = m_app->Backup().MinuteMap();
    // At(0, m) reads channel 0 at minute m of the day, so 130 is 02:10 and 140 is 02:20. In the
    // second occurrence only the sensor minute holds an event.
    EXPECT_EQ(map.At(0, 130), 0);
    EXPECT_EQ(map.At(0, 140), EventFlags::Sensor);
    w.Select({2, 10});
    w.Confirm();
    // Choosing 02:10 in the second occurrence, where nothing is recorded at that minute, ends at
    // the sensor stretch's start.
    EXPECT_EQ(PlaySeconds(), 1729992000);   // 02:20 standard time, not 02:10 daylight time

    // Confirm closed the window, so the day is opened again before the daylight button is clicked.
    ASSERT_TRUE(w.OpenDay({2024, 10, 27}));
    QTest::mouseClick(w.Button(time_bar_skin::kDaylight), Qt::LeftButton);
    EXPECT_TRUE(w.Daylight());
    EXPECT_TRUE(m_frame->SearchPanel()->Button(CSearchPanel::kDaylight)->IsLit());
    // Switching to the first occurrence rebuilds the minute map: motion now shows at 02:10 and
    // nothing at 02:20. The search panel's button is lit to match.
    EXPECT_EQ(map.At(0, 130), EventFlags::Motion);
    EXPECT_EQ(map.At(0, 140), 0);
    w.Select({2, 10});
    w.Confirm();
    EXPECT_EQ(PlaySeconds(), 1729987800);   // 02:10 daylight time
}

TEST_F(DaylightTest, AnOrdinaryDayHasNoDaylightChoice)
{
    const std::string scenario = "[Stretch1]\nStart=2024-10-20 02:10:00\nDuration=1m\nChannels=0\nRate=1\n";
    OpenDay(scenario, {2024, 10, 20});
    EXPECT_FALSE(TimeBar().Transition().isTransition);
    // On 2024-10-20 this zone is still on summer time, so daylight is on and lit, and the time bar
    // hides its own daylight button because there is no choice to make.
    EXPECT_TRUE(TimeBar().Daylight());
    EXPECT_TRUE(m_frame->SearchPanel()->Button(CSearchPanel::kDaylight)->IsLit());
    EXPECT_FALSE(TimeBar().Button(time_bar_skin::kDaylight)->isVisible());
}

QColor CellColour(const QImage& shot, const CTimeBarWindow& w, int hour, int minute, int channel, int row)
{
    // The y is the first row's top plus channel * kRowPitch, plus a pixel offset inside that
    // channel's band; for example, channel 8 with row 6 is rowTop + 8 * kRowPitch + 6.
    return shot.pixelColor(w.ZoomState().XOf(hour, minute), w.Layout().rowTop + channel * tb::kRowPitch + row);
}

TEST_F(TimeBarWindowTest, TheDemoBackupsChartShowsEachKindInItsColour)
{
    OpenDay(std::string(sim::DemoScenarioText()), {2024, 3, 5});
    CTimeBarWindow& w = TimeBar();
    // The grab renders the whole window, scale and chart, into one image whose coordinates match
    // the widget's.
    const QImage shot = w.grab().toImage();
    const QString png = QString::fromLatin1(ORVEL_TEST_TMP) + QStringLiteral("/demo-time-bar.png");
    EXPECT_TRUE(shot.save(png));
    // Saving and reloading checks that the PNG round-trip keeps the size, and leaves the picture
    // in the test folder for a person to inspect.
    EXPECT_TRUE(QImage(png).size() == shot.size());
    // The colours for the default layout; the third-vendor test passes true instead.
    const tb::EventColours c = tb::EventColours::ForLayout(false);
    const auto rgb = [](std::uint32_t v) { return QColor::fromRgb(static_cast<QRgb>(v)); };
    // Here row is a pixel offset within the channel's band, so one minute with several kinds is
    // sampled at several heights to see each band.
    struct Cell {
        int hour, minute, channel, row;
        std::uint32_t colour;
    } cells[] = {
        {7, 58, 0, 4, c.normal},  {7, 58, 15, 4, c.normal}, {9, 15, 0, 4, c.motion},
        {10, 40, 5, 4, c.sensor}, {13, 20, 10, 4, c.audio},
        // 11:05 motion and sensor on channel 8: sensor over motion.
        {11, 5, 8, 1, c.sensor},  {11, 5, 8, 6, c.motion},
        // 16:45 motion, sensor and audio on channel 13: three bands.
        {16, 45, 13, 1, c.audio}, {16, 45, 13, 4, c.sensor}, {16, 45, 13, 7, c.motion},
    };
    // The streamed text names the failing cell, since a plain colour mismatch would not say which
    // one failed.
    for (const Cell& cell : cells)
        EXPECT_EQ(CellColour(shot, w, cell.hour, cell.minute, cell.channel, cell.row), rgb(cell.colour))
            << cell.hour << ":" << cell.minute << " ch " << cell.channel;
    // Nothing recorded: the empty track.
    EXPECT_NE(CellColour(shot, w, 3, 10, 0, 4), rgb(c.normal));
    EXPECT_EQ(CellColour(shot, w, 3, 10, 0, 4), CellColour(shot, w, 4, 10, 5, 4));
}

class VendorThreeTimeBarTest : public TimeBarWindowTest {
protected:
    // Starts the viewer with 3 instead of 0, which gives this window its own height, chart top and
    // colours.
    void SetUp() override { Start(3); }
};

TEST_F(VendorThreeTimeBarTest, LayoutThreeDrawsLowerRowsInItsColoursAndItsButtonsJump)
{
    OpenDay(kDay, {2024, 3, 5});
    CTimeBarWindow& w = TimeBar();
    EXPECT_EQ(w.height(), 420 + 33);
    const QImage shot = w.grab().toImage();
    const tb::EventColours c = tb::EventColours::ForLayout(true);
    // The y has the same top + channel * pitch + offset shape as CellColour, with this layout's
    // values written out for channel 2, the channel of the motion stretch.
    EXPECT_EQ(shot.pixelColor(w.ZoomState().XOf(8, 2), 128 + 2 * 16 + 4), QColor::fromRgb(c.normal));
    EXPECT_EQ(shot.pixelColor(w.ZoomState().XOf(9, 16), 128 + 2 * 16 + 4), QColor::fromRgb(c.motion));
    // A click at the top of the chart area selects; one above it does not.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.ZoomState().XOf(12, 0), 124));
    // The y of 124 is inside this layout's chart, while 110 is above it, so the second click
    // leaves 12:00 selected.
    EXPECT_EQ(w.Selection(), (tb::HourMinute{12, 0}));
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.ZoomState().XOf(6, 0), 110));
    EXPECT_EQ(w.Selection(), (tb::HourMinute{12, 0}));
    QTest::mouseClick(w.Button(time_bar_skin::kVendorFirst), Qt::LeftButton);
    // The two vendor buttons go to the first and second events of the day, and the second one also
    // seeks the engine.
    EXPECT_EQ(w.Selection(), (tb::HourMinute{9, 15}));
    QTest::mouseClick(w.Button(time_bar_skin::kVendorSecond), Qt::LeftButton);
    EXPECT_EQ(w.Selection(), (tb::HourMinute{14, 30}));
    EXPECT_EQ(PlaySeconds(), kDayStart + 14 * 3600 + 30 * 60);
}

} // namespace
} // namespace orvel
