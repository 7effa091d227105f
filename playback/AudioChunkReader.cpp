#include "playback/AudioChunkReader.h"

#include <algorithm>
#include <system_error>

#include "data/CBackupMgr.h"

namespace orvel {

AudioChunkReader::AudioChunkReader(const CBackupMgr& owner, std::function<std::int64_t()> playPositionMs)
    : m_owner(owner),
      m_playPositionMs(std::move(playPositionMs)),
      m_slots{Slot(owner), Slot(owner)}
{
    // Without a codec every second replays the silence the buffer starts with.
    m_codec.Open(kAudioSampleRate, kAudioBitsPerSample);
    m_chunk.reserve(kMaxAudioPayload);
}

AudioChunkReader::~AudioChunkReader() { Reset(); }

// The reader's audio load skips blocks whose audio total is above the table's
// capacity and lists nothing when the channel's count over the file is 0 or
// above kMaxAudioEntriesPerFile.
void AudioChunkReader::ListChannel(Slot& slot, int channel)
{
    slot.reader.LoadAudio(channel);
    slot.index = 0;
}

void AudioChunkReader::OpenChannel(int channel, const FileKey& file)
{
    // The prefetch may be filling either slot; both are rebuilt from here.
    WaitPrefetch();
    m_current = 0;
    m_channel = channel;
    m_prefetchFailed.store(false, std::memory_order_relaxed);
    Slot& slot = SlotAt(0);
    SlotAt(1).loaded.store(false, std::memory_order_relaxed);
    SlotAt(1).ready.store(false, std::memory_order_relaxed);
    slot.reader.OpenByKey(file.driveLetter, file.fileNumber, ReadPurpose::Audio);
    ListChannel(slot, channel);
    slot.loaded.store(false, std::memory_order_relaxed);
    slot.ready.store(true, std::memory_order_release);
}

void AudioChunkReader::PositionAt(std::int32_t time)
{
    Slot& slot = SlotAt(m_current);
    CDataReader& reader = slot.reader;
    if (reader.AudioCount() == 0) {
        slot.index = -1;
        return;
    }
    // The first chunk of the time, else the one after it; past the last chunk
    // the index is the count, so that play moves on to the next file.
    reader.FindAudio(time, 1);
    int at = reader.CurrentAudio();
    if (reader.GetAudio(at).time < time)
        ++at;
    slot.index = at;
}

void AudioChunkReader::StartSync()
{
    m_syncCount = 1;
    m_nextHalf = 0;
}

int AudioChunkReader::EntryCount() const
{
    const Slot& slot = m_slots[static_cast<std::size_t>(m_current)];
    return slot.ready.load(std::memory_order_acquire) ? slot.reader.AudioCount() : 0;
}

bool AudioChunkReader::NextFileQueued() const
{
    return m_prefetchRunning.load(std::memory_order_acquire) ||
           m_slots[static_cast<std::size_t>(1 - m_current)].loaded.load(std::memory_order_acquire);
}

// Computed in 32 bits with wrap-around: only the small difference matters, and
// it survives the wrap of seconds x 1000.
std::int32_t AudioChunkReader::SyncOffset(const AudioEntry& e, std::int64_t playMs) const
{
    const std::uint32_t start = static_cast<std::uint32_t>(e.time) * 1000u + e.milliseconds;
    return static_cast<std::int32_t>(start - static_cast<std::uint32_t>(playMs) - 1000u);
}

const std::uint8_t* AudioChunkReader::NextSecond()
{
    Slot* slot = &SlotAt(m_current);
    if (!slot->ready.load(std::memory_order_acquire))
        return nullptr;
    int count = slot->reader.AudioCount();
    int i = slot->index;
    if (count == 0 || i < 0)
        return nullptr;

    Slot& other = SlotAt(1 - m_current);
    const bool otherLoaded = other.loaded.load(std::memory_order_acquire);
    if (i > count - kPrefetchLeft && !otherLoaded && !m_prefetchRunning.load(std::memory_order_acquire))
        StartPrefetch(1 - m_current);
    if (i >= count) {
        if (!other.loaded.load(std::memory_order_acquire))
            return nullptr;   // the next file is still being listed
        m_current = 1 - m_current;
        slot = &other;
        slot->loaded.store(false, std::memory_order_relaxed);
        count = slot->reader.AudioCount();
        i = slot->index;
        if (count == 0 || i < 0 || i >= count)
            return nullptr;
    }

    AudioEntry e = slot->reader.GetAudio(i);
    int played = i;
    if (++m_syncCount > 2) {
        m_syncCount = 10;
        const std::int64_t playMs = m_playPositionMs();
        const std::int32_t d = SyncOffset(e, playMs);
        if (d > kSyncWindowMs)
            return nullptr;   // too early: the same chunk is tried again next second
        if (d < -kSyncWindowMs) {
            for (int k = i + 1; k < count; ++k) {
                const AudioEntry later = slot->reader.GetAudio(k);
                const std::int32_t dk = SyncOffset(later, playMs);
                if (dk > -kSyncWindowMs && dk < kSyncWindowMs) {
                    e = later;
                    played = k;
                    break;
                }
            }
        }
    }
    slot->index = played + 1;
    return Play(*slot, e);
}

const std::uint8_t* AudioChunkReader::Play(Slot& slot, const AudioEntry& e)
{
    // Refuses a chunk above kMaxAudioPayload without reading it.
    if (!slot.reader.ReadAudioPayload(e.FilePosition(), e.size, m_chunk))
        return nullptr;
    const std::size_t decoded = m_codec.Decode(m_chunk.data(), m_chunk.size(), m_decoded.data());
    if (decoded > 0)
        std::fill(m_decoded.begin() + static_cast<std::ptrdiff_t>(decoded), m_decoded.end(), std::uint8_t{0});
    std::uint8_t* half = m_pcm.data() + static_cast<std::size_t>(m_nextHalf) * kPcmBytesPerAudioChunk;
    std::copy(m_decoded.begin(), m_decoded.end(), half);
    m_nextHalf = 1 - m_nextHalf;
    m_last = e;
    return half;
}

void AudioChunkReader::StartPrefetch(int target)
{
    // A finished prefetch may still be leaving its thread.
    if (m_prefetch.joinable())
        m_prefetch.join();
    const FileKey current = SlotAt(m_current).reader.Key();
    SlotAt(target).ready.store(false, std::memory_order_relaxed);
    m_prefetchRunning.store(true, std::memory_order_release);
    try {
        m_prefetch = std::thread([this, target, current, channel = m_channel] { Prefetch(target, current, channel); });
    } catch (const std::system_error&) {
        m_prefetchRunning.store(false, std::memory_order_release);   // no thread: play ends with this file
    }
}

// Every prefetch lists the file after the current one: replaying the current
// file's chunks would only be skipped again by the sync rule.
void AudioChunkReader::Prefetch(int target, FileKey after, int channel)
{
    Slot& slot = SlotAt(target);
    const CFileList& files = m_owner.FileList();
    const int at = files.FindByKey(after);
    bool listed = false;
    if (at >= 0 && at + 1 < files.Count()) {
        try {
            const FileListItem& next = files.Item(at + 1);
            slot.reader.OpenByKey(next.driveLetter, next.fileNumber, ReadPurpose::Audio);
            ListChannel(slot, channel);
            listed = true;
        } catch (...) {
            m_prefetchFailed.store(true, std::memory_order_release);
        }
    }
    if (!listed) {
        slot.reader.Close();   // the last file, or one that could not be listed: play ends here
        slot.index = 0;
    }
    slot.ready.store(true, std::memory_order_release);
    slot.loaded.store(true, std::memory_order_release);
    m_prefetchRunning.store(false, std::memory_order_release);
}

void AudioChunkReader::WaitPrefetch()
{
    if (m_prefetch.joinable())
        m_prefetch.join();
}

void AudioChunkReader::Reset()
{
    WaitPrefetch();
    for (Slot& slot : m_slots) {
        slot.reader.Close();
        slot.index = -1;
        slot.ready.store(false, std::memory_order_relaxed);
        slot.loaded.store(false, std::memory_order_relaxed);
    }
    m_current = 0;
    m_channel = -1;
    m_prefetchFailed.store(false, std::memory_order_relaxed);
    m_syncCount = 0;
    m_nextHalf = 0;
    m_last = AudioEntry{};
}

} // namespace orvel
