// The whole clip export of a 704 x 480 channel (finding the start, reading and
// decoding every recorded frame, compressing, writing the file with its
// captions and sound) against the same libavcodec compressor alone on the same
// decoded pictures, in the same run: frames a second, and the ratio, which is
// the cost of everything around the compressor. And the clip's manifest
// (hashing every block the export read and the finished clip, writing the
// JSON) against the whole export that includes it.

#include <string>
#include <vector>

#include "bench/BenchBackup.h"
#include "bench/RatioReporter.h"
#include "data/CDataReader.h"
#include "data/CSourceReadLog.h"
#include "decode/VideoDecoder.h"
#include "export/AviExport.h"
#include "export/AviVideoEncoder.h"
#include "export/ExportManifest.h"

namespace {

using namespace orvel;
using orvel::bench::BenchBackup;

constexpr int kSeconds = 10;
constexpr int kFrameRate = 20;
constexpr std::int64_t k0800 = 1709625600;   // the scenario's start, in UTC

BenchBackup& LargeChannel()
{
    static BenchBackup backup("[Backup]\nPictureSize=704x480\n[Stretch1]\nStart=@1709625600\nDuration=" +
                              std::to_string(kSeconds + 2) + "\nChannels=0\nRate=20\nAudio=0\n");
    return backup;
}

class NoProgress final : public AviExportProgress {
public:
    void Begin(std::string_view, int) override {}
    void SetPosition(int) override {}
    void End() override {}
};

// The clip both export benchmarks make: the first channel, with audio, from 08:00.
AviExportRequest ClipRequest()
{
    AviExportRequest request;
    request.channel = 0;
    request.startTime = k0800;
    request.durationSeconds = kSeconds;
    request.frameRate = kFrameRate;
    request.audio = true;
    return request;
}

void BM_ExportClip(benchmark::State& state)
{
    BenchBackup& backup = LargeChannel();
    const std::string folder = (backup.Root() / "clips").string();
    std::filesystem::create_directories(folder);
    const AviExportRequest request = ClipRequest();
    NoProgress progress;
    int frames = 0;
    for (auto _ : state) {
        const std::string path = folder + "/clip.avi";
        const AviExportResult r = MakeAviFile(backup.Mgr(), path, request, progress);
        if (r.end != AviExportEnd::Complete) {
            state.SkipWithError("the export did not complete");
            break;
        }
        frames += r.framesWritten;
        state.PauseTiming();
        std::filesystem::remove(path);
        std::filesystem::remove(ManifestPath(path));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(frames);
    state.SetLabel("ref=BM_CompressorAlone");
}

// The clip's pictures: every recorded frame of the stretch, decoded once.
std::vector<std::vector<std::uint8_t>> DecodedFrames()
{
    CDataReader reader(LargeChannel().Mgr());
    reader.SetDecoderSlot(1);
    reader.OpenByIndex(0, ReadPurpose::None);
    reader.LoadChannel(0);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const FrameEntry& e : reader.Frames(FrameList::Channel)) {
        DecodedPicture p;
        if (e.time < k0800 + kSeconds && reader.DecodeEntry(e, VideoDecoder::kOutputRgb24, p) && p.pixels)
            pictures.emplace_back(p.pixels, p.pixels + std::size_t(p.width) * std::size_t(p.height) * 3);
    }
    return pictures;
}

void BM_CompressorAlone(benchmark::State& state)
{
    const std::vector<std::vector<std::uint8_t>> pictures = DecodedFrames();
    int frames = 0;
    for (auto _ : state) {
        AviVideoEncoder encoder;
        if (pictures.empty() || !encoder.Open(AviVideoEncoder::kSelectorMpeg4, 704, 480, kFrameRate)) {
            state.SkipWithError("cannot compress");
            break;
        }
        std::span<const std::uint8_t> data;
        bool key = false;
        for (const auto& p : pictures) {
            encoder.Encode(p.data(), data, key);
            benchmark::DoNotOptimize(data.data());
        }
        frames += static_cast<int>(pictures.size());
    }
    state.SetItemsProcessed(frames);
}

// What the export adds for its manifest, for the blocks one export of the
// clip reads: each hashed once whole, the clip hashed, the JSON written.
void BM_ClipManifest(benchmark::State& state)
{
    BenchBackup& backup = LargeChannel();
    const std::string folder = (backup.Root() / "manifest").string();
    std::filesystem::create_directories(folder);
    const AviExportRequest request = ClipRequest();
    NoProgress progress;
    std::filesystem::remove(folder + "/clip.avi");
    const AviExportResult clip = MakeAviFile(backup.Mgr(), folder + "/clip.avi", request, progress);
    ExportManifest written;
    std::string error;
    if (clip.end != AviExportEnd::Complete || !ReadManifestFile(clip.manifestPath, written, error)) {
        state.SkipWithError(("the export did not complete: " + clip.message + clip.manifestError + error).c_str());
        return;
    }
    CSourceReadLog reads;
    for (const ManifestSource& s : written.sources)
        for (const ManifestBlock& b : s.blocks)
            reads.NoteRead((std::filesystem::path(written.backupFolder) / s.name).string(), b.number * kBlockSize, 1);
    std::size_t blocks = 0;
    for (auto _ : state) {
        ExportManifest m;
        if (!BeginManifest(m, "bench", written.backupFolder, written.request, reads, written.firstFrameMs,
                           written.lastFrameMs, error) ||
            !WriteManifest(m, clip.path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (const ManifestSource& s : m.sources)
            blocks += s.blocks.size();
    }
    state.counters["blocks"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kAvgIterations);
    state.SetLabel("ref=BM_ExportClip");
}

BENCHMARK(BM_CompressorAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportClip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipManifest)->Unit(benchmark::kMillisecond);

} // namespace

ORVEL_BENCHMARK_MAIN();
