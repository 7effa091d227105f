/*
 * Tests the calendar helpers and CLocalClock against the C runtime. DaysInMonth, IsValidDate and
 * DateKey are checked on fixed dates, and CivilFromDays, DaysFromCivil and WeekdayOf against
 * gmtime_r over ranges of day counts. The clock's date, minute of day, same-minute test and sure
 * minute span are checked against ToLocalFields in zones set by test::ScopedTz. Each clock is
 * created after its zone is set, inside the ScopedTz's scope.
 */
#include <gtest/gtest.h>

#include <random>

#include "data/LocalTime.h"
#include "tests/common/ScopedTz.h"

namespace orvel {
namespace {

TEST(CalendarTest, DaysInMonthFollowsTheGregorianRule)
{
    EXPECT_EQ(DaysInMonth(2001, 2), 28);
    EXPECT_EQ(DaysInMonth(2004, 2), 29);
    // 1900 is divisible by 100 but not by 400, so it has no leap day; 2000 is divisible by 400, so
    // it has one.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    // An out-of-range month gives 0 days rather than an error.
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
    EXPECT_FALSE(IsValidDate(2001, 2, 29));
    EXPECT_TRUE(IsValidDate(2004, 2, 29));
}

TEST(CalendarTest, DateKeyGrowsStrictlyDayByDay)
{
    // Starting at 0 only requires the first key to be positive.
    int previous = 0;
    for (int y = 1999; y <= 2005; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                const int key = DateKey(y, m, d);
                EXPECT_GT(key, previous) << y << "-" << m << "-" << d;
                previous = key;
            }
}

TEST(CalendarTest, CivilFromDaysMatchesTheRuntime)
{
    for (std::int64_t days = -1; days < 30000; days += 7) {
        // For days = -1, t is -86400, so the day before the epoch is checked too. The product is
        // formed in int64_t before the cast.
        const std::time_t t = static_cast<std::time_t>(days * 86400);
        std::tm tm{};
        gmtime_r(&t, &tm);
        // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
        EXPECT_EQ(CivilFromDays(days), (CivilDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday})) << days;
    }
}

TEST(CalendarTest, DaysFromCivilAndWeekdayMatchTheRuntime)
{
    for (std::int64_t days = -800; days < 30000; days += 3) {
        const std::time_t t = static_cast<std::time_t>(days * 86400);
        std::tm tm{};
        gmtime_r(&t, &tm);
        const CivilDate date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
        EXPECT_EQ(DaysFromCivil(date), days);
        // tm_wday counts from 0 on Sunday, so WeekdayOf must use the same numbering.
        EXPECT_EQ(WeekdayOf(date), tm.tm_wday) << days;
    }
}

std::int64_t FieldsMinute(std::int64_t t)
{
    const LocalFields f = ToLocalFields(t);
    // Packs the local fields into one number that is equal only when year, month, day, hour and
    // minute all are. The multipliers work because month < 13, day < 32 and hour*60+minute < 1440.
    return ((static_cast<std::int64_t>(f.year) * 13 + f.month) * 32 + f.day) * 1440 + f.hour * 60 + f.minute;
}

void ExpectSureSpanSharesTheMinute(CLocalClock& clock, std::int64_t t)
{
    // Only the two ends of the span are compared with t's minute; the seconds between them are not
    // checked.
    const auto [first, last] = clock.SureMinuteSpan(t);
    EXPECT_LE(first, t);
    EXPECT_GE(last, t);
    EXPECT_EQ(FieldsMinute(first), FieldsMinute(t)) << t;
    EXPECT_EQ(FieldsMinute(last), FieldsMinute(t)) << t;
}

// The clock's cached offsets must agree with localtime_r everywhere,
// including zones with half-hour offsets and half-hour daylight shifts.
TEST(LocalClockTest, AgreesWithLocaltimeAroundTheYear)
{
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                             "America/St_Johns", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        test::ScopedTz tz(zone);
        CLocalClock clock;
        std::mt19937 rng(42);
        // A span of 366 days from a fixed start and a fixed seed, so every daylight switch of a
        // year is reached and runs are repeatable.
        std::uniform_int_distribution<std::int64_t> pick(1700000000, 1700000000 + 366LL * 86400);
        std::int64_t previous = pick(rng);
        for (int i = 0; i < 4000; ++i) {
            // Neighbouring seconds and random ones, so that minute and day edges are crossed.
            const std::int64_t t = (i % 2) ? previous + 1 + i % 90 : pick(rng);
            const LocalFields f = ToLocalFields(t);
            const LocalFields p = ToLocalFields(previous);
            EXPECT_EQ(clock.LocalDate(t), f.Date()) << zone << " " << t;
            EXPECT_EQ(clock.LocalMinuteOfDay(t), f.hour * 60 + f.minute) << zone << " " << t;
            // Seconds are left out on purpose: two times in the same local minute may differ in
            // seconds.
            const bool sameFields = f.year == p.year && f.month == p.month && f.day == p.day && f.hour == p.hour &&
                                    f.minute == p.minute;
            EXPECT_EQ(clock.SameMinute(t, previous), sameFields) << zone << " " << t << " " << previous;
            ExpectSureSpanSharesTheMinute(clock, t);
            previous = t;
        }
    }
}

// Before 1972 Monrovia kept UTC-0:44:30: local minutes do not start on UTC minutes.
TEST(LocalClockTest, SureSpansHoldForOffsetsInSeconds)
{
    test::ScopedTz tz("Africa/Monrovia");
    CLocalClock clock;
    // The start is 365 days of seconds after the epoch. The loop covers two hours in 7-second
    // steps, which lands on every second offset within a minute.
    for (std::int64_t t = 31536000; t < 31536000 + 7200; t += 7)
        ExpectSureSpanSharesTheMinute(clock, t);
    // -2670 s is -44 min 30 s, so local minutes begin at second 30 of each UTC minute.
    EXPECT_EQ(ToLocalFields(31536000).utcOffset, -2670);
}

TEST(LocalClockTest, TheRepeatedHourSharesItsLocalFields)
{
    test::ScopedTz tz("Europe/Berlin");
    // 2024-10-27 02:30 CEST and 02:30 CET are an hour apart.
    const std::int64_t cest = 1729989000;   // 00:30 UTC
    const std::int64_t cet = cest + 3600;
    CLocalClock clock;
    // Both times read 02:30 locally: 2*60+30 = 150.
    EXPECT_EQ(clock.LocalMinuteOfDay(cest), 150);
    EXPECT_EQ(clock.LocalMinuteOfDay(cet), 150);
    // Same local fields: the recorder's minute test treats them as one minute.
    EXPECT_TRUE(clock.SameMinute(cest, cet));
}

TEST(MakeLocalTimeTest, RoundTripsThroughLocalFields)
{
    test::ScopedTz tz("America/New_York");
    const std::int64_t t = MakeLocalTime(2024, 3, 5, 8, 15, 30);
    const LocalFields f = ToLocalFields(t);
    EXPECT_EQ(f.Date(), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(f.hour, 8);
    EXPECT_EQ(f.minute, 15);
    EXPECT_EQ(f.second, 30);
    // A fixed epoch value pins the result, which the round trip alone would not: an error shared
    // by MakeLocalTime and ToLocalFields could cancel.
    EXPECT_EQ(t, 1709644530);
}

} // namespace
} // namespace orvel
