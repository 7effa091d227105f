/*
 * Records which fixed-size blocks of each data file an export read, keyed by path, so the same
 * block read twice is stored once.
 */
#include "data/CSourceReadLog.h"

#include "data/BackupTypes.h"

namespace orvel {

void CSourceReadLog::NoteRead(const std::string& path, std::uint64_t offset, std::uint64_t size)
{
    // An empty read touches no block, and skipping it also keeps offset + size - 1 from going
    // below offset.
    if (size == 0)
        return;
    std::set<std::uint32_t>& blocks = m_blocks[path];
    // The last block comes from the last byte read, so a read that ends exactly on a block
    // boundary does not mark the next block.
    const std::uint64_t last = (offset + size - 1) / kBlockSize;
    for (std::uint64_t b = offset / kBlockSize; b <= last; ++b)
        blocks.insert(static_cast<std::uint32_t>(b));
}

} // namespace orvel
