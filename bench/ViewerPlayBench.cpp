// The viewer playing sixteen channels of 352 x 240 at 25 frames a second in
// the 4X4 layout at speed 1 for ten seconds (300 ticks of 33 ms), offscreen:
// each tick advances the engine, hands the pictures to the window and paints
// it. The reference is the engine alone on the same backup and the same
// ticks with a sink that keeps nothing (decoding only), measured in the same
// run. Ticks run on this thread (the timer driven by hand), so the time per
// iteration is the process's CPU time for the 300 ticks: divided by 300 it
// is the time per tick, to set against the 33 ms period.

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "bench/BenchBackup.h"
#include "bench/RatioReporter.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ScreenLayout.h"
#include "skin/CResourceDir.h"

namespace {

using namespace orvel;

constexpr int kTicks = 300;
constexpr char kScenario[] = "[Backup]\nPictureSize=352x240\n[Stretch1]\nStart=2024-03-05 08:00:00\n"
                             "Duration=12s\nChannels=all\nRate=25\n";

bench::BenchBackup& Backup()
{
    static bench::BenchBackup backup(kScenario);
    return backup;
}

class DecodeOnlySink : public PlaybackSink {
public:
    void PresentFrame(int, const FrameEntry&, const DecodedPicture& picture) override
    {
        benchmark::DoNotOptimize(picture.pixels);
        ++frames;
    }
    int SelectedSpeed() const override { return 1; }
    void Stop(StopReason) override {}
    long frames = 0;
};

void BM_DecodeOnly(benchmark::State& state)
{
    DecodeOnlySink sink;
    PlaybackEngine engine(Backup().Mgr(), sink);
    for (auto _ : state) {
        engine.Seek(2024, 3, 5, 8, 0, kAllChannelMask);
        for (int t = 0; t < kTicks; ++t)
            engine.Tick(PlayMode::Play, kAllChannelMask);
    }
    state.counters["frames_per_tick"] = static_cast<double>(sink.frames) / (state.iterations() * kTicks);
}
BENCHMARK(BM_DecodeOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ViewerPlays4X4(benchmark::State& state)
{
    const std::string settings = std::filesystem::temp_directory_path().string() + "/orvel-bench-play.conf";
    std::ofstream(settings) << "[General]\nVender=0\nVersion=2.1.0.0\n";
    CViewerApp app(ViewerOptions{settings, (Backup().Root() / "viewer-work").string()});
    std::string error;
    if (!app.Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CMainFrame frame(app);
    frame.show();
    int opened = -1;
    QObject::connect(&frame, &CMainFrame::FolderOpened, [&](bool ok) { opened = ok; });
    frame.OpenFolder(QString::fromStdString((Backup().Root() / "backup").string()));
    while (opened < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (opened != 1) {
        state.SkipWithError("the backup did not open");
        return;
    }
    static_cast<CLayoutPanel*>(frame.Panel(CMainFrame::kLayout))->ApplyLayout(kLayout4X4);
    CPlayPanel* play = frame.PlayPanel();
    play->SetManualTimer(true);
    for (auto _ : state) {
        play->Execute(CPlayPanel::kFirst);
        play->Execute(CPlayPanel::kPlay);
        for (int t = 0; t < kTicks; ++t) {
            play->FireTimer();
            QCoreApplication::processEvents();   // the pictures, then the paint
        }
        play->Execute(CPlayPanel::kStop);
    }
    state.SetLabel("ref=BM_DecodeOnly/process_time");
}
BENCHMARK(BM_ViewerPlays4X4)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CResourceDir::Set(ORVEL_DATA_DIR);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
