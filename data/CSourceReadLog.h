#pragma once
// The blocks of data files whose payloads an export read: what went into a
// clip or a still, so that its manifest can name and hash them. A reader
// with a log attached notes each frame and audio payload it reads.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace orvel {

class CSourceReadLog {
public:
    // Notes the blocks that bytes [offset, offset + size) of the file lie in.
    void NoteRead(const std::string& path, std::uint64_t offset, std::uint64_t size);

    // Takes in every block another log noted (one log a thread, joined after).
    void Merge(const CSourceReadLog& other)
    {
        for (const auto& [path, blocks] : other.m_blocks)
            m_blocks[path].insert(blocks.begin(), blocks.end());
    }

    // Per data file path, the numbers of the blocks read, ascending.
    const std::map<std::string, std::set<std::uint32_t>>& Blocks() const { return m_blocks; }
    bool Empty() const { return m_blocks.empty(); }

private:
    std::map<std::string, std::set<std::uint32_t>> m_blocks;
};

} // namespace orvel
