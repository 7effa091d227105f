#pragma once
// A backup folder whose one data file is made from the fuzzer's bytes, shared
// by the fuzz targets of the data layer.
//
// The input is laid out over up to three 2 MiB blocks: per block a 12-byte
// header, the 84-byte footer and then the frame and audio tables. Bytes after
// the third block's tables are the payload area of the first block (from
// just after its header), so that the payloads its tables name can be real
// frames and audio chunks. In "anchored" inputs (bit 1 of the first byte set)
// the block times are moved near a fixed day so that the fuzzer reaches the
// minute logic quickly; otherwise the bytes are used as they are, so that
// data files the simulator made keep their times (their first byte is 1).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"

namespace orvel::fuzz {

inline std::string g_folder;
inline CInstanceDir* g_work = nullptr;

inline void Setup()
{
    char pattern[] = "/tmp/orvel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    ::mkdir((g_folder + "/backup").c_str(), 0700);
    g_work = new CInstanceDir;
    std::string error;
    if (!g_work->Create(error, g_folder + "/work"))
        std::abort();
    std::atexit([] {
        delete g_work;
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
    });
}

// Per block: header, footer and the tables between kFrameTableOffset and the footer.
inline constexpr std::size_t kPerBlock = kBlockHeaderSize + kFooterSize + (kFooterOffset - kFrameTableOffset);

inline void WriteFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = g_folder + "/backup/f.ddf";
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        std::abort();
    const bool anchored = size > 0 && (data[0] & 2);
    const std::size_t blocks = std::min<std::size_t>(3, size / kPerBlock + 1);
    if (::ftruncate(fd, static_cast<off_t>(blocks * kBlockSize)) != 0)
        std::abort();
    for (std::size_t b = 0; b < blocks && b * kPerBlock < size; ++b) {
        const std::uint8_t* in = data + b * kPerBlock;
        const std::size_t n = std::min(kPerBlock, size - b * kPerBlock);
        const off_t base = static_cast<off_t>(b * kBlockSize);
        std::uint8_t header[kBlockHeaderSize] = {};
        std::memcpy(header, in, std::min<std::size_t>(n, sizeof header));
        if (anchored) {
            // In use, start near 2024-03-05, a span of up to a few hours.
            const ByteReader r(header);
            const std::int32_t start = 1709596800 + static_cast<std::int32_t>(r.U16(4)) * 7;
            PutU32(header, 1);
            PutS32(header + 4, start);
            PutS32(header + 8, start + static_cast<std::int32_t>(r.U16(8)));
        }
        if (::pwrite(fd, header, sizeof header, base) < 0)
            std::abort();
        if (n > kBlockHeaderSize) {
            const std::size_t footer = std::min<std::size_t>(n - kBlockHeaderSize, kFooterSize);
            if (::pwrite(fd, in + kBlockHeaderSize, footer, base + kFooterOffset) < 0)
                std::abort();
        }
        if (n > kBlockHeaderSize + kFooterSize) {
            const std::size_t tables = n - kBlockHeaderSize - kFooterSize;
            if (::pwrite(fd, in + kBlockHeaderSize + kFooterSize, tables, base + kFrameTableOffset) < 0)
                std::abort();
        }
    }
    if (size > 3 * kPerBlock) {
        const std::size_t payload = std::min<std::size_t>(size - 3 * kPerBlock, kFrameTableOffset - kBlockHeaderSize);
        if (::pwrite(fd, data + 3 * kPerBlock, payload, kBlockHeaderSize) < 0)
            std::abort();
    }
    ::close(fd);
}

// Writes the data file and opens the backup; false when the open fails.
inline bool OpenFuzzedBackup(const std::uint8_t* data, std::size_t size, CBackupMgr& mgr)
{
    WriteFile(data, size);
    NullProgressSink progress;
    return mgr.Open(g_folder + "/backup", progress);
}

inline const std::string& WorkPath()
{
    if (g_folder.empty())
        Setup();
    return g_work->Path();
}

} // namespace orvel::fuzz
