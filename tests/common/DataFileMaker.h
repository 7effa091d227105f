#pragma once
// Small hand-made data files for tests: blocks given as lists of frames,
// written by the recorder simulator's block builder and file writer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/simulator/CBlockBuilder.h"
#include "tools/simulator/CDataFileWriter.h"

namespace orvel::test {

struct Frame {
    int channel = 0;
    std::int32_t time = 0;
    std::uint8_t flags = EventFlags::Normal;
    std::uint16_t ms = 0;
};

// A used block holding the frames in the given order (8-byte payloads). A
// frame of channel 16 or above goes into the table as given (an invalid
// entry), pointing at the block's first payload.
inline std::vector<std::uint8_t> MakeBlock(const std::vector<Frame>& frames)
{
    sim::CBlockBuilder block;
    const std::uint8_t payload[8] = {0x60, 0x01, 0xF0, 0x00, 1, 2, 3, 4};
    for (const Frame& f : frames) {
        if (f.channel < kChannelCount)
            EXPECT_TRUE(block.AddFrame(f.channel, 32, f.flags, f.time, f.ms, payload));
        else
            EXPECT_TRUE(block.AddRawFrameEntry(FrameEntry{0, static_cast<std::uint8_t>(f.channel), 32, f.flags, f.time, f.ms, 0,
                                                          kBlockHeaderSize, sizeof payload}));
    }
    return block.Finish();
}

// Writes a data file; std::nullopt stands for a free block.
inline void WriteDataFile(const std::string& path, const std::vector<std::optional<std::vector<std::uint8_t>>>& blocks)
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
