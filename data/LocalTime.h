#pragma once
// Calendar rules of the viewer: stored times are UTC seconds, every calendar
// field is taken in the computer's local time zone (TZ), and dates are compared
// by their DateKey only.

#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>

namespace orvel {

struct CivilDate {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    bool operator==(const CivilDate&) const = default;
};

// year*372 + month*31 + day: grows strictly with the date.
constexpr int DateKey(int year, int month, int day) { return year * 372 + month * 31 + day; }
constexpr int DateKey(const CivilDate& d) { return DateKey(d.year, d.month, d.day); }

// The one Gregorian rule used by calendars and searches.
constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
constexpr int DaysInMonth(int year, int month)
{
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}
constexpr bool IsValidDate(int year, int month, int day)
{
    return year >= 1970 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

// Division rounding towards minus infinity (times before 1970 stay correct).
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Civil date of a count of days since 1970-01-01 (proleptic Gregorian).
CivilDate CivilFromDays(std::int64_t days);
// Count of days since 1970-01-01 of a civil date (the inverse of CivilFromDays).
std::int64_t DaysFromCivil(const CivilDate& date);
// Day of the week of a civil date, 0 = Sunday.
int WeekdayOf(const CivilDate& date);

struct LocalFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int weekday = 0;      // 0 = Sunday
    int isDst = 0;        // > 0 in daylight time
    long utcOffset = 0;   // seconds east of UTC
    CivilDate Date() const { return {year, month, day}; }
};

// Local calendar fields of a time value (the C runtime's localtime_r).
// Throws std::invalid_argument for a time beyond the calendar's range.
LocalFields ToLocalFields(std::int64_t time);
// The same, or nothing for a time beyond the calendar's range.
std::optional<LocalFields> TryLocalFields(std::int64_t time);

// Calendar fields to a time value with the daylight flag left to the runtime
// (mktime, tm_isdst = -1). Throws std::invalid_argument when the fields cannot
// be converted.
std::int64_t MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Local midnight that starts the given date.
inline std::int64_t LocalMidnight(const CivilDate& d) { return MakeLocalTime(d.year, d.month, d.day); }

// Fast local-time arithmetic for long scans (the MinMap build converts one
// time per frame). It caches the UTC offset of one UTC hour and falls back to
// localtime_r when the offset changes inside that hour. An instance belongs to
// one thread and one scan: it does not notice a change of TZ while it lives.
class CLocalClock {
public:
    // Local minutes since 1970-01-01 00:00 local: two times lie in the same
    // local minute (year, month, day, hour, minute equal) exactly when these agree.
    std::int64_t LocalMinute(std::int64_t time) { return FloorDiv(LocalSeconds(time), 60); }
    CivilDate LocalDate(std::int64_t time) { return CivilFromDays(FloorDiv(LocalSeconds(time), 86400)); }
    int DateKeyOf(std::int64_t time) { return DateKey(LocalDate(time)); }
    int LocalMinuteOfDay(std::int64_t time);   // hour*60 + minute
    bool SameMinute(std::int64_t a, std::int64_t b) { return LocalMinute(a) == LocalMinute(b); }
    // UTC seconds [first, last] around time that surely share its local
    // minute: the minute, cut to the hour whose offset is cached. Times
    // outside may still share it; ask LocalMinute for them.
    std::pair<std::int64_t, std::int64_t> SureMinuteSpan(std::int64_t time);

private:
    // Inline fast path: the scans ask for one time per frame, mostly in the
    // hour asked for last.
    std::int64_t LocalSeconds(std::int64_t time)
    {
        if (time >= m_slotStart && time < m_slotStart + 3600 && m_offsetConstant)
            return time + m_offset;
        return LocalSecondsSlow(time);
    }
    std::int64_t LocalSecondsSlow(std::int64_t time);

    std::int64_t m_slotStart = INT64_MIN;   // UTC hour whose offset is cached
    long m_offset = 0;
    bool m_offsetConstant = false;
};

} // namespace orvel
