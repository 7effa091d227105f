// The month calendar's cells (weeks as columns, Sunday first) for months
// that start on each weekday, its hit test, and the year and month steps.

#include <gtest/gtest.h>

#include "search_ui/MonthCalendar.h"

namespace orvel {
namespace {

namespace mc = month_calendar;

struct MonthCase {
    int year, month;
    int firstWeekday;   // of day 1, 0 = Sunday
    int days;
};

// 2024 has a month starting on every weekday.
const MonthCase kMonths[] = {
    {2024, 9, 0, 30}, {2024, 4, 1, 30}, {2024, 10, 2, 31}, {2024, 5, 3, 31},
    {2024, 8, 4, 31}, {2024, 3, 5, 31}, {2024, 6, 6, 30},
};

TEST(MonthCalendarTest, DaysRunDownTheColumnsFromTheWeekdayOfTheFirst)
{
    const int ox = 92, oy = 72;
    for (const MonthCase& m : kMonths) {
        const auto cells = mc::CellPositions(m.year, m.month, ox, oy);
        for (int day = 1; day <= 31; ++day) {
            const mc::CellPos c = cells[static_cast<std::size_t>(day - 1)];
            if (day > m.days) {
                EXPECT_EQ(c.x, -1) << m.month << "/" << day;
                continue;
            }
            const int slot = m.firstWeekday + day - 1;
            EXPECT_EQ(c.x, ox + slot / 7 * 17) << m.month << "/" << day;
            EXPECT_EQ(c.y, oy + slot % 7 * 20) << m.month << "/" << day;
        }
        EXPECT_EQ(cells[0].x, ox) << m.month;
        EXPECT_EQ(cells[0].y, oy + m.firstWeekday * 20) << m.month;
    }
}

TEST(MonthCalendarTest, AMonthStartingOnSaturdayPutsDayTwoAtTheTopOfTheSecondColumn)
{
    const auto cells = mc::CellPositions(2024, 6, 0, 0);
    EXPECT_EQ(cells[0].x, 0);
    EXPECT_EQ(cells[0].y, 120);   // row 7
    EXPECT_EQ(cells[1].x, 17);
    EXPECT_EQ(cells[1].y, 0);
    EXPECT_EQ(cells[29].x, 85);   // the 30th in the sixth column
}

TEST(MonthCalendarTest, FebruaryFollowsTheLeapYearRule)
{
    EXPECT_EQ(mc::CellPositions(2001, 2, 0, 0)[27].x >= 0, true);
    EXPECT_EQ(mc::CellPositions(2001, 2, 0, 0)[28].x, -1);
    EXPECT_GE(mc::CellPositions(2004, 2, 0, 0)[28].x, 0);
    EXPECT_EQ(mc::CellPositions(2100, 2, 0, 0)[28].x, -1);
    EXPECT_GE(mc::CellPositions(2000, 2, 0, 0)[28].x, 0);
}

TEST(MonthCalendarTest, AClickFindsTheDayWhoseCellHoldsIt)
{
    const auto cells = mc::CellPositions(2024, 3, 92, 72);   // the 1st is a Friday: row 6
    struct Hit {
        int x, y, day;
    } hits[] = {
        {92, 72 + 5 * 20, 1},        {92 + 16, 72 + 5 * 20 + 19, 1},   // the cell with its gap
        {92, 72 + 6 * 20, 2},        {92 + 17, 72, 3},
        {92 + 4 * 17 + 3, 72 + 2 * 20 + 3, 26},
        {92 + 5 * 17, 72, 31},       {92 + 5 * 17, 72 + 20, 0},        // beyond the 31st
        {91, 72, 0},                 {92 + 6 * 17, 72, 0},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(mc::DayAt(cells, h.x, h.y), h.day) << h.x << "," << h.y;
}

TEST(MonthCalendarTest, YearAndMonthStepsWrap)
{
    struct Step {
        mc::YearMonth (*step)(mc::YearMonth);
        int year, month, toYear, toMonth;
    } steps[] = {
        {mc::YearForward, 2024, 3, 2025, 3}, {mc::YearForward, 2038, 3, 1970, 3},
        {mc::YearBack, 2024, 3, 2023, 3},    {mc::YearBack, 1970, 3, 2038, 3},
        // Every year a recording can carry stays reachable: 1979 and 2031 too.
        {mc::YearBack, 1980, 1, 1979, 1},    {mc::YearForward, 2031, 1, 2032, 1},
        {mc::YearForward, 0, 5, 1970, 5},    {mc::YearBack, 0, 5, 2038, 5},
        {mc::MonthForward, 2024, 11, 2024, 12}, {mc::MonthForward, 2024, 12, 2024, 1},
        {mc::MonthBack, 2024, 1, 2024, 12},  {mc::MonthBack, 2024, 7, 2024, 6},
    };
    for (const Step& s : steps) {
        const mc::YearMonth to = s.step({s.year, s.month});
        EXPECT_EQ(to.year, s.toYear) << s.year << "-" << s.month;
        EXPECT_EQ(to.month, s.toMonth) << s.year << "-" << s.month;
    }
}

} // namespace
} // namespace orvel
