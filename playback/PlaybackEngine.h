#pragma once
// Turns a play position (a day, a time and a set of channels) into decoded
// pictures: it walks the frame list of the playback reader's current block,
// moves from block to block and from file to file of the selected day, has
// frames decoded and hands each one to the sink.
//
// Continuous play advances the position by a step per timer tick. Each tick
// decodes the first due frame; further due frames are decoded only for
// channels that have fallen behind by more than four steps per channel, the
// rest are passed over. A picture wider than 400 pixels makes the next tick
// (wider and higher than 300: the next three) skip decoding while the position
// moves on, and gaps of more than 3 s are jumped.
//
// Threads: ticks run on the timer's thread, seeks and steps on the caller's.
// The busy lock is only ever tried by ticks, seeks and go-to-last: one that
// finds it held does nothing (a slow tick makes the next ones drop, never
// queue). Steps wait for a running tick to end. The play position is atomic
// because the audio reader reads it from its feeder thread.
//
// The engine plays the day lists it took at its last seek (or go-to-last):
// a date picked meanwhile publishes new lists in the backup manager, which
// the engine takes over only at its next seek, under the busy lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "data/CBlockNavigator.h"
#include "data/CDataReader.h"
#include "data/LocalTime.h"
#include "playback/PlaybackSink.h"

namespace orvel {

class CBackupMgr;
class CDayLists;

enum class PlayMode { Play = 0, FastPlay = 1, BackPlay = 2, First = 3, PreviousFrame = 4, NextFrame = 5, Last = 6, Stop = 7 };

class PlaybackEngine {
public:
    PlaybackEngine(CBackupMgr& owner, PlaybackSink& sink);

    // Forgets the position; the next seek makes the engine playable again (a
    // backup was opened, or the calendar picked another date).
    void Reset();

    // One timer tick: advances by (speed) x 33 ms (FastPlay: 66 ms), forward
    // or backward by mode; nothing in the step modes or before a first seek.
    void Tick(PlayMode mode, std::uint16_t mask);

    // Shows the first recording at or after the local hour and minute of the
    // date, and none before notBefore (UTC seconds): on the day the clocks go
    // back, the change time reaches the second occurrence of the repeated hour.
    void Seek(int year, int month, int day, int hour, int minute, std::uint16_t mask,
              std::int64_t notBefore = std::numeric_limits<std::int64_t>::min());
    void AdvanceForward(std::int64_t stepMs, std::uint16_t mask);
    void AdvanceBackward(std::int64_t stepMs, std::uint16_t mask);
    void StepForward(std::uint16_t mask);
    void StepBackward(std::uint16_t mask);
    void GoToLast(std::uint16_t mask);
    void PresentAtPosition(std::uint16_t mask);

    std::int64_t PlayPositionMs() const { return m_position.load(std::memory_order_relaxed); }
    bool PositionValid() const { return m_positionValid.load(); }
    // The date of the day lists the engine plays; read on the thread that seeks.
    CivilDate SelectedDay() const;
    std::int64_t DayStartMs() const { return m_dayStartMs; }
    int CurrentIndex() const { return m_currentIndex; }
    int SkipCounter() const { return m_skipCounter; }
    const CDataReader& Reader() const { return m_reader; }

private:
    enum class Walk { Present, Forward };
    static constexpr std::int64_t kNothingShown = std::numeric_limits<std::int64_t>::min();

    void SetPosition(std::int64_t ms) { m_position.store(ms, std::memory_order_relaxed); }
    NavigationState Navigation() const;
    CBlockNavigator Navigator() const { return CBlockNavigator(m_owner, *m_days); }
    // The next (or previous) block of the day with frames of the mask; the
    // current index is on its first (last) entry of the mask.
    bool MoveBlock(bool forward, std::uint16_t mask);
    void StopPath();
    bool Decode(const FrameEntry& record, DecodedPicture& picture);
    void Present(const FrameEntry& record, const DecodedPicture& picture);
    // Decodes and presents a step's or seek's frame; one that does not decode
    // leaves the window as it is but is the channel's from now on, so that
    // the next step goes past it.
    void Show(const FrameEntry& record);
    void WalkAndPresent(Walk walk, std::uint16_t mask);
    void WalkBackward(std::uint16_t mask);
    void LoadBlockOf(FileKey file, int block);
    // Going back, a channel's references serve the delta frame before the one
    // it shows only when that one is a delta frame too (a key frame passed
    // over between them clears the key-seen flag): a key frame's references
    // belong to the frames after it.
    bool ReferencesServeBackward(int channel) const;
    bool SeekLocked(int year, int month, int day, int hour, int minute, std::uint16_t mask, std::int64_t notBefore);
    bool GoToLastLocked(std::uint16_t mask);
    void ClearKeysOutside(std::uint16_t mask);

    CBackupMgr& m_owner;
    PlaybackSink& m_sink;
    CDataReader m_reader;
    std::mutex m_busy;
    std::shared_ptr<const CDayLists> m_days;   // changed under m_busy only

    std::int64_t m_dayStartMs = 0;
    std::int64_t m_dayEndMs = 0;
    std::atomic<std::int64_t> m_position{0};
    int m_currentIndex = -1;
    // True when the current index rests on a frame already shown (after a
    // seek or a step) rather than on the next one to look at (after forward
    // play): the next-frame step then starts after it.
    bool m_indexOnShownFrame = false;
    std::array<std::int64_t, kChannelCount> m_lastPresented{};
    // Per channel, the frame it shows since the last seek or go-to-last
    // (time kNothingShown: none yet). Steps start from it: the next frame lies
    // after it, the previous one before it.
    struct Shown {
        std::int64_t ms = kNothingShown;
        std::uint8_t frameType = 0;
    };
    std::array<Shown, kChannelCount> m_shown{};
    std::array<bool, kChannelCount> m_keySeen{};
    int m_skipCounter = 0;
    std::atomic<bool> m_positionValid{false};
};

} // namespace orvel
