// Clips of simulator backups exported as the viewer exports them, judged by
// ffprobe and ffmpeg: frame counts, sizes, which recorded picture fills each
// slot, the sound, and the ways an export ends early.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "export/AviExport.h"
#include "tests/common/ClipProbe.h"
#include "tests/common/ReferencePictures.h"
#include "tests/common/ScenarioBackup.h"
#include "tests/common/ToneMeter.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
// Expected picture times below are in milliseconds: k0800 * 1000 plus an offset.
constexpr std::int64_t k0800 = 1709625600;   // 2024-03-05 08:00:00 (tests run with TZ=UTC)

// A progress window that records positions and can be closed or quit.
class TestProgress : public AviExportProgress {
public:
    // Begin keeps the title and range so tests can check what the export announced.
    void Begin(std::string_view title, int r) override
    {
        this->title = title;
        range = r;
    }
    // Each position is recorded and counted; Closed and QuitRequested compare that count with
    // their thresholds.
    void SetPosition(int p) override
    {
        positions.push_back(p);
        ++calls;
    }
    void End() override { ended = true; }
    // -1 means never. With closeAfter = 5, Closed turns true once the fifth position has been set.
    bool Closed() const override { return closeAfter >= 0 && calls >= closeAfter; }
    bool QuitRequested() const override { return quitAfter >= 0 && calls >= quitAfter; }

    std::string title;
    int range = 0;
    std::vector<int> positions;
    int calls = 0;
    int closeAfter = -1;
    int quitAfter = -1;
    bool ended = false;
};

// Fixture built on a scenario backup. The tests below rely on each stretch's channel, start
// offset, rate, picture size, codec and frame kinds. No stretch is on channel 3, which the
// no-recording case uses.
class AviExportTest : public test::ScenarioBackup {
protected:
    void SetUp() override
    {
        // Stretches start 10 seconds apart, so each test picks one by its channel and by k0800
        // plus a multiple of 10.
        Make("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=3\nChannels=0\nRate=30\nAudio=0\n"
             "[Stretch2]\nStart=2024-03-05 08:00:10\nDuration=3\nChannels=1\nRate=5\n"
             "[Stretch3]\nStart=2024-03-05 08:00:20\nDuration=2\nChannels=2\nRate=5\nPictureSize=704x240\n"
             "[Stretch4]\nStart=2024-03-05 08:00:30\nDuration=3\nChannels=4\nRate=5\nCodec=mp42\n"
             "[Stretch5]\nStart=2024-03-05 08:00:40\nDuration=3\nChannels=5\nRate=5\nFrameKinds=IPPPPSPPPP\n");
        // The clips folder is the target Export writes into.
        fs::create_directories(m_dir / "clips");
    }

    // Builds the request, takes the file name from AviFileName for the start's date and channel,
    // and passes the caller's progress, or a local one when none is given. m_freeBytes is
    // forwarded as the request's free-space query.
    AviExportResult Export(int channel, std::int64_t start, int seconds, int fps, bool audio,
                           TestProgress* progress = nullptr)
    {
        AviExportRequest r;
        r.channel = channel;
        r.startTime = start;
        r.durationSeconds = seconds;
        r.frameRate = fps;
        r.audio = audio;
        r.freeBytes = m_freeBytes;
        TestProgress own;
        // The name depends on which clips already exist in the folder, so later exports in the
        // same test get names of their own.
        const std::string path = AviFileName((m_dir / "clips").string(), ToLocalFields(start).Date(), channel);
        return MakeAviFile(*m_mgr, path, r, progress ? *progress : own);
    }

    // The clip's pictures as ffmpeg decodes them, each width x height x 3.
    std::vector<std::vector<std::uint8_t>> Pictures(const std::string& clip, int width, int height)
    {
        std::string errors;
        // true asks for the video decode here; the sound test passes false to get PCM.
        const std::vector<std::uint8_t> raw = test::DecodeStream(clip, m_dir.Path(), true, errors);
        EXPECT_EQ(errors, "");
        const std::size_t size = std::size_t(width) * height * 3;
        std::vector<std::vector<std::uint8_t>> out;
        // A trailing piece shorter than one picture is dropped.
        for (std::size_t at = 0; at + size <= raw.size(); at += size)
            out.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        return out;
    }

    // Checks that clip picture i is, of the recorded pictures, closest to
    // the one expected(i) names, and within floorDb of it (the compressor
    // gives about 40 dB).
    template <typename Expected>
    void ExpectPictures(const std::string& clip, int channel, int width, int height, std::size_t count, Expected expected,
                        double floorDb = 30.0)
    {
        // Recorded pictures of the channel, keyed by time in milliseconds.
        const auto reference = test::ReferencePictures(*m_mgr, channel);
        const auto pictures = Pictures(clip, width, height);
        ASSERT_EQ(pictures.size(), count);
        // For each clip picture, finds the recorded picture with the highest PSNR. That picture
        // must be the expected one and must beat floorDb.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::int64_t want = expected(i);
            // The expected time must be a recorded picture at all, or the comparison below means
            // nothing.
            ASSERT_TRUE(reference.count(want)) << want;
            double best = -1;
            std::int64_t bestTime = -1;
            for (const auto& [time, bgr] : reference) {
                // Recorded pictures are converted with TopDownRgb to match the layout of ffmpeg's
                // output.
                const double psnr = test::Psnr(pictures[i], test::TopDownRgb(bgr, width, height));
                if (psnr > best) {
                    best = psnr;
                    bestTime = time;
                }
            }
            EXPECT_EQ(bestTime, want) << "clip picture " << i;
            EXPECT_GT(best, floorDb) << "clip picture " << i;
        }
    }

    // Empty by default; tests set it to stand in for the free-space query.
    std::function<std::uint64_t(const std::string&)> m_freeBytes;
};

// Returns the first stream of the given codec_type, or nullptr when none exists.
const nlohmann::json* Stream(const nlohmann::json& streams, const std::string& type)
{
    for (const auto& s : streams)
        if (s["codec_type"] == type)
            return &s;
    return nullptr;
}

TEST_F(AviExportTest, OneSecondAtOneFrameASecondWithItsSound)
{
    // One second at 1 fps with sound: one picture and one second of 16 kHz mono audio.
    const AviExportResult r = Export(0, k0800, 1, 1, true);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(fs::path(r.path).filename(), "20240305_Ch01_000.avi");
    const nlohmann::json streams = test::ProbeStreams(r.path, m_dir.Path());
    ASSERT_EQ(streams.size(), 3u) << "video, audio and captions";
    EXPECT_EQ((*Stream(streams, "video"))["nb_read_frames"], "1");
    const nlohmann::json* audio = Stream(streams, "audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ((*audio)["sample_rate"], "16000");
    EXPECT_EQ((*audio)["channels"], 1);
    std::string errors;
    const std::vector<std::uint8_t> pcm = test::DecodeStream(r.path, m_dir.Path(), false, errors);
    EXPECT_EQ(errors, "");
    // 16000 samples of 2 bytes each make 32000 bytes.
    ASSERT_EQ(pcm.size(), 32000u);
    const std::vector<double> samples = test::PcmSamples(pcm);
    // The strongest frequency is searched between 200 and 2000 Hz and must lie within 10 Hz of
    // 400.
    EXPECT_NEAR(test::DominantHz(samples, 16000, 200, 2000, 10), 400, 10) << "channel 1's tone";
}

TEST_F(AviExportTest, TwentyFramesASecondFromAThirtyFrameRecordingTakeOneFramePerSlot)
{
    // Two seconds at 20 fps give 40 slots.
    const AviExportResult r = Export(0, k0800, 2, 20, false);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    EXPECT_EQ(r.framesWritten, 40);
    // Slot i starts at i x 50 ms; its picture is the first recorded at or after that.
    ExpectPictures(r.path, 0, 352, 240, 40, [](std::size_t i) {
        const std::int64_t slot = std::int64_t(i) * 50;
        // Adding 999 rounds up: slot 50 ms gives (1500 + 999) / 1000 = frame 2, recorded at 66 ms,
        // the first frame at or after 50 ms.
        const std::int64_t frame = (slot * 30 + 999) / 1000;   // frames at k x 1000 / 30 ms
        return k0800 * 1000 + frame * 1000 / 30;
    });
}

TEST_F(AviExportTest, AFiveFrameRecordingRepeatsEachPictureFourTimesAtTwentyFrames)
{
    const AviExportResult r = Export(1, k0800 + 10, 2, 20, false);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    // Phase is the offset in ms of the channel's first recorded frame from the clip start.
    const std::int64_t phase = test::ReferencePictures(*m_mgr, 1).begin()->first - (k0800 + 10) * 1000;
    ASSERT_LT(phase, 50) << "the channel's frames fall into the first slot of their 200 ms";
    // Each 200 ms recorded picture covers four 50 ms slots, so slot i shows picture i / 4; for
    // example, slot 5 shows the picture at start + phase + 200.
    ExpectPictures(r.path, 1, 352, 240, 40,
                   [phase](std::size_t i) { return (k0800 + 10) * 1000 + phase + std::int64_t(i / 4) * 200; });
}

TEST_F(AviExportTest, APictureOfOneFieldIsLineDoubled)
{
    // Channel 2's pictures are recorded at 704 x 240; the clip must come out 704 x 480.
    const AviExportResult r = Export(2, k0800 + 20, 1, 5, false);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    const nlohmann::json streams = test::ProbeStreams(r.path, m_dir.Path());
    const nlohmann::json* video = Stream(streams, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ((*video)["width"], 704);
    EXPECT_EQ((*video)["height"], 480);
    EXPECT_EQ((*video)["nb_read_frames"], "5");
}

TEST_F(AviExportTest, TheAudioFlagWithoutRecordedAudioGivesAnEmptyAudioStream)
{
    // Two seconds at 5 fps: 10 video frames. The audio stream must exist but hold no packets.
    const AviExportResult r = Export(1, k0800 + 10, 2, 5, true);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    EXPECT_EQ(r.audioSecondsWritten, 0);
    const nlohmann::json streams = test::ProbeStreams(r.path, m_dir.Path());
    const nlohmann::json* audio = Stream(streams, "audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->value("nb_read_packets", "0"), "0") << "ffprobe leaves the count out when there is none";
    EXPECT_EQ((*Stream(streams, "video"))["nb_read_frames"], "10");
}

TEST_F(AviExportTest, TheClipEndsWithTheRecordingAndWhenNothingIsRecordedThereIsNoFile)
{
    // The recording ends at 08:00:02.967. Each slot takes the first frame in
    // it; the frames after that wait and are taken up by the next second,
    // which then ends the clip.
    const AviExportResult shortClip = Export(0, k0800 + 2, 10, 4, false);
    // The clip from 08:00:02 asks for 10 seconds but ends when the recording does, after two
    // seconds of 4 slots each.
    EXPECT_EQ(shortClip.end, AviExportEnd::EndOfRecording);
    EXPECT_EQ(shortClip.framesWritten, 8);
    const nlohmann::json streams = test::ProbeStreams(shortClip.path, m_dir.Path());
    ASSERT_NE(Stream(streams, "video"), nullptr);
    EXPECT_EQ((*Stream(streams, "video"))["nb_read_frames"], "8");

    // Channel 3 has no stretch: the export must give a message and leave no file.
    const AviExportResult none = Export(3, k0800, 5, 5, false);
    EXPECT_EQ(none.end, AviExportEnd::NoRecording);
    EXPECT_FALSE(none.message.empty());
    EXPECT_FALSE(fs::exists(none.path));
}

TEST_F(AviExportTest, AClipStartingBeforeItsRecordingShowsTheFirstPictureUntilItBegins)
{
    // Channel 2 records from 08:00:10; the clip starts a second earlier.
    const AviExportResult r = Export(1, k0800 + 9, 2, 5, false);
    // From 08:00:09 the first second has no recording of its own, yet all five of its slots are
    // filled.
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    EXPECT_EQ(r.framesWritten, 10) << "every slot of both seconds";
    const std::int64_t first = test::ReferencePictures(*m_mgr, 1).begin()->first;
    // The first second repeats the first picture; after that, slot i shows the picture 200 * (i -
    // 5) ms later, so slot 7 shows first + 400.
    ExpectPictures(r.path, 1, 352, 240, 10, [first](std::size_t i) { return i < 5 ? first : first + std::int64_t(i - 5) * 200; });
}

TEST_F(AviExportTest, AClipStartingInsideAnMpeg4GroupDecodesFromItsKeyFrame)
{
    // MPEG-4 delta frames (type 8) lean on the frame before: the clip's first
    // frame, the sixth of its group, decodes right only after the five before.
    const AviExportResult r = Export(4, k0800 + 31, 1, 5, false);
    // One second at 5 fps from 08:00:31 covers recorded frames 5 to 9 of channel 4.
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    const auto reference = test::ReferencePictures(*m_mgr, 4);
    std::vector<std::int64_t> times;
    for (const auto& [time, picture] : reference)
        times.push_back(time);
    // At least 10 recorded pictures are needed for times[5] to times[9] to exist.
    ASSERT_GE(times.size(), 10u);
    // Decoded from the wrong reference the pictures come out near 31 dB.
    ExpectPictures(r.path, 4, 352, 240, 5, [&times](std::size_t i) { return times[5 + i]; }, 36.0);
}

TEST_F(AviExportTest, AClipStartingOnAStandaloneFrameDecodesFromTheIntraFrameBefore)
{
    // A standalone frame (type 34) neither uses nor sets the reference
    // planes: the inter frames after it lean on the intra frame before it.
    const AviExportResult r = Export(5, k0800 + 41, 1, 5, false);
    // Channel 5's sixth recorded frame is its standalone one, and the clip starts on it.
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    std::vector<std::int64_t> times;
    for (const auto& [time, picture] : test::ReferencePictures(*m_mgr, 5))
        times.push_back(time);
    ASSERT_GE(times.size(), 10u);
    // The sixth frame of the group, the standalone one, fills the first slot.
    ExpectPictures(r.path, 5, 352, 240, 5, [&times](std::size_t i) { return times[5 + i]; }, 36.0);
}

TEST_F(AviExportTest, LackOfSpaceClosingAndQuittingEndTheExport)
{
    // Space for two seconds: the clip keeps them and reads completely.
    int calls = 0;
    // The first two free-space queries report 1 GiB (1 << 30 bytes); later ones report 100 KiB
    // (102400 bytes). The export therefore ends after two of its three seconds.
    m_freeBytes = [&calls](const std::string&) { return ++calls <= 2 ? std::uint64_t{1} << 30 : std::uint64_t{100} << 10; };
    const AviExportResult full = Export(0, k0800, 3, 5, true);
    EXPECT_EQ(full.end, AviExportEnd::OutOfSpace);
    EXPECT_EQ(full.result, 0);
    EXPECT_EQ(full.message, "Target drive is full. Insert new media");
    const nlohmann::json streams = test::ProbeStreams(full.path, m_dir.Path());
    ASSERT_FALSE(streams.empty());
    // Two seconds at 5 fps: the 10 frames written before space ran out stay readable.
    EXPECT_EQ((*Stream(streams, "video"))["nb_read_frames"], "10");
    // Later exports go back to the export's own free-space query.
    m_freeBytes = nullptr;

    TestProgress closing;
    // Closed turns true after the fifth position: five frames, positions 0 to 4, range 15 (3 s at
    // 5 fps). The clip is kept with result 1 and End is called.
    closing.closeAfter = 5;
    const AviExportResult closed = Export(0, k0800, 3, 5, false, &closing);
    EXPECT_EQ(closed.end, AviExportEnd::Closed);
    EXPECT_EQ(closed.result, 1);
    EXPECT_EQ(closed.framesWritten, 5);
    EXPECT_TRUE(fs::exists(closed.path));
    EXPECT_EQ(closing.title, "Make AVI File");
    EXPECT_EQ(closing.range, 15);
    EXPECT_EQ(closing.positions, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(closing.ended);

    TestProgress quitting;
    // Quitting after seven positions gives result 0, and the partly written clip is deleted.
    quitting.quitAfter = 7;
    const AviExportResult quit = Export(0, k0800, 3, 5, false, &quitting);
    EXPECT_EQ(quit.end, AviExportEnd::Quit);
    EXPECT_EQ(quit.result, 0);
    EXPECT_FALSE(fs::exists(quit.path)) << "a quit export deletes its clip";
}

// Names are date_ChNN_NNN.avi, with NN the channel plus one and NNN counting up past names that
// exist. With 000 to 998 all taken, the name becomes error.avi in the folder. Other channels count
// on their own.
TEST_F(AviExportTest, NamesCountUpAndFallBackToErrorAvi)
{
    const fs::path folder = m_dir / "names";
    fs::create_directories(folder);
    const CivilDate day{2024, 3, 5};
    EXPECT_EQ(fs::path(AviFileName(folder.string(), day, 4)).filename(), "20240305_Ch05_000.avi");
    for (int i = 0; i <= 998; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "20240305_Ch05_%03d.avi", i);
        std::ofstream(folder / name) << "x";
        if (i == 1)
            EXPECT_EQ(fs::path(AviFileName(folder.string(), day, 4)).filename(), "20240305_Ch05_002.avi");
    }
    EXPECT_EQ(AviFileName(folder.string(), day, 4), (folder / "error.avi").string());
    EXPECT_EQ(fs::path(AviFileName(folder.string(), day, 5)).filename(), "20240305_Ch06_000.avi");
}

TEST_F(AviExportTest, BadRequestsAndTargetsGetTheirMessages)
{
    struct Case {
        int seconds, fps;
        const char* message;
    };
    // A duration of 0 or less and a frame rate outside 1 to 20 are refused; an empty message means
    // the request is accepted.
    for (const Case c : {Case{0, 5, "Invalid duration"}, Case{-3, 5, "Invalid duration"}, Case{5, 0, "Invalid fps"},
                         Case{5, 21, "Invalid fps"}, Case{1, 1, ""}, Case{60, 20, ""}}) {
        AviExportRequest r;
        r.durationSeconds = c.seconds;
        r.frameRate = c.fps;
        EXPECT_EQ(CheckAviRequest(r), c.message) << c.seconds << " s at " << c.fps;
    }
    // The target check on a writable folder passes and leaves nothing in it.
    EXPECT_EQ(CheckAviTarget((m_dir / "clips").string()), "");
    EXPECT_TRUE(fs::is_empty(m_dir / "clips")) << "the write test leaves nothing behind";
    std::ofstream(m_dir / "plain-file") << "x";
    const std::string notAFolder = (m_dir / "plain-file").string();
    EXPECT_EQ(CheckAviTarget(notAFolder), "Check target drive,Please!!");
    // With the free-space query returning 0, the expected message for the same path is the
    // full-drive one.
    EXPECT_EQ(CheckAviTarget(notAFolder, [](const std::string&) { return std::uint64_t{0}; }),
              "Target drive is full. Insert new media");
}

TEST_F(AviExportTest, RequestsAndTargetsItCannotServeGetAResultAndNoFile)
{
    const fs::path clips = m_dir / "clips";
    std::ofstream(m_dir / "plain-file") << "x";
    std::ofstream(clips / "kept.avi") << "the user's own file";
    // A file name of 300 characters.
    const std::string longName = (clips / (std::string(300, 'n') + ".avi")).string();
    struct Case {
        const char* what;
        int channel, seconds, fps;
        std::string path;
        AviExportEnd end;
        const char* message;
        // Every case starts at k0800 except the last.
        std::int64_t start = k0800;
    };
    const std::string refusedTarget = "Check target drive,Please!!";
    // Each case must end with no frames written and the given end. A null message accepts any
    // non-empty one, and Refused must also give result 0.
    const Case cases[] = {
        {"no frame rate", 0, 2, 0, (clips / "a.avi").string(), AviExportEnd::Refused, "Invalid fps"},
        {"too high a frame rate", 0, 2, 21, (clips / "a.avi").string(), AviExportEnd::Refused, "Invalid fps"},
        {"no duration", 0, 0, 5, (clips / "a.avi").string(), AviExportEnd::Refused, "Invalid duration"},
        {"a negative duration", 0, -1, 5, (clips / "a.avi").string(), AviExportEnd::Refused, "Invalid duration"},
        {"no path", 0, 1, 5, "", AviExportEnd::Refused, refusedTarget.c_str()},
        {"a missing folder", 0, 1, 5, (m_dir / "missing" / "a.avi").string(), AviExportEnd::Refused, refusedTarget.c_str()},
        {"a folder that is a file", 0, 1, 5, (m_dir / "plain-file" / "a.avi").string(), AviExportEnd::Refused,
         refusedTarget.c_str()},
        {"a name too long", 0, 1, 5, longName, AviExportEnd::Refused, refusedTarget.c_str()},
        {"an existing file", 0, 1, 5, (clips / "kept.avi").string(), AviExportEnd::Refused, refusedTarget.c_str()},
        {"channel 17", 16, 1, 5, (clips / "a.avi").string(), AviExportEnd::NoRecording, nullptr},
        {"channel 0 less one", -1, 1, 5, (clips / "a.avi").string(), AviExportEnd::NoRecording, nullptr},
        {"a start beyond the calendar", 0, 1, 5, (clips / "a.avi").string(), AviExportEnd::Refused, "Invalid start time",
         std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AviExportRequest r;
        r.channel = c.channel;
        r.startTime = c.start;
        r.durationSeconds = c.seconds;
        r.frameRate = c.fps;
        TestProgress progress;
        const AviExportResult result = MakeAviFile(*m_mgr, c.path, r, progress);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.framesWritten, 0);
        if (c.message)
            EXPECT_EQ(result.message, c.message);
        else
            EXPECT_FALSE(result.message.empty());
        if (c.end == AviExportEnd::Refused)
            EXPECT_EQ(result.result, 0);
    }
    // After all cases, kept.avi must be unchanged, the clips folder must hold only it, and the
    // missing folder must not have been created.
    std::ifstream kept(clips / "kept.avi");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the user's own file") << "an existing file is never replaced or removed";
    EXPECT_EQ(std::distance(fs::directory_iterator(clips), fs::directory_iterator()), 1) << "no clip was left behind";
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    // The longest duration asked for ends with the recording, three seconds in.
    const AviExportResult longest = Export(0, k0800, std::numeric_limits<int>::max(), 20, false);
    // INT_MAX seconds ends with the recording: 3 seconds at 20 fps is 60 frames.
    EXPECT_EQ(longest.end, AviExportEnd::EndOfRecording);
    EXPECT_EQ(longest.framesWritten, 60);
}

TEST_F(AviExportTest, CaptionsFollowTheDateOrder)
{
    // Captions are "Camera" with the channel plus one, the date in the chosen order, and the time
    // fields without zero padding, as in 8:0:7.
    const LocalFields when = ToLocalFields(k0800 + 7);
    EXPECT_EQ(AviCaption(0, when, DateOrder::YearMonthDay), "Camera 1 : 2024/3/5 - 8:0:7");
    EXPECT_EQ(AviCaption(15, when, DateOrder::MonthDayYear), "Camera 16 : 3/5/2024 - 8:0:7");
    EXPECT_EQ(AviCaption(2, when, DateOrder::DayMonthYear), "Camera 3 : 5/3/2024 - 8:0:7");
}

} // namespace
} // namespace orvel
