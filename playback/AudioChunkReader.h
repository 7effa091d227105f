#pragma once
// One channel's recorded sound, second by second, kept in step with the video:
// the channel's audio chunks of the current data file are listed in a slot,
// read and decoded to 16 kHz 16-bit mono PCM one second at a time, and held
// back or skipped when they drift from the play position. While the current
// file runs out, a prefetch thread lists the next file of the backup in the
// other slot, so that play crosses into it without a gap.
//
// Threads: OpenChannel, PositionAt, StartSync and Reset run while no one calls
// NextSecond (audio is started and stopped around them); NextSecond runs on
// one thread at a time (the wave output's feeder). The prefetch thread writes
// only the slot that is not current and publishes it with an atomic flag;
// NextSecond switches to that slot only after it sees the flag. Nothing leaves
// the prefetch thread: a prefetch that fails leaves its slot empty.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "data/BackupTypes.h"
#include "data/CDataReader.h"
#include "decode/GsmAcmCodec.h"

namespace orvel {

class CBackupMgr;

class AudioChunkReader {
public:
    // Sync rule, from the second chunk after StartSync on. A chunk's drift d is
    // its start less the play position less one second. Beyond -kSyncWindowMs
    // (it starts more than 100 ms before the play position) the reader skips
    // forward to the first chunk within the window, or plays it when none is;
    // beyond +kSyncWindowMs (more than 2.1 s ahead) it waits and plays nothing.
    static constexpr std::int32_t kSyncWindowMs = 1100;
    // The next file is listed once fewer than this many chunks remain.
    static constexpr int kPrefetchLeft = 10;

    // playPositionMs: the video play position in milliseconds, read on the
    // thread that calls NextSecond; it must stay callable while this lives.
    AudioChunkReader(const CBackupMgr& owner, std::function<std::int64_t()> playPositionMs);
    ~AudioChunkReader();
    AudioChunkReader(const AudioChunkReader&) = delete;
    AudioChunkReader& operator=(const AudioChunkReader&) = delete;

    // Opens the data file (unless it is open already) and lists the channel's
    // chunks of it; the list starts at its first chunk.
    void OpenChannel(int channel, const FileKey& file);
    // The first chunk at or after the time (seconds) becomes the next to play;
    // -1 when the file holds no chunk of the channel.
    void PositionAt(std::int32_t time);
    // Audio (re)starts: the first second after this plays as it comes, the
    // sync rule holds from the second one on; halves are filled from the first.
    void StartSync();

    // The next second of PCM (kPcmBytesPerAudioChunk bytes, valid until the
    // call after next), or nullptr when there is nothing to play now: no
    // chunk, a chunk too far ahead of the play position, or a chunk that
    // cannot be read (also one above kMaxAudioPayload, which would not fit the
    // chunk buffer); the player plays silence then. A chunk that does not
    // decode replays the last decoded second, and a short one ends in silence.
    const std::uint8_t* NextSecond();

    // Closes the files and forgets the lists, after the prefetch has ended.
    void Reset();
    // Returns once a running prefetch has ended.
    void WaitPrefetch();

    // What the reader stands on, for the thread that calls NextSecond.
    int Channel() const { return m_channel; }
    FileKey CurrentFile() const { return m_slots[static_cast<std::size_t>(m_current)].reader.Key(); }
    int EntryCount() const;
    int CurrentIndex() const { return m_slots[static_cast<std::size_t>(m_current)].index; }
    // The chunk whose second NextSecond returned last.
    const AudioEntry& LastEntry() const { return m_last; }
    // The next file is being listed or is listed already.
    bool NextFileQueued() const;
    // The last prefetch could not list the next file (memory ran out): its
    // slot is empty, so the sound ends with the current file. OpenChannel
    // and Reset clear it.
    bool PrefetchFailed() const { return m_prefetchFailed.load(std::memory_order_acquire); }

private:
    struct Slot {
        explicit Slot(const CBackupMgr& owner) : reader(owner) {}
        CDataReader reader;   // the slot's file and its list of the channel's chunks
        int index = -1;       // the next chunk to play
        std::atomic<bool> ready{false};    // the list is built
        std::atomic<bool> loaded{false};   // built by the prefetch and not played from yet
    };

    Slot& SlotAt(int s) { return m_slots[static_cast<std::size_t>(s)]; }
    static void ListChannel(Slot& slot, int channel);
    void StartPrefetch(int target);
    void Prefetch(int target, FileKey after, int channel);
    std::int32_t SyncOffset(const AudioEntry& e, std::int64_t playMs) const;
    const std::uint8_t* Play(Slot& slot, const AudioEntry& e);

    const CBackupMgr& m_owner;
    std::function<std::int64_t()> m_playPositionMs;
    GsmAcmCodec m_codec;
    int m_channel = -1;
    std::array<Slot, 2> m_slots;
    int m_current = 0;
    int m_syncCount = 0;   // chunks since audio started; the rule holds above 2
    std::atomic<bool> m_prefetchRunning{false};
    std::atomic<bool> m_prefetchFailed{false};
    std::thread m_prefetch;
    AudioEntry m_last;
    std::vector<std::uint8_t> m_chunk;   // the compressed chunk, at most kMaxAudioPayload bytes
    std::array<std::uint8_t, kPcmBytesPerAudioChunk> m_decoded{};
    std::array<std::uint8_t, 2 * kPcmBytesPerAudioChunk> m_pcm{};   // two halves, filled in turn
    int m_nextHalf = 0;
};

} // namespace orvel
