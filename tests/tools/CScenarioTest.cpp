/*
 * Tests ParseScenario, which reads a scenario text's Backup, Camera, CamName and numbered Stretch
 * sections into a Scenario. The tests cover reading every key, local start times following the
 * process's TZ, rejecting invalid values with an error that begins with the section and key, and
 * stretch numbering stopping at the first gap.
 */
#include "tools/simulator/CScenario.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace orvel::sim {
namespace {

// 2024-03-05 08:00:00 UTC in seconds since the epoch; local start times in these tests map to it
// because they run with TZ=UTC.
constexpr std::int64_t k20240305_0800Z = 1709625600;

TEST(CScenarioTest, ReadsEveryKey)
{
    const char* text = R"(
[Backup]
BlocksPerFile=8
FreeBlocks=2
FrameBytes=1500
PictureSize=704x480
Quality=90
ChromaFormat=0

[Camera]
Number=12
[CamName]
Cam00=Gate
Cam15=Back door

[Stretch1]
Start=2024-03-05 08:00:00
Duration=10m
Channels=0-3,7
Event=NORMAL
Rate=1
Audio=0,1

[Stretch2]
Start=2024-03-05T10:00:00Z
End=2024-03-05T10:05:00Z
Channels=all
Event=MOTION|SENSOR
Rate=0.5
NewFile=1
FrameKinds=ispp
Rotated=1

[Stretch3]
Start=@1709640000
Duration=90
Channels=15
Event=4|8
Codec=Field
PictureSize=640x480
FrameKinds=IPR

[Stretch4]
Start=@1709640100
Duration=10
Channels=1
Codec=mjpg
PictureSize=360x240
Rotated=1
)";
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, s, error)) << error;   // the tests run with TZ=UTC
    EXPECT_EQ(s.blocksPerFile, 8);
    EXPECT_EQ(s.freeBlocks, 2);
    EXPECT_EQ(s.frameBytes, 1500u);
    EXPECT_EQ(s.pictureWidth, 704);
    EXPECT_EQ(s.pictureHeight, 480);
    EXPECT_EQ(s.quality, 90);
    EXPECT_EQ(s.chromaFormat, 0);
    EXPECT_EQ(s.cameraNumber, 12);
    EXPECT_EQ(s.cameraNames[0], "Gate");
    EXPECT_EQ(s.cameraNames[15], "Back door");
    EXPECT_FALSE(s.cameraNames[1].has_value());
    ASSERT_EQ(s.stretches.size(), 4u);

    const Stretch& a = s.stretches[0];
    EXPECT_EQ(a.start, k20240305_0800Z);
    EXPECT_EQ(a.end, k20240305_0800Z + 600);
    // Channels=0-3,7 sets bits 0 to 3 and 7: 0x0F | 0x80 = 0x8F.
    EXPECT_EQ(a.channels, 0x008F);
    EXPECT_EQ(a.audioChannels, 0x0003);
    EXPECT_EQ(a.eventFlags, EventFlags::Normal);
    EXPECT_DOUBLE_EQ(a.framesPerSecond, 1.0);
    EXPECT_FALSE(a.newFile);
    // Without FrameKinds, a channel gets an intra frame first and on every 10th frame.
    EXPECT_EQ(a.frameKinds, "IPPPPPPPPP");
    EXPECT_FALSE(a.rotated);

    const Stretch& b = s.stretches[1];
    // 10:00Z is two hours after 08:00Z, so start is +7200 and the 10:05Z end is +7500.
    EXPECT_EQ(b.start, k20240305_0800Z + 7200);
    EXPECT_EQ(b.end, k20240305_0800Z + 7500);
    EXPECT_EQ(b.channels, 0xFFFF);
    EXPECT_EQ(b.eventFlags, 6);
    EXPECT_DOUBLE_EQ(b.framesPerSecond, 0.5);
    EXPECT_TRUE(b.newFile);
    // FrameKinds in lower case is accepted and stored in upper case.
    EXPECT_EQ(b.frameKinds, "ISPP");
    EXPECT_TRUE(b.rotated);

    const Stretch& c = s.stretches[2];
    EXPECT_EQ(c.start, 1709640000);
    EXPECT_EQ(c.end, 1709640090);
    // Numeric flags combine by OR: 4|8 = 12.
    EXPECT_EQ(c.eventFlags, 12);
    EXPECT_EQ(c.audioChannels, 0);
    EXPECT_EQ(c.codec, StretchCodec::Field);
    EXPECT_EQ(c.frameKinds, "IPR");
    // The stretch's own PictureSize overrides the backup's 704x480.
    EXPECT_EQ(s.WidthOf(c), 640);
    EXPECT_EQ(s.HeightOf(c), 480);

    const Stretch& d = s.stretches[3];
    EXPECT_EQ(d.codec, StretchCodec::Mjpg);
    EXPECT_TRUE(d.rotated);
    EXPECT_EQ(s.WidthOf(d), 360);   // not the own codec's: no 16-pixel rule
    EXPECT_EQ(a.codec, StretchCodec::Own);
    EXPECT_EQ(s.WidthOf(a), 704);
}

// Sets a zone that is UTC+1 in March, parses, and restores the old TZ, or unsets it, before any
// assertion, so a failed check cannot leave the process in the changed zone.
TEST(CScenarioTest, LocalTimesFollowTheProcessTimeZone)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();

    Scenario s;
    std::string error;
    const bool ok = ParseScenario("[Stretch1]\nStart=2024-03-05 09:00:00\nDuration=1\nChannels=0\n"
                                  // The hour 02:00-03:00 of 27 October happens twice: both by UTC.
                                  "[Stretch2]\nStart=2024-10-27T00:30:00Z\nDuration=60\nChannels=0\n"
                                  "[Stretch3]\nStart=2024-10-27T01:30:00Z\nDuration=60\nChannels=0\n",
                                  s, error);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    ASSERT_TRUE(ok) << error;
    // 09:00 local at UTC+1 is 08:00Z.
    EXPECT_EQ(s.stretches[0].start, k20240305_0800Z);
    // Z times ignore the zone, so the two starts are exactly one hour apart even though the local
    // hour repeats.
    EXPECT_EQ(s.stretches[2].start - s.stretches[1].start, 3600);
}

TEST(CScenarioTest, RejectsNonsenseNamingSectionAndKey)
{
    const std::string ok = "Start=2024-03-05 08:00:00\nDuration=60\nChannels=0\n";
    // Each text must fail, and its error must begin with the given prefix. Among them: Stretch2
    // starting at 08:00:59 overlaps Stretch1's 08:00:00 to 08:01:00, and Codec=field without a
    // stretch PictureSize is reported under [Backup] PictureSize.
    const struct {
        std::string text;
        std::string error;   // the start of the message
    } cases[] = {
        {"[Backup]\nBlocksPerFile=0\n[Stretch1]\n" + ok, "[Backup] BlocksPerFile:"},
        {"[Backup]\nBlocksPerFile=60\nFreeBlocks=5\n[Stretch1]\n" + ok, "[Backup] FreeBlocks:"},
        {"[Backup]\nFrameBytes=376320\n[Stretch1]\n" + ok, "[Backup] FrameBytes:"},
        {"[Backup]\nPictureSize=352\n[Stretch1]\n" + ok, "[Backup] PictureSize:"},
        {"[Backup]\nPictureSize=360x240\n[Stretch1]\n" + ok, "[Backup] PictureSize:"},
        {"[Backup]\nPictureSize=720x576\n[Stretch1]\n" + ok, "[Backup] PictureSize:"},
        {"[Backup]\nPictureSize=336x240\nChromaFormat=0\n[Stretch1]\n" + ok, "[Backup] PictureSize:"},
        {"[Backup]\nChromaFormat=4\n[Stretch1]\n" + ok, "[Backup] ChromaFormat:"},
        {"[Backup]\nQuality=256\n[Stretch1]\n" + ok, "[Backup] Quality:"},
        {"[Camera]\nNumber=many\n[Stretch1]\n" + ok, "[Camera] Number:"},
        {"[Backup]\nBlocksPerFile=4\n", "[Stretch1]: missing"},
        {"[Stretch1]\nDuration=60\nChannels=0\n", "[Stretch1] Start: missing"},
        {"[Stretch1]\nStart=2024-02-30 08:00:00\nDuration=60\nChannels=0\n", "[Stretch1] Start:"},
        {"[Stretch1]\nStart=2024-03-05 8:00\nDuration=60\nChannels=0\n", "[Stretch1] Start:"},
        {"[Stretch1]\nStart=@0\nDuration=60\nChannels=0\n", "[Stretch1] Start:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nChannels=0\n", "[Stretch1] Duration: give either"},
        {"[Stretch1]\n" + ok + "End=2024-03-05 09:00:00\n", "[Stretch1] Duration: give either"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=0\nChannels=0\n", "[Stretch1] Duration:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=5x\nChannels=0\n", "[Stretch1] Duration:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nEnd=2024-03-05 07:00:00\nChannels=0\n", "[Stretch1] End:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nEnd=2024-03-05 08:00:00\nChannels=0\n", "[Stretch1] End:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=60\n", "[Stretch1] Channels: missing"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=60\nChannels=16\n", "[Stretch1] Channels:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=60\nChannels=3-1\n", "[Stretch1] Channels:"},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=60\nChannels=\n", "[Stretch1] Channels:"},
        {"[Stretch1]\n" + ok + "Event=FIRE\n", "[Stretch1] Event:"},
        {"[Stretch1]\n" + ok + "Event=MOTION|\n", "[Stretch1] Event:"},
        {"[Stretch1]\n" + ok + "Event=0\n", "[Stretch1] Event:"},
        {"[Stretch1]\n" + ok + "Event=256\n", "[Stretch1] Event:"},
        {"[Stretch1]\n" + ok + "Rate=0\n", "[Stretch1] Rate:"},
        {"[Stretch1]\n" + ok + "Rate=-1\n", "[Stretch1] Rate:"},
        {"[Stretch1]\n" + ok + "Rate=31\n", "[Stretch1] Rate:"},
        {"[Stretch1]\n" + ok + "Rate=fast\n", "[Stretch1] Rate:"},
        {"[Stretch1]\n" + ok + "Audio=1\n", "[Stretch1] Audio:"},
        {"[Stretch1]\n" + ok + "NewFile=yes\n", "[Stretch1] NewFile:"},
        {"[Stretch1]\n" + ok + "FrameKinds=SPI\n", "[Stretch1] FrameKinds:"},
        {"[Stretch1]\n" + ok + "FrameKinds=IPX\n", "[Stretch1] FrameKinds:"},
        {"[Stretch1]\n" + ok + "FrameKinds=\n", "[Stretch1] FrameKinds:"},
        {"[Stretch1]\n" + ok + "Rotated=2\n", "[Stretch1] Rotated:"},
        {"[Stretch1]\n" + ok + "Codec=h264\n", "[Stretch1] Codec:"},
        {"[Stretch1]\n" + ok + "Codec=mp42\nFrameKinds=ISP\n", "[Stretch1] FrameKinds:"},
        {"[Stretch1]\n" + ok + "FrameKinds=IPR\n", "[Stretch1] FrameKinds:"},
        {"[Stretch1]\n" + ok + "Codec=field\nPictureSize=320x240\nRotated=1\n", "[Stretch1] Rotated:"},
        {"[Stretch1]\n" + ok + "Codec=field\n", "[Backup] PictureSize:"},
        {"[Stretch1]\n" + ok + "Codec=field\nPictureSize=352x240\n", "[Stretch1] PictureSize:"},
        {"[Stretch1]\n" + ok + "Codec=mjpg\nPictureSize=361x240\n", "[Stretch1] PictureSize:"},
        {"[Stretch1]\n" + ok + "PictureSize=360x240\n", "[Stretch1] PictureSize:"},
        {"[Stretch1]\n" + ok + "[Stretch2]\nStart=2024-03-05 08:00:59\nDuration=60\nChannels=1\n",
         "[Stretch2] Start: begins before [Stretch1] ends"},
    };
    for (const auto& c : cases) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, s, error)) << c.text;
        // substr returns the whole message when it is shorter than the prefix, so a short error
        // fails the comparison instead of throwing.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text << "\n-> " << error;
    }
}

// Stretch3 is never read because Stretch2 is missing; with no Camera or CamName section,
// HasCameraSettings is false.
TEST(CScenarioTest, StretchesEndAtTheFirstMissingNumber)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario("[Stretch1]\nStart=@1000\nDuration=60\nChannels=0\n"
                              "[Stretch3]\nStart=@2000\nDuration=60\nChannels=0\n",
                              s, error))
        << error;
    EXPECT_EQ(s.stretches.size(), 1u);
    EXPECT_FALSE(s.HasCameraSettings());
}

} // namespace
} // namespace orvel::sim
