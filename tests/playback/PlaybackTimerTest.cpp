// The play timer: periodic ticks on a thread of its own, dropped rather than
// queued behind a slow tick, and the manual driver of headless runs; and the
// engine driven by the real timer while seeks and steps come from this thread.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "playback/PlaybackEngine.h"
#include "playback/PlaybackTimer.h"
#include "playback/RecordingSink.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PlaybackTimerTest, TicksComeOnAThreadOfTheirOwnUntilKilled)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> otherThread{true};
    const auto caller = std::this_thread::get_id();
    PlaybackTimer timer([&] {
        otherThread = otherThread && std::this_thread::get_id() != caller;
        ++ticks;
    }, 5ms);
    timer.Start();
    while (ticks < 5)
        std::this_thread::sleep_for(1ms);
    timer.Kill();
    EXPECT_FALSE(timer.Running());
    const int atKill = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, atKill);
    EXPECT_TRUE(otherThread);
    EXPECT_FALSE(timer.Fire()) << "a killed timer delivers nothing";
}

TEST(PlaybackTimerTest, ATickThatKillsItsTimerEndsIt)
{
    std::atomic<int> ticks{0};
    PlaybackTimer* self = nullptr;
    PlaybackTimer timer([&] {
        if (++ticks == 3)
            self->Kill();   // play reached its end inside the tick
    }, 2ms);
    self = &timer;
    timer.Start();
    while (timer.Running())
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 3);
}

TEST(PlaybackTimerTest, ATickThatStartsItsTimerAgainGoesOnTicking)
{
    // Play that reaches its end and is started again at once, from the tick.
    std::atomic<int> ticks{0};
    PlaybackTimer* self = nullptr;
    PlaybackTimer timer([&] {
        const int n = ++ticks;
        if (n == 3)
            self->Start();
        if (n == 6) {
            self->Kill();
            self->Start();
        }
    }, 2ms);
    self = &timer;
    timer.Start();
    const auto deadline = Clock::now() + 10s;
    while (ticks < 10 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(timer.Running());
    timer.Kill();
    EXPECT_FALSE(timer.Running());
    const int atKill = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, atKill);
}

TEST(PlaybackTimerTest, ATickThatThrowsStopsItsTimerAndTheFailureIsKept)
{
    std::atomic<int> ticks{0};
    PlaybackTimer timer([&] {
        if (++ticks == 3)
            throw std::runtime_error("no memory for the picture");
    }, 2ms);
    timer.Start();
    const auto deadline = Clock::now() + 10s;
    while (timer.Running() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(timer.Running());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer.Failure(), "no memory for the picture");

    // A new start forgets it.
    timer.Start();
    EXPECT_EQ(timer.Failure(), "");
    const auto again = Clock::now() + 10s;
    while (ticks < 6 && Clock::now() < again)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(timer.Running());
    timer.Kill();
    EXPECT_GE(ticks, 6);
}

TEST(PlaybackTimerTest, PeriodsMissedByASlowTickAreDroppedNotQueued)
{
    std::array<Clock::time_point, 6> starts;
    std::atomic<std::size_t> count{0};
    PlaybackTimer timer([&] {
        if (count == starts.size())
            return;
        starts[count] = Clock::now();
        if (++count == 2)
            std::this_thread::sleep_for(200ms);   // twenty periods
    }, 10ms);
    timer.Start();
    while (count < starts.size())
        std::this_thread::sleep_for(5ms);
    timer.Kill();
    // A queue would fire the missed periods back to back after the slow tick.
    for (std::size_t i = 3; i < 6; ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 5ms) << "tick " << i;
}

TEST(PlaybackTimerTest, TheManualDriverTicksOnTheCallersThreadWhileArmed)
{
    int ticks = 0;
    PlaybackTimer timer([&] { ++ticks; });
    EXPECT_FALSE(timer.Fire());
    timer.StartManual();
    EXPECT_TRUE(timer.Fire());
    EXPECT_TRUE(timer.Fire());
    timer.Kill();
    EXPECT_FALSE(timer.Fire());
    EXPECT_EQ(ticks, 2);
}

class PlaybackUnderTimerTest : public test::ScenarioBackup {};

// Ticks on the timer's thread while this thread seeks and steps, as the
// viewer's panel does; the sanitizer builds look for races here.
TEST_F(PlaybackUnderTimerTest, SeeksAndStepsWhilePlayRuns)
{
    Make("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=20\nChannels=0-3\nRate=10\n");
    RecordingSink sink(10);
    PlaybackEngine engine(*m_mgr, sink);
    engine.Seek(2024, 3, 5, 8, 0, 0xF);
    PlaybackTimer timer([&] { engine.Tick(PlayMode::Play, 0xF); }, 2ms);
    sink.OnEndOfData([&] { timer.Kill(); });
    for (int round = 0; round < 20; ++round) {
        timer.Start();
        std::this_thread::sleep_for(4ms);
        switch (round % 4) {
        case 0: engine.Seek(2024, 3, 5, 8, 0, 0xF); break;
        case 1: engine.StepForward(0xF); break;
        case 2: engine.StepBackward(0x3); break;
        case 3: engine.GoToLast(0xF); break;
        }
        const std::int64_t position = engine.PlayPositionMs();
        EXPECT_GE(position, 1709625600'000);
        EXPECT_LT(position, 1709625600'000 + 16 * 3600'000) << "within the day";
    }
    timer.Kill();
    EXPECT_FALSE(sink.Frames().empty());
}

// The calendar picks dates (loads in the background and at once) while play
// runs on the timer: play goes on through the day it was positioned on, across
// gaps found through that day's lists, to its end; the sanitizer builds look
// for races between the loads and the ticks.
TEST_F(PlaybackUnderTimerTest, PlayRunsThroughItsDayWhileOtherDatesArePicked)
{
    // Channel 0 records two seconds every other minute; blocks of channel 1
    // alone lie between, so each crossing looks the next minute up in the
    // day lists. 03-06 begins a file (a background load); 03-07 lies inside it.
    std::string scenario = "[Backup]\nFrameBytes=200000\n";
    constexpr int kRounds = 3;
    for (int k = 0; k < kRounds; ++k) {
        const std::string minute = "08:0" + std::to_string(2 * k);
        const std::string later = "08:0" + std::to_string(2 * k) + ":30";
        scenario += "[Stretch" + std::to_string(2 * k + 1) + "]\nStart=2024-03-05 " + minute +
                    ":00\nDuration=2\nChannels=0\nRate=5\n";
        scenario += "[Stretch" + std::to_string(2 * k + 2) + "]\nStart=2024-03-05 " + later +
                    "\nDuration=40\nChannels=1\nRate=1\n";
    }
    scenario += "[Stretch7]\nStart=2024-03-06 23:59:00\nDuration=120\nChannels=0\nRate=0.2\nNewFile=1\n";
    Make(scenario);
    constexpr std::int64_t kDayStartMs = 1709596800'000;   // 2024-03-05 00:00 UTC
    constexpr std::int64_t kLastRoundMs = kDayStartMs + (8 * 3600 + 2 * (kRounds - 1) * 60) * 1000;

    RecordingSink sink(10);
    PlaybackEngine engine(*m_mgr, sink);
    PlaybackTimer timer([&] { engine.Tick(PlayMode::Play, 0x1); }, 1ms);
    const CivilDate picks[] = {{2024, 3, 6}, {2024, 3, 7}, {2024, 3, 5}};
    std::size_t pick = 0;
    for (int pass = 0; pass < 8; ++pass) {
        timer.Kill();
        const std::size_t first = sink.Events().size();
        const int stops = sink.EndOfDataStops();
        engine.Seek(2024, 3, 5, 8, 0, 0x1);
        ASSERT_TRUE(engine.PositionValid());
        timer.Start();
        const auto deadline = Clock::now() + 60s;
        while (sink.EndOfDataStops() == stops && Clock::now() < deadline) {
            m_mgr->LoadDayLists(picks[pick++ % std::size(picks)]);
            std::this_thread::sleep_for(500us);
        }
        timer.Kill();
        ASSERT_GT(sink.EndOfDataStops(), stops) << "pass " << pass << " never ended";
        std::vector<std::int64_t> shown;
        for (const RecordingSink::Event& e : sink.Events(first))
            if (!e.stop)
                shown.push_back(e.record.PositionMs());
        ASSERT_FALSE(shown.empty());
        for (const std::int64_t t : shown)
            ASSERT_TRUE(t >= kDayStartMs && t < kDayStartMs + 86'400'000) << "pass " << pass << ": " << t;
        EXPECT_GE(shown.back(), kLastRoundMs) << "pass " << pass << " stopped before the day's last recording";
    }
    m_mgr->WaitDayLists();
}

} // namespace
} // namespace orvel
