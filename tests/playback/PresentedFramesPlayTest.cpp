// The viewer's playback sink between the timer's thread and the window's:
// sixteen channels play on the real 33 ms timer while the window's thread
// takes the newest pictures, stops play in the middle of ticks, seeks, steps
// and finally goes away while play runs. Run under ThreadSanitizer by the
// test command.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>

#include "playback/PlaybackEngine.h"
#include "playback/PlaybackTimer.h"
#include "playback/ui/CPresentedFrames.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

constexpr char kSixteen[] =
    "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=40s\nChannels=all\nRate=5\n";

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "presented-frames";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The window's side: takes each delivery's newest pictures.
struct Window {
    explicit Window(CPresentedFrames& frames) : m_frames(frames)
    {
        QObject::connect(&frames, &CPresentedFrames::FramesPresented, [this] { Take(); });
    }
    void Take()
    {
        ++deliveries;
        for (int c = 0; c < kChannelCount; ++c) {
            const PresentedFrame f = m_frames.Latest(c);
            if (f.serial > serials[static_cast<std::size_t>(c)]) {
                serials[static_cast<std::size_t>(c)] = f.serial;
                ++pictures;
                EXPECT_EQ(f.picture.size(), QSize(352, 240));
                EXPECT_EQ(f.record.channel, c);
            }
        }
    }
    // Runs the window's events until the condition holds (or a generous
    // limit that only a hung program reaches).
    template <class Condition>
    bool RunUntil(Condition done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    CPresentedFrames& m_frames;
    std::array<std::uint64_t, kChannelCount> serials{};
    int deliveries = 0;
    int pictures = 0;
};

class PresentedFramesPlayTest : public test::ScenarioBackup {};

TEST_F(PresentedFramesPlayTest, SixteenChannelsPlayOnTheTimerWhileTheWindowStopsSeeksAndQuits)
{
    App();
    Make(kSixteen);
    auto frames = std::make_unique<CPresentedFrames>();
    Window window(*frames);
    auto engine = std::make_unique<PlaybackEngine>(*m_mgr, *frames);
    std::atomic<PlayMode> mode{PlayMode::Play};
    auto timer = std::make_unique<PlaybackTimer>([&] { engine->Tick(mode.load(), kAllChannelMask); });
    int stops = 0;
    QObject::connect(frames.get(), &CPresentedFrames::StopRequested, [&] {
        ++stops;
        timer->Kill();
    });

    engine->Seek(2024, 3, 5, 8, 0, kAllChannelMask);
    ASSERT_TRUE(window.RunUntil([&] { return window.pictures >= 16; }));
    // The seek ran on the window's thread: its stop came at once.
    EXPECT_GE(stops, 1);

    timer->Start();
    const int before = window.pictures;
    ASSERT_TRUE(window.RunUntil([&] { return window.pictures >= before + 40; }));
    timer->Kill();   // most likely in the middle of a tick
    EXPECT_FALSE(timer->Running());

    // Steps and seeks while play runs stop it first.
    for (int round = 0; round < 3; ++round) {
        timer->Start();
        ASSERT_TRUE(window.RunUntil([&] { return window.pictures >= before + 50 + 10 * round; }));
        engine->StepForward(kAllChannelMask);
        EXPECT_FALSE(timer->Running());
        timer->Start();
        engine->Seek(2024, 3, 5, 8, 0, kAllChannelMask);
        EXPECT_FALSE(timer->Running());
    }

    // Fast to the end of the data: the engine's stop ends the timer.
    frames->SetSelectedSpeed(10);
    mode = PlayMode::FastPlay;
    const int stopsBefore = stops;
    timer->Start();
    ASSERT_TRUE(window.RunUntil([&] { return stops > stopsBefore && !timer->Running(); }));

    // Quit while playing: the timer goes first, then the engine and the sink.
    mode = PlayMode::Play;
    frames->SetSelectedSpeed(1);
    engine->Seek(2024, 3, 5, 8, 0, kAllChannelMask);
    timer->Start();
    ASSERT_TRUE(window.RunUntil([&] { return window.deliveries > 0 && timer->Running(); }));
    timer.reset();
    engine.reset();
    frames.reset();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace orvel
