/*
 * Supplies the pure arithmetic behind the time-bar window: the layout of the chart, zoom and
 * scroll state, the mapping between x and hour/minute, the colour bands of a minute's cell, and
 * the search for event starts in a day's bytes. Zoom keeps the factor, the first hour shown and
 * the hour last clicked; ScaleClick, ZoomIn and ZoomOut all go through Show, which recentres the
 * range. The event search reads the byte array one minute (16 channels) at a time.
 */
#include "search_ui/TimeBarChart.h"

#include <algorithm>

#include "data/BackupTypes.h"

namespace orvel::time_bar {

namespace {

// A colour reference (0x00BBGGRR) as 0xRRGGBB.
constexpr std::uint32_t FromColourRef(std::uint32_t ref)
{
    // Swaps the low and high bytes, keeping the middle one: 0x00112233 becomes 0x332211.
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

// Pre-event recording: a colour none of the kinds of either layout uses.
constexpr std::uint32_t kPreColour = 0xE040FB;

bool HasEvent(const TimeBarBytes& bytes, int minute)
{
    // Bytes are minute-major, so minute m's channels are at m*16 to m*16+15.
    for (int ch = 0; ch < kChannels; ++ch)
        if (bytes[static_cast<std::size_t>(minute * kChannels + ch)] & (EventFlags::Motion | EventFlags::Sensor))
            return true;
    return false;
}

bool StartsEvent(const TimeBarBytes& bytes, int minute)
{
    // The minute == 0 test keeps minute -1 from being read.
    return HasEvent(bytes, minute) && (minute == 0 || !HasEvent(bytes, minute - 1));
}

} // namespace

ChartLayout ChartLayout::ForVendor(int vendorCode)
{
    // Shift() of this layout is 124 - 91 = 33.
    if (vendorCode == 3)
        return {true, 128, 124, 379};
    return {};
}

void Zoom::Show(int factor, int aroundHour)
{
    m_factor = factor;
    // The range opens a little before the hour: 5 hours at zoom 2, 2 at 4,
    // 1 at 8, and stays within the day.
    const int before = factor == 2 ? 5 : factor == 4 ? 2 : factor == 8 ? 1 : 0;
    // Example: zoom 4 around hour 23 gives 21, clamped to 24 - 6 = 18, so hours 18 to 24 fill the
    // scale.
    m_first = factor == 1 ? 0 : std::clamp(aroundHour - before, 0, 24 - HoursShown());
}

void Zoom::ScaleClick(int x)
{
    // Remembered so the zoom buttons later centre on the same hour.
    const int hour = TimeAt(x).hour;
    m_clickedHour = hour;
    // From zoom 8 this returns to 1, and Show(1, …) sets the first hour to 0.
    Show(m_factor == 8 ? 1 : m_factor * 2, hour);
}

void Zoom::ZoomIn()
{
    if (CanZoomIn())
        Show(m_factor * 2, m_clickedHour);
}

void Zoom::ZoomOut()
{
    if (CanZoomOut())
        Show(m_factor / 2, m_clickedHour);
}

void Zoom::SetFirstHour(int hour) { m_first = std::clamp(hour, 0, 24 - HoursShown()); }

void Zoom::Reset()
{
    m_clickedHour = 12;
    Show(1, 0);
}

HourMinute Zoom::TimeAt(int x) const
{
    // Example at zoom 1: x 126 gives offset 45, so hour first + 1 and minute 15 * 60 / 30 = 30.
    const int offset = std::clamp(x, kLeft, kRight - 1) - kLeft;
    return {offset / HourPixels() + m_first, offset % HourPixels() * 60 / HourPixels()};
}

int Zoom::XOf(int hour, int minute) const
{
    // LastHour is exclusive, so a minute of the hour just past the range gets -1.
    if (hour < m_first || hour >= LastHour())
        return -1;
    return kLeft + (hour - m_first) * HourPixels() + minute * HourPixels() / 60;
}

EventColours EventColours::ForLayout(bool layout3)
{
    if (layout3)
        return {FromColourRef(0x00FF00), FromColourRef(0xFF0000), FromColourRef(0x00FFFF), FromColourRef(0x0000FF),
                kPreColour};
    return {FromColourRef(0x0788E3), FromColourRef(0x0BDBB7), FromColourRef(0x0BDBB7), FromColourRef(0xBEC904),
            kPreColour};
}

std::vector<Band> CellBands(std::uint8_t value, bool layout3)
{
    const EventColours colours = EventColours::ForLayout(layout3);
    std::vector<std::uint32_t> kinds;   // top to bottom
    if (value & EventFlags::Audio)
        kinds.push_back(colours.audio);
    if (value & EventFlags::Sensor)
        kinds.push_back(colours.sensor);
    if (value & EventFlags::Motion)
        kinds.push_back(colours.motion);
    const bool pre = (value & EventFlags::Pre) != 0;
    // Normal is drawn only when no audio, sensor or motion bit is set, so there are at most three
    // kinds.
    if (kinds.empty() && (value & EventFlags::Normal))
        kinds.push_back(colours.normal);
    if (kinds.empty() && pre)
        kinds.push_back(colours.pre);

    std::vector<Band> bands;
    // Example: motion and sensor give sensor over rows 0 to 3 and motion over rows 4 to 7.
    if (kinds.size() == 1)
        bands.push_back({0, kCellHeight, kinds[0]});
    else if (kinds.size() == 2)
        bands = {{0, 4, kinds[0]}, {4, kCellHeight - 4, kinds[1]}};
    else if (kinds.size() == 3)
        bands = {{0, 3, kinds[0]}, {3, 3, kinds[1]}, {6, kCellHeight - 6, kinds[2]}};
    // The pre mark sits just below the cell, at row 8, two pixels high.
    if (pre)
        bands.push_back({kCellHeight, 2, colours.pre});
    return bands;
}

int NextEventStart(const TimeBarBytes& bytes, int minute)
{
    // A negative minute starts the search at 0.
    for (int t = std::max(minute + 1, 0); t < kMinutesPerDay; ++t)
        if (StartsEvent(bytes, t))
            return t;
    return -1;
}

int PreviousEventStart(const TimeBarBytes& bytes, int minute)
{
    // A minute past the day starts the search at 1439.
    for (int t = std::min(minute, kMinutesPerDay) - 1; t >= 0; --t)
        if (StartsEvent(bytes, t))
            return t;
    return -1;
}

} // namespace orvel::time_bar
