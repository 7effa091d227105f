#include "playback/PlaybackEngine.h"

#include <algorithm>
#include <bit>

#include "data/CBackupMgr.h"
#include "data/CDayLists.h"
#include "data/LocalTime.h"
#include "decode/VideoDecoder.h"

namespace orvel {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kGapJumpMs = 3000;
constexpr int kOtherRecordLimit = 200;   // a step gives up after this many records of other channels

std::uint16_t Bit(int channel) { return static_cast<std::uint16_t>(1u << channel); }

bool SameFile(const MinMapRecord& a, const MinMapRecord& b)
{
    return a.driveLetter == b.driveLetter && a.fileNumber == b.fileNumber;
}

} // namespace

PlaybackEngine::PlaybackEngine(CBackupMgr& owner, PlaybackSink& sink)
    : m_owner(owner), m_days(owner.PlaybackDayLists()), m_sink(sink), m_reader(owner), m_navigator(owner, m_days)
{
    m_reader.SetDecoderSlot(1);
}

const CivilDate& PlaybackEngine::SelectedDay() const { return m_days.SelectedDay(); }

void PlaybackEngine::Reset()
{
    const std::lock_guard busy(m_busy);
    m_reader.Close();
    m_currentIndex = -1;
    m_indexOnShownFrame = false;
    m_positionValid = false;
    SetPosition(0);
    m_dayStartMs = m_dayEndMs = 0;
    m_keySeen.fill(false);
    m_lastPresented.fill(0);
    m_skipCounter = 0;
}

void PlaybackEngine::Tick(PlayMode mode, std::uint16_t mask)
{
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
    const bool moved = forward ? m_navigator.NextBlock(m_reader, state, mask, kAllChannels)
                               : m_navigator.PreviousBlock(m_reader, state, mask, kAllChannels);
    if (moved)
        m_currentIndex = state.currentIndex;
    return moved;
}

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
}

void PlaybackEngine::AdvanceForward(std::int64_t d, std::uint16_t mask)
{
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;   // a tick still runs: this one is dropped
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
    if (m_dayEndMs != 0 && position >= m_dayEndMs)
        return stopPath();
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

    std::uint16_t lagging = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && m_lastPresented[static_cast<std::size_t>(c)] < position - 4 * n * d)
            lagging |= Bit(c);

    const bool restrictedAllowed = m_sink.SelectedSpeed() == 1 && n == 1;
    int handled = 0;
    for (;;) {
        std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        int i = std::max(m_currentIndex, 0);
        while (i < static_cast<int>(frames.size()) && !(mask & Bit(frames[static_cast<std::size_t>(i)].channel)))
            ++i;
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
            if (FrameTypes::ClearsKeySeenAtStop(record.frameType))
                keySeen = false;
            m_currentIndex = i;   // not yet due: looked at again next tick
            return;
        }
        if (handled >= 1 && !forced) {
            if (FrameTypes::DecodesAlone(record.frameType))
                keySeen = false;
            ++handled;
            m_currentIndex = i + 1;
            continue;
        }
        bool decode = true;
        if (FrameTypes::NeedsPredecessor(record.frameType) && !keySeen)
            decode = m_reader.PrimeChannel(i, FrameList::Block) == 1;
        if (FrameTypes::IsRestricted(record.frameType) && !restrictedAllowed)
            decode = false;
        if (decode) {
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            DecodedPicture picture;
            const bool ok = Decode(record, picture);
            if (picture.width > 400)
                m_skipCounter += picture.height > 300 ? 3 : 1;
            if (ok)
                Present(record, picture);
            ++handled;
        }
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
    if (m_dayStartMs != 0 && position < m_dayStartMs)
        return stopPath();
    if (m_skipCounter < 0) {
        ++m_skipCounter;
        return;
    }
    m_skipCounter = 0;
    m_indexOnShownFrame = true;

    std::uint16_t lagging = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && m_lastPresented[static_cast<std::size_t>(c)] > position + 4 * n * d)
            lagging |= Bit(c);

    int handled = 0;
    int i = m_currentIndex - 1;
    for (;;) {
        std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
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
        bool decode = false;
        if (FrameTypes::IsRestricted(record.frameType))
            decode = false;
        else if (FrameTypes::DecodesAlone(record.frameType) || keySeen)
            decode = true;
        else
            decode = m_reader.PrimeChannel(i, FrameList::Block) == 1;
        if (decode) {
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            DecodedPicture picture;
            const bool ok = Decode(record, picture);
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
    const bool backward = walk == Walk::Backward;
    int i = backward ? m_currentIndex - 1 : m_currentIndex + (walk == Walk::Forward && m_indexOnShownFrame ? 1 : 0);
    std::uint16_t presented = 0;
    int others = 0;
    std::int64_t position = PlayPositionMs();
    for (;;) {
        const std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
        // Crossing a block leaves the index where the next walk starts, even
        // when this one shows nothing there.
        if (!backward && i >= static_cast<int>(frames.size())) {
            if (!MoveBlock(true, mask)) {
                if (walk == Walk::Forward)
                    m_sink.Stop(StopReason::EndOfData);
                break;
            }
            i = 0;
            m_indexOnShownFrame = false;
            continue;
        }
        if (backward && i < 0) {
            if (!MoveBlock(false, mask))
                break;
            i = m_currentIndex++;
            continue;
        }
        const FrameEntry record = frames[static_cast<std::size_t>(i)];
        i += backward ? -1 : 1;
        const int c = record.channel;
        if (!(mask & Bit(c))) {
            if (++others > kOtherRecordLimit)
                break;
            continue;
        }
        const std::int64_t t = record.PositionMs();
        if (backward ? t < m_dayStartMs : t >= m_dayEndMs)
            break;
        if (presented & Bit(c))
            break;   // each channel shows at most one frame per step
        auto& keySeen = m_keySeen[static_cast<std::size_t>(c)];
        const int index = backward ? i + 1 : i - 1;
        bool presentable = backward ? t <= position : t >= position;
        if (presentable && FrameTypes::IsRestricted(record.frameType) && walk != Walk::Forward)
            presentable = false;
        if (presentable && FrameTypes::NeedsPredecessor(record.frameType) && !keySeen)
            presentable = m_reader.PrimeChannel(index, FrameList::Block) == 1;
        if (presentable) {
            if (backward && FrameTypes::DecodesAlone(record.frameType))
                keySeen = false;
            DecodedPicture picture;
            if (Decode(record, picture))
                Present(record, picture);
            keySeen = keySeen || !FrameTypes::IsStandalone(record.frameType);
            presented |= Bit(c);
            position = t;
            SetPosition(t);
            m_currentIndex = index;
            m_indexOnShownFrame = true;
        } else if (backward) {
            position = t;
            SetPosition(t);
        }
    }
    m_skipCounter = 0;
}

void PlaybackEngine::PresentAtPosition(std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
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
    WalkAndPresent(Walk::Backward, mask);
}

void PlaybackEngine::Seek(int year, int month, int day, int hour, int minute, std::uint16_t mask)
{
    m_sink.Stop(StopReason::BeforeMove);
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
        return;
    if (SeekLocked(year, month, day, hour, minute, mask))
        WalkAndPresent(Walk::Present, mask);
}

bool PlaybackEngine::SeekLocked(int year, int month, int day, int hour, int minute, std::uint16_t mask)
{
    // A day-list load started just before (a calendar pick) must end before
    // the lists are read.
    m_owner.WaitDayLists();
    const CivilDate date{year, month, day};
    if (!(date == m_days.SelectedDay())) {
        m_owner.LoadDayLists(date, m_days);
        m_owner.WaitDayLists();
    }
    m_dayStartMs = LocalMidnight(date) * 1000;
    m_dayEndMs = m_dayStartMs + kDayMs;

    std::uint16_t candidates = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && !m_days.Empty(c))
            candidates |= Bit(c);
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
        for (const MinMapRecord& r : m_days.Channel(c)) {
            if (r.time <= 0 || clock.LocalMinuteOfDay(r.time) < wanted)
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
            const MinMapRecord& r = m_days.Channel(c).back();
            if (r.time <= 0)
                continue;
            if (!chosen || r.time > chosen->time ||
                (r.time == chosen->time && SameFile(r, *chosen) && r.blockPosition > chosen->blockPosition))
                chosen = &r;
        }
    if (!chosen)
        return false;

    m_reader.OpenByKey(chosen->driveLetter, chosen->fileNumber, ReadPurpose::Search);
    if (!m_reader.IsOpen() || m_reader.LoadBlock(kAllChannels, chosen->BlockIndex()) == 0)
        return false;
    const int index = m_reader.FindFrame(chosen->time, 0, FrameList::Block);
    if (index < 0)
        return false;
    m_currentIndex = index;
    m_indexOnShownFrame = false;
    const std::int64_t position = std::int64_t{chosen->time} * 1000;
    SetPosition(position);
    m_lastPresented.fill(position);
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
    if (GoToLastLocked(mask))
        WalkAndPresent(Walk::Backward, mask);
}

bool PlaybackEngine::GoToLastLocked(std::uint16_t mask)
{
    m_owner.WaitDayLists();
    const MinMapRecord* last = nullptr;
    for (int c = 0; c < kChannelCount; ++c)
        if ((mask & Bit(c)) && !m_days.Empty(c) && (!last || m_days.Channel(c).back().time > last->time))
            last = &m_days.Channel(c).back();
    if (!last)
        return false;

    const CivilDate& day = m_days.SelectedDay();
    m_dayStartMs = LocalMidnight(day) * 1000;
    m_dayEndMs = m_dayStartMs + kDayMs;
    CDataReader probe(m_owner);
    probe.OpenByKey(last->driveLetter, last->fileNumber, ReadPurpose::Search);
    if (!probe.IsOpen() || probe.LoadBlock(kAllChannels, last->BlockIndex()) == 0)
        return false;
    const auto limit = static_cast<std::int32_t>(MakeLocalTime(day.year, day.month, day.day, 23, 59, 59));
    m_navigator.LastBlockOfMinute(last->time, limit, mask, probe);
    m_reader.OpenByKey(probe.Key().driveLetter, probe.Key().fileNumber, ReadPurpose::Search);
    m_reader.LoadBlock(kAllChannels, probe.CurrentBlock());

    const std::span<const FrameEntry> frames = m_reader.Frames(FrameList::Block);
    for (int i = static_cast<int>(frames.size()) - 1; i >= 0; --i) {
        const FrameEntry& e = frames[static_cast<std::size_t>(i)];
        if ((mask & Bit(e.channel)) && e.PositionMs() < m_dayEndMs) {
            m_currentIndex = i + 1;
            SetPosition(e.PositionMs());
            return true;
        }
    }
    return false;
}

} // namespace orvel
