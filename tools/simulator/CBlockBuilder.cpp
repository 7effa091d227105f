/*
 * Assembles one block image in a zero-filled buffer. Payloads are packed upward from the end of
 * the header. Each Add call writes a fixed-size entry at the next index of the frame or audio
 * table and raises the per-channel counts, and positive entry times widen the time range. Finish
 * writes the header and footer from these counts, or from any Override values, then hands over the
 * buffer and resets, so one builder can produce block after block.
 */
#include "tools/simulator/CBlockBuilder.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/ByteReader.h"

namespace orvel::sim {

CBlockBuilder::CBlockBuilder() { Reset(); }

void CBlockBuilder::Reset()
{
    // Every byte not written later stays zero, and the table and header writes need the full
    // kBlockSize buffer.
    m_image.assign(kBlockSize, 0);
    m_payloadEnd = kBlockHeaderSize;
    m_frameCount = 0;
    m_audioCount = 0;
    m_frameCounts.fill(0);
    m_audioCounts.fill(0);
    m_times.reset();
    m_timesOverride.reset();
    m_inUseOverride.reset();
    m_totalsOverride.reset();
}

std::uint32_t CBlockBuilder::StorePayload(std::span<const std::uint8_t> payload)
{
    // No space check happens here; callers compare against PayloadSpace first. An empty payload
    // returns the current end and moves nothing.
    const std::uint32_t offset = m_payloadEnd;
    if (!payload.empty())
        std::memcpy(m_image.data() + offset, payload.data(), payload.size());
    m_payloadEnd += static_cast<std::uint32_t>(payload.size());
    return offset;
}

void CBlockBuilder::NoteTime(std::int32_t time)
{
    // Times of 0 or below never move the range. The first positive time sets both ends, e.g. times
    // 5, 3, 9 give start 3 and end 9.
    if (time <= 0)
        return;
    if (!m_times)
        m_times = TimePair{time, time};
    m_times->start = std::min(m_times->start, time);
    m_times->end = std::max(m_times->end, time);
}

bool CBlockBuilder::AddFrame(int channel, std::uint8_t frameType, std::uint8_t eventFlags, std::int32_t time,
                             std::uint16_t milliseconds, std::span<const std::uint8_t> payload,
                             std::span<const std::uint8_t> leading)
{
    assert(channel >= 0 && channel < kChannelCount);
    // The leading and payload bytes are checked as one sum, so a refusal comes before either is
    // stored.
    if (m_frameCount >= kFrameTableCapacity || leading.size() + payload.size() > PayloadSpace())
        return false;
    StorePayload(leading);
    FrameEntry e;
    e.channel = static_cast<std::uint8_t>(channel);
    e.frameType = frameType;
    e.eventFlags = eventFlags;
    e.time = time;
    e.milliseconds = milliseconds;
    e.size = static_cast<std::uint32_t>(payload.size());
    // The entry's offset points past the leading bytes to the payload itself; no entry records the
    // leading bytes.
    e.offset = StorePayload(payload);
    // Entry n sits at kFrameTableOffset + n * kEntrySize, e.g. the third frame at
    // kFrameTableOffset + 2 * kEntrySize.
    WriteFrameEntry(e, std::span<std::uint8_t, kEntrySize>(m_image.data() + kFrameTableOffset +
                                                               kEntrySize * m_frameCount, kEntrySize));
    ++m_frameCount;
    ++m_frameCounts[channel];
    NoteTime(time);
    return true;
}

bool CBlockBuilder::AddRepeatFrame(int channel, std::uint8_t eventFlags, std::int32_t time,
                                   std::uint16_t milliseconds, int width, int height)
{
    assert(channel >= 0 && channel < kChannelCount);
    FrameEntry e;
    e.channel = static_cast<std::uint8_t>(channel);
    e.frameType = static_cast<std::uint8_t>(FrameType::Repeat);
    e.eventFlags = eventFlags;
    e.time = time;
    e.milliseconds = milliseconds;
    e.size = static_cast<std::uint32_t>(width);
    e.offset = static_cast<std::uint32_t>(height);
    // Going through AddRawFrameEntry stores no payload, so only a full frame table can refuse a
    // repeat frame.
    return AddRawFrameEntry(e);
}

bool CBlockBuilder::AddAudio(int channel, std::int32_t time, std::uint16_t milliseconds,
                             std::span<const std::uint8_t> payload)
{
    assert(channel >= 0 && channel < kChannelCount);
    if (m_audioCount >= kAudioTableCapacity || payload.size() > PayloadSpace())
        return false;
    AudioEntry e;
    e.channel = static_cast<std::uint8_t>(channel);
    e.time = time;
    e.milliseconds = milliseconds;
    e.size = static_cast<std::uint32_t>(payload.size());
    e.offset = StorePayload(payload);
    WriteAudioEntry(e, std::span<std::uint8_t, kEntrySize>(m_image.data() + kAudioTableOffset +
                                                               kEntrySize * m_audioCount, kEntrySize));
    ++m_audioCount;
    ++m_audioCounts[channel];
    NoteTime(time);
    return true;
}

bool CBlockBuilder::AddRawFrameEntry(const FrameEntry& entry)
{
    if (m_frameCount >= kFrameTableCapacity)
        return false;
    WriteFrameEntry(entry, std::span<std::uint8_t, kEntrySize>(m_image.data() + kFrameTableOffset +
                                                                   kEntrySize * m_frameCount, kEntrySize));
    ++m_frameCount;
    // A channel of kChannelCount or more still counts towards the frame total, but in no
    // per-channel count.
    if (entry.channel < kChannelCount)
        ++m_frameCounts[entry.channel];
    NoteTime(entry.time);
    return true;
}

std::vector<std::uint8_t> CBlockBuilder::Finish()
{
    std::uint8_t* p = m_image.data();
    // With no positive time and no override, both header times are 0.
    const TimePair times = m_timesOverride ? *m_timesOverride : m_times.value_or(TimePair{0, 0});
    PutU32(p + 0, m_inUseOverride.value_or(1));
    PutS32(p + 4, times.start);
    PutS32(p + 8, times.end);

    for (int c = 0; c < kChannelCount; ++c) {
        PutU16(p + kFooterFrameCounts + 2 * c, m_frameCounts[c]);
        PutU16(p + kFooterAudioCounts + 2 * c, m_audioCounts[c]);
    }
    const TotalsPair totals = m_totalsOverride.value_or(
        TotalsPair{static_cast<std::uint16_t>(m_frameCount), static_cast<std::uint16_t>(m_audioCount)});
    PutU16(p + kFooterFrameTotal, totals.frames);
    PutU16(p + kFooterAudioTotal, totals.audio);

    // Reset reassigns m_image after the move, so the next block starts from a fresh zeroed buffer.
    std::vector<std::uint8_t> image = std::move(m_image);
    Reset();
    return image;
}

} // namespace orvel::sim
