// The cost of one play tick as a share of the 33 ms timer period: 4X4 with
// sixteen 352 x 240 channels of the own codec at speeds 1 and 10, 4X4 with
// sixteen 704 x 480 channels at speed 10, and 1X1 with one 704 x 480 channel
// at speed 1. The reference is one decode of a frame of
// the same size through the same reader, so the ratio tells how many decodes'
// worth of work a tick does.

#include <chrono>
#include <string>

#include "bench/BenchBackup.h"
#include "bench/RatioReporter.h"
#include "decode/VideoDecoder.h"
#include "playback/PlaybackEngine.h"
#include "playback/RecordingSink.h"

namespace {

using namespace orvel;
using orvel::bench::BenchBackup;
using Clock = std::chrono::steady_clock;

BenchBackup& SixteenChannels()
{
    static BenchBackup backup("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=30\nChannels=all\nRate=25\n");
    return backup;
}

BenchBackup& SixteenLargeChannels()
{
    static BenchBackup backup(
        "[Backup]\nPictureSize=704x480\n[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=20\nChannels=all\nRate=25\n");
    return backup;
}

BenchBackup& OneLargeChannel()
{
    static BenchBackup backup(
        "[Backup]\nPictureSize=704x480\n[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=30\nChannels=0\nRate=25\n");
    return backup;
}

void PlayTicks(benchmark::State& state, BenchBackup& backup, std::uint16_t mask, int speed, const char* reference)
{
    RecordingSink sink(speed);
    PlaybackEngine engine(backup.Mgr(), sink);
    engine.Seek(2024, 3, 5, 8, 0, mask);
    Clock::duration spent{};
    for (auto _ : state) {
        const auto start = Clock::now();
        engine.Tick(PlayMode::Play, mask);
        spent += Clock::now() - start;
        if (sink.EndOfDataStops() > 0) {
            state.PauseTiming();
            sink.Clear();
            engine.Seek(2024, 3, 5, 8, 0, mask);
            state.ResumeTiming();
        }
    }
    const double perTick = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["period_share"] = perTick / 0.033;
    state.SetLabel(std::string("ref=") + reference);
}

// One decode of every frame of channel 0 in turn, in recording order.
void DecodeFrames(benchmark::State& state, BenchBackup& backup)
{
    CDataReader reader(backup.Mgr());
    reader.SetDecoderSlot(2);
    reader.OpenByIndex(0, ReadPurpose::None);
    reader.LoadChannel(0);
    const auto frames = reader.Frames(FrameList::Channel);
    std::size_t i = 0;
    for (auto _ : state) {
        DecodedPicture picture;
        benchmark::DoNotOptimize(reader.DecodeEntry(frames[i], VideoDecoder::kOutputRgb24, picture));
        i = (i + 1) % frames.size();
    }
}

void BM_Decode352x240(benchmark::State& state) { DecodeFrames(state, SixteenChannels()); }
void BM_Decode704x480(benchmark::State& state) { DecodeFrames(state, OneLargeChannel()); }
void BM_Tick4x4Speed1(benchmark::State& state) { PlayTicks(state, SixteenChannels(), 0xFFFF, 1, "BM_Decode352x240"); }
void BM_Tick4x4Speed10(benchmark::State& state) { PlayTicks(state, SixteenChannels(), 0xFFFF, 10, "BM_Decode352x240"); }
void BM_Tick4x4LargeSpeed10(benchmark::State& state)
{
    PlayTicks(state, SixteenLargeChannels(), 0xFFFF, 10, "BM_Decode704x480");
}
void BM_Tick1x1Large(benchmark::State& state) { PlayTicks(state, OneLargeChannel(), 0x1, 1, "BM_Decode704x480"); }

BENCHMARK(BM_Decode352x240);
BENCHMARK(BM_Decode704x480);
BENCHMARK(BM_Tick4x4Speed1);
BENCHMARK(BM_Tick4x4Speed10);
BENCHMARK(BM_Tick4x4LargeSpeed10);
BENCHMARK(BM_Tick1x1Large);

} // namespace

ORVEL_BENCHMARK_MAIN();
