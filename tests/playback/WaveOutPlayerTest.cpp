// The wave output player on ALSA without a sound card: its "file" device
// (a null device that copies every frame written to it into a file) records
// what the player queued, so the seconds can be checked byte for byte.
//
// The null device consumes frames as soon as they are written, so the feeder
// finds room at once and keeps fetching seconds (silence once the script is
// done) until Stop. Stop drops the device, which flushes the file: it then
// holds every second the player fetched, whole and in order, and nothing
// else.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/ByteReader.h"
#include "playback/WaveOutPlayer.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Second = std::vector<std::uint8_t>;
using test::TempDir;

constexpr std::size_t kSecond = WaveOutPlayer::kBufferBytes;

using test::ReadBytes;

// A second of 16 kHz PCM: a tone whose pitch and level depend on k.
Second ToneSecond(int k)
{
    Second bytes(kSecond);
    const double pitch = 220.0 + 110.0 * k, level = 3000.0 + 2500.0 * k;
    for (std::size_t i = 0; i < kSecond / 2; ++i) {
        const double t = static_cast<double>(i) / WaveOutPlayer::kBaseRate;
        PutU16(&bytes[2 * i], static_cast<std::uint16_t>(static_cast<std::int16_t>(level * std::sin(6.283185307179586 * pitch * t))));
    }
    return bytes;
}

std::string FileDevice(const fs::path& out, const char* format = "raw")
{
    return "file:FILE=" + out.string() + ",FORMAT=" + format;
}

// The seconds a chunk reader would hand over: the script in order (an empty
// entry is a missing second), then nothing. Counts the calls and lets the
// test wait for a number of them.
class ScriptedSeconds {
public:
    explicit ScriptedSeconds(std::vector<std::optional<Second>> script) : m_script(std::move(script)) {}

    WaveOutPlayer::SecondSource Source()
    {
        return [this]() -> const std::uint8_t* {
            const std::lock_guard lock(m_mutex);
            const std::size_t k = m_calls++;
            m_cv.notify_all();
            return k < m_script.size() && m_script[k] ? m_script[k]->data() : nullptr;
        };
    }

    void WaitForCalls(std::size_t n)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_calls >= n; });
    }

    std::size_t Calls()
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // What the device should have received for `seconds` calls.
    std::vector<std::uint8_t> Expected(std::size_t seconds) const
    {
        std::vector<std::uint8_t> bytes(seconds * kSecond, 0);
        for (std::size_t k = 0; k < std::min(seconds, m_script.size()); ++k)
            if (m_script[k])
                std::copy(m_script[k]->begin(), m_script[k]->end(), bytes.begin() + static_cast<std::ptrdiff_t>(k * kSecond));
        return bytes;
    }

    std::size_t Length() const { return m_script.size(); }

private:
    std::vector<std::optional<Second>> m_script;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::size_t m_calls = 0;
};

ScriptedSeconds FiveSeconds()
{
    return ScriptedSeconds({ToneSecond(0), ToneSecond(1), std::nullopt, ToneSecond(3), ToneSecond(4)});
}

// Compares second by second, so that a failure names the second.
void ExpectSeconds(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k * kSecond < want.size(); ++k)
        EXPECT_TRUE(std::equal(got.begin() + static_cast<std::ptrdiff_t>(k * kSecond),
                               got.begin() + static_cast<std::ptrdiff_t>((k + 1) * kSecond),
                               want.begin() + static_cast<std::ptrdiff_t>(k * kSecond)))
            << "second " << k;
}

TEST(WaveOutPlayer, PlaysTheSecondsInOrderWithSilenceForAMissingOne)
{
    TempDir dir;
    const fs::path out = dir / "out.raw";
    ScriptedSeconds seconds = FiveSeconds();
    WaveOutPlayer player(FileDevice(out));
    ASSERT_EQ(player.Open(seconds.Source()), 1);
    seconds.WaitForCalls(seconds.Length() + 1);   // past the script: silence follows
    player.Stop();

    const std::size_t fetched = seconds.Calls();
    ASSERT_GT(fetched, seconds.Length());
    ExpectSeconds(ReadBytes(out), seconds.Expected(fetched));
}

struct PauseCase {
    const char* name;
    std::vector<std::size_t> pauseAfterCalls;   // one Pause/Restart pair each
    bool doubleCalls;                           // Pause twice, Restart twice
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaveOutPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(WaveOutPause, LosesAndReordersNothing)
{
    const PauseCase c = GetParam();
    TempDir dir;
    const fs::path out = dir / "out.raw";
    ScriptedSeconds seconds = FiveSeconds();
    WaveOutPlayer player(FileDevice(out));
    ASSERT_EQ(player.Open(seconds.Source()), 1);
    for (const std::size_t calls : c.pauseAfterCalls) {
        seconds.WaitForCalls(calls);
        player.Pause();
        if (c.doubleCalls)
            player.Pause();
        player.Restart();
        if (c.doubleCalls)
            player.Restart();
    }
    seconds.WaitForCalls(seconds.Length() + 1);
    player.Stop();

    const std::size_t fetched = seconds.Calls();
    ExpectSeconds(ReadBytes(out), seconds.Expected(fetched));
}

INSTANTIATE_TEST_SUITE_P(Points, WaveOutPause,
                         ::testing::Values(PauseCase{"RightAfterOpen", {2}, false},
                                           PauseCase{"MidScript", {3}, false},
                                           PauseCase{"Repeatedly", {2, 3, 4, 5}, false},
                                           PauseCase{"Doubled", {3, 4}, true}),
                         [](const auto& point) { return std::string(point.param.name); });

TEST(WaveOutPlayer, RestartWithoutPauseAndPauseAtStopAreHarmless)
{
    TempDir dir;
    const fs::path out = dir / "out.raw";
    ScriptedSeconds seconds = FiveSeconds();
    WaveOutPlayer player(FileDevice(out));
    ASSERT_EQ(player.Open(seconds.Source()), 1);
    player.Restart();   // as after every open
    seconds.WaitForCalls(seconds.Length() + 1);
    player.Pause();     // as audio stops: pause, then Stop
    player.Stop();
    player.Stop();

    ExpectSeconds(ReadBytes(out), seconds.Expected(seconds.Calls()));
}

// The device's own header states the rate it was opened with.
TEST(WaveOutPlayer, ASourceThatThrowsEndsTheSoundNotTheProgram)
{
    TempDir dir;
    const fs::path out = dir / "out.raw";
    ScriptedSeconds seconds = FiveSeconds();
    const WaveOutPlayer::SecondSource scripted = seconds.Source();
    std::atomic<int> calls{0};
    WaveOutPlayer player(FileDevice(out));
    // Open fetches two seconds itself; the feeder thread's second fetch fails.
    ASSERT_EQ(player.Open([&]() -> const std::uint8_t* {
                  if (++calls == 4)
                      throw std::bad_alloc();
                  return scripted();
              }),
              1);
    for (int wait = 0; wait < 10000 && !player.Failed(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(player.Failed());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 4) << "the feeder fetches nothing after the failure";
    player.Stop();
    ExpectSeconds(ReadBytes(out), seconds.Expected(3));

    // The next play starts afresh.
    ScriptedSeconds again = FiveSeconds();
    ASSERT_EQ(player.Open(again.Source()), 1);
    EXPECT_FALSE(player.Failed());
    player.Stop();
}

TEST(WaveOutPlayer, RateFactorSetsTheDeviceRate)
{
    for (const int factor : {1, 2}) {
        SCOPED_TRACE(factor);
        TempDir dir;
        const fs::path out = dir / "out.wav";
        ScriptedSeconds seconds = FiveSeconds();
        {
            WaveOutPlayer player(FileDevice(out, "wav"));
            ASSERT_EQ(player.Open(seconds.Source(), factor), 1);
            seconds.WaitForCalls(seconds.Length());
        }   // the destructor stops
        const char* script =
            "import sys, wave\n"
            "w = wave.open(sys.argv[1], 'rb')\n"
            "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())\n"
            "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n";
        const fs::path frames = dir / "frames.raw";
        const test::RunResult py = test::RunProgram({"python3", "-c", script, out.string(), frames.string()}, dir);
        ASSERT_EQ(py.exitCode, 0) << py.err;
        const std::size_t fetched = seconds.Calls();
        std::ostringstream want;
        want << WaveOutPlayer::kBaseRate * static_cast<unsigned>(factor) << " 1 2 " << fetched * kSecond / 2 << "\n";
        EXPECT_EQ(py.out, want.str());
        ExpectSeconds(ReadBytes(frames), seconds.Expected(fetched));
    }
}

// Runs f with stderr going to a file and returns what was written there.
template <typename F>
std::string CapturedStderr(const fs::path& file, F f)
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

class WaveOutNoDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(WaveOutNoDevice, OpenFailsQuietly)
{
    TempDir dir;
    ScriptedSeconds seconds = FiveSeconds();
    WaveOutPlayer player(GetParam());
    int opened = -1;
    const std::string err = CapturedStderr(dir / "stderr", [&] {
        opened = player.Open(seconds.Source());
        player.Pause();
        player.Restart();
        player.Stop();
        player.Stop();
    });
    EXPECT_EQ(opened, 0);
    // Only trace lines, and those only when ORVEL_TRACE asks for them.
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[trace] ", 0), 0u) << line;
    EXPECT_EQ(seconds.Calls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, WaveOutNoDevice,
                         ::testing::Values("orvel_no_such_device", "hw:97,0", "plughw:CARD=OrvelNoCard,DEV=0"));

TEST(WaveOutPlayer, DeviceSettingFallsBackToDefault)
{
    struct Case {
        const char* value;   // nullptr: not set
        const char* device;
    };
    for (const Case& c : {Case{nullptr, "default"}, Case{"", "default"}, Case{"null", "null"},
                          Case{"file:FILE=/tmp/x.raw,FORMAT=raw", "file:FILE=/tmp/x.raw,FORMAT=raw"}}) {
        if (c.value)
            ::setenv("ORVEL_AUDIO_DEVICE", c.value, 1);
        else
            ::unsetenv("ORVEL_AUDIO_DEVICE");
        EXPECT_EQ(WaveOutPlayer::ConfiguredDevice(), c.device) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("ORVEL_AUDIO_DEVICE");
}

} // namespace
} // namespace orvel
