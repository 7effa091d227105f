#pragma once
// The second searcher of an opened backup: finds the first frame and the first
// audio chunk of one channel at a given second for the clip export. It has its
// own two readers on decoder slot 2 and its own day lists, read for the date
// it searches, so an export never moves the playback engine's reader and a
// date picked meanwhile never changes its lists. Its readers and decoder slot
// serve one caller at a time: a caller holds the source for as long as it
// reads through it, and a second one waits for its turn (an export needs every
// frame, so it never skips one instead).

#include <cstdint>
#include <memory>
#include <mutex>

#include "data/CDataReader.h"
#include "data/LocalTime.h"

namespace orvel {

class CBackupMgr;
class CDayLists;

class CSearchSource {
public:
    explicit CSearchSource(CBackupMgr& owner);

    // The source for this caller until the lock is released; waits while
    // another caller holds it.
    [[nodiscard]] std::unique_lock<std::mutex> Hold() { return std::unique_lock(m_inUse); }

    // Forgets the previous backup's files and date (a new backup was opened).
    void Reset();

    // Reads the records of the date into new day lists of its own.
    void LoadDate(const CivilDate& date);
    const CivilDate& LoadedDate() const { return m_loadedDate; }

    // Positions both readers on channel's recording at the local time: the
    // returned index is that of the first frame at or after it in the frame
    // reader's channel list (its key frame primed), or -1 when the channel has
    // nothing that day. audioIndex receives the first audio chunk at or after
    // it in the audio reader's list. A time after the channel's last minute of
    // the day positions on the last recorded minute's exact frame.
    int ExportStart(int year, int month, int day, int hour, int minute, int second, int channel, int& audioIndex);
    bool Positioned() const { return m_positioned; }

    CDataReader& FrameReader() { return m_frames; }
    CDataReader& AudioReader() { return m_audio; }

private:
    void PositionOn(const MinMapRecord& record, int channel);

    CBackupMgr& m_owner;
    std::mutex m_inUse;
    std::shared_ptr<const CDayLists> m_days;
    CDataReader m_frames;
    CDataReader m_audio;
    CivilDate m_loadedDate;
    bool m_positioned = false;
};

} // namespace orvel
