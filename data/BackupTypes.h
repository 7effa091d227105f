#pragma once
// The recorder's on-disk data model: data files of 2 MiB blocks, their frame
// and audio tables, and the records the viewer derives from them (file index,
// file list, MinMap records). All on-disk fields are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/FrameType.h"

namespace orvel {

inline constexpr int kChannelCount = 16;
inline constexpr std::uint8_t kAllChannels = 255;     // "every channel" in reader calls
inline constexpr std::uint16_t kAllChannelMask = 0xFFFF;

// ---- Data file and block geometry ------------------------------------------
inline constexpr std::uint64_t kBlockSize = 0x200000;        // 2 MiB
inline constexpr int kMaxBlocksPerFile = 64;                 // 128 MiB per file
inline constexpr std::uint32_t kBlockHeaderSize = 0x0C;      // in-use, start, end
inline constexpr std::uint32_t kFrameTableOffset = 0x1F55AC;
inline constexpr int kFrameTableCapacity = 2048;
inline constexpr std::uint32_t kAudioTableOffset = 0x1FF5AC;
inline constexpr int kAudioTableCapacity = 128;
inline constexpr std::uint32_t kFooterOffset = 0x1FFFAC;
inline constexpr std::uint32_t kFooterSize = 84;
inline constexpr std::uint32_t kEntrySize = 20;
inline constexpr std::uint32_t kMaxFramePayload = 0x5BE00;   // sizes must stay below
inline constexpr std::uint32_t kPcmBytesPerAudioChunk = 32000;
inline constexpr int kAudioSampleRate = 16000;   // an audio chunk is one second of 16-bit mono
inline constexpr int kAudioBitsPerSample = 16;

// Footer field offsets, relative to the block start.
inline constexpr std::uint32_t kFooterFrameCounts = 0x1FFFAC;
inline constexpr std::uint32_t kFooterAudioCounts = 0x1FFFCC;
inline constexpr std::uint32_t kFooterFrameTotal = 0x1FFFEC;
inline constexpr std::uint32_t kFooterAudioTotal = 0x1FFFEE;

// Number of whole blocks in a file of the given size (an incomplete tail is no block).
constexpr int BlockCountForSize(std::uint64_t fileSize)
{
    const std::uint64_t blocks = fileSize / kBlockSize;
    return blocks > static_cast<std::uint64_t>(kMaxBlocksPerFile) ? kMaxBlocksPerFile
                                                                  : static_cast<int>(blocks);
}

// True when the name ends in "ddf"; the test is case-sensitive on purpose.
bool IsDataFileName(std::string_view name);

// ---- Codes -------------------------------------------------------------------
namespace EventFlags {
inline constexpr std::uint8_t Audio = 1;
inline constexpr std::uint8_t Sensor = 2;
inline constexpr std::uint8_t Motion = 4;
inline constexpr std::uint8_t Pre = 8;
inline constexpr std::uint8_t Normal = 16;
} // namespace EventFlags

// The label the recorder shows for a whole flags byte ("MOTION", "M/S/A", ...);
// empty for combinations that have no label.
std::string_view EventLabel(std::uint8_t flags);

// ---- Block records -------------------------------------------------------------
struct BlockHeader {
    std::uint32_t inUse = 0;
    std::int32_t startTime = 0;
    std::int32_t endTime = 0;
};
BlockHeader ParseBlockHeader(std::span<const std::uint8_t, kBlockHeaderSize> bytes);

struct BlockFooter {
    std::array<std::uint16_t, kChannelCount> frameCounts{};
    std::array<std::uint16_t, kChannelCount> audioCounts{};
    std::uint16_t frameTotal = 0;
    std::uint16_t audioTotal = 0;

    // Totals inside the tables' capacities (frames 1..2048, audio 0..128).
    bool TotalsValid() const;
};
// `bytes` are the 84 footer bytes starting at kFooterOffset.
BlockFooter ParseBlockFooter(std::span<const std::uint8_t, kFooterSize> bytes);

struct FrameEntry {
    std::uint8_t reserved0 = 0;
    std::uint8_t channel = 0;
    std::uint8_t frameType = 0;
    std::uint8_t eventFlags = 0;
    std::int32_t time = 0;
    std::uint16_t milliseconds = 0;
    std::uint16_t reserved10 = 0;
    std::uint32_t offset = 0;   // from the start of the entry's block
    std::uint32_t size = 0;
    std::int32_t block = 0;     // not on disk: the block the entry was read from

    // The rules every load applies before an entry may be decoded.
    bool IsValid() const;
    std::int64_t PositionMs() const { return std::int64_t{time} * 1000 + milliseconds; }
    // Where the payload lies in the data file (a repeat frame has none).
    std::uint64_t FilePosition() const { return static_cast<std::uint64_t>(block) * kBlockSize + offset; }
    bool operator==(const FrameEntry&) const = default;
};
FrameEntry ParseFrameEntry(std::span<const std::uint8_t, kEntrySize> bytes);
void WriteFrameEntry(const FrameEntry& e, std::span<std::uint8_t, kEntrySize> out);

struct AudioEntry {
    std::uint8_t reserved0 = 0;
    std::uint8_t reserved1 = 0;
    std::uint8_t channel = 0;   // note: byte 2, not byte 1 as in frame entries
    std::uint8_t reserved3 = 0;
    std::int32_t time = 0;
    std::uint16_t milliseconds = 0;
    std::uint16_t reserved10 = 0;
    std::uint32_t offset = 0;   // from the start of the entry's block
    std::uint32_t size = 0;
    std::int32_t block = 0;     // not on disk: the block the entry was read from

    bool IsValid() const;
    std::int64_t PositionMs() const { return std::int64_t{time} * 1000 + milliseconds; }
    std::uint64_t FilePosition() const { return static_cast<std::uint64_t>(block) * kBlockSize + offset; }
    bool operator==(const AudioEntry&) const = default;
};
AudioEntry ParseAudioEntry(std::span<const std::uint8_t, kEntrySize> bytes);
void WriteAudioEntry(const AudioEntry& e, std::span<std::uint8_t, kEntrySize> out);

// ---- Records the viewer derives ---------------------------------------------------
// A data file inside the viewer: drive letter (first byte of the backup folder
// path) and the file's number in the file index.
struct FileKey {
    std::uint8_t driveLetter = 'A';
    std::uint16_t fileNumber = 0xFFFF;   // 'A'/0xFFFF: no file open
    bool operator==(const FileKey&) const = default;
};

inline constexpr std::uint8_t kPresentIndexed = 2;

struct FileIndexRecord {
    std::uint8_t driveLetter = 0;
    std::uint8_t present = 0;   // 2 for every indexed file
    std::uint16_t fileNumber = 0;
    std::int32_t firstTime = 0; // smallest start time of the file's used blocks
    std::string path;
};

struct FileListItem {
    std::uint8_t driveLetter = 0;
    std::uint8_t present = 0;
    std::uint16_t fileNumber = 0;
    std::int32_t firstTime = 0;
};

inline constexpr std::uint32_t kMinMapRecordSize = 16;

// One channel's recording within one local minute.
struct MinMapRecord {
    std::int32_t time = 0;              // first frame of the channel in that minute
    std::uint32_t blockPosition = 0;    // block*2MiB + frame-table offset of that frame
    std::uint8_t channel = 0;
    std::uint8_t eventFlags = 0;        // OR over the minute's frames
    std::uint8_t driveLetter = 0;
    std::uint16_t fileNumber = 0;

    int BlockIndex() const { return static_cast<int>(blockPosition >> 21); }
    bool operator==(const MinMapRecord&) const = default;
};
MinMapRecord ParseMinMapRecord(std::span<const std::uint8_t, kMinMapRecordSize> bytes);
void WriteMinMapRecord(const MinMapRecord& r, std::span<std::uint8_t, kMinMapRecordSize> out);

} // namespace orvel
