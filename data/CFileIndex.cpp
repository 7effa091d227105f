/*
 * Scans a backup folder for data files, reads each file's block headers to find its earliest
 * recording start, and keeps the files as records sorted by that time. Build first lists the
 * matching names, then opens each file through FirstTimeOf under a progress scope, then sorts and
 * numbers the records. Every failing return goes through Fail, which empties the list and stores
 * the error, so a failed Build leaves no partial list. PathOf maps a file number back to its path.
 */
#include "data/CFileIndex.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ByteReader.h"
#include "data/CReadOnlyFile.h"

namespace orvel {

namespace fs = std::filesystem;

// Returns false so that call sites can return its result directly.
bool CFileIndex::Fail(OpenErrorCode code, std::string path)
{
    m_records.clear();
    m_error = OpenError{code, std::move(path)};
    return false;
}

std::int32_t CFileIndex::FirstTimeOf(const std::string& path)
{
    CReadOnlyFile file;
    if (!file.Open(path))
        return 0;
    const int blocks = BlockCountForSize(file.Size());
    std::int32_t first = 0;
    // Headers are read block by block; a short read ends the scan, keeping the smallest start time
    // found so far.
    for (int b = 0; b < blocks; ++b) {
        std::uint8_t header[kBlockHeaderSize];
        if (!file.ReadExact(static_cast<std::uint64_t>(b) * kBlockSize, header))
            break;
        const BlockHeader h = ParseBlockHeader(header);
        // A used block whose start time is no time is not a recording.
        if (h.inUse != 0 && h.startTime > 0 && (first == 0 || h.startTime < first))
            first = h.startTime;
    }
    return first;
}

bool CFileIndex::Build(const std::string& folder, ProgressSink& progress)
{
    m_records.clear();
    // Resetting both the records and the error keeps a previous Build's results from leaking into
    // this one.
    m_error = {};
    if (folder.empty())
        return Fail(OpenErrorCode::EmptyPath, {});

    std::error_code ec;
    // exists gives false when it reports an error in ec, so a folder that cannot be checked also
    // counts as missing.
    if (!fs::exists(folder, ec))
        return Fail(OpenErrorCode::FolderMissing, folder);
    if (!fs::is_directory(folder, ec))
        return Fail(OpenErrorCode::FolderUnreadable, folder);

    // First pass: the names, so that the progress knows its range.
    std::vector<std::string> names;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return Fail(OpenErrorCode::FolderUnreadable, folder);
    // Errors from increment are checked both inside the loop and after it, because the loop can
    // end on the failing step.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return Fail(OpenErrorCode::FolderUnreadable, folder);
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // Only regular files (or links to them): a folder or a device named
        // like a data file is no data file.
        if (IsDataFileName(name) && it->is_regular_file(typeEc))
            names.push_back(name);
    }
    if (ec)
        return Fail(OpenErrorCode::FolderUnreadable, folder);
    if (names.empty())
        return Fail(OpenErrorCode::NoDataFile, folder);

    // The drive letter is the folder path's first character, for example 'D' for "D:/backup" or
    // '/' for "/mnt/b"; the empty check above guarantees one exists.
    const std::uint8_t drive = static_cast<std::uint8_t>(folder.front());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    {
        ProgressScope scope(progress, "Make File Index...", static_cast<int>(names.size()));
        for (const std::string& name : names) {
            FileIndexRecord r;
            r.driveLetter = drive;
            r.present = kPresentIndexed;
            r.path = prefix + name;
            r.firstTime = FirstTimeOf(r.path);
            // One file without a used block fails the whole Build instead of being skipped.
            if (r.firstTime == 0)
                return Fail(OpenErrorCode::FileWithoutUsedBlock, r.path);
            m_records.push_back(std::move(r));
            scope.Step();
        }
    }

    // Ties are broken by path so numbering does not depend on folder order: times 500, 300, 300
    // with paths b, c, a give a, c, b.
    std::sort(m_records.begin(), m_records.end(), [](const FileIndexRecord& a, const FileIndexRecord& b) {
        return a.firstTime != b.firstTime ? a.firstTime < b.firstTime : a.path < b.path;
    });
    // File numbers are the 0-based positions after sorting.
    for (std::size_t k = 0; k < m_records.size(); ++k)
        m_records[k].fileNumber = static_cast<std::uint16_t>(k);
    return true;
}

// A linear search by the stored number.
std::string CFileIndex::PathOf(std::uint16_t fileNumber) const
{
    for (const FileIndexRecord& r : m_records)
        if (r.fileNumber == fileNumber)
            return r.path;
    return {};
}

} // namespace orvel
