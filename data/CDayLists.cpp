/*
 * Sorts MinMapRecords into per-channel lists, keeping arrival order within each, and reports which
 * channels hold records.
 */
#include "data/CDayLists.h"

namespace orvel {

void CDayLists::Clear()
{
    for (auto& list : m_lists)
        list.clear();
}

void CDayLists::Append(const MinMapRecord& record)
{
    // A record whose channel is out of range is dropped without notice.
    if (record.channel < kChannelCount)
        m_lists[record.channel].push_back(record);
}

std::uint16_t CDayLists::ChannelMask() const
{
    std::uint16_t mask = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (!m_lists[static_cast<std::size_t>(c)].empty())
            mask = static_cast<std::uint16_t>(mask | (1u << c));
    return mask;
}

} // namespace orvel
