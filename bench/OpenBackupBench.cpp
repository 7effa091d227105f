// Opening a large backup (100 data files of 64 used blocks, each block's
// frame table full) against a reference loop that only reads and parses the
// same frame tables. The open adds the folder scan, the MinMap file, its
// date index and the first day's lists on top of that reading.

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/RatioReporter.h"
#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"
#include "data/CReadOnlyFile.h"
#include "tools/simulator/CBlockBuilder.h"
#include "tools/simulator/CDataFileWriter.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

constexpr int kFiles = 100;
constexpr int kBlocksPerFile = 64;

// Made once per process in a temporary folder, removed at exit. The files are
// sparse: only headers, tiny payloads and tables take disk space.
class LargeBackup {
public:
    LargeBackup()
    {
        char pattern[] = "/tmp/orvel-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        m_root = pattern;
        fs::create_directories(m_root / "backup");
        const std::uint8_t payload[1] = {0};
        std::int32_t t = 1709596800;   // 2024-03-05
        for (int f = 0; f < kFiles; ++f) {
            sim::CDataFileWriter writer;
            for (int b = 0; b < kBlocksPerFile; ++b) {
                sim::CBlockBuilder block;
                // 16 channels, one frame each per second: 128 s per block.
                for (int i = 0; i < kFrameTableCapacity; ++i)
                    block.AddFrame(i % kChannelCount, 33, EventFlags::Normal, t + i / kChannelCount,
                                   static_cast<std::uint16_t>(i % kChannelCount * 60), payload);
                t += kFrameTableCapacity / kChannelCount;
                writer.AddBlock(block.Finish());
            }
            std::string error;
            char name[32];
            std::snprintf(name, sizeof name, "BK%04d.ddf", f + 1);
            if (!writer.Write((m_root / "backup" / name).string(), error))
                std::abort();
        }
        std::string error;
        if (!m_work.Create(error, (m_root / "work").string()))
            std::abort();
    }
    ~LargeBackup()
    {
        m_work.Remove();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::string Folder() const { return (m_root / "backup").string(); }
    const std::string& WorkPath() const { return m_work.Path(); }

private:
    fs::path m_root;
    CInstanceDir m_work;
};

LargeBackup& Backup()
{
    static LargeBackup backup;
    return backup;
}

void BM_ReadFrameTables(benchmark::State& state)
{
    const std::string folder = Backup().Folder();
    constexpr std::uint32_t kTables = kFooterOffset + kFooterSize - kFrameTableOffset;
    std::vector<std::uint8_t> tables(kTables);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            CReadOnlyFile file(entry.path().string());
            for (int b = 0; b < BlockCountForSize(file.Size()); ++b) {
                std::uint8_t header[kBlockHeaderSize];
                file.ReadExact(b * kBlockSize, header);
                file.ReadExact(b * kBlockSize + kFrameTableOffset, tables);
                const int total = ByteReader(tables).U16(kFooterFrameTotal - kFrameTableOffset);
                for (int i = 0; i < total && i < kFrameTableCapacity; ++i)
                    sum += ParseFrameEntry(std::span<const std::uint8_t, kEntrySize>(&tables[i * kEntrySize], kEntrySize)).time;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadFrameTables)->Unit(benchmark::kMillisecond);

void BM_OpenBackup(benchmark::State& state)
{
    const std::string folder = Backup().Folder();
    NullProgressSink progress;
    for (auto _ : state) {
        CBackupMgr mgr(Backup().WorkPath());
        if (!mgr.Open(folder, progress))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(mgr.MinuteMap().Map().data());
    }
    state.SetLabel("ref=BM_ReadFrameTables");
}
BENCHMARK(BM_OpenBackup)->Unit(benchmark::kMillisecond);

} // namespace

ORVEL_BENCHMARK_MAIN();
