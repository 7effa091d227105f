#pragma once
// Reads one data file of the opened backup: the frame or audio table of a
// block or of the whole file, entries found by time, raw payloads. Files are
// only ever opened read-only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/BackupTypes.h"
#include "data/CReadOnlyFile.h"
#include "base/BitmapInfoHeader.h"
#include "decode/GsmAcmCodec.h"

namespace orvel {

class CBackupMgr;
class CSourceReadLog;

// Why a file is opened; named in the trace line only.
enum class ReadPurpose { None = 0, Search = 1, NetSearch = 2, Export = 3, SmartSearch = 4, Audio = 5, FirstCheck = 6 };

// Which frame list an index refers to.
enum class FrameList { Block, Channel };

// A decoded picture: it lives in the decoder slot's buffers until the slot's
// next decode.
struct DecodedPicture {
    const std::uint8_t* pixels = nullptr;   // nullptr for a frame type that shows nothing
    int width = 0;
    int height = 0;
    BitmapInfoHeader header;
};

inline constexpr std::uint32_t kMaxFrameRead = 376'320;   // the largest payload a decode reads
inline constexpr std::uint32_t kMaxAudioPayload = 9744;   // the audio decoder's input buffer
inline constexpr int kMaxAudioEntriesPerFile = 8192;

class CDataReader {
public:
    explicit CDataReader(const CBackupMgr& owner);

    void OpenByIndex(int position, ReadPurpose purpose);
    void OpenByKey(std::uint8_t driveLetter, std::uint16_t fileNumber, ReadPurpose purpose);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    FileKey Key() const { return m_key; }

    bool IsBlockValid(int block) const;
    // Start and end time of the block header (0, 0 for a block beyond the file).
    std::pair<std::int32_t, std::int32_t> GetBlockTimes(int block) const;
    // Sum of the block's per-channel frame counts over the channels of the mask.
    int CountFrames(int block, std::uint16_t channelMask) const;
    // Per channel, whether the block's footer counts audio entries of it.
    std::uint16_t AudioChannels(int block) const;

    // Loads the frames of one channel (0..15) or of all (255) of a block into
    // the block list. Returns the mask of loaded channels, 0 when nothing was
    // loaded, -1 when that channel and block are loaded already.
    int LoadBlock(int channel, int block);
    // Loads one channel's frames over the whole file into the channel list:
    // the blocks in use up to the first free one, each as LoadBlock would
    // load it, in file order.
    void LoadChannel(int channel);
    // Loads one channel's (or all channels', 255) audio entries over the whole
    // file, under the same rules: blocks in use whose counts fit the table,
    // valid entries.
    void LoadAudio(int channel);

    int CurrentBlock() const { return m_currentBlock; }
    // Points the reader at a block without loading it (block navigation's
    // probes); a later LoadBlock of another channel or block loads as usual.
    void SetCurrentBlock(int block) { m_currentBlock = block; }
    // The highest block of the file whose in-use word is 1, or -1.
    int LastValidBlock() const;
    int ListChannel() const { return m_listChannel; }
    bool Loaded() const { return m_loaded; }
    bool AllChannelBlock() const { return m_allChannelBlock; }
    // Entries of the list loaded last.
    int FrameCount() const { return m_frameCount; }
    int Count(FrameList list) const;
    std::span<const FrameEntry> Frames(FrameList list) const;
    // A copy of the entry, or an all-zero entry when index is out of range.
    FrameEntry GetFrame(int index, FrameList list) const;
    AudioEntry GetAudio(int index) const;
    int AudioCount() const { return static_cast<int>(m_audio.size()); }
    int CurrentAudio() const { return m_currentAudio; }

    // Halving search by seconds: the first entry of an equal run, else the
    // entry before (-1) or after (1) the time, or -1 (direction 0).
    int FindFrame(std::int32_t time, int direction, FrameList list) const;
    void FindAudio(std::int32_t time, int direction);

    // Reads an audio chunk's payload at its absolute offset; chunks larger
    // than the decoder's input buffer are refused without reading.
    bool ReadAudioPayload(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const;
    // Reads an audio chunk at its absolute offset and decodes it into one
    // second of 16 kHz 16-bit mono PCM: kPcmBytesPerAudioChunk bytes at dest,
    // silence where the chunk holds less. A chunk that cannot be read (also
    // one above kMaxAudioPayload) leaves dest all silence and gives false.
    bool ReadAudio(std::uint64_t offset, std::uint32_t size, std::uint8_t* dest);
    // Reads a frame payload at an absolute offset.
    bool ReadPayload(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const;

    // Decodes a frame entry, read from its own block, through the reader's
    // decoder slot. outputFormat 1 = YUY2, 2 = 24-bit bottom-up.
    bool DecodeEntry(const FrameEntry& entry, int outputFormat, DecodedPicture& out);
    // Decodes the last frame a decode may start from (FrameTypes::StartsDecoding)
    // of the channel of entry index, at or before it in the list, so that the
    // frames after it decode. 1 when one was found, else 0.
    int PrimeChannel(int index, FrameList list);

    // Notes every payload read from now on in log (nullptr: none); the log
    // must outlive the reads.
    void SetReadLog(CSourceReadLog* log) { m_readLog = log; }
    // The open data file's path, empty when none is open.
    const std::string& Path() const { return m_path; }

    void SetDecoderSlot(int slot) { m_decoderSlot = slot; }
    int DecoderSlot() const { return m_decoderSlot; }
    bool Primed(int channel) const { return m_primed.at(static_cast<std::size_t>(channel)); }
    void SetPrimed(int channel) { m_primed.at(static_cast<std::size_t>(channel)) = true; }
    void ClearPrimed(int channel) { m_primed.at(static_cast<std::size_t>(channel)) = false; }

private:
    bool ReadHeader(int block, BlockHeader& header) const;
    bool ReadFooter(int block, BlockFooter& footer) const;
    bool ReadFrameTable(int block, int total, std::vector<std::uint8_t>& bytes) const;
    // Appends the block's valid entries of the channel (or of all, 255) in
    // table order and ORs their channels into mask; false when the footer
    // counts refuse the block.
    bool ReadBlockFrames(int channel, int block, std::vector<FrameEntry>& out, int& mask) const;
    template <typename Entry>
    static int Search(std::span<const Entry> list, std::int32_t time, int direction);

    const CBackupMgr& m_owner;
    CReadOnlyFile m_file;
    std::string m_path;
    CSourceReadLog* m_readLog = nullptr;
    FileKey m_key;
    int m_currentBlock = -1;
    std::vector<FrameEntry> m_blockList;
    std::vector<FrameEntry> m_channelList;
    int m_frameCount = 0;
    std::vector<AudioEntry> m_audio;
    std::vector<std::uint8_t> m_payload;     // the frame payload being decoded
    std::vector<std::uint8_t> m_audioChunk;  // the audio chunk being decoded
    GsmAcmCodec m_audioCodec;                // opened at the first audio read
    int m_currentAudio = 0;
    int m_listChannel = 0;
    bool m_loaded = false;
    bool m_allChannelBlock = false;
    std::array<bool, kChannelCount> m_primed{};
    int m_decoderSlot = -1;
};

} // namespace orvel
