/*
 * Positions the frame and audio readers for an export that starts at a given local time. It uses
 * the day lists of the wanted date, read through the owner. The lists of the last loaded date are
 * kept, so repeated calls for one date read them once. ExportStart picks the channel's first
 * record at or after the wanted minute, opens that record's data file and searches frames and
 * audio from the target time.
 */
#include "data/CSearchSource.h"

#include "data/CBackupMgr.h"
#include "data/CDayLists.h"

namespace orvel {

CSearchSource::CSearchSource(CBackupMgr& owner)
    : m_owner(owner), m_days(std::make_shared<const CDayLists>()), m_frames(owner), m_audio(owner)
{
    m_frames.SetDecoderSlot(2);
    m_audio.SetDecoderSlot(2);
}

void CSearchSource::Reset()
{
    m_frames.Close();
    m_audio.Close();
    // An empty set of lists, so ExportStart returns -1 until a date with data is loaded.
    m_days = std::make_shared<const CDayLists>();
    m_loadedDate = {};
    m_positioned = false;
}

void CSearchSource::LoadDate(const CivilDate& date)
{
    // The date index also finds days that lie inside a file begun earlier.
    m_days = m_owner.ReadDayLists(date);
    m_loadedDate = date;
}

void CSearchSource::PositionOn(const MinMapRecord& record, int channel)
{
    m_frames.OpenByKey(record.driveLetter, record.fileNumber, ReadPurpose::Export);
    m_audio.OpenByKey(record.driveLetter, record.fileNumber, ReadPurpose::None);
    m_frames.LoadChannel(channel);
    m_audio.LoadAudio(channel);
}

int CSearchSource::ExportStart(int year, int month, int day, int hour, int minute, int second, int channel,
                               int& audioIndex)
{
    audioIndex = 0;
    m_positioned = false;
    // A rejected channel leaves audioIndex at 0 and the source unpositioned.
    if (channel < 0 || channel >= kChannelCount)
        return -1;
    const CivilDate date{year, month, day};
    if (!(date == m_loadedDate))
        LoadDate(date);
    const std::vector<MinMapRecord>& list = m_days->Channel(channel);
    if (list.empty())
        return -1;

    const auto target = static_cast<std::int32_t>(MakeLocalTime(year, month, day, hour, minute, second));
    // Minute of the day, for example 14:30 gives 870.
    const int wanted = hour * 60 + minute;
    CLocalClock clock;
    int index = -1;
    const MinMapRecord* first = nullptr;
    // Takes the first record in list order whose local minute is at or after the wanted minute.
    for (const MinMapRecord& r : list)
        if (r.time > 0 && clock.LocalMinuteOfDay(r.time) >= wanted) {
            first = &r;
            break;
        }
    if (first) {
        PositionOn(*first, channel);
        index = m_frames.FindFrame(target, 1, FrameList::Channel);
        if (index >= 0)
            m_frames.PrimeChannel(index, FrameList::Channel);
        m_audio.FindAudio(target, 1);
    } else {
        // Past the channel's last minute: its last record, found exactly.
        const MinMapRecord& last = list.back();
        PositionOn(last, channel);
        index = m_frames.FindFrame(last.time, 0, FrameList::Channel);
        if (index < 0)
            return -1;
        m_audio.FindAudio(last.time, 1);
    }
    // The export walks back to a key frame itself: the prime only set the references.
    m_frames.ClearPrimed(channel);
    m_positioned = true;
    // Reported from the audio reader after its search, for whichever branch ran.
    audioIndex = m_audio.CurrentAudio();
    return index;
}

} // namespace orvel
