/*
 * Moves video playback through one recorded day, block by block and file by file, for the channels
 * set in a mask. Tick turns the mode and speed into a time step. AdvanceForward and
 * AdvanceBackward move the play position by that step and decode the frames that come due; the
 * walk methods make single steps or show what is at the position; Seek and GoToLast place the
 * reader and the index first. All of them share m_currentIndex (an index into the reader's current
 * block list), m_indexOnShownFrame, and the per-channel key, shown and last-presented state.
 * m_busy serializes them, and ticks and seeks that find it held are dropped.
 */
#include "playback/PlaybackEngine.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "data/CBackupMgr.h"
#include "data/CDayLists.h"
#include "data/LocalTime.h"
#include "decode/VideoDecoder.h"

namespace orvel {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
// When a tick's first due frame lies more than this beyond the position, the position jumps to it.
constexpr std::int64_t kGapJumpMs = 3000;
constexpr int kOtherRecordLimit = 200;   // a step gives up after this many records of other channels

// The channel must be below 16 to fit the 16-bit mask.
std::uint16_t Bit(int channel) { return static_cast<std::uint16_t>(1u << channel); }

// Block positions are compared only between records of the same file.
bool SameFile(const MinMapRecord& a, const MinMapRecord& b)
{
    return a.driveLetter == b.driveLetter && a.fileNumber == b.fileNumber;
}

} // namespace

PlaybackEngine::PlaybackEngine(CBackupMgr& owner, PlaybackSink& sink)
    : m_owner(owner), m_sink(sink), m_reader(owner), m_days(owner.PlaybackDayLists())
{
    m_reader.SetDecoderSlot(1);
}

CivilDate PlaybackEngine::SelectedDay() const { return m_days->SelectedDay(); }

void PlaybackEngine::Reset()
{
    const std::lock_guard busy(m_busy);
    m_days = m_owner.PlaybackDayLists();
    m_reader.Close();
    m_currentIndex = -1;
    m_indexOnShownFrame = false;
    m_positionValid = false;
    SetPosition(0);
    m_dayStartMs = m_dayEndMs = 0;
    m_keySeen.fill(false);
    m_lastPresented.fill(0);
    m_shown.fill({});
    m_skipCounter = 0;
}

void PlaybackEngine::Tick(PlayMode mode, std::uint16_t mask)
{
    // Speed is clamped to 1..10. Play moves 33 ms per speed step (speed 3: 99 ms), FastPlay 66 ms
    // (speed 3: 198 ms), and BackPlay goes back 33 ms per step.
    const std::int64_t s = std::clamp(m_sink.SelectedSpeed(), 1, 10) - 1;
    if (!m_positionValid)
        return;
    switch (mode) {
    case PlayMode::Play: AdvanceForward((s + 1) * 33, mask); break;
    case PlayMode::BackPlay: AdvanceBackward((s + 1) * 33, mask); break;
    case PlayMode::FastPlay: AdvanceForward((s + 1) * 66, mask); break;
    default: break;
    }
}

NavigationState PlaybackEngine::Navigation() const
{
    return NavigationState{m_dayStartMs, m_dayEndMs, PlayPositionMs(), m_currentIndex};
}

bool PlaybackEngine::MoveBlock(bool forward, std::uint16_t mask)
{
    NavigationState state = Navigation();
    const CBlockNavigator navigator = Navigator();
    // On success the navigator has moved m_reader to the neighbouring block with frames of the
    // mask. Only its index is taken back; the position and day bounds stay as they were.
    const bool moved = forward ? navigator.NextBlock(m_reader, state, mask, kAllChannels)
                               : navigator.PreviousBlock(m_reader, state, mask, kAllChannels);
    if (moved)
        m_currentIndex = state.currentIndex;
    return moved;
}

// A channel dropped from the mask loses its key. When it is selected again, its first frame that
// needs a predecessor primes first.
void PlaybackEngine::ClearKeysOutside(std::uint16_t mask)
{
    for (int c = 0; c < kChannelCount; ++c)
        if (!(mask & Bit(c)))
            m_keySeen[static_cast<std::size_t>(c)] = false;
}

bool PlaybackEngine::Decode(const FrameEntry& record, DecodedPicture& picture)
{
    return m_reader.DecodeEntry(record, VideoDecoder::kOutputRgb24, picture);
}

void PlaybackEngine::Present(const FrameEntry& record, const DecodedPicture& picture)
{
    // A type no decoder knows "decodes" to nothing: the window keeps its picture.
    if (picture.pixels)
        m_sink.PresentFrame(record.channel, record, picture);
    // The frame is recorded as shown even when there was no picture, so steps treat it as passed.
    m_shown[record.channel] = {record.PositionMs(), record.frameType};
}

// A frame that does not decode is also recorded as shown, so the walks do not try it again.
void PlaybackEngine::Show(const FrameEntry& record)
{
    DecodedPicture picture;
    if (Decode(record, picture))
        Present(record, picture);
    else
        m_shown[record.channel] = {record.PositionMs(), record.frameType};
}

// Used by the backward paths to decode a predecessor-needing frame without priming first.
bool PlaybackEngine::ReferencesServeBackward(int channel) const
{
    const auto c = static_cast<std::size_t>(channel);
    return m_keySeen[c] && FrameTypes::NeedsPredecessor(m_shown[c].frameType);
}

// Reopens the file for searching and loads the block for every channel; the caller sets the index.
void PlaybackEngine::LoadBlockOf(FileKey file, int block)
{
    m_reader.OpenByKey(file.driveLetter, file.fileNumber, ReadPurpose::Search);
    m_reader.LoadBlock(kAllChannels, block);
}

void PlaybackEngine::AdvanceForward(std::int64_t d, std::uint16_t mask)
{
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;   // a tick still runs: this one is dropped
    // The lock is released before the sink hears of the stop, so its handler runs without m_busy
    // held.
    const auto stopPath = [&] {
        busy.unlock();
        m_sink.Stop(StopReason::EndOfData);
    };
    const int n = std::popcount(mask);
    ClearKeysOutside(mask);
    if (m_currentIndex < 0 || n == 0)
        return stopPath();

    std::int64_t position = PlayPositionMs() + d;
    SetPosition(position);
    // A day end of zero (after Reset) skips this check.
    if (m_dayEndMs != 0 && position >= m_dayEndMs)
        return stopPath();
    // Large pictures earlier added ticks that only move the time. A 704x576 frame adds 3, so the
    // next three ticks advance the position without decoding.
    if (m_skipCounter > 0) {
        --m_skipCounter;
        return;
    }
    m_skipCounter = 0;
    // The frame a seek or step left on screen is not shown a second time.
    if (m_indexOnShownFrame) {
        ++m_currentIndex;
        m_indexOnShownFrame = false;
    }

    // A channel whose last presented frame is more than 4*n*d behind is lagging. With two channels
    // at speed 1 (d = 33), the limit is 264 ms. A lagging channel may decode one frame more this
    // tick, and only once, since its bit is cleared when it is reached.
    std::uint16_t lagging = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && m_lastPresented[static_cast<std::size_t>(c)] < position - 4 * n * d)
            lagging |= Bit(c);

    // Restricted frames decode only at speed 1 with a single channel selected.
    const bool restrictedAllowed = m_sink.SelectedSpeed() == 1 && n == 1;
    int handled = 0;
    for (;;) {
        std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        int i = std::max(m_currentIndex, 0);
        while (i < static_cast<int>(frames.size()) && !(mask & Bit(frames[static_cast<std::size_t>(i)].channel)))
            ++i;
        // The block is used up: the next block with frames of the mask is loaded. When there is
        // none, the play stops.
        if (i >= static_cast<int>(frames.size())) {
            if (!MoveBlock(true, mask))
                return stopPath();
            continue;
        }
        const FrameEntry record = frames[static_cast<std::size_t>(i)];
        const int c = record.channel;
        auto& keySeen = m_keySeen[static_cast<std::size_t>(c)];
        const bool forced = (lagging & Bit(c)) != 0;
        lagging = static_cast<std::uint16_t>(lagging & ~Bit(c));
        // A record with an invalid time is passed over.
        if (record.time < 0 || record.milliseconds > 999) {
            m_currentIndex = i + 1;
            continue;
        }
        const std::int64_t t = record.PositionMs();
        if (t >= m_dayEndMs)
            return stopPath();
        // A gap in the recording is jumped, not played; but only to reach a
        // tick's first frame: jumping on after a handled frame would pass over
        // every sparse frame up to the end of the day in one tick.
        if (handled == 0 && t > position + kGapJumpMs) {
            position = t;
            SetPosition(position);
        }
        if (t > position) {
            // Clearing the key makes the channel prime again before its next predecessor-needing
            // frame.
            if (FrameTypes::ClearsKeySeenAtStop(record.frameType))
                keySeen = false;
            m_currentIndex = i;   // not yet due: looked at again next tick
            return;
        }
        // After the first decoded frame, due frames are passed unless their channel lags. Passing
        // one that decodes alone clears the key, so the channel primes before its next dependent
        // frame.
        if (handled >= 1 && !forced) {
            if (FrameTypes::DecodesAlone(record.frameType))
                keySeen = false;
            ++handled;
            m_currentIndex = i + 1;
            continue;
        }
        bool decode = true;
        // PrimeChannel returning 1 means the channel's predecessors were fed, so this frame can
        // decode.
        if (FrameTypes::NeedsPredecessor(record.frameType) && !keySeen)
            decode = m_reader.PrimeChannel(i, FrameList::Block) == 1;
        if (FrameTypes::IsRestricted(record.frameType) && !restrictedAllowed)
            decode = false;
        if (decode) {
            // A frame that is not standalone marks the key as seen; standalone frames leave it as
            // it was.
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            DecodedPicture picture;
            const bool ok = Decode(record, picture);
            // Wide pictures make later ticks skip decoding: 3 ticks when taller than 300, else 1.
            if (picture.width > 400)
                m_skipCounter += picture.height > 300 ? 3 : 1;
            if (ok)
                Present(record, picture);
            ++handled;
        }
        // The time is stamped even for a frame not decoded (restricted, or failed priming), so the
        // channel does not count as lagging.
        m_lastPresented[static_cast<std::size_t>(c)] = t;
        m_currentIndex = i + 1;
    }
}

void PlaybackEngine::AdvanceBackward(std::int64_t d, std::uint16_t mask)
{
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;
    const auto stopPath = [&] {
        busy.unlock();
        m_sink.Stop(StopReason::EndOfData);
    };
    const int n = std::popcount(mask);
    ClearKeysOutside(mask);
    if (m_currentIndex < 0 || n == 0)
        return stopPath();

    std::int64_t position = PlayPositionMs() - d;
    SetPosition(position);
    // A day start of zero (after Reset) skips this check.
    if (m_dayStartMs != 0 && position < m_dayStartMs)
        return stopPath();
    // In reverse the skip counter counts up from below zero.
    if (m_skipCounter < 0) {
        ++m_skipCounter;
        return;
    }
    m_skipCounter = 0;
    // The index is left on the last handled record, so a later forward move starts after it.
    m_indexOnShownFrame = true;

    std::uint16_t lagging = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && m_lastPresented[static_cast<std::size_t>(c)] > position + 4 * n * d)
            lagging |= Bit(c);

    int handled = 0;
    int i = m_currentIndex - 1;
    for (;;) {
        std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        // Clamped because the block may have changed since the index was set.
        i = std::min(i, static_cast<int>(frames.size()) - 1);
        while (i >= 0 && !(mask & Bit(frames[static_cast<std::size_t>(i)].channel)))
            --i;
        if (i < 0) {
            if (!MoveBlock(false, mask))
                return stopPath();
            i = m_currentIndex;   // the new block's last entry of the mask
            continue;
        }
        const FrameEntry record = frames[static_cast<std::size_t>(i)];
        const int c = record.channel;
        auto& keySeen = m_keySeen[static_cast<std::size_t>(c)];
        const bool forced = (lagging & Bit(c)) != 0;
        lagging = static_cast<std::uint16_t>(lagging & ~Bit(c));
        if (record.time < 0 || record.milliseconds > 999) {
            // The index moves to this record, and the search goes one below it.
            m_currentIndex = i--;
            continue;
        }
        const std::int64_t t = record.PositionMs();
        if (t < m_dayStartMs)
            return stopPath();
        if (handled == 0 && t < position - kGapJumpMs) {
            position = t;
            SetPosition(position);
        }
        if (t < position) {
            m_currentIndex = i + 1;   // the next search starts at this record
            return;
        }
        if (handled >= 1 && !forced) {
            if (FrameTypes::DecodesAlone(record.frameType))
                keySeen = false;
            ++handled;
            m_currentIndex = i--;
            continue;
        }
        // In reverse, restricted frames never decode. Frames that decode alone, or whose channel's
        // references serve, decode at once; the others need priming.
        bool decode = false;
        if (FrameTypes::IsRestricted(record.frameType))
            decode = false;
        else if (FrameTypes::DecodesAlone(record.frameType) || ReferencesServeBackward(c))
            decode = true;
        else
            decode = m_reader.PrimeChannel(i, FrameList::Block) == 1;
        if (decode) {
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            DecodedPicture picture;
            const bool ok = Decode(record, picture);
            // Negative counts mirror the forward skip.
            if (picture.width > 400)
                m_skipCounter -= picture.height > 300 ? 3 : 1;
            if (ok)
                Present(record, picture);
            ++handled;
        }
        m_lastPresented[static_cast<std::size_t>(c)] = t;
        m_currentIndex = i--;
    }
}

void PlaybackEngine::WalkAndPresent(Walk walk, std::uint16_t mask)
{
    if (m_currentIndex < 0)
        return;
    ClearKeysOutside(mask);
    if (mask == 0)
        return;
    // A forward step begins after a frame already on screen; presenting begins at the index
    // itself.
    int i = m_currentIndex + (walk == Walk::Forward && m_indexOnShownFrame ? 1 : 0);
    std::uint16_t presented = 0;
    // Counts records of unselected channels; past 200 the walk gives up.
    int others = 0;
    std::int64_t position = PlayPositionMs();
    for (;;) {
        const std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        // Crossing a block leaves the index where the next walk starts, even
        // when this one shows nothing there.
        if (i >= static_cast<int>(frames.size())) {
            if (!MoveBlock(true, mask)) {
                // Only the forward step stops the sink when the day's data ends.
                if (walk == Walk::Forward)
                    m_sink.Stop(StopReason::EndOfData);
                break;
            }
            i = 0;
            m_indexOnShownFrame = false;
            continue;
        }
        const int index = i++;
        const FrameEntry record = frames[static_cast<std::size_t>(index)];
        const int c = record.channel;
        if (!(mask & Bit(c))) {
            if (++others > kOtherRecordLimit)
                break;
            continue;
        }
        const std::int64_t t = record.PositionMs();
        if (t >= m_dayEndMs)
            break;
        // Reaching a channel's second frame ends the step, so each step covers at most one frame
        // per channel.
        if (presented & Bit(c))
            break;   // each channel shows at most one frame per step
        auto& keySeen = m_keySeen[static_cast<std::size_t>(c)];
        // The next-frame step never shows a channel's frame again, nor one
        // before it: after previous-frame steps, channels may rest below the
        // index. Presenting at the position shows what is there.
        bool presentable = t >= position && (walk == Walk::Present || t > m_shown[static_cast<std::size_t>(c)].ms);
        // Restricted frames are shown only by the forward step.
        if (presentable && FrameTypes::IsRestricted(record.frameType) && walk != Walk::Forward)
            presentable = false;
        if (presentable && FrameTypes::NeedsPredecessor(record.frameType) && !keySeen)
            presentable = m_reader.PrimeChannel(index, FrameList::Block) == 1;
        if (presentable) {
            Show(record);
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            presented |= Bit(c);
            // The position follows each shown frame, so later frames of other channels must be at
            // or after it.
            position = t;
            SetPosition(t);
            m_currentIndex = index;
            m_indexOnShownFrame = true;
        }
    }
    m_skipCounter = 0;
}

// Every selected channel shows the frame before the one it shows (a channel
// that shows none since the seek: its last frame at the position), so that
// channels recorded at the same instants stay together and channels of other
// rates each go back by one frame of their own. The walk goes down from the
// current index across the blocks and files of the day until each channel has
// its frame or none is left; a step that shows nothing changes nothing.
void PlaybackEngine::WalkBackward(std::uint16_t mask)
{
    if (m_currentIndex < 0)
        return;
    ClearKeysOutside(mask);
    std::uint16_t pending = 0;   // channels that may still go back
    // Channels with no records that day are left out from the start.
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && !m_days->Empty(c))
            pending |= Bit(c);
    if (pending == 0)
        return;
    // Where the step leaves the engine: at the latest frame it shows, where
    // the next steps go on from; or where it stood, when it shows none.
    struct Place {
        FileKey file;
        int block = -1;
        int index = -1;
        std::int64_t time = 0;
    };
    // When nothing is shown, the engine returns here.
    const Place start{m_reader.Key(), m_reader.CurrentBlock(), m_currentIndex, PlayPositionMs()};
    std::optional<Place> latest;
    int others = 0;
    int i = m_currentIndex - 1;
    while (pending != 0) {
        const std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        if (i < 0) {
            // Only blocks with a channel still to go back are looked at.
            if (!MoveBlock(false, pending))
                break;
            // The index is at the new block's last entry of the pending channels.
            i = m_currentIndex;
            continue;
        }
        const int index = i--;
        const FrameEntry record = frames[static_cast<std::size_t>(index)];
        const int c = record.channel;
        if (!(mask & Bit(c))) {
            if (++others > kOtherRecordLimit)
                break;
            continue;
        }
        const std::int64_t t = record.PositionMs();
        if (t < m_dayStartMs)
            break;
        SetPosition(t);   // block moves look back from the walk's place
        // Frames of channels that are done only move the position.
        if (!(pending & Bit(c)))
            continue;
        const std::int64_t shown = m_shown[static_cast<std::size_t>(c)].ms;
        // Since a seek, a channel that shows nothing takes its last frame at or before the start
        // time; otherwise it takes the frame before the one it shows.
        bool presentable = !FrameTypes::IsRestricted(record.frameType) && (shown == kNothingShown ? t <= start.time : t < shown);
        if (presentable && FrameTypes::NeedsPredecessor(record.frameType) && !ReferencesServeBackward(c))
            presentable = m_reader.PrimeChannel(index, FrameList::Block) == 1;
        if (!presentable)
            continue;
        Show(record);
        // The key is set outright here, not combined with the old value.
        m_keySeen[static_cast<std::size_t>(c)] = !FrameTypes::IsStandalone(record.frameType);
        pending = static_cast<std::uint16_t>(pending & ~Bit(c));
        // The walk goes down, so the first frame shown is the latest in time.
        if (!latest)
            latest = Place{m_reader.Key(), m_reader.CurrentBlock(), index, t};
    }
    const Place& at = latest ? *latest : start;
    // The walk may have left the reader in another block or file, so the chosen one is loaded
    // again.
    LoadBlockOf(at.file, at.block);
    m_currentIndex = at.index;
    SetPosition(at.time);
    if (latest)
        m_indexOnShownFrame = true;
    m_skipCounter = 0;
}

void PlaybackEngine::PresentAtPosition(std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
    // Unlike Seek and GoToLast, the steps wait for a running tick instead of being dropped.
    const std::lock_guard busy(m_busy);
    WalkAndPresent(Walk::Present, mask);
}

void PlaybackEngine::StepForward(std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
    const std::lock_guard busy(m_busy);
    WalkAndPresent(Walk::Forward, mask);
}

void PlaybackEngine::StepBackward(std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
    const std::lock_guard busy(m_busy);
    WalkBackward(mask);
}

void PlaybackEngine::Seek(int year, int month, int day, int hour, int minute, std::uint16_t mask,
                          std::int64_t notBefore)
{
    m_sink.Stop(StopReason::BeforeMove);
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;
    if (SeekLocked(year, month, day, hour, minute, mask, notBefore))
        WalkAndPresent(Walk::Present, mask);
}

bool PlaybackEngine::SeekLocked(int year, int month, int day, int hour, int minute, std::uint16_t mask,
                                std::int64_t notBefore)
{
    // The day's lists, complete: a load started just before (a calendar
    // pick) ends first.
    const CivilDate date{year, month, day};
    m_days = m_owner.PlaybackDayListsOf(date);
    // LocalMidnight gives seconds; the day spans from local midnight to 86 400 000 ms later.
    m_dayStartMs = LocalMidnight(date) * 1000;
    m_dayEndMs = m_dayStartMs + kDayMs;

    std::uint16_t candidates = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && !m_days->Empty(c))
            candidates |= Bit(c);
    // Keys are cleared even when the seek then fails.
    m_keySeen.fill(false);
    if (candidates == 0)
        return false;

    // The first record at or after the wanted minute, earliest over the
    // channels; else the latest last record of the day.
    CLocalClock clock;
    const int wanted = hour * 60 + minute;
    const MinMapRecord* chosen = nullptr;
    for (int c = 0; c < kChannelCount; ++c) {
        if (!(candidates & Bit(c)))
            continue;
        for (const MinMapRecord& r : m_days->Channel(c)) {
            // Records at time 0 or below, before notBefore, or before the wanted minute are
            // passed. Only the first qualifying record of each channel is taken. On equal times
            // within one file, the lower block position wins.
            if (r.time <= 0 || r.time < notBefore || clock.LocalMinuteOfDay(r.time) < wanted)
                continue;
            if (!chosen || r.time < chosen->time ||
                (r.time == chosen->time && SameFile(r, *chosen) && r.blockPosition < chosen->blockPosition))
                chosen = &r;
            break;
        }
    }
    if (!chosen)
        for (int c = 0; c < kChannelCount; ++c) {
            if (!(candidates & Bit(c)))
                continue;
            // Fallback: the latest last record of the day, with the higher block winning ties
            // within a file.
            const MinMapRecord& r = m_days->Channel(c).back();
            if (r.time <= 0)
                continue;
            if (!chosen || r.time > chosen->time ||
                (r.time == chosen->time && SameFile(r, *chosen) && r.blockPosition > chosen->blockPosition))
                chosen = &r;
        }
    if (!chosen)
        return false;

    m_reader.OpenByKey(chosen->driveLetter, chosen->fileNumber, ReadPurpose::Search);
    // The seek fails when the file cannot be opened or the block holds no entries.
    if (!m_reader.IsOpen() || m_reader.LoadBlock(kAllChannels, chosen->BlockIndex()) == 0)
        return false;
    const int index = m_reader.FindFrame(chosen->time, 0, FrameList::Block);
    if (index < 0)
        return false;
    m_currentIndex = index;
    m_indexOnShownFrame = false;
    // The record time is in seconds; the position is in milliseconds.
    const std::int64_t position = std::int64_t{chosen->time} * 1000;
    SetPosition(position);
    // Every channel starts as just presented, so none lags at the first tick.
    m_lastPresented.fill(position);
    // Nothing counts as shown, so the first walk may show any frame at or after the position.
    m_shown.fill({});
    m_positionValid = true;
    m_keySeen.fill(false);
    return true;
}

void PlaybackEngine::GoToLast(std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;
    // The closing backward step shows each channel's last frame.
    if (GoToLastLocked(mask))
        WalkBackward(mask);
}

bool PlaybackEngine::GoToLastLocked(std::uint16_t mask)
{
    // The calendar's day, its load complete.
    m_owner.WaitDayLists();
    m_days = m_owner.PlaybackDayLists();
    const MinMapRecord* last = nullptr;
    // The latest last record among the selected channels with data decides the file and block.
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && !m_days->Empty(c) && (!last || m_days->Channel(c).back().time > last->time))
            last = &m_days->Channel(c).back();
    if (!last)
        return false;

    const CivilDate& day = m_days->SelectedDay();
    m_dayStartMs = LocalMidnight(day) * 1000;
    m_dayEndMs = m_dayStartMs + kDayMs;
    // A separate reader finds the block, so m_reader stays unchanged unless the search succeeds.
    CDataReader probe(m_owner);
    probe.OpenByKey(last->driveLetter, last->fileNumber, ReadPurpose::Search);
    if (!probe.IsOpen() || probe.LoadBlock(kAllChannels, last->BlockIndex()) == 0)
        return false;
    // The search is bounded by 23:59:59 local time of the day.
    const auto limit = static_cast<std::int32_t>(MakeLocalTime(day.year, day.month, day.day, 23, 59, 59));
    Navigator().LastBlockOfMinute(last->time, limit, mask, probe);
    LoadBlockOf(probe.Key(), probe.CurrentBlock());

    const std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
    for (int i = static_cast<int>(frames.size()) - 1; i >= 0; --i) {
        const FrameEntry& e = frames[static_cast<std::size_t>(i)];
        if ((mask & Bit(e.channel)) && e.PositionMs() < m_dayEndMs) {
            // The index goes one past the last selected frame before the day end, because
            // WalkBackward starts one below it.
            m_currentIndex = i + 1;
            SetPosition(e.PositionMs());
            m_shown.fill({});   // the closing step shows every channel's last frame
            return true;
        }
    }
    return false;
}

} // namespace orvel
