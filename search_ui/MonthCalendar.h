#pragma once
// The month calendar's arithmetic: where each day's cell lies (six weeks as
// columns, the seven weekdays as rows, Sunday first), which day a point
// hits, and the year and month steps of the calendar's buttons.

#include <array>

namespace orvel::month_calendar {

inline constexpr int kCellWidth = 16;
inline constexpr int kCellHeight = 19;
inline constexpr int kPitchX = 17;
inline constexpr int kPitchY = 20;
inline constexpr int kColumns = 6;
inline constexpr int kRows = 7;

// Years the buttons reach: every year a recording's time can carry (signed
// 32-bit seconds from 1970 run into January 2038).
inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 2038;

struct CellPos {
    int x = 0;
    int y = 0;
};

// Top-left corners of days 1..31 (index day - 1) for a grid whose first cell
// is at (originX, originY); days the month lacks are at (-1, -1).
std::array<CellPos, 31> CellPositions(int year, int month, int originX, int originY);

// The day whose cell (pitch-sized, 17 x 20) holds the point; 0 for none.
int DayAt(const std::array<CellPos, 31>& cells, int x, int y);

struct YearMonth {
    int year = 0;
    int month = 0;
};

// The buttons' steps, wrapping at the ends of the year range and of the year.
YearMonth YearForward(YearMonth at);
YearMonth YearBack(YearMonth at);
YearMonth MonthForward(YearMonth at);
YearMonth MonthBack(YearMonth at);

} // namespace orvel::month_calendar
