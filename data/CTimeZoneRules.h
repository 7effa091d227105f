#pragma once
// The day on which daylight-saving time ends, from the computer's time-zone
// rules (TZ and the tz database). On that local day one local hour happens
// twice; recordings in it are told apart by which side of the change they lie.

#include <cstdint>

namespace orvel {

struct TransitionDay {
    bool isTransition = false;
    int repeatedHour = 0;          // local hour that occurs twice (0..23)
    std::int64_t changeTime = 0;   // first second of standard time (UTC seconds)

    // True for a time recorded before the change, in daylight time.
    bool InDaylight(std::int64_t time) const { return time < changeTime; }
};

class CTimeZoneRules {
public:
    // Whether the clocks go back on the local date (year, month, day), and
    // which local hour is repeated. Zones without daylight time never have one.
    static TransitionDay TransitionDayTest(int year, int month, int day);
};

} // namespace orvel
