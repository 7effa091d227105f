#include "data/CCameraNames.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TempDir.h"

namespace orvel {
namespace {

void WriteBackupIni(const test::TempDir& dir, const std::string& text)
{
    std::ofstream(dir / "Backup.ini", std::ios::binary) << text;
}

std::string DefaultName(int channel) { return "Camera" + std::string(channel < 9 ? "0" : "") + std::to_string(channel + 1); }

void ExpectDefaults(const CCameraNames& names)
{
    EXPECT_EQ(names.Count(), 16);
    for (int c = 0; c < 16; ++c) {
        EXPECT_TRUE(names.HasName(c)) << c;
        EXPECT_EQ(names.Name(c), DefaultName(c)) << c;
    }
}

TEST(CCameraNamesTest, DefaultsWithoutBackupIni)
{
    ExpectDefaults(CCameraNames());
    test::TempDir dir;
    CCameraNames names;
    names.Read(dir.Str());
    ExpectDefaults(names);
    EXPECT_EQ(names.Name(15), "Camera16");
    EXPECT_FALSE(names.HasName(-1));
    EXPECT_FALSE(names.HasName(16));
    EXPECT_EQ(names.Name(16), "");
}

TEST(CCameraNamesTest, CountLimitsTheNamedChannels)
{
    test::TempDir dir;
    WriteBackupIni(dir, "[Camera]\r\nNumber=4\r\n[CamName]\r\nCam00=Gate\r\nCam05=Unused\r\n");
    CCameraNames names;
    names.Read(dir.Str());
    EXPECT_EQ(names.Count(), 4);
    EXPECT_EQ(names.Name(0), "Gate");
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(names.Name(c), DefaultName(c));
    for (int c = 4; c < 16; ++c) {
        EXPECT_FALSE(names.HasName(c)) << c;
        EXPECT_EQ(names.Name(c), "") << c;
    }

    // Reading another folder forgets the previous backup's names.
    test::TempDir empty;
    names.Read(empty.Str() + "/none");
    ExpectDefaults(names);
}

TEST(CCameraNamesTest, NumberIsClampedToTheChannelRange)
{
    const std::pair<const char*, int> cases[] = {{"40", 16}, {"16", 16}, {"0", 0}, {"-2", 0}, {"x", 0}, {"", 16}};
    for (const auto& [number, count] : cases) {
        test::TempDir dir;
        WriteBackupIni(dir, std::string("[Camera]\nNumber=") + number + "\n");
        CCameraNames names;
        names.Read(dir.Str());
        EXPECT_EQ(names.Count(), count) << number;
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(names.HasName(c), c < count) << number << " channel " << c;
    }
}

TEST(CCameraNamesTest, LongNameIsCutTo254Characters)
{
    test::TempDir dir;
    const std::string longName(300, 'n');
    WriteBackupIni(dir, "[CamName]\nCam03=" + longName + "\n");
    CCameraNames names;
    names.Read(dir.Str());
    EXPECT_EQ(names.Name(3), longName.substr(0, 254));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(CCameraNamesTest, SettingsFileNameIgnoresCase)
{
    test::TempDir dir;
    std::ofstream(dir / "BACKUP.INI", std::ios::binary) << "[camera]\r\nnumber=2\r\n[CAMNAME]\r\ncam01=Yard\r\n";
    CCameraNames names;
    names.Read(dir.Str());
    EXPECT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Name(0), "Camera01");
    EXPECT_EQ(names.Name(1), "Yard");
    EXPECT_FALSE(names.HasName(2));
}

} // namespace
} // namespace orvel
