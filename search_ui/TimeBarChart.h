#pragma once
// The time-bar chart's arithmetic: the 24-hour scale from x 81 to 801 at
// zoom 1, 2, 4 or 8 (one hour is 30 x zoom pixels), the hours shown at each
// zoom, the hour and minute under a point, the minute cells and the colour
// bands that tell the kinds of a minute's recording apart, and the jumps to
// the next and previous event of the day.

#include <array>
#include <cstdint>
#include <vector>

namespace orvel::time_bar {

inline constexpr int kLeft = 81;
inline constexpr int kRight = 801;
inline constexpr int kHourPixels = 30;
inline constexpr int kScaleTop = 61;
inline constexpr int kScaleBottom = 91;
inline constexpr int kRowPitch = 16;
inline constexpr int kCellHeight = 8;
inline constexpr int kChannels = 16;
inline constexpr int kMinutesPerDay = 1440;

// Where the chart's rows lie: the window of skin layout 3 (vendor code 3)
// puts them 33 pixels lower.
struct ChartLayout {
    bool layout3 = false;
    int rowTop = 95;        // top of channel 0's cells
    int chartTop = 91;      // the selection area, top and bottom
    int chartBottom = 346;
    static ChartLayout ForVendor(int vendorCode);
    // How much lower everything under the scale strip sits than in the
    // ordinary window.
    int Shift() const { return chartTop - 91; }
};

struct HourMinute {
    int hour = 0;
    int minute = 0;
    bool operator==(const HourMinute&) const = default;
};

// Zoom factor and the hours shown.
class Zoom {
public:
    int Factor() const { return m_factor; }
    int FirstHour() const { return m_first; }
    int LastHour() const { return m_first + HoursShown(); }
    int HoursShown() const { return 24 / m_factor; }
    int HourPixels() const { return kHourPixels * m_factor; }
    bool CanZoomIn() const { return m_factor < 8; }
    bool CanZoomOut() const { return m_factor > 1; }

    // A click on the scale at x doubles the zoom (8 goes back to 1) around
    // the hour under x.
    void ScaleClick(int x);
    // The zoom buttons: double or halve around the hour clicked last.
    void ZoomIn();
    void ZoomOut();
    // The scroll bar: the first hour shown, kept within the day.
    void SetFirstHour(int hour);
    // Remembers the hour a selection click fell on (the zoom buttons' centre).
    void NoteClickedHour(int hour) { m_clickedHour = hour; }
    // Back to the whole day.
    void Reset();

    // The hour and minute under x (x is kept on the scale).
    HourMinute TimeAt(int x) const;
    // Left edge of a minute's cell; -1 when its hour is not shown.
    int XOf(int hour, int minute) const;
    // Width of a minute's cell.
    int CellWidth() const { return m_factor == 1 ? 1 : m_factor * kHourPixels / 60 + 1; }

private:
    void Show(int factor, int aroundHour);

    int m_factor = 1;
    int m_first = 0;
    int m_clickedHour = 12;
};

// One stripe of a minute's cell, from the cell's top; colour as 0xRRGGBB.
struct Band {
    int top = 0;
    int height = 0;
    std::uint32_t rgb = 0;
    bool operator==(const Band&) const = default;
};

// Event colours of the two skin layouts.
struct EventColours {
    std::uint32_t normal, audio, sensor, motion, pre;
    static EventColours ForLayout(bool layout3);
};

// The stripes of a minute whose recording carries the event flags value
// (NORMAL 16, PRE 8, MOTION 4, SENSOR 2, AUDIO 1). A single kind fills the
// cell, two kinds split it into a 4-pixel top band and the rest, all three
// into three bands; the PRE bit adds a mark under the cell (and fills a cell
// that has nothing else).
std::vector<Band> CellBands(std::uint8_t value, bool layout3);

// The time-bar bytes (minute * 16 + channel) of a day.
using TimeBarBytes = std::array<std::uint8_t, kChannels * kMinutesPerDay>;

// The first minute after `minute` that starts a run of minutes holding a
// motion or sensor event on any channel; -1 when there is none.
int NextEventStart(const TimeBarBytes& bytes, int minute);
// The last such start before `minute`; -1 when there is none.
int PreviousEventStart(const TimeBarBytes& bytes, int minute);

} // namespace orvel::time_bar
