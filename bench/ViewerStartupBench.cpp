// Start-up of the viewer to its first painted main window: a process that
// makes its application object (with its working folder), the main window
// with every panel (vendor code 3, so that all are made) and all 14 skin sets
// with their pictures (the two pop-ups' sets too), and ends when the window
// has painted. The reference is a process that shows a bare Qt window of the
// same size and ends at its first paint, measured in the same run.
//
// The same pair also runs inside one process, where the platform, fonts and
// libraries are already up: it shows what the window itself costs.

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "app/CViewerLook.h"
#include "bench/RatioReporter.h"
#include "skin/CResourceDir.h"
#include "skin/CSkin.h"

extern char** environ;

namespace {

using namespace orvel;

std::string g_self;

const std::string& SettingsFile()
{
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path().string() + "/orvel-bench-settings.conf";
        std::ofstream(p) << "[General]\nVender=3\nVersion=2.1.0.0\n";
        return p;
    }();
    return path;
}

// Ends the event loop at a window's first paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

// The time-bar window and the print preview load their sets when made.
void LoadPopupSets()
{
    QWidget popup;
    for (const char* name : {"Data20", "Data21"}) {
        CSkin skin;
        skin.Load(QString::fromLatin1(name), &popup);
        for (const auto& [id, item] : skin.Set().Items())
            benchmark::DoNotOptimize(skin.Image(item));
    }
}

// The child processes: one window each, shown and painted once.
int RunChild(const char* what, int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint paint;
    if (std::strcmp(what, "bare") == 0) {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(CMainFrame::kWidth, CMainFrame::kHeight);
        window.installEventFilter(&paint);
        window.show();
        return app.exec();
    }
    CResourceDir::Set(ORVEL_DATA_DIR);
    CViewerLook::Apply(app);
    CViewerApp viewer(ViewerOptions{SettingsFile(), {}});
    std::string error;
    if (!viewer.Init(error))
        return 1;
    CMainFrame frame(viewer);
    LoadPopupSets();
    frame.installEventFilter(&paint);
    frame.show();
    return app.exec();
}

void RunProcess(benchmark::State& state, const char* what)
{
    for (auto _ : state) {
        std::string self = g_self, flag = "--child", mode = what;
        char* argv[] = {self.data(), flag.data(), mode.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the child");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child failed");
            break;
        }
    }
}

void BareWindowProcess(benchmark::State& state) { RunProcess(state, "bare"); }

void MainWindowProcess(benchmark::State& state)
{
    RunProcess(state, "viewer");
    state.SetLabel("ref=BareWindowProcess/min_time:3.000/real_time");
}

void BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setFixedSize(CMainFrame::kWidth, CMainFrame::kHeight);
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
}

void MainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        CViewerApp app(ViewerOptions{SettingsFile(), {}});
        std::string error;
        if (!app.Init(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        CMainFrame frame(app);
        LoadPopupSets();
        frame.show();
        benchmark::DoNotOptimize(frame.grab());
    }
    state.SetLabel("ref=BareWindow");
}

// The parent only waits: real time is what counts.
BENCHMARK(BareWindowProcess)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(MainWindowProcess)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(MainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argc, argv);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    QApplication app(argc, argv);
    CResourceDir::Set(ORVEL_DATA_DIR);
    CViewerLook::Apply(app);
    benchmark::Initialize(&argc, argv);
    orvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
