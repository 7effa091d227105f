#pragma once
// Per channel and minute of the loaded day, the event flags recorded (0 for
// none), and the same bytes minute-major for the time bar.

#include <array>
#include <cstdint>

#include "data/BackupTypes.h"

namespace orvel {

class CDayLists;

class CMinuteMap {
public:
    static constexpr int kMinutesPerDay = 1440;
    static constexpr int kSize = kChannelCount * kMinutesPerDay;

    // From the day lists in their order: a later record of a minute overwrites
    // an earlier one.
    void Build(const CDayLists& lists);
    // The same, except that on the day daylight time ends the repeated hour
    // takes only the records of one side of the change: pass 0 the records in
    // standard time, any other pass those in daylight time.
    void BuildDaylightFiltered(const CDayLists& lists, int pass);

    // Byte channel*1440 + minute of the day.
    std::uint8_t At(int channel, int minuteOfDay) const
    {
        return m_map.at(static_cast<std::size_t>(channel * kMinutesPerDay + minuteOfDay));
    }
    const std::array<std::uint8_t, kSize>& Map() const { return m_map; }
    // Byte minute*16 + channel.
    const std::array<std::uint8_t, kSize>& TimeBar() const { return m_timeBar; }

private:
    void BuildFrom(const CDayLists& lists, bool filter, int pass);

    std::array<std::uint8_t, kSize> m_map{};
    std::array<std::uint8_t, kSize> m_timeBar{};
};

} // namespace orvel
