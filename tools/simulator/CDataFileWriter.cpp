/*
 * Lays out a file as consecutive kBlockSize slots, with block images and free slots in call order
 * and then an optional tail. Only runs of non-zero 4 KiB pages are recorded, each with its file
 * offset. Write creates the file and sets its full size with ftruncate, so unrecorded pages stay
 * holes that read as zero, then writes each recorded run at its offset. All blocks must be added
 * before SetTail.
 */
#include "tools/simulator/CDataFileWriter.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "base/FileDescriptor.h"
#include "base/FileWrite.h"
#include "data/BackupTypes.h"

namespace orvel::sim {

namespace {

constexpr std::size_t kPage = 4096;

bool AllZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

void CDataFileWriter::AddRanges(std::uint64_t base, std::span<const std::uint8_t> bytes)
{
    // Runs of consecutive non-zero pages become one range each.
    for (std::size_t pos = 0; pos < bytes.size();) {
        // The last page is short when the span is not a multiple of kPage, e.g. a 5000-byte tail
        // gives pages of 4096 and 904 bytes.
        const std::size_t len = std::min(kPage, bytes.size() - pos);
        if (AllZero(bytes.subspan(pos, len))) {
            pos += len;
            continue;
        }
        std::size_t end = pos + len;
        while (end < bytes.size()) {
            const std::size_t next = std::min(kPage, bytes.size() - end);
            if (AllZero(bytes.subspan(end, next)))
                break;
            end += next;
        }
        // A kBlockSize image with non-zero first and last pages and zeros between them yields two
        // ranges.
        m_ranges.push_back({base + pos, {bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(end)}});
        pos = end;
    }
}

void CDataFileWriter::AddBlock(std::span<const std::uint8_t> image)
{
    assert(image.size() == kBlockSize && m_tailSize == 0);
    AddRanges(m_slots * kBlockSize, image);
    ++m_slots;
}

void CDataFileWriter::AddFreeBlocks(int count)
{
    assert(m_tailSize == 0);
    // Free slots only advance the slot count, so they store nothing and stay holes; a negative
    // count adds none.
    m_slots += std::max(count, 0);
}

void CDataFileWriter::SetTail(std::span<const std::uint8_t> tail)
{
    assert(m_tailSize == 0);
    AddRanges(m_slots * kBlockSize, tail);
    m_tailSize = tail.size();
}

std::uint64_t CDataFileWriter::FileSize() const { return m_slots * kBlockSize + m_tailSize; }

bool CDataFileWriter::Write(const std::string& path, std::string& error) const
{
    // O_EXCL makes creation fail when the file already exists.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.Valid()) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::ftruncate(file.Get(), static_cast<off_t>(FileSize())) != 0) {
        error = "cannot size " + path + ": " + std::strerror(errno);
        return false;
    }
    for (const Range& r : m_ranges)
        if (!WriteAllAt(file.Get(), r.offset, r.bytes.data(), r.bytes.size())) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    if (!file.Close()) {
        error = "cannot close " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace orvel::sim
