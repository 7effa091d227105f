#pragma once
// Builds one 2 MiB data block in memory, laid out as the recorder writes it:
// payloads packed upward from the header, the frame and audio tables above
// them, the per-channel counts in the footer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/BackupTypes.h"

namespace orvel::sim {

class CBlockBuilder {
public:
    CBlockBuilder();

    // Appends the payload and a table entry. False (and nothing changes) when
    // the frame table or the payload area is full. channel is 0..15.
    // leading bytes go just before the payload, outside the entry (the change
    // map of a FrameType 2 frame).
    bool AddFrame(int channel, std::uint8_t frameType, std::uint8_t eventFlags, std::int32_t time,
                  std::uint16_t milliseconds, std::span<const std::uint8_t> payload,
                  std::span<const std::uint8_t> leading = {});
    // A FrameType 4 repeat: no payload, the entry's size field holds the
    // picture width and its offset field the height.
    bool AddRepeatFrame(int channel, std::uint8_t eventFlags, std::int32_t time, std::uint16_t milliseconds, int width,
                        int height);
    // The same for an audio chunk; false when the audio table or the payload area is full.
    bool AddAudio(int channel, std::int32_t time, std::uint16_t milliseconds,
                  std::span<const std::uint8_t> payload);

    // For odd blocks in tests: the entry goes into the frame table exactly as
    // given (channel 16, time 0, any offset...) and no payload is stored. It is
    // counted in the totals, and in its channel's count when the channel is
    // 0..15; only a time above 0 moves the header times. False when the table is full.
    bool AddRawFrameEntry(const FrameEntry& entry);

    // Values that Finish() writes instead of the computed ones.
    void OverrideTimes(std::int32_t startTime, std::int32_t endTime) { m_timesOverride = {startTime, endTime}; }
    void OverrideInUse(std::uint32_t inUse) { m_inUseOverride = inUse; }
    void OverrideTotals(std::uint16_t frameTotal, std::uint16_t audioTotal) { m_totalsOverride = {frameTotal, audioTotal}; }

    int FrameCount() const { return m_frameCount; }
    int AudioCount() const { return m_audioCount; }
    bool IsEmpty() const { return m_frameCount == 0 && m_audioCount == 0; }
    // Bytes left between the last payload and the frame table.
    std::uint32_t PayloadSpace() const { return kFrameTableOffset - m_payloadEnd; }

    // Writes the header (in-use 1, smallest and largest entry time) and the
    // footer, and hands over the image; the builder is empty again afterwards.
    std::vector<std::uint8_t> Finish();

private:
    struct TimePair {
        std::int32_t start;
        std::int32_t end;
    };
    struct TotalsPair {
        std::uint16_t frames;
        std::uint16_t audio;
    };

    std::uint32_t StorePayload(std::span<const std::uint8_t> payload);
    void NoteTime(std::int32_t time);
    void Reset();

    std::vector<std::uint8_t> m_image;
    std::uint32_t m_payloadEnd = kBlockHeaderSize;
    int m_frameCount = 0;
    int m_audioCount = 0;
    std::array<std::uint16_t, kChannelCount> m_frameCounts{};
    std::array<std::uint16_t, kChannelCount> m_audioCounts{};
    std::optional<TimePair> m_times;   // over all entries with a time above 0

    std::optional<TimePair> m_timesOverride;
    std::optional<std::uint32_t> m_inUseOverride;
    std::optional<TotalsPair> m_totalsOverride;
};

} // namespace orvel::sim
