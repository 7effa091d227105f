#pragma once
// The working file "midx.dmx": every data file's frame tables condensed into
// MinMapRecords, one per channel and local minute.
//
// Layout (little-endian 32-bit words, n = number of data files):
//   0 ..                 record areas, one per file in file-number order; the
//                        next area starts 16*count + 512 bytes after the last
//   size-8-12n .. size-8 directory: (area position, record count, 0) per file
//   size-8, size-4       trailer: n, 0
// The file is created with n * 131072 bytes. When the areas need more room the
// file grows and the directory and trailer move to its new end, so an area
// never overwrites another or the directory.

#include <cstdint>
#include <string>
#include <vector>

#include "data/BackupTypes.h"
#include "data/ProgressSink.h"

namespace orvel {

inline constexpr std::uint64_t kMinMapBytesPerFile = 131072;
inline constexpr std::uint32_t kMinMapAreaGap = 512;
inline constexpr std::uint32_t kMinMapDirEntrySize = 12;
inline constexpr std::uint32_t kMinMapTrailerSize = 8;
inline constexpr char kMinMapFileName[] = "midx.dmx";

class CMinMapFile {
public:
    explicit CMinMapFile(std::string path) : m_path(std::move(path)) {}
    ~CMinMapFile() { Delete(); }
    CMinMapFile(const CMinMapFile&) = delete;
    CMinMapFile& operator=(const CMinMapFile&) = delete;

    // Rebuilds the file for the indexed data files ("Make MinMap File...").
    // A data file that cannot be opened contributes nothing.
    bool Build(const std::vector<FileIndexRecord>& index, ProgressSink& progress);
    // Closes and removes the file.
    void Delete();

    const std::string& Path() const { return m_path; }

    // The records of one data file, in the order the build writes them:
    // ordered by the moment each minute closed, the last record of every
    // channel at the end. Exposed for tests and the benchmark.
    static std::vector<MinMapRecord> CondenseDataFile(const std::string& path, std::uint8_t driveLetter,
                                                      std::uint16_t fileNumber, bool* opened = nullptr);

private:
    struct DirEntry {
        std::uint32_t position = 0;
        std::uint32_t count = 0;
    };

    bool WriteDirectory();
    bool WriteDirEntry(std::size_t k);
    bool EnsureRoom(std::uint64_t areaEnd);

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_nextPosition = 0;
    std::vector<DirEntry> m_directory;
};

} // namespace orvel
