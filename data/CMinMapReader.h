#pragma once
// Reads "midx.dmx" back: the directory, and the records of a local date.
//
// Opening also indexes which local dates each data file's records fall on.
// A date has data when any data file holds a record of it, so a day that lies
// entirely inside a file begun on an earlier day (a file running past
// midnight, days of sparse motion recording) is found as well.
// After Open the reader is not changed again, so the background day-list load
// and the user-interface thread may query it at the same time.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/BackupTypes.h"
#include "data/LocalTime.h"

namespace orvel {

class CDayLists;

class CMinMapReader {
public:
    // Upper bound of a sound record count: one record per frame entry of a
    // full data file. A larger count is damage and reads as no data.
    static constexpr std::uint32_t kMaxRecordsPerFile = kMaxBlocksPerFile * kFrameTableCapacity;

    // Reads the trailer and directory of the file at path and indexes its
    // dates. False (and no data for any date) when the file cannot be read.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }

    int FileCount() const { return static_cast<int>(m_directory.size()); }
    // Record count of the file's area (0 for an unknown file).
    std::uint32_t RecordCount(std::uint16_t fileNumber) const;
    // Whether the data file holds a record of the date.
    bool DatePresentInFile(const CivilDate& date, std::uint16_t fileNumber) const;
    bool DateHasData(const CivilDate& date) const;
    // Every date that holds a record, in date order.
    std::vector<CivilDate> DatesWithData() const;

    // Appends every record of the date to the lists of its channel, file by
    // file in file-number order, each area in its stored order.
    void ReadRecordsOfDate(const CivilDate& date, CDayLists& out) const;
    // All records of one file's area, in stored order.
    std::vector<MinMapRecord> ReadArea(std::uint16_t fileNumber) const;

private:
    struct DirEntry {
        std::uint32_t position = 0;
        std::uint32_t count = 0;
    };

    std::string m_path;
    bool m_open = false;
    std::vector<DirEntry> m_directory;
    std::map<int, CivilDate> m_dates;                   // DateKey -> date
    std::map<int, std::vector<std::uint16_t>> m_files;  // DateKey -> files holding it
};

} // namespace orvel
