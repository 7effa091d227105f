// Clips exported while the playback engine plays the same backup on its
// timer, as the viewer lets the user do, and while another export runs: every
// frame of a clip is decoded, none is dropped because another thread decodes
// at the same moment, so each clip is the one the export gives alone. The
// ThreadSanitizer build runs this too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "export/AviExport.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackTimer.h"
#include "playback/RecordingSink.h"
#include "tests/common/ClipProbe.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr std::int64_t k0800 = 1709625600;   // 2024-03-05 08:00:00 (tests run with TZ=UTC)

struct NoProgress : AviExportProgress {
    void Begin(std::string_view, int) override {}
    void SetPosition(int) override {}
    void End() override {}
};

class ExportBesidePlaybackTest : public test::ScenarioBackup {
protected:
    void SetUp() override
    {
        // MPEG-4 with its delta frames, then Motion-JPEG (type 1 frames, which
        // show with several channels), each on two channels: the engine
        // decodes both channels of a kind while the export reads one.
        Make("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=3\nChannels=0,2\nRate=30\nCodec=mp42\n"
             "[Stretch2]\nStart=2024-03-05 08:00:03\nDuration=3\nChannels=1,3\nRate=30\nCodec=mjpg\nFrameKinds=I\n");
    }

    // The clip's video as ffmpeg decodes it.
    std::vector<std::uint8_t> ExportVideo(const std::string& folder, int channel, std::int64_t start)
    {
        fs::create_directories(m_dir / folder);
        AviExportRequest r;
        r.channel = channel;
        r.startTime = start;
        r.durationSeconds = 2;
        r.frameRate = 20;
        NoProgress progress;
        const std::string path = AviFileName((m_dir / folder).string(), ToLocalFields(start).Date(), channel);
        const AviExportResult result = MakeAviFile(*m_mgr, path, r, progress);
        EXPECT_EQ(result.end, AviExportEnd::Complete) << result.message;
        EXPECT_EQ(result.framesWritten, 40);
        std::string errors;
        std::vector<std::uint8_t> video = test::DecodeStream(path, m_dir / folder, true, errors);
        EXPECT_EQ(errors, "");
        return video;
    }
};

struct Case {
    const char* codec;
    int channel;
    std::int64_t start;
};
const Case kCases[] = {{"MP42", 0, k0800}, {"MJPG", 1, k0800 + 3}};

// One test, so that the clips made alone are made once: under the thread
// sanitizer every export counts.
TEST_F(ExportBesidePlaybackTest, ClipsMadeBesidePlayOrAnotherExportAreTheClipsMadeAlone)
{
    std::vector<std::vector<std::uint8_t>> alone;
    for (const Case& c : kCases) {
        alone.push_back(ExportVideo("alone", c.channel, c.start));
        ASSERT_FALSE(alone.back().empty());
    }

    // Beside play: the engine plays all four channels on its timer, from the
    // start again each time it reaches the end, until both clips are done.
    RecordingSink sink(1);
    PlaybackEngine engine(*m_mgr, sink);
    PlaybackTimer timer([&] { engine.Tick(PlayMode::Play, 0xF); }, 1ms);
    std::vector<std::vector<std::uint8_t>> beside;
    std::atomic<bool> exported{false};
    std::thread exporter([&] {
        for (const Case& c : kCases)
            beside.push_back(ExportVideo("beside", c.channel, c.start));
        exported = true;
    });
    int plays = 0;
    while (!exported) {
        if (sink.EndOfDataStops() >= plays) {
            timer.Kill();
            engine.Seek(2024, 3, 5, 8, 0, 0xF);
            timer.Start();
            ++plays;
        }
        std::this_thread::sleep_for(1ms);
    }
    exporter.join();
    timer.Kill();
    EXPECT_GT(sink.Frames().size(), 20u) << "the engine played meanwhile";
    ASSERT_EQ(beside.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_TRUE(beside[i] == alone[i]) << kCases[i].codec << ": the clip made beside play differs";

    // Beside another export: both read through the backup's one search
    // source, so the second waits for its turn.
    std::vector<std::uint8_t> second;
    std::thread other([&] { second = ExportVideo("second", kCases[1].channel, kCases[1].start); });
    const std::vector<std::uint8_t> first = ExportVideo("first", kCases[0].channel, kCases[0].start);
    other.join();
    EXPECT_TRUE(first == alone[0]) << "the MP42 clip made beside another export differs";
    EXPECT_TRUE(second == alone[1]) << "the MJPG clip made beside another export differs";
}

} // namespace
} // namespace orvel
