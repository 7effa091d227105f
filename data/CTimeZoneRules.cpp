#include "data/CTimeZoneRules.h"

#include <stdexcept>

#include "data/LocalTime.h"

namespace orvel {

namespace {

// Short enough that no real zone changes its offset twice between two samples.
constexpr std::int64_t kScanStep = 15 * 60;
// Local noon +- this covers the whole local day, whatever the offset on either side.
constexpr std::int64_t kScanHalfSpan = 15 * 3600;

long OffsetAt(std::int64_t time) { return ToLocalFields(time).utcOffset; }

// First second in (lo, hi] whose offset is below the offset at lo; hi has one.
std::int64_t FirstSecondBelow(std::int64_t lo, std::int64_t hi)
{
    const long before = OffsetAt(lo);
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (OffsetAt(mid) < before)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

} // namespace

TransitionDay CTimeZoneRules::TransitionDayTest(int year, int month, int day)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        return {};
    try {
        // The clocks going back shows as a drop of the UTC offset; tm_isdst is not used
        // because some zones mark their winter time, not their summer time, as daylight.
        const std::int64_t noon = MakeLocalTime(year, month, day, 12);
        std::int64_t prevTime = noon - kScanHalfSpan;
        long prevOffset = OffsetAt(prevTime);
        for (std::int64_t t = prevTime + kScanStep; t <= noon + kScanHalfSpan; t += kScanStep) {
            const long offset = OffsetAt(t);
            if (offset < prevOffset) {
                const std::int64_t change = FirstSecondBelow(prevTime, t);
                // The day is the one the clock shows just after the change: a change at
                // local midnight of daylight time belongs to the evening before.
                const LocalFields after = ToLocalFields(change);
                if (after.Date() == CivilDate{year, month, day})
                    return {true, after.hour, change};
            }
            prevTime = t;
            prevOffset = offset;
        }
    } catch (const std::invalid_argument&) {
        // A date the runtime cannot convert is an ordinary day.
    }
    return {};
}

} // namespace orvel
