// The time-bar chart's arithmetic: the hour and minute under x at each zoom,
// the hours shown after a zoom click (clamped to the day), the zoom buttons
// and scroll bar, the colour bands of every kind of minute in both layouts,
// and the jumps between the events of a day.

#include <gtest/gtest.h>

#include "search_ui/TimeBarChart.h"

namespace orvel {
namespace {

namespace tb = time_bar;

tb::Zoom ZoomAt(int factor, int firstHour)
{
    tb::Zoom zoom;
    while (zoom.Factor() != factor)
        zoom.ScaleClick(tb::kLeft);
    zoom.SetFirstHour(firstHour);
    return zoom;
}

TEST(TimeBarChartTest, TheHourAndMinuteUnderX)
{
    struct Case {
        int factor, first, x, hour, minute;
    } cases[] = {
        {1, 0, 81, 0, 0},     {1, 0, 82, 0, 2},     {1, 0, 110, 0, 58},  {1, 0, 111, 1, 0},
        {1, 0, 800, 23, 58},  {1, 0, 900, 23, 58},  {1, 0, 10, 0, 0},     // kept on the scale
        {2, 5, 81, 5, 0},     {2, 5, 141, 6, 0},    {2, 5, 111, 5, 30},  {2, 12, 800, 23, 59},
        {4, 18, 81 + 120 * 4 + 60, 22, 30},         {4, 18, 82, 18, 0},  {4, 18, 83, 18, 1},
        {8, 21, 81 + 240 + 4, 22, 1},               {8, 21, 800, 23, 59},
    };
    for (const Case& c : cases) {
        const tb::Zoom zoom = ZoomAt(c.factor, c.first);
        ASSERT_EQ(zoom.FirstHour(), c.first);
        EXPECT_EQ(zoom.TimeAt(c.x), (tb::HourMinute{c.hour, c.minute})) << c.factor << " x " << c.x;
        // The minute's cell starts at or before x and, where minutes have
        // pixels of their own, the next one after it.
        if (c.factor > 1 && c.x >= tb::kLeft && c.x < tb::kRight) {
            EXPECT_LE(zoom.XOf(c.hour, c.minute), c.x);
            const int next = c.hour * 60 + c.minute + 1;
            if (next / 60 < zoom.LastHour())
                EXPECT_GT(zoom.XOf(next / 60, next % 60), c.x);
        }
    }
}

TEST(TimeBarChartTest, AScaleClickDoublesTheZoomAroundTheHourClamped)
{
    struct Case {
        int factor, first, clickedHour;   // before the click
        int newFactor, newFirst, newLast;
    } cases[] = {
        {1, 0, 10, 2, 5, 17},   {1, 0, 3, 2, 0, 12},    {1, 0, 20, 2, 12, 24},
        {2, 0, 5, 4, 3, 9},     {2, 0, 1, 4, 0, 6},     {2, 12, 22, 4, 18, 24},   // the zoom-4 click on hour 22
        {4, 0, 4, 8, 3, 6},     {4, 0, 0, 8, 0, 3},     {4, 18, 23, 8, 21, 24},
        {8, 21, 22, 1, 0, 24},
    };
    for (const Case& c : cases) {
        tb::Zoom zoom = ZoomAt(c.factor, c.first);
        zoom.ScaleClick(zoom.XOf(c.clickedHour, 0));
        EXPECT_EQ(zoom.Factor(), c.newFactor) << c.factor << " hour " << c.clickedHour;
        EXPECT_EQ(zoom.FirstHour(), c.newFirst) << c.factor << " hour " << c.clickedHour;
        EXPECT_EQ(zoom.LastHour(), c.newLast) << c.factor << " hour " << c.clickedHour;
    }
}

TEST(TimeBarChartTest, ZoomButtonsWorkAroundTheLastClickedHourAndStopAtTheEnds)
{
    tb::Zoom zoom;
    EXPECT_FALSE(zoom.CanZoomOut());
    zoom.NoteClickedHour(22);
    zoom.ZoomIn();
    EXPECT_EQ(zoom.Factor(), 2);
    EXPECT_EQ(zoom.FirstHour(), 12);
    zoom.ZoomIn();
    zoom.ZoomIn();
    EXPECT_EQ(zoom.Factor(), 8);
    EXPECT_EQ(zoom.FirstHour(), 21);
    EXPECT_FALSE(zoom.CanZoomIn());
    zoom.ZoomIn();
    EXPECT_EQ(zoom.Factor(), 8);
    zoom.ZoomOut();
    EXPECT_EQ(zoom.Factor(), 4);
    EXPECT_EQ(zoom.LastHour(), 24);
    zoom.ZoomOut();
    zoom.ZoomOut();
    EXPECT_EQ(zoom.Factor(), 1);
    EXPECT_EQ(zoom.FirstHour(), 0);
    EXPECT_EQ(zoom.LastHour(), 24);
}

TEST(TimeBarChartTest, TheScrollBarKeepsTheHoursWithinTheDay)
{
    tb::Zoom zoom = ZoomAt(4, 0);
    zoom.SetFirstHour(30);
    EXPECT_EQ(zoom.FirstHour(), 18);
    EXPECT_EQ(zoom.LastHour(), 24);
    zoom.SetFirstHour(-3);
    EXPECT_EQ(zoom.FirstHour(), 0);
    EXPECT_EQ(zoom.XOf(6, 0), -1);   // not shown
    EXPECT_EQ(zoom.XOf(5, 59), 81 + 5 * 120 + 118);
}

TEST(TimeBarChartTest, CellWidthGrowsWithTheZoom)
{
    const int widths[][2] = {{1, 1}, {2, 2}, {4, 3}, {8, 5}};
    for (const auto& w : widths)
        EXPECT_EQ(ZoomAt(w[0], 0).CellWidth(), w[1]) << w[0];
}

TEST(TimeBarChartTest, EveryRecordedMinuteGetsBandsInItsKindsColours)
{
    const tb::EventColours o = tb::EventColours::ForLayout(false);
    const tb::EventColours l3 = tb::EventColours::ForLayout(true);
    EXPECT_EQ(o.normal, 0xE38807u);
    EXPECT_EQ(o.audio, 0xB7DB0Bu);
    EXPECT_EQ(o.motion, 0x04C9BEu);
    EXPECT_EQ(l3.normal, 0x00FF00u);
    EXPECT_EQ(l3.audio, 0x0000FFu);
    EXPECT_EQ(l3.sensor, 0xFFFF00u);
    EXPECT_EQ(l3.motion, 0xFF0000u);
    using B = std::vector<tb::Band>;
    struct Case {
        int value;
        bool layout3;
        B bands;
    } cases[] = {
        {0, false, {}},
        {16, false, {{0, 8, o.normal}}},
        {17, false, {{0, 8, o.audio}}},   // NORMAL and AUDIO: the audio colour
        {1, true, {{0, 8, l3.audio}}},
        {2, true, {{0, 8, l3.sensor}}},
        {4, true, {{0, 8, l3.motion}}},
        {20, true, {{0, 8, l3.motion}}},
        {3, true, {{0, 4, l3.audio}, {4, 4, l3.sensor}}},
        {5, true, {{0, 4, l3.audio}, {4, 4, l3.motion}}},
        {6, true, {{0, 4, l3.sensor}, {4, 4, l3.motion}}},
        {22, false, {{0, 4, o.sensor}, {4, 4, o.motion}}},
        // Motion, sensor and audio: three bands, none of the kinds hidden.
        {7, true, {{0, 3, l3.audio}, {3, 3, l3.sensor}, {6, 2, l3.motion}}},
        {23, false, {{0, 3, o.audio}, {3, 3, o.sensor}, {6, 2, o.motion}}},
        // Pre-event recording: its own colour, and a mark under any other kind.
        {8, false, {{0, 8, o.pre}, {8, 2, o.pre}}},
        {24, true, {{0, 8, l3.normal}, {8, 2, l3.pre}}},
        {12, true, {{0, 8, l3.motion}, {8, 2, l3.pre}}},
        {15, false, {{0, 3, o.audio}, {3, 3, o.sensor}, {6, 2, o.motion}, {8, 2, o.pre}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tb::CellBands(static_cast<std::uint8_t>(c.value), c.layout3), c.bands) << c.value;
    // The pre-event colour is none of the kinds' colours.
    for (const tb::EventColours& e : {o, l3})
        for (std::uint32_t kind : {e.normal, e.audio, e.sensor, e.motion})
            EXPECT_NE(kind, e.pre);
}

TEST(TimeBarChartTest, JumpsGoToTheStartsOfMotionAndSensorEvents)
{
    tb::TimeBarBytes bytes{};
    const auto set = [&bytes](int minute, int channel, std::uint8_t value) {
        bytes[static_cast<std::size_t>(minute * 16 + channel)] = value;
    };
    for (int m = 480; m < 490; ++m)
        set(m, 0, 16);   // normal only: no event
    for (int m = 555; m < 559; ++m)
        set(m, 2, 4);    // motion 09:15-09:18
    set(557, 7, 2);      // a sensor inside the same run
    for (int m = 640; m < 643; ++m)
        set(m, 5, 2 | 16);   // sensor 10:40-10:42
    set(1439, 15, 4 | 1);    // the last minute of the day
    set(700, 9, 1 | 8);      // audio with pre-recording: no event
    struct Case {
        bool forward;
        int from, to;
    } cases[] = {
        {true, -1, 555},  {true, 0, 555},   {true, 555, 640}, {true, 556, 640},
        {true, 640, 1439}, {true, 1439, -1},
        {false, 1440, 1439}, {false, 1439, 640}, {false, 641, 640}, {false, 640, 555},
        {false, 557, 555}, {false, 555, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.forward ? tb::NextEventStart(bytes, c.from) : tb::PreviousEventStart(bytes, c.from), c.to)
            << c.forward << " " << c.from;
}

} // namespace
} // namespace orvel
