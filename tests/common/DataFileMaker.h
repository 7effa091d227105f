#pragma once
// Small hand-made data files for tests: blocks given as lists of frames,
// written by the recorder simulator's block builder and file writer.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/simulator/CBlockBuilder.h"
#include "tools/simulator/CDataFileWriter.h"
#include "tools/simulator/CFrameEncoder.h"

namespace orvel::test {

// One data file: its blocks, std::nullopt for a free one.
using Blocks = std::vector<std::optional<std::vector<std::uint8_t>>>;

struct Frame {
    int channel = 0;
    std::int32_t time = 0;
    std::uint8_t flags = EventFlags::Normal;
    std::uint16_t ms = 0;
};

// A used block holding the frames in the given order, each of frameType with
// the same payload. A frame of channel 16 or above goes into the table as
// given (an invalid entry), pointing at the block's first payload.
inline std::vector<std::uint8_t> MakeBlock(const std::vector<Frame>& frames, std::uint8_t frameType,
                                           std::span<const std::uint8_t> payload)
{
    sim::CBlockBuilder block;
    for (const Frame& f : frames) {
        if (f.channel < kChannelCount)
            EXPECT_TRUE(block.AddFrame(f.channel, frameType, f.flags, f.time, f.ms, payload));
        else
            EXPECT_TRUE(block.AddRawFrameEntry(FrameEntry{0, static_cast<std::uint8_t>(f.channel), frameType, f.flags,
                                                          f.time, f.ms, 0, kBlockHeaderSize,
                                                          static_cast<std::uint32_t>(payload.size())}));
    }
    return block.Finish();
}

// The same with 8-byte payloads that no decoder shows.
inline std::vector<std::uint8_t> MakeBlock(const std::vector<Frame>& frames)
{
    const std::uint8_t payload[8] = {0x60, 0x01, 0xF0, 0x00, 1, 2, 3, 4};
    return MakeBlock(frames, 32, payload);
}

// A channel that records one frame every intervalMs, the first at firstMs
// (UTC milliseconds), before endMs.
struct ChannelRecording {
    int channel = 0;
    std::int64_t firstMs = 0;
    std::int64_t intervalMs = 1000;
};

// The frames of channels recording side by side, in time order (channels in
// ascending order at equal times), as data files of blocks of perBlock frames,
// perFile blocks a file. Every frame is a standalone own-codec picture
// (FrameType 34), so each one shows by itself.
inline std::vector<Blocks> RecordingFiles(const std::vector<ChannelRecording>& channels, std::int64_t endMs,
                                          int perBlock, int perFile)
{
    std::vector<std::pair<std::int64_t, int>> times;
    for (const ChannelRecording& r : channels)
        for (std::int64_t t = r.firstMs; t < endMs; t += r.intervalMs)
            times.emplace_back(t, r.channel);
    std::sort(times.begin(), times.end());
    sim::CFrameEncoder encoder;
    const std::vector<std::uint8_t> payload =
        encoder.Encode(sim::PlanarPicture::Filled(32, 16, kChromaFormatHalf, 120), 0x22, 80);
    std::vector<Blocks> files;
    for (std::size_t first = 0; first < times.size(); first += std::size_t(perBlock)) {
        std::vector<Frame> frames;
        for (std::size_t i = first; i < std::min(times.size(), first + std::size_t(perBlock)); ++i)
            frames.push_back({times[i].second, static_cast<std::int32_t>(times[i].first / 1000), EventFlags::Normal,
                              static_cast<std::uint16_t>(times[i].first % 1000)});
        if (files.empty() || files.back().size() == std::size_t(perFile))
            files.emplace_back();
        files.back().push_back(MakeBlock(frames, 34, payload));
    }
    return files;
}

// Writes a data file; std::nullopt stands for a free block.
inline void WriteDataFile(const std::string& path, const Blocks& blocks)
{
    sim::CDataFileWriter writer;
    for (const auto& b : blocks) {
        if (b)
            writer.AddBlock(*b);
        else
            writer.AddFreeBlocks(1);
    }
    std::string error;
    ASSERT_TRUE(writer.Write(path, error)) << error;
}

} // namespace orvel::test
