#pragma once
// The MinMapRecords of one local date, one list per channel, and the date
// they belong to (the owner's selected day).

#include <array>
#include <vector>

#include "data/BackupTypes.h"
#include "data/LocalTime.h"

namespace orvel {

class CDayLists {
public:
    void Clear();
    void Append(const MinMapRecord& record);

    const std::vector<MinMapRecord>& Channel(int channel) const { return m_lists.at(static_cast<std::size_t>(channel)); }
    bool Empty(int channel) const { return Channel(channel).empty(); }
    // Channels whose list holds at least one record, as a 16-bit mask.
    std::uint16_t ChannelMask() const;

    const CivilDate& SelectedDay() const { return m_selectedDay; }
    void SetSelectedDay(const CivilDate& date) { m_selectedDay = date; }

private:
    std::array<std::vector<MinMapRecord>, kChannelCount> m_lists;
    CivilDate m_selectedDay;
};

} // namespace orvel
