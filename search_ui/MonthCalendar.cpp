#include "search_ui/MonthCalendar.h"

#include "data/LocalTime.h"

namespace orvel::month_calendar {

std::array<CellPos, 31> CellPositions(int year, int month, int originX, int originY)
{
    std::array<CellPos, 31> cells;
    cells.fill({-1, -1});
    const int days = DaysInMonth(year, month);
    if (days == 0)
        return cells;
    // Day 1 sits in the first column at its weekday's row; the days run down
    // the column and on at the top of the next one.
    const int first = WeekdayOf({year, month, 1});
    for (int day = 1; day <= days; ++day) {
        const int slot = first + day - 1;
        cells[static_cast<std::size_t>(day - 1)] = {originX + slot / kRows * kPitchX, originY + slot % kRows * kPitchY};
    }
    return cells;
}

int DayAt(const std::array<CellPos, 31>& cells, int x, int y)
{
    for (int day = 1; day <= 31; ++day) {
        const CellPos& c = cells[static_cast<std::size_t>(day - 1)];
        if (c.x >= 0 && x >= c.x && x < c.x + kPitchX && y >= c.y && y < c.y + kPitchY)
            return day;
    }
    return 0;
}

// A year outside the range (a clock far off) steps into it from its side.
YearMonth YearForward(YearMonth at)
{
    return {at.year >= kLastYear ? kFirstYear : at.year < kFirstYear ? kFirstYear : at.year + 1, at.month};
}

YearMonth YearBack(YearMonth at)
{
    return {at.year <= kFirstYear ? kLastYear : at.year > kLastYear ? kLastYear : at.year - 1, at.month};
}

YearMonth MonthForward(YearMonth at) { return {at.year, at.month >= 12 ? 1 : at.month + 1}; }

YearMonth MonthBack(YearMonth at) { return {at.year, at.month <= 1 ? 12 : at.month - 1}; }

} // namespace orvel::month_calendar
