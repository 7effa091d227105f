/*
 * Builds the minute-map working file. Each data file's frame tables are condensed into one record
 * per channel and local minute, and file k's records are written as an area whose position and
 * count go into directory entry k. Build creates the file at n * 131072 bytes and writes a zeroed
 * directory and trailer at its end. Then, for each indexed file, it condenses the file, makes
 * room, writes the area and after that its directory entry. The writers share m_size,
 * m_nextPosition and m_directory, and they place the directory at m_size minus its length. Any
 * failed write or resize in Build deletes the whole file.
 */
#include "data/CMinMapFile.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ByteReader.h"
#include "base/FileWrite.h"
#include "data/CReadOnlyFile.h"
#include "data/LocalTime.h"
#include "base/Trace.h"

namespace orvel {

namespace {

// Frame table, audio table and footer: read in one go per block.
constexpr std::uint32_t kTablesSize = kFooterOffset + kFooterSize - kFrameTableOffset;

} // namespace

// Walks the blocks in file order and each block's frame entries in table order, keeping one open
// record per channel. An entry in the open record's local minute ORs its flags into it. An entry
// in another minute pushes the open record and opens a new one. Example: channel 3 entries at
// 10:00:05 (flags 1), 10:00:40 (flags 2) and 10:01:02 give one 10:00 record with flags 3, which is
// pushed when 10:01 opens.
std::vector<MinMapRecord> CMinMapFile::CondenseDataFile(const std::string& path, std::uint8_t driveLetter,
                                                        std::uint16_t fileNumber, bool* opened)
{
    std::vector<MinMapRecord> records;
    CReadOnlyFile file;
    // Lets Build tell a file that could not be opened from one that simply has no records.
    if (opened)
        *opened = file.Open(path);
    else
        file.Open(path);
    if (!file.IsOpen())
        return records;

    // A record time of 0 means no record is open for the channel yet. openMinute holds the local
    // minute of each open record.
    std::array<MinMapRecord, kChannelCount> open{};
    std::array<std::int64_t, kChannelCount> openMinute{};
    // UTC seconds that surely lie in the open record's minute: most frames
    // are decided by two comparisons.
    std::array<std::pair<std::int64_t, std::int64_t>, kChannelCount> sureSpan{};
    for (int c = 0; c < kChannelCount; ++c)
        open[c] = MinMapRecord{0, 0, static_cast<std::uint8_t>(c), 0, driveLetter, fileNumber};

    CLocalClock clock;
    std::vector<std::uint8_t> tables(kTablesSize);
    // A short header read ends the whole walk, because every later block lies further into the
    // file.
    const int blocks = BlockCountForSize(file.Size());
    for (int b = 0; b < blocks; ++b) {
        const std::uint64_t blockStart = static_cast<std::uint64_t>(b) * kBlockSize;
        std::uint8_t headerBytes[kBlockHeaderSize];
        if (!file.ReadExact(blockStart, headerBytes))
            break;
        const BlockHeader header = ParseBlockHeader(headerBytes);
        const std::int64_t span = std::int64_t{header.endTime} - header.startTime;
        // The span also bounds the entry times checked below.
        if (header.inUse == 0 || span <= 0)
            continue;
        if (!file.ReadExact(blockStart + kFrameTableOffset, tables))
            continue;
        const ByteReader tableReader(tables);
        // The buffer starts at kFrameTableOffset, so footer fields are read at their file offset
        // minus that base.
        const std::uint16_t total = tableReader.U16(kFooterFrameTotal - kFrameTableOffset);
        // A total beyond the table's capacity marks a damaged footer: the
        // entries past 2048 would be the audio table.
        if (total > kFrameTableCapacity) {
            Trace("MakeMinMap", "frame total %u out of range in block %d of %s", total, b, path.c_str());
            continue;
        }
        for (int i = 0; i < total; ++i) {
            // Only the channel, flags and time of an entry matter here.
            const std::size_t at = static_cast<std::size_t>(i) * kEntrySize;
            const std::uint8_t channel = tableReader.U8(at + 1);
            // An out-of-range channel skips only this entry; the walk of the block goes on.
            if (channel >= kChannelCount)
                continue;
            const std::int32_t time = tableReader.S32(at + 4);
            const std::uint8_t flags = tableReader.U8(at + 3);
            // A time below 1 ends this block's entries only; the outer loop continues with the
            // next block.
            if (time < 1) {
                Trace("MakeMinMap", "break");
                break;
            }
            // An entry later than the block's end time ends the block in the same way.
            if (std::int64_t{time} - header.startTime > span) {
                Trace("MakeMinMap", "data time error break");
                break;
            }
            MinMapRecord& rec = open[channel];
            // Fast path: a time inside the sure span is in the open minute, so LocalMinute is only
            // computed near minute boundaries.
            if (rec.time > 0 && time >= sureSpan[channel].first && time <= sureSpan[channel].second) {
                rec.eventFlags |= flags;
                continue;
            }
            const std::int64_t minute = clock.LocalMinute(time);
            if (rec.time > 0 && openMinute[channel] == minute) {
                rec.eventFlags |= flags;
                continue;
            }
            // Pushing happens when a minute closes, which gives the output its close-time order.
            if (rec.time > 0)
                records.push_back(rec);
            rec.time = time;
            rec.eventFlags = flags;
            // The offset of the entry that opened the minute, counted in 16-byte steps from the
            // frame table and stored in 32 bits.
            rec.blockPosition = static_cast<std::uint32_t>(blockStart + kFrameTableOffset + 16u * static_cast<unsigned>(i));
            openMinute[channel] = minute;
            sureSpan[channel] = clock.SureMinuteSpan(time);
        }
    }
    // Flushed in channel order, which is why the last record of every channel comes at the end.
    for (const MinMapRecord& rec : open)
        if (rec.time > 0)
            records.push_back(rec);
    return records;
}

// Writes all entries and the trailer in one write ending at m_size. The third word of each entry
// and the trailer's second word stay zero. Example: n = 3 gives 3 * 12 + 8 = 44 bytes written at
// m_size - 44.
bool CMinMapFile::WriteDirectory()
{
    const std::uint64_t n = m_directory.size();
    std::vector<std::uint8_t> bytes(n * kMinMapDirEntrySize + kMinMapTrailerSize, 0);
    for (std::size_t k = 0; k < n; ++k) {
        PutU32(&bytes[k * kMinMapDirEntrySize], m_directory[k].position);
        PutU32(&bytes[k * kMinMapDirEntrySize + 4], m_directory[k].count);
    }
    PutU32(&bytes[n * kMinMapDirEntrySize], static_cast<std::uint32_t>(n));
    return WriteAllAt(m_fd, m_size - bytes.size(), bytes.data(), bytes.size());
}

// Rewrites only entry k in place; k must be below m_directory.size(). With n = 3 and k = 1 the
// entry lands at m_size - 44 + 12.
bool CMinMapFile::WriteDirEntry(std::size_t k)
{
    std::uint8_t bytes[kMinMapDirEntrySize] = {};
    PutU32(&bytes[0], m_directory[k].position);
    PutU32(&bytes[4], m_directory[k].count);
    const std::uint64_t tail = m_directory.size() * kMinMapDirEntrySize + kMinMapTrailerSize;
    return WriteAllAt(m_fd, m_size - tail + k * kMinMapDirEntrySize, bytes, sizeof bytes);
}

// True at once when an area ending at areaEnd still fits before the directory. Example of growth:
// m_size 262144 (n = 2), tail 32 and areaEnd 300000 give max(524288, 300032) = 524288, already a
// whole step.
bool CMinMapFile::EnsureRoom(std::uint64_t areaEnd)
{
    const std::uint64_t tail = m_directory.size() * kMinMapDirEntrySize + kMinMapTrailerSize;
    if (areaEnd <= m_size - tail)
        return true;
    // Grow in whole 128 KiB steps, at least doubling, and move the directory
    // and trailer to the new end; the old ones are cleared.
    std::uint64_t newSize = std::max(m_size * 2, areaEnd + tail);
    newSize = (newSize + kMinMapBytesPerFile - 1) / kMinMapBytesPerFile * kMinMapBytesPerFile;
    if (newSize > UINT32_MAX)   // area positions are 32-bit words
        return false;
    const std::vector<std::uint8_t> zeros(tail, 0);
    if (!WriteAllAt(m_fd, m_size - tail, zeros.data(), zeros.size()))
        return false;
    if (::ftruncate(m_fd, static_cast<off_t>(newSize)) != 0)
        return false;
    m_size = newSize;
    // Runs after m_size is updated, so the directory is rewritten from memory at the new end.
    return WriteDirectory();
}

bool CMinMapFile::Build(const std::vector<FileIndexRecord>& index, ProgressSink& progress)
{
    // Removes any earlier file first, so the exclusive create below can succeed. An empty index
    // then returns false with no file.
    Delete();
    const std::size_t n = index.size();
    if (n == 0)
        return false;
    m_directory.assign(n, DirEntry{});
    m_nextPosition = 0;
    // Example: three data files start the file at 393216 bytes.
    m_size = n * kMinMapBytesPerFile;

    // Created exclusively: the file lives in this instance's private folder.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // The directory and trailer exist before any area is written.
    if (::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0 || !WriteDirectory()) {
        Delete();
        return false;
    }

    ProgressScope scope(progress, "Make MinMap File...", static_cast<int>(n));
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; k < n; ++k) {
        const FileIndexRecord& rec = index[k];
        bool opened = false;
        const std::vector<MinMapRecord> records =
            CondenseDataFile(rec.path, rec.driveLetter, rec.fileNumber, &opened);
        if (!opened)
            continue;   // its directory entry stays zero
        // A file with no records still gets its position and a count of 0, and the next area moves
        // on by the gap.
        const std::uint64_t areaSize = std::uint64_t{kMinMapRecordSize} * records.size();
        if (!EnsureRoom(m_nextPosition + areaSize)) {
            Delete();
            return false;
        }
        bytes.assign(areaSize, 0);
        for (std::size_t i = 0; i < records.size(); ++i)
            WriteMinMapRecord(records[i],
                              std::span<std::uint8_t, kMinMapRecordSize>(&bytes[i * kMinMapRecordSize], kMinMapRecordSize));
        // The area is written before its directory entry, so an entry never points at bytes that
        // have not been written yet.
        m_directory[k] = DirEntry{static_cast<std::uint32_t>(m_nextPosition), static_cast<std::uint32_t>(records.size())};
        if (!WriteAllAt(m_fd, m_nextPosition, bytes.data(), bytes.size()) || !WriteDirEntry(k)) {
            Delete();
            return false;
        }
        // Areas are laid out in index order, each kMinMapRecordSize * count + 512 bytes after the
        // previous start.
        m_nextPosition += areaSize + kMinMapAreaGap;
        scope.Step();
    }
    scope.Step();
    return true;
}

// Unlinks the path even when no descriptor is open, and resets the sizes so a later Build starts
// from zero. The destructor calls it as well.
void CMinMapFile::Delete()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ::unlink(m_path.c_str());
    m_directory.clear();
    m_size = 0;
    m_nextPosition = 0;
}

} // namespace orvel
