#include "data/CTimeZoneRules.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "data/LocalTime.h"

namespace orvel {
namespace {

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        Set(tz);
    }
    ~ScopedTimeZone() { Set(m_old ? m_old->c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Set(const char* tz)
    {
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> m_old;
};

struct DayCase {
    const char* tz;
    int year, month, day;
    bool transition;
    int hour;
};

TEST(CTimeZoneRulesTest, TransitionDays)
{
    const DayCase cases[] = {
        {"Europe/Berlin", 2024, 10, 27, true, 2},
        {"Europe/Berlin", 2024, 10, 20, false, 0},
        {"Europe/Berlin", 2024, 10, 26, false, 0},
        {"Europe/Berlin", 2024, 3, 31, false, 0},      // clocks going forward repeat nothing
        {"America/New_York", 2006, 10, 29, true, 1},
        {"America/New_York", 2007, 10, 28, false, 0},  // the rule moved to November in 2007
        {"America/New_York", 2007, 11, 4, true, 1},
        {"Australia/Sydney", 2024, 4, 7, true, 2},     // southern autumn
        {"Australia/Sydney", 2024, 10, 6, false, 0},
        {"Europe/Dublin", 2024, 10, 27, true, 1},      // winter time is the "daylight" time there
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 10, 27, true, 2},   // a rule without the tz database
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 10, 28, false, 0},
        // Change at 00:00 daylight time: the repeated hour is 23 of the evening before.
        {"XST3XDT,M3.2.0,M11.1.0/0", 2024, 11, 2, true, 23},
        {"XST3XDT,M3.2.0,M11.1.0/0", 2024, 11, 3, false, 0},
        {"Europe/Berlin", 2024, 2, 30, false, 0},      // no such date
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.tz);
        const TransitionDay result = CTimeZoneRules::TransitionDayTest(c.year, c.month, c.day);
        const std::string where = std::string(c.tz) + " " + std::to_string(c.year) + "-" +
                                  std::to_string(c.month) + "-" + std::to_string(c.day);
        EXPECT_EQ(result.isTransition, c.transition) << where;
        if (c.transition) {
            EXPECT_EQ(result.repeatedHour, c.hour) << where;
        }
    }
}

TEST(CTimeZoneRulesTest, ChangeTimeIsTheFirstSecondOfTheSmallerOffset)
{
    const std::pair<const char*, std::int64_t> cases[] = {
        {"Europe/Berlin", 1729990800},      // 2024-10-27 01:00:00 UTC
        {"America/New_York", 1730613600},   // 2024-11-03 06:00:00 UTC
        {"Europe/Dublin", 1729990800},
    };
    for (const auto& [tz, expected] : cases) {
        ScopedTimeZone zone(tz);
        const CivilDate date = ToLocalFields(expected).Date();
        const TransitionDay result = CTimeZoneRules::TransitionDayTest(date.year, date.month, date.day);
        ASSERT_TRUE(result.isTransition) << tz;
        EXPECT_EQ(result.changeTime, expected) << tz;
        EXPECT_GT(ToLocalFields(result.changeTime - 1).utcOffset, ToLocalFields(result.changeTime).utcOffset) << tz;
        EXPECT_TRUE(result.InDaylight(result.changeTime - 1)) << tz;
        EXPECT_FALSE(result.InDaylight(result.changeTime)) << tz;
        // Both sides of the change show the same local hour.
        EXPECT_EQ(ToLocalFields(result.changeTime - 3600).hour, result.repeatedHour) << tz;
        EXPECT_EQ(ToLocalFields(result.changeTime).hour, result.repeatedHour) << tz;
    }
}

TEST(CTimeZoneRulesTest, OneTransitionDayPerYearOrNone)
{
    const std::pair<const char*, int> cases[] = {{"Asia/Tokyo", 0}, {"UTC", 0}, {"Europe/Berlin", 1}, {"America/New_York", 1}};
    for (const auto& [tz, expected] : cases) {
        ScopedTimeZone zone(tz);
        int found = 0;
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= DaysInMonth(2023, month); ++day)
                found += CTimeZoneRules::TransitionDayTest(2023, month, day).isTransition ? 1 : 0;
        EXPECT_EQ(found, expected) << tz;
    }
}

} // namespace
} // namespace orvel
