#pragma once
// Writes one data file: a row of 2 MiB block slots, each a finished block
// image or a free block, optionally followed by a tail that is no whole block.
// Only the 4 KiB pages that hold a non-zero byte are written; free blocks and
// the unused middle of a block stay holes, so even large backups are cheap.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvel::sim {

class CDataFileWriter {
public:
    // image must be kBlockSize bytes (a CBlockBuilder::Finish() result).
    void AddBlock(std::span<const std::uint8_t> image);
    void AddFreeBlocks(int count);
    // Bytes written after the last slot, e.g. the first part of a block image
    // (a file cut short) or zeros (an odd file size).
    void SetTail(std::span<const std::uint8_t> tail);

    int SlotCount() const { return m_slots; }
    std::uint64_t FileSize() const;

    // Creates the file (failing when it exists), sizes it and writes the data.
    bool Write(const std::string& path, std::string& error) const;

private:
    struct Range {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
    };
    void AddRanges(std::uint64_t base, std::span<const std::uint8_t> bytes);

    int m_slots = 0;
    std::uint64_t m_tailSize = 0;
    std::vector<Range> m_ranges;   // ascending, non-zero pages only
};

} // namespace orvel::sim
