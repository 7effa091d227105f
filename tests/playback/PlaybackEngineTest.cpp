// The playback engine on simulator backups, judged through the recording
// sink: what each tick, seek and step presents, and where play stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

#include "playback/PlaybackEngine.h"
#include "playback/RecordingSink.h"
#include "tests/common/HandMadeBackup.h"
#include "tests/common/ReferencePictures.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

using Event = RecordingSink::Event;
constexpr std::int64_t k0800 = 1709625600;   // 2024-03-05 08:00:00 (tests run with TZ=UTC)
constexpr std::int64_t kMs0800 = k0800 * 1000;

std::string Stretch(int n, const std::string& start, const std::string& duration, const std::string& channels,
                    const std::string& rate, const std::string& extra = "")
{
    return "[Stretch" + std::to_string(n) + "]\nStart=2024-03-05 " + start + "\nDuration=" + duration +
           "\nChannels=" + channels + "\nRate=" + rate + "\n" + extra;
}

class PlaybackEngineTest : public test::ScenarioBackup {
protected:
    void Open(const std::string& scenario, bool keepPictures = false)
    {
        Make(scenario);
        m_sink = std::make_unique<RecordingSink>(1, keepPictures);
        m_engine = std::make_unique<PlaybackEngine>(*m_mgr, *m_sink);
    }

    // Runs ticks until the engine stops play or limit ticks have run; the
    // frames of each tick, and the position after it.
    struct Tick {
        std::vector<Event> frames;
        std::int64_t position = 0;
        int skipAfter = 0;
    };
    std::vector<Tick> Play(PlayMode mode, std::uint16_t mask, int speed, int limit)
    {
        m_sink->SetSpeed(speed);
        std::vector<Tick> ticks;
        for (int i = 0; i < limit && m_sink->EndOfDataStops() == 0; ++i) {
            const std::size_t before = m_sink->Events().size();
            m_engine->Tick(mode, mask);
            Tick t;
            for (Event& e : m_sink->Events(before))
                if (!e.stop)
                    t.frames.push_back(std::move(e));
            t.position = m_engine->PlayPositionMs();
            t.skipAfter = m_engine->SkipCounter();
            ticks.push_back(std::move(t));
        }
        return ticks;
    }

    std::vector<Event> FramesSince(std::size_t first)
    {
        std::vector<Event> frames;
        for (Event& e : m_sink->Events(first))
            if (!e.stop)
                frames.push_back(std::move(e));
        return frames;
    }

    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<PlaybackEngine> m_engine;
};

TEST_F(PlaybackEngineTest, FramesEvery40MsShowWithinOneTickAndATenSecondGapIsCrossedInOne)
{
    Open("[Backup]\nBlocksPerFile=64\n" + Stretch(1, "08:00:00", "2", "0", "25") + Stretch(2, "08:00:12", "2", "0", "25"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    ASSERT_EQ(m_sink->Frames().size(), 1u);
    EXPECT_EQ(m_sink->Frames()[0].record.PositionMs(), kMs0800);

    const std::vector<Tick> ticks = Play(PlayMode::Play, 0x1, 1, 1000);
    ASSERT_EQ(m_sink->EndOfDataStops(), 1) << "play ends with the day's data";
    std::vector<std::int64_t> shown{kMs0800};
    int lastTickOfFirstStretch = -1;
    int firstTickOfSecond = -1;
    for (std::size_t k = 0; k < ticks.size(); ++k)
        for (const Event& e : ticks[k].frames) {
            const std::int64_t t = e.record.PositionMs();
            shown.push_back(t);
            if (t < kMs0800 + 10'000)
                lastTickOfFirstStretch = static_cast<int>(k);
            else if (firstTickOfSecond < 0)
                firstTickOfSecond = static_cast<int>(k);
            // Due at most one tick ago: never early, never a tick late.
            EXPECT_LE(t, ticks[k].position);
            EXPECT_GT(t, ticks[k].position - 33) << "frame at +" << t - kMs0800 << " ms";
        }
    ASSERT_EQ(shown.size(), 100u) << "every frame of both stretches is shown";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown[50], kMs0800 + 12'000);
    EXPECT_EQ(firstTickOfSecond, lastTickOfFirstStretch + 1) << "the gap costs one tick";
}

TEST_F(PlaybackEngineTest, ASparseRecordingShowsEveryFrameAndNotAllInOneTick)
{
    // One frame every 10 s: each tick jumps the gap to the next frame only.
    Open(Stretch(1, "08:00:00", "60", "0", "0.1"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    const std::vector<Tick> ticks = Play(PlayMode::Play, 0x1, 1, 100);
    ASSERT_EQ(ticks.size(), 5u) << "the tick that shows the last frame finds no more and stops";
    for (std::size_t k = 0; k < 5; ++k) {
        ASSERT_EQ(ticks[k].frames.size(), 1u) << "tick " << k + 1;
        EXPECT_EQ(ticks[k].frames[0].record.PositionMs(), kMs0800 + 10'000 * std::int64_t(k + 1));
    }
    EXPECT_EQ(m_sink->EndOfDataStops(), 1);
    EXPECT_EQ(m_sink->Frames().size(), 6u);
}

TEST_F(PlaybackEngineTest, FourChannelsAtSpeedTenNeverFreezeLongerThanTheLaggingRuleAllows)
{
    Open(Stretch(1, "08:00:00", "60", "0-3", "25", "FrameKinds=I\n"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0xF);
    const std::vector<Tick> ticks = Play(PlayMode::Play, 0xF, 10, 1000);
    constexpr std::int64_t d = 330, n = 4;
    std::map<int, std::vector<std::int64_t>> byChannel;
    std::size_t mostInATick = 0;
    for (const Tick& t : ticks) {
        mostInATick = std::max(mostInATick, t.frames.size());
        for (const Event& e : t.frames)
            byChannel[e.channel].push_back(e.record.PositionMs());
    }
    EXPECT_GT(mostInATick, 1u) << "lagging channels are decoded beside the first due frame";
    EXPECT_LE(mostInATick, std::size_t{1 + n}) << "at most one frame per lagging channel";
    ASSERT_EQ(byChannel.size(), 4u);
    for (const auto& [channel, times] : byChannel) {
        ASSERT_GT(times.size(), 10u);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i] - times[i - 1], 4 * n * d + d) << "channel " << channel << " froze at +" << times[i - 1] - kMs0800;
    }
}

TEST_F(PlaybackEngineTest, LargePicturesMakeTheNextTicksSkip)
{
    const std::string kinds = "FrameKinds=I\n";
    Open(Stretch(1, "08:00:00", "2", "0", "25", kinds + "PictureSize=704x480\n") +
         Stretch(2, "08:00:03", "2", "0", "25", kinds + "PictureSize=640x240\n") +
         Stretch(3, "08:00:06", "2", "0", "25", kinds + "PictureSize=352x240\n"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    const std::vector<Tick> ticks = Play(PlayMode::Play, 0x1, 1, 1000);
    const std::map<int, int> expectedSkips = {{704, 3}, {640, 1}, {352, 0}};
    std::map<int, int> seen;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        if (ticks[k].frames.empty())
            continue;
        const Event& e = ticks[k].frames.back();
        const int skips = expectedSkips.at(e.width);
        ++seen[e.width];
        EXPECT_EQ(ticks[k].skipAfter, skips) << e.width << "x" << e.height;
        // The skipped ticks decode nothing although frames fall due every 40 ms.
        for (int s = 1; s <= skips && k + static_cast<std::size_t>(s) < ticks.size(); ++s)
            EXPECT_TRUE(ticks[k + static_cast<std::size_t>(s)].frames.empty());
    }
    EXPECT_GT(seen[704], 5);
    EXPECT_GT(seen[640], 5);
    EXPECT_GT(seen[352], 40) << "small pictures: every frame";
}

TEST_F(PlaybackEngineTest, ForwardAndBackwardPlayStopAtTheEndsOfTheDaysData)
{
    Open(Stretch(1, "08:00:00", "3", "0", "25"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    Play(PlayMode::Play, 0x1, 10, 100);
    EXPECT_EQ(m_sink->EndOfDataStops(), 1);
    const std::vector<Event> forward = m_sink->Frames();
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end(),
                               [](const Event& a, const Event& b) { return a.record.PositionMs() < b.record.PositionMs(); }));

    m_sink->Clear();
    m_engine->GoToLast(0x1);
    ASSERT_EQ(m_sink->Frames().size(), 1u);
    EXPECT_EQ(m_sink->Frames()[0].record.PositionMs(), kMs0800 + 2960) << "the day's last frame";
    Play(PlayMode::BackPlay, 0x1, 10, 100);
    EXPECT_EQ(m_sink->EndOfDataStops(), 1);
    const std::vector<Event> backward = m_sink->Frames();
    ASSERT_GT(backward.size(), 3u);
    EXPECT_TRUE(std::is_sorted(backward.rbegin(), backward.rend(),
                               [](const Event& a, const Event& b) { return a.record.PositionMs() < b.record.PositionMs(); }));
    EXPECT_LE(backward.back().record.PositionMs(), kMs0800 + 330) << "back play reaches the first frames";
}

TEST_F(PlaybackEngineTest, DeltaFramesAfterAPassedOverKeyFrameArePrimedFirst)
{
    Open(Stretch(1, "08:00:00", "10", "0", "25", "FrameKinds=IPPPPPPPPP\n"), true);
    const auto reference = test::ReferencePictures(*m_mgr, 0);
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    Play(PlayMode::Play, 0x1, 10, 1000);
    const std::vector<Event> frames = m_sink->Frames();
    ASSERT_GT(frames.size(), 20u);
    int primedAfterPassedKey = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t t = frames[i].record.PositionMs();
        ASSERT_TRUE(reference.count(t));
        EXPECT_TRUE(frames[i].pixels == reference.at(t)) << "picture at +" << t - kMs0800 << " ms";
        // A key frame (every 400 ms) lay between the last shown frame and this delta frame.
        if (i > 0 && frames[i].record.frameType == 33 && (t - kMs0800) / 400 > (frames[i - 1].record.PositionMs() - kMs0800) / 400)
            ++primedAfterPassedKey;
    }
    EXPECT_GT(primedAfterPassedKey, 5);
}

TEST_F(PlaybackEngineTest, InterFramesAfterAStandaloneFrameAtTheSeekArePrimedFirst)
{
    // The seek lands on a standalone frame (type 34), which sets no reference
    // planes: the inter frames after it need the intra frame before it.
    Open(Stretch(1, "08:00:59", "3", "0", "5", "FrameKinds=IPPPPSPPPP\n"), true);
    const auto reference = test::ReferencePictures(*m_mgr, 0);
    m_engine->Seek(2024, 3, 5, 8, 1, 0x1);
    ASSERT_EQ(m_sink->Frames().size(), 1u);
    ASSERT_EQ(m_sink->Frames()[0].record.frameType, 34);
    Play(PlayMode::Play, 0x1, 1, 30);
    const std::vector<Event> frames = m_sink->Frames();
    ASSERT_GE(frames.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int64_t t = frames[i].record.PositionMs();
        ASSERT_TRUE(reference.count(t));
        EXPECT_TRUE(frames[i].pixels == reference.at(t)) << "type " << int{frames[i].record.frameType} << " at +"
                                                          << t - kMs0800 << " ms";
    }
}

TEST_F(PlaybackEngineTest, ADeltaFrameWithoutAKeyFrameInItsBlockIsNotShown)
{
    // Six frames a block: the key frame of 08:01:00 lies many blocks back;
    // the next one comes at 08:01:20.
    Open("[Backup]\nFrameBytes=300000\n" +
         Stretch(1, "08:00:00", "100", "0", "1", "FrameKinds=I" + std::string(39, 'P') + "\n"));
    m_engine->Seek(2024, 3, 5, 8, 1, 0x1);
    const std::vector<Event> frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].record.PositionMs(), kMs0800 + 80'000);
    EXPECT_EQ(frames[0].record.frameType, 32);
}

// Motion-JPEG channels: key frames are type 1, the frames between them type 16.
struct RestrictedCase {
    const char* name;
    PlayMode mode;
    int speed;
    std::uint16_t mask;
    bool type16Shown;
};
const RestrictedCase kRestrictedCases[] = {
    {"one channel at speed 1", PlayMode::Play, 1, 0x1, true},
    {"two channels at speed 1", PlayMode::Play, 1, 0x3, false},
    {"one channel at speed 2", PlayMode::Play, 2, 0x1, false},
    {"one channel, fast play at speed 1", PlayMode::FastPlay, 1, 0x1, true},
    {"one channel, fast play at speed 2", PlayMode::FastPlay, 2, 0x1, false},
    {"one channel, back play", PlayMode::BackPlay, 1, 0x1, false},
};

TEST_F(PlaybackEngineTest, RestrictedFramesFollowTheirRules)
{
    Open(Stretch(1, "08:00:00", "2", "0,1", "25", "Codec=mjpg\nFrameKinds=IPPP\n"));
    for (const RestrictedCase& c : kRestrictedCases) {
        m_sink->Clear();
        if (c.mode == PlayMode::BackPlay)
            m_engine->GoToLast(c.mask);
        else
            m_engine->Seek(2024, 3, 5, 8, 0, c.mask);
        Play(c.mode, c.mask, c.speed, 200);
        const std::vector<Event> frames = m_sink->Frames();
        ASSERT_GT(frames.size(), 5u) << c.name;
        const bool any16 = std::any_of(frames.begin(), frames.end(), [](const Event& e) { return e.record.frameType == 16; });
        EXPECT_EQ(any16, c.type16Shown) << c.name;
    }

    // Next frame shows them; previous frame and the seek never do.
    m_sink->Clear();
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    for (int i = 0; i < 6; ++i)
        m_engine->StepForward(0x1);
    std::vector<Event> frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0].record.frameType, 1);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const Event& e) { return e.record.frameType == 16; }), 5);
    m_sink->Clear();
    for (int i = 0; i < 5; ++i)
        m_engine->StepBackward(0x1);
    frames = m_sink->Frames();
    ASSERT_FALSE(frames.empty());
    for (const Event& e : frames)
        EXPECT_EQ(e.record.frameType, 1);
}

TEST_F(PlaybackEngineTest, NextFrameOnFourChannelsShowsOneFrameOfEach)
{
    Open(Stretch(1, "08:00:00", "10", "0-3", "5"));
    m_engine->Seek(2024, 3, 5, 8, 0, 0xF);
    std::map<int, std::int64_t> last;
    for (const Event& e : m_sink->Frames())
        last[e.channel] = e.record.PositionMs();
    ASSERT_EQ(last.size(), 4u);
    for (int step = 0; step < 5; ++step) {
        const std::size_t before = m_sink->Events().size();
        m_engine->StepForward(0xF);
        const std::vector<Event> frames = FramesSince(before);
        ASSERT_EQ(frames.size(), 4u) << "step " << step;
        for (const Event& e : frames) {
            EXPECT_GT(e.record.PositionMs(), last[e.channel]) << "channel " << e.channel << " moved on";
            last[e.channel] = e.record.PositionMs();
        }
        EXPECT_EQ(m_engine->PlayPositionMs(), frames.back().record.PositionMs());
    }
}

TEST_F(PlaybackEngineTest, SeekPastTheDaysLastRecordingShowsTheLatestLastMinute)
{
    Open(Stretch(1, "08:00:00", "120", "0,1", "1") + Stretch(2, "09:00:00", "30", "1", "1"));
    struct Case {
        std::uint16_t mask;
        int channel;
        std::int64_t at;   // the channel's last minute record
    };
    for (const Case c : {Case{0x3, 1, k0800 + 3600}, Case{0x1, 0, k0800 + 60}}) {
        m_sink->Clear();
        m_engine->Seek(2024, 3, 5, 23, 0, c.mask);
        const std::vector<Event> frames = m_sink->Frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].channel, c.channel);
        EXPECT_EQ(frames[0].record.time, c.at);
        EXPECT_TRUE(m_engine->PositionValid());
    }
}

TEST_F(PlaybackEngineTest, PlayAndStepsCrossBlocksAndDataFilesBothWays)
{
    // About ten frames a block, two blocks a file: 80 frames over four files.
    Open("[Backup]\nBlocksPerFile=2\nFrameBytes=190000\n" + Stretch(1, "08:00:00", "40", "0", "2"));
    ASSERT_GE(m_mgr->FileList().Count(), 4);
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    Play(PlayMode::Play, 0x1, 10, 1000);
    std::vector<Event> frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 80u) << "at two frames a second every frame falls in a tick of its own";
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].record.PositionMs(), kMs0800 + 500 * static_cast<std::int64_t>(i));

    m_sink->Clear();
    m_engine->GoToLast(0x1);
    Play(PlayMode::BackPlay, 0x1, 10, 1000);
    frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 80u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].record.PositionMs(), kMs0800 + 39'500 - 500 * static_cast<std::int64_t>(i));

    m_sink->Clear();
    m_engine->Seek(2024, 3, 5, 8, 0, 0x1);
    for (int i = 0; i < 85; ++i)
        m_engine->StepForward(0x1);
    frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 80u);
    EXPECT_EQ(frames.back().record.PositionMs(), kMs0800 + 39'500);
    EXPECT_GE(m_sink->EndOfDataStops(), 1) << "next frame at the end stops play";
    m_sink->Clear();
    for (int i = 0; i < 85; ++i)
        m_engine->StepBackward(0x1);
    frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 79u) << "every frame before the one on screen";
    EXPECT_EQ(frames.front().record.PositionMs(), kMs0800 + 39'000);
    EXPECT_EQ(frames.back().record.PositionMs(), kMs0800);
}

TEST_F(PlaybackEngineTest, GoingBackShowsEachPictureAsRecordedAcrossKeyFrames)
{
    // Key frames every 400 ms: going back past one, the delta frames before
    // it lean on the key frame before them, not on the one after.
    Open(Stretch(1, "08:00:00", "3", "0,1", "25", "FrameKinds=IPPPPPPPPP\n"), true);
    const std::map<int, std::map<std::int64_t, std::vector<std::uint8_t>>> reference = {
        {0, test::ReferencePictures(*m_mgr, 0)}, {1, test::ReferencePictures(*m_mgr, 1)}};
    const auto expectRecorded = [&](const char* how) {
        for (const Event& e : m_sink->Frames()) {
            const std::int64_t t = e.record.PositionMs();
            EXPECT_TRUE(e.pixels == reference.at(e.channel).at(t))
                << how << ": channel " << e.channel << " at +" << t - kMs0800 << " ms, type " << int(e.record.frameType);
        }
    };
    m_engine->Seek(2024, 3, 5, 8, 0, 0x3);
    for (int i = 0; i < 25; ++i)
        m_engine->StepForward(0x3);
    m_sink->Clear();
    for (int i = 0; i < 30; ++i)
        m_engine->StepBackward(0x3);
    EXPECT_EQ(m_sink->Frames().size(), 50u) << "25 steps back to the first frames, two channels a step";
    expectRecorded("previous frame");

    m_sink->Clear();
    m_engine->GoToLast(0x3);
    Play(PlayMode::BackPlay, 0x3, 1, 1000);
    EXPECT_EQ(m_sink->EndOfDataStops(), 1);
    EXPECT_GT(m_sink->Frames().size(), 50u);
    expectRecorded("back play");
}

TEST_F(PlaybackEngineTest, ASeekRightAfterADayChangeSeesThatDaysRecords)
{
    Open(Stretch(1, "08:00:00", "5", "0", "1") +
         "[Stretch2]\nStart=2024-03-06 08:00:00\nDuration=5\nChannels=0\nRate=1\nNewFile=1\n");
    // The calendar's pick loads the day in the background (it begins a file).
    ASSERT_EQ(m_mgr->LoadDayLists(CivilDate{2024, 3, 6}), 1);
    m_engine->Seek(2024, 3, 6, 0, 0, 0x1);
    const std::vector<Event> frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].record.PositionMs(), kMs0800 + 86'400'000);
}

TEST_F(PlaybackEngineTest, ASeekInPictureModeLoadsTheEnginesOwnDay)
{
    Open(Stretch(1, "08:00:00", "5", "0", "1") + "[Stretch2]\nStart=2024-03-06 08:00:00\nDuration=5\nChannels=0\nRate=1\n");
    // Picture mode's day loads fill the search lists; the engine's seek still needs its own.
    m_mgr->SetViewMode(ViewMode::Picture);
    m_engine->Seek(2024, 3, 6, 0, 0, 0x1);
    const std::vector<Event> frames = m_sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].record.PositionMs(), kMs0800 + 86'400'000);
    EXPECT_EQ(m_mgr->PlaybackDayLists()->SelectedDay(), (CivilDate{2024, 3, 6}));
}

TEST_F(PlaybackEngineTest, NothingHappensBeforeASeekOrOnADayWithoutData)
{
    Open(Stretch(1, "08:00:00", "5", "0", "1"));
    m_engine->Tick(PlayMode::Play, 0x1);
    m_engine->StepForward(0x1);
    m_engine->Seek(2024, 3, 7, 8, 0, 0x1);
    EXPECT_FALSE(m_engine->PositionValid());
    EXPECT_TRUE(m_sink->Events().empty());
    m_engine->Seek(2024, 3, 5, 8, 0, 0x2);   // a channel without recordings
    EXPECT_TRUE(m_sink->Events().empty());
}

// Steps over hand-made recordings in which channels share instants or record
// at rates of their own: what each step shows must follow from the frames the
// channels show before it.
struct StepCase {
    const char* name;
    std::vector<test::ChannelRecording> channels;
    std::uint16_t mask;
    int perBlock;   // frames a block; a block must span more than a second, or
                    // the minute index passes it over as the recorder's does
    int perFile;    // blocks a data file
};

constexpr std::int64_t kStepStart = kMs0800 + 50'000;   // 08:00:50
constexpr std::int64_t kStepEnd = kMs0800 + 70'000;     // 08:01:10

std::vector<test::ChannelRecording> Together(std::initializer_list<int> channels)
{
    std::vector<test::ChannelRecording> out;
    for (int c : channels)
        out.push_back({c, kStepStart, 250});
    return out;
}

const std::vector<test::ChannelRecording> kMixedRates = {
    {0, kStepStart, 250}, {1, kStepStart, 1000}, {2, kStepStart + 100, 500}};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

const StepCase kStepCases[] = {
    {"SameInstants", Together({0, 1, 2}), 0x7, 1000, 1},
    {"SameInstantsAcrossBlocksAndFiles", Together({0, 1, 2}), 0x7, 13, 2},
    {"MixedRates", kMixedRates, 0x7, 1000, 1},
    {"MixedRatesAcrossBlocksAndFiles", kMixedRates, 0x7, 8, 3},
    {"ChannelsOutsideTheMaskBetween", Together({0, 1, 2, 3}), 0x5, 17, 2},
};

class PlaybackStepTest : public test::HandMadeBackup, public ::testing::WithParamInterface<StepCase> {
protected:
    void SetUp() override
    {
        const StepCase& c = GetParam();
        OpenFiles(test::RecordingFiles(c.channels, kStepEnd, c.perBlock, c.perFile));
        ASSERT_GT(m_mgr->FileList().Count(), c.perFile < 1000 / c.perBlock ? 1 : 0);
        for (const test::ChannelRecording& r : c.channels)
            for (std::int64_t t = r.firstMs; t < kStepEnd; t += r.intervalMs)
                m_times[r.channel].push_back(t);
        m_sink = std::make_unique<RecordingSink>();
        m_engine = std::make_unique<PlaybackEngine>(*m_mgr, *m_sink);
    }

    // What the engine presented from event index first on, by channel; a
    // channel shown twice fails the test.
    std::map<int, std::int64_t> Presented(std::size_t first) const
    {
        std::map<int, std::int64_t> shown;
        for (const Event& e : m_sink->Events(first)) {
            if (!e.stop) {
                EXPECT_TRUE(shown.emplace(e.channel, e.record.PositionMs()).second) << "channel " << e.channel << " twice";
            }
        }
        return shown;
    }

    // Each channel's frame before (after) the one it shows, where there is one.
    std::map<int, std::int64_t> Neighbours(const std::map<int, std::int64_t>& shown, bool previous) const
    {
        std::map<int, std::int64_t> out;
        for (const auto& [channel, t] : shown) {
            const std::vector<std::int64_t>& times = m_times.at(channel);
            const auto at = std::lower_bound(times.begin(), times.end(), t);
            if (previous && at != times.begin())
                out[channel] = *(at - 1);
            if (!previous && at != times.end() && at + 1 != times.end())
                out[channel] = *(at + 1);
        }
        return out;
    }

    std::map<int, std::int64_t> Step(bool back)
    {
        const std::size_t before = m_sink->Events().size();
        if (back)
            m_engine->StepBackward(GetParam().mask);
        else
            m_engine->StepForward(GetParam().mask);
        return Presented(before);
    }

    std::map<int, std::vector<std::int64_t>> m_times;
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<PlaybackEngine> m_engine;
};

TEST_P(PlaybackStepTest, PreviousFrameMovesEveryChannelBackByOneFrame)
{
    const std::uint16_t mask = GetParam().mask;
    m_engine->Seek(2024, 3, 5, 8, 1, mask);
    std::map<int, std::int64_t> shown = Presented(0);
    ASSERT_EQ(shown.size(), std::size_t(std::popcount(mask)));
    for (const auto& [channel, t] : shown)
        EXPECT_EQ(t, *std::lower_bound(m_times[channel].begin(), m_times[channel].end(), kMs0800 + 60'000));

    // Back to the first frames of the day, one frame of every channel a step.
    int steps = 0;
    for (;; ++steps) {
        ASSERT_LT(steps, 100);
        const std::map<int, std::int64_t> expected = Neighbours(shown, true);
        const std::int64_t position = m_engine->PlayPositionMs();
        const int index = m_engine->CurrentIndex();
        const FileKey file = m_engine->Reader().Key();
        const int block = m_engine->Reader().CurrentBlock();
        const std::map<int, std::int64_t> got = Step(true);
        ASSERT_EQ(got, expected) << "step " << steps + 1;
        if (got.empty()) {
            // At the first frames of the day: nothing shown, nothing changed.
            EXPECT_EQ(m_engine->PlayPositionMs(), position);
            EXPECT_EQ(m_engine->CurrentIndex(), index);
            EXPECT_EQ(m_engine->Reader().Key(), file);
            EXPECT_EQ(m_engine->Reader().CurrentBlock(), block);
            break;
        }
        EXPECT_EQ(m_engine->PlayPositionMs(),
                  std::max_element(got.begin(), got.end(), [](auto& a, auto& b) { return a.second < b.second; })->second)
            << "the position is the latest frame shown";
        for (const auto& [channel, t] : got)
            shown[channel] = t;
    }
    EXPECT_EQ(steps, 40) << "08:01:00 back to 08:00:50 at four frames a second";
    for (const auto& [channel, t] : shown)
        EXPECT_EQ(t, m_times[channel].front());

    // The next-frame step goes on from there without showing a frame again.
    const std::map<int, std::int64_t> next = Step(false);
    ASSERT_FALSE(next.empty());
    const std::map<int, std::int64_t> after = Neighbours(shown, false);
    for (const auto& [channel, t] : next)
        EXPECT_EQ(t, after.at(channel)) << "channel " << channel;
}

TEST_P(PlaybackStepTest, GoToLastShowsEveryChannelsLastFrameThenStepsBack)
{
    const std::uint16_t mask = GetParam().mask;
    m_engine->Seek(2024, 3, 5, 8, 1, mask);
    m_sink->Clear();
    m_engine->GoToLast(mask);
    std::map<int, std::int64_t> last;
    for (int c = 0; c < kChannelCount; ++c)
        if (mask & (1u << c))
            last[c] = m_times[c].back();
    const std::map<int, std::int64_t> shown = Presented(0);
    ASSERT_EQ(shown, last);
    EXPECT_EQ(Step(true), Neighbours(shown, true));
}

INSTANTIATE_TEST_SUITE_P(Recordings, PlaybackStepTest, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace orvel
