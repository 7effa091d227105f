/*
 * Reads the minute-map file back. Open reads the file count from the trailer and the directory
 * just before it, zeroing any entry whose area is out of bounds. It then reads every area once to
 * build two date indices: date key to date, and date key to the files holding that date. ReadArea
 * reopens the file on each call and parses the counted records from the entry's position. The date
 * queries use only the indices built in Open.
 */
#include "data/CMinMapReader.h"

#include <algorithm>

#include "base/ByteReader.h"
#include "data/CDayLists.h"
#include "data/CMinMapFile.h"
#include "data/CReadOnlyFile.h"

namespace orvel {

void CMinMapReader::Close()
{
    m_open = false;
    m_directory.clear();
    m_dates.clear();
    m_files.clear();
}

bool CMinMapReader::Open(const std::string& path)
{
    Close();
    m_path = path;
    CReadOnlyFile file;
    if (!file.Open(path))
        return false;
    const std::uint64_t size = file.Size();
    std::uint8_t trailer[kMinMapTrailerSize];
    if (size < kMinMapTrailerSize || !file.ReadExact(size - kMinMapTrailerSize, trailer))
        return false;
    // A count above 8000000 is replaced by size >> 17, the count that a file created at 131072
    // bytes per data file would have.
    std::uint64_t n = ByteReader(trailer).U32(0);
    if (n > 8000000)
        n = size >> 17;
    const std::uint64_t tail = n * kMinMapDirEntrySize + kMinMapTrailerSize;
    // A directory longer than the file means the trailer is damaged, so Open fails.
    if (tail > size)
        return false;
    const std::uint64_t dirStart = size - tail;
    std::vector<std::uint8_t> dir(n * kMinMapDirEntrySize);
    if (!file.ReadExact(dirStart, dir))
        return false;
    const ByteReader dirReader(dir);
    m_directory.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        DirEntry e{dirReader.U32(k * kMinMapDirEntrySize), dirReader.U32(k * kMinMapDirEntrySize + 4)};
        // An area that is too large or reaches into the directory is damage.
        if (e.count > kMaxRecordsPerFile || e.position + std::uint64_t{e.count} * kMinMapRecordSize > dirStart)
            e = DirEntry{};
        m_directory[k] = e;
    }
    m_open = true;

    CLocalClock clock;
    for (std::size_t k = 0; k < n; ++k) {
        // lastKey skips consecutive records of one date. Because k rises, each date's file list
        // stays ascending and without repeats. Example: records on day 5, 5, 6 of file 2 add file
        // 2 once to each of days 5 and 6.
        int lastKey = -1;
        for (const MinMapRecord& r : ReadArea(static_cast<std::uint16_t>(k))) {
            if (r.time <= 0)
                continue;
            const CivilDate date = clock.LocalDate(r.time);
            const int key = DateKey(date);
            if (key == lastKey)
                continue;
            lastKey = key;
            m_dates.emplace(key, date);
            auto& files = m_files[key];
            if (files.empty() || files.back() != k)
                files.push_back(static_cast<std::uint16_t>(k));
        }
    }
    return true;
}

// An unknown file number reads as 0 records.
std::uint32_t CMinMapReader::RecordCount(std::uint16_t fileNumber) const
{
    return fileNumber < m_directory.size() ? m_directory[fileNumber].count : 0;
}

std::vector<MinMapRecord> CMinMapReader::ReadArea(std::uint16_t fileNumber) const
{
    std::vector<MinMapRecord> records;
    const std::uint32_t count = RecordCount(fileNumber);
    if (count == 0)
        return records;
    CReadOnlyFile file;
    std::vector<std::uint8_t> bytes(std::size_t{count} * kMinMapRecordSize);
    // If the open fails or the read is short, the result is empty rather than partial.
    if (!file.Open(m_path) || !file.ReadExact(m_directory[fileNumber].position, bytes))
        return records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        records.push_back(ParseMinMapRecord(
            std::span<const std::uint8_t, kMinMapRecordSize>(&bytes[std::size_t{i} * kMinMapRecordSize], kMinMapRecordSize)));
    return records;
}

bool CMinMapReader::DatePresentInFile(const CivilDate& date, std::uint16_t fileNumber) const
{
    const auto it = m_files.find(DateKey(date));
    return it != m_files.end() && std::find(it->second.begin(), it->second.end(), fileNumber) != it->second.end();
}

bool CMinMapReader::DateHasData(const CivilDate& date) const { return m_files.contains(DateKey(date)); }

std::vector<CivilDate> CMinMapReader::DatesWithData() const
{
    std::vector<CivilDate> dates;
    for (const auto& [key, date] : m_dates)
        dates.push_back(date);
    return dates;
}

// Reads only the files indexed for the date. Records of other dates in those areas are dropped by
// comparing date keys.
void CMinMapReader::ReadRecordsOfDate(const CivilDate& date, CDayLists& out) const
{
    const int key = DateKey(date);
    const auto it = m_files.find(key);
    if (it == m_files.end())
        return;
    CLocalClock clock;
    for (const std::uint16_t file : it->second)
        for (const MinMapRecord& r : ReadArea(file))
            if (r.time > 0 && clock.DateKeyOf(r.time) == key)
                out.Append(r);
}

} // namespace orvel
