#include "data/BackupTypes.h"

#include "base/ByteReader.h"

namespace orvel {

bool IsDataFileName(std::string_view name)
{
    return name.size() >= 3 && name.substr(name.size() - 3) == "ddf";
}

std::string_view EventLabel(std::uint8_t flags)
{
    switch (flags) {
    case 1: return "AUDIO";
    case 2: return "SENSOR";
    case 3: return "S/A";
    case 4: return "MOTION";
    case 5: return "M/A";
    case 6: return "M/S";
    case 7: return "M/S/A";
    case 8: return "PRE";
    case 16: return "NORMAL";
    default: return {};
    }
}

BlockHeader ParseBlockHeader(std::span<const std::uint8_t, kBlockHeaderSize> bytes)
{
    const ByteReader r(bytes);
    return BlockHeader{r.U32(0), r.S32(4), r.S32(8)};
}

bool BlockFooter::TotalsValid() const
{
    return frameTotal >= 1 && frameTotal <= kFrameTableCapacity && audioTotal <= kAudioTableCapacity;
}

BlockFooter ParseBlockFooter(std::span<const std::uint8_t, kFooterSize> bytes)
{
    const ByteReader r(bytes);
    BlockFooter f;
    for (int c = 0; c < kChannelCount; ++c) {
        f.frameCounts[c] = r.U16(kFooterFrameCounts - kFooterOffset + 2 * c);
        f.audioCounts[c] = r.U16(kFooterAudioCounts - kFooterOffset + 2 * c);
    }
    f.frameTotal = r.U16(kFooterFrameTotal - kFooterOffset);
    f.audioTotal = r.U16(kFooterAudioTotal - kFooterOffset);
    return f;
}

bool FrameEntry::IsValid() const
{
    return channel < kChannelCount && time > 0 && offset > 0 && offset < kFrameTableOffset &&
           size > 0 && size < kMaxFramePayload;
}

FrameEntry ParseFrameEntry(std::span<const std::uint8_t, kEntrySize> bytes)
{
    const ByteReader r(bytes);
    FrameEntry e;
    e.reserved0 = r.U8(0);
    e.channel = r.U8(1);
    e.frameType = r.U8(2);
    e.eventFlags = r.U8(3);
    e.time = r.S32(4);
    e.milliseconds = r.U16(8);
    e.reserved10 = r.U16(10);
    e.offset = r.U32(12);
    e.size = r.U32(16);
    return e;
}

void WriteFrameEntry(const FrameEntry& e, std::span<std::uint8_t, kEntrySize> out)
{
    out[0] = e.reserved0;
    out[1] = e.channel;
    out[2] = e.frameType;
    out[3] = e.eventFlags;
    PutS32(&out[4], e.time);
    PutU16(&out[8], e.milliseconds);
    PutU16(&out[10], e.reserved10);
    PutU32(&out[12], e.offset);
    PutU32(&out[16], e.size);
}

bool AudioEntry::IsValid() const
{
    return channel < kChannelCount && time > 0 && offset > 0 && offset < kFrameTableOffset && size > 0;
}

AudioEntry ParseAudioEntry(std::span<const std::uint8_t, kEntrySize> bytes)
{
    const ByteReader r(bytes);
    AudioEntry e;
    e.reserved0 = r.U8(0);
    e.reserved1 = r.U8(1);
    e.channel = r.U8(2);
    e.reserved3 = r.U8(3);
    e.time = r.S32(4);
    e.milliseconds = r.U16(8);
    e.reserved10 = r.U16(10);
    e.offset = r.U32(12);
    e.size = r.U32(16);
    return e;
}

void WriteAudioEntry(const AudioEntry& e, std::span<std::uint8_t, kEntrySize> out)
{
    out[0] = e.reserved0;
    out[1] = e.reserved1;
    out[2] = e.channel;
    out[3] = e.reserved3;
    PutS32(&out[4], e.time);
    PutU16(&out[8], e.milliseconds);
    PutU16(&out[10], e.reserved10);
    PutU32(&out[12], e.offset);
    PutU32(&out[16], e.size);
}

MinMapRecord ParseMinMapRecord(std::span<const std::uint8_t, kMinMapRecordSize> bytes)
{
    const ByteReader r(bytes);
    MinMapRecord m;
    m.time = r.S32(0);
    m.blockPosition = r.U32(4);
    m.channel = r.U8(8);
    m.eventFlags = r.U8(9);
    m.driveLetter = r.U8(10);
    m.fileNumber = r.U16(12);
    return m;
}

void WriteMinMapRecord(const MinMapRecord& m, std::span<std::uint8_t, kMinMapRecordSize> out)
{
    PutS32(&out[0], m.time);
    PutU32(&out[4], m.blockPosition);
    out[8] = m.channel;
    out[9] = m.eventFlags;
    out[10] = m.driveLetter;
    out[11] = 0;
    PutU16(&out[12], m.fileNumber);
    PutU16(&out[14], 0);
}

} // namespace orvel
