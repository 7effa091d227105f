/*
 * Converts between day counts, civil dates and UTC seconds. Civil dates are handled in pure
 * integer arithmetic over 400-year eras. Local calendar fields come from the C runtime's
 * localtime_r and mktime. CLocalClock speeds up long scans by caching one UTC hour's offset, and
 * goes back to localtime_r whenever that offset is not constant across the hour. Each CLocalClock
 * instance keeps its own cache, so callers must not share one.
 */
#include "data/LocalTime.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvel {

namespace {

// Gives 0 when the runtime cannot convert the time, so the clock then treats the local time as
// equal to UTC.
long UtcOffsetAt(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        return 0;
    return tm.tm_gmtoff;
}

} // namespace

CivilDate CivilFromDays(std::int64_t days)
{
    // Days to year/month/day through 400-year eras that start on 1 March.
    days += 719468;
    // An era holds 146097 days (400 Gregorian years). FloorDiv keeps negative day counts in the
    // era before instead of rounding them toward zero.
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    // Turns day of era into year of era by taking out one leap day per four years and putting back
    // one per century. The last term covers the era's final day.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March (mp 0) so that February's leap day falls at the end. For
    // example, doy 306 gives mp 10, which is January, and the day is 306 - 306 + 1 = 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the era year that began the March before, so they belong to the
    // next calendar year.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

std::int64_t DaysFromCivil(const CivilDate& date)
{
    // The same eras as CivilFromDays, counted back to front.
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    const std::int64_t mp = date.month > 2 ? date.month - 3 : date.month + 9;
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int WeekdayOf(const CivilDate& date)
{
    // 1970-01-01 was a Thursday.
    const std::int64_t days = DaysFromCivil(date) + 4;
    // Floor modulo keeps dates before 1970 in the range 0..6. For example, 1970-01-01 gives 0 + 4
    // = 4, which is Thursday.
    return static_cast<int>(days - FloorDiv(days, 7) * 7);
}

LocalFields ToLocalFields(std::int64_t time)
{
    if (const std::optional<LocalFields> f = TryLocalFields(time))
        return *f;
    throw std::invalid_argument("time value out of range: " + std::to_string(time));
}

std::optional<LocalFields> TryLocalFields(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // localtime_r returns null for a time it cannot represent, and that becomes the empty result
    // here.
    if (localtime_r(&t, &tm) == nullptr)
        return std::nullopt;
    LocalFields f;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    f.weekday = tm.tm_wday;
    f.isDst = tm.tm_isdst;
    f.utcOffset = tm.tm_gmtoff;
    return f;
}

std::int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With -1, mktime works out from its zone rules whether daylight time applies to these fields.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // -1 is also 1969-12-31 23:59:59 UTC; the normalised fields tell the two apart.
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31))
        throw std::invalid_argument("calendar time cannot be converted");
    return static_cast<std::int64_t>(t);
}

std::int64_t CLocalClock::LocalSecondsSlow(std::int64_t time)
{
    // The cached slot is the UTC hour containing the time. Flooring sends a negative time to the
    // start of its own hour.
    const std::int64_t slotStart = FloorDiv(time, 3600) * 3600;
    if (slotStart != m_slotStart) {
        m_slotStart = slotStart;
        m_offset = UtcOffsetAt(slotStart);
        // The offset counts as constant only when the hour's first and last seconds agree.
        // Otherwise each second in the hour is converted on its own.
        m_offsetConstant = UtcOffsetAt(slotStart + 3599) == m_offset;
    }
    // An offset change inside the cached hour: ask the runtime for this very second.
    return time + (m_offsetConstant ? m_offset : UtcOffsetAt(time));
}

std::pair<std::int64_t, std::int64_t> CLocalClock::SureMinuteSpan(std::int64_t time)
{
    const std::int64_t local = LocalSeconds(time);
    // When the offset is not constant across the hour, only the time itself is sure to share its
    // minute.
    if (!m_offsetConstant || time < m_slotStart || time >= m_slotStart + 3600)
        return {time, time};
    // Steps back by the local seconds past the minute. For example, a local time at :37 gives
    // first = time - 37.
    const std::int64_t first = time - (local - FloorDiv(local, 60) * 60);
    // The span is clipped to the cached hour, because only there is the offset known to be
    // constant.
    return {std::max(first, m_slotStart), std::min(first + 59, m_slotStart + 3599)};
}

int CLocalClock::LocalMinuteOfDay(std::int64_t time)
{
    const std::int64_t secs = LocalSeconds(time);
    // Floor modulo handles local times before 1970. For example, local seconds -60 give 86340,
    // which is minute 1439 (23:59) of the day before.
    return static_cast<int>((secs - FloorDiv(secs, 86400) * 86400) / 60);
}

} // namespace orvel
