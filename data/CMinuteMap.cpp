/*
 * Fills the per-channel, per-minute flag map from the day lists and copies it transposed into the
 * time bar. Both public builders share BuildFrom. Only the filtered one looks up whether the
 * selected day has a daylight-time change.
 */
#include "data/CMinuteMap.h"

#include "data/CDayLists.h"
#include "data/CTimeZoneRules.h"
#include "data/LocalTime.h"

namespace orvel {

void CMinuteMap::Build(const CDayLists& lists) { BuildFrom(lists, false, 0); }

void CMinuteMap::BuildDaylightFiltered(const CDayLists& lists, int pass) { BuildFrom(lists, true, pass); }

void CMinuteMap::BuildFrom(const CDayLists& lists, bool filter, int pass)
{
    // Cleared on each build, so minutes without records read 0.
    m_map.fill(0);
    TransitionDay transition;
    if (filter) {
        const CivilDate& day = lists.SelectedDay();
        transition = CTimeZoneRules::TransitionDayTest(day.year, day.month, day.day);
    }
    const bool wantDaylight = pass != 0;
    CLocalClock clock;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        for (const MinMapRecord& r : lists.Channel(ch)) {
            const int minute = clock.LocalMinuteOfDay(r.time);
            if (transition.isTransition && minute / 60 == transition.repeatedHour &&
                transition.InDaylight(r.time) != wantDaylight)
                continue;
            m_map[static_cast<std::size_t>(ch * kMinutesPerDay + minute)] = r.eventFlags;
        }
    }
    // Transposes the map. Example: channel 2 at minute 600 moves from m_map[2 * 1440 + 600] to
    // m_timeBar[600 * kChannelCount + 2].
    for (int t = 0; t < kMinutesPerDay; ++t)
        for (int ch = 0; ch < kChannelCount; ++ch)
            m_timeBar[static_cast<std::size_t>(t * kChannelCount + ch)] =
                m_map[static_cast<std::size_t>(ch * kMinutesPerDay + t)];
}

} // namespace orvel
