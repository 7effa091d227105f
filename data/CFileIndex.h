#pragma once
// The data files of a backup folder: one FileIndexRecord per "*ddf" file with
// the smallest start time of its used blocks. Records are numbered in the
// order of their first time (then by name), because every date lookup relies
// on the list being chronological and folder enumeration order is arbitrary.

#include <cstdint>
#include <string>
#include <vector>

#include "data/BackupTypes.h"
#include "data/OpenError.h"
#include "data/ProgressSink.h"

namespace orvel {

class CFileIndex {
public:
    // Scans the folder. True when at least one data file was indexed and every
    // indexed file has a used block; otherwise Error() tells why.
    bool Build(const std::string& folder, ProgressSink& progress);

    const std::vector<FileIndexRecord>& Records() const { return m_records; }
    int Count() const { return static_cast<int>(m_records.size()); }
    // Path of the file with that number, or an empty string.
    std::string PathOf(std::uint16_t fileNumber) const;
    const OpenError& Error() const { return m_error; }

    // Smallest start time over the used blocks of a data file; 0 when no block
    // is in use or the file cannot be read.
    static std::int32_t FirstTimeOf(const std::string& path);

private:
    bool Fail(OpenErrorCode code, std::string path);

    std::vector<FileIndexRecord> m_records;
    OpenError m_error;
};

} // namespace orvel
