#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>

#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"
#include "tests/common/ScopedTz.h"
#include "tests/common/TempDir.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CScenario.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

void MakeBackup(const std::string& scenarioText, const fs::path& out)
{
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(scenarioText, scenario, error)) << error;
    sim::CRecorderSimulator simulator;
    ASSERT_TRUE(simulator.MakeBackup(scenario, out.string(), error)) << error;
}

// File 1 begins on 03-05 and also holds 03-06; file 2 begins on 03-07 and runs
// past midnight into 03-08. Days 03-06 and 03-08 begin no file.
constexpr char kLongFiles[] = R"(
[Backup]
BlocksPerFile=64
[Camera]
Number=4
[CamName]
Cam00=Gate
[Stretch1]
Start=2024-03-05 22:00:00
Duration=10m
Channels=0-1
Event=NORMAL
Rate=1
[Stretch2]
Start=2024-03-06 12:00:00
Duration=5m
Channels=2
Event=MOTION
Rate=0.2
[Stretch3]
Start=2024-03-07 09:00:00
Duration=5m
Channels=3
Event=SENSOR
Rate=0.2
NewFile=1
[Stretch4]
Start=2024-03-07 23:58:00
Duration=10m
Channels=4
Event=MOTION|SENSOR
Rate=0.5
)";

class CBackupMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_work.Create(error, (m_dir / "work").string())) << error;
    }

    test::TempDir m_dir;
    CInstanceDir m_work;
    NullProgressSink m_progress;
};

TEST_F(CBackupMgrTest, OpensOnTheEarliestDayWithItsMinuteMap)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress)) << mgr.Error().Message();
    EXPECT_TRUE(mgr.IsOpen());
    EXPECT_EQ(mgr.FileList().Count(), 2);
    EXPECT_EQ(mgr.CurrentTime(), 1709676000);   // 2024-03-05 22:00 UTC
    EXPECT_EQ(mgr.CurrentDate(), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(mgr.PlaybackDayLists()->SelectedDay(), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 0b11);
    EXPECT_EQ(mgr.MinuteMap().At(0, 22 * 60), EventFlags::Normal);
    EXPECT_EQ(mgr.MinuteMap().At(1, 22 * 60 + 9), EventFlags::Normal);
    EXPECT_EQ(mgr.MinuteMap().At(1, 22 * 60 + 10), 0);
    EXPECT_TRUE(fs::exists(mgr.MinMapPath()));
    EXPECT_EQ(fs::path(mgr.MinMapPath()).parent_path(), fs::path(m_work.Path()));

    EXPECT_EQ(mgr.CameraNames().Count(), 4);
    EXPECT_EQ(mgr.CameraNames().Name(0), "Gate");
    EXPECT_FALSE(mgr.CameraNames().HasName(4));
}

TEST_F(CBackupMgrTest, DaysInsideADataFileBegunEarlierHaveData)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));

    struct Case {
        CivilDate date;
        bool hasData;
        std::uint16_t channels;
    };
    const Case cases[] = {
        {{2024, 3, 4}, false, 0},
        {{2024, 3, 5}, true, 0b11},
        {{2024, 3, 6}, true, 0b100},     // inside file 1 only
        {{2024, 3, 7}, true, 0b11000},
        {{2024, 3, 8}, true, 0b10000},   // the last file past midnight
        {{2024, 3, 9}, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mgr.DateHasData(c.date), c.hasData) << c.date.day;
        EXPECT_EQ(mgr.LoadDayLists(c.date), 1);
        mgr.WaitDayLists();
        EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), c.channels) << c.date.day;
        EXPECT_EQ(mgr.PlaybackDayLists()->SelectedDay(), c.date);
    }
    const std::array<bool, 31> march = mgr.MonthAvailability(2024, 3);
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(march[static_cast<std::size_t>(d - 1)], d >= 5 && d <= 8) << d;

    // Every record of a day is loaded once: the 03-08 part of channel 4 is
    // 23:58 + 10 minutes - 2 minutes before midnight = 8 minutes.
    mgr.LoadDayLists({2024, 3, 8});
    mgr.WaitDayLists();
    EXPECT_EQ(mgr.PlaybackDayLists()->Channel(4).size(), 8u);
}

TEST_F(CBackupMgrTest, BackgroundLoadSignalsItsEventAndPictureModeFillsTheSearchLists)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
    // 03-07 begins a file: loaded in the background.
    ASSERT_EQ(mgr.LoadDayLists({2024, 3, 7}), 1);
    EXPECT_TRUE(mgr.LoadEvent().WaitFor(std::chrono::seconds(10)));
    mgr.WaitDayLists();
    EXPECT_FALSE(mgr.LoadBusy());
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 0b11000);

    mgr.SetViewMode(ViewMode::Picture);
    ASSERT_EQ(mgr.LoadDayLists({2024, 3, 6}), 1);
    mgr.WaitDayLists();
    EXPECT_EQ(mgr.SearchDayLists()->ChannelMask(), 0b100);
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 0b11000);   // untouched
}

TEST_F(CBackupMgrTest, ALoadPublishesWholeListsAndNeverChangesASetTakenBefore)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
    const std::shared_ptr<const CDayLists> before = mgr.PlaybackDayLists();
    ASSERT_EQ(before->Channel(0).size(), 10u);   // 22:00 .. 22:09 of 03-05, a record a minute
    const std::size_t minutes = before->Channel(1).size();

    // 03-07 begins a file: loaded in the background. Until it ends, the
    // current set is the complete one of 03-05; then the complete one of 03-07.
    ASSERT_EQ(mgr.LoadDayLists({2024, 3, 7}), 1);
    for (int look = 0; look < 1000 && mgr.LoadBusy(); ++look) {
        const std::shared_ptr<const CDayLists> now = mgr.PlaybackDayLists();
        if (now->SelectedDay() == CivilDate{2024, 3, 5})
            ASSERT_EQ(now->ChannelMask(), 0b11);
        else
            ASSERT_EQ(now->ChannelMask(), 0b11000);
    }
    mgr.WaitDayLists();
    EXPECT_EQ(mgr.PlaybackDayLists()->SelectedDay(), (CivilDate{2024, 3, 7}));
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 0b11000);
    EXPECT_FALSE(mgr.LoadFailed());

    // At once as well: 03-08 lies inside the file begun on 03-07.
    ASSERT_EQ(mgr.LoadDayLists({2024, 3, 8}), 1);
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 0b10000);

    // What a reader took stays as it was.
    EXPECT_EQ(before->SelectedDay(), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(before->ChannelMask(), 0b11);
    EXPECT_EQ(before->Channel(1).size(), minutes);
}

TEST_F(CBackupMgrTest, LeapYearMonthsReportTheirOwnDaysOnly)
{
    MakeBackup(R"(
[Stretch1]
Start=2001-03-01 10:00:00
Duration=1m
Channels=0
[Stretch2]
Start=2004-02-29 10:00:00
Duration=1m
Channels=0
)",
               m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
    const auto feb2001 = mgr.MonthAvailability(2001, 2);
    const auto feb2004 = mgr.MonthAvailability(2004, 2);
    EXPECT_FALSE(feb2001[28]);   // 29 February 2001 does not exist (and is not 1 March)
    EXPECT_TRUE(mgr.MonthAvailability(2001, 3)[0]);
    EXPECT_TRUE(feb2004[28]);
    EXPECT_FALSE(feb2004[29]);
    EXPECT_FALSE(feb2004[30]);
}

TEST_F(CBackupMgrTest, TheRepeatedHourKeepsBothRecordingsApart)
{
    test::ScopedTz tz("Europe/Berlin");
    // 2024-10-27: 02:20-02:40 in daylight time, then 02:30-02:50 again in standard time.
    MakeBackup(R"(
[Stretch1]
Start=2024-10-27T00:20:00Z
End=2024-10-27T00:40:00Z
Channels=0
Event=MOTION
[Stretch2]
Start=2024-10-27T01:30:00Z
End=2024-10-27T01:50:00Z
Channels=0
Event=SENSOR
)",
               m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
    ASSERT_EQ(mgr.CurrentDate(), (CivilDate{2024, 10, 27}));
    EXPECT_EQ(mgr.PlaybackDayLists()->Channel(0).size(), 40u);   // 20 minutes on each side

    auto minute = [&](int h, int m) { return mgr.MinuteMap().At(0, h * 60 + m); };
    mgr.BuildMinuteMap();   // both sides; the later recording wins a shared minute
    EXPECT_EQ(minute(2, 25), EventFlags::Motion);
    EXPECT_EQ(minute(2, 35), EventFlags::Sensor);
    EXPECT_EQ(minute(2, 45), EventFlags::Sensor);
    mgr.BuildMinuteMapDaylight(0);   // standard time only
    EXPECT_EQ(minute(2, 25), 0);
    EXPECT_EQ(minute(2, 35), EventFlags::Sensor);
    mgr.BuildMinuteMapDaylight(1);   // daylight time only
    EXPECT_EQ(minute(2, 25), EventFlags::Motion);
    EXPECT_EQ(minute(2, 35), EventFlags::Motion);
    EXPECT_EQ(minute(2, 45), 0);
}

TEST_F(CBackupMgrTest, AFailedOpenClearsTheOpenedBackupAndAnotherOpenRebuilds)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CBackupMgr mgr(m_work.Path());
    ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
    fs::create_directories(m_dir / "empty");
    EXPECT_FALSE(mgr.Open((m_dir / "empty").string(), m_progress));
    EXPECT_FALSE(mgr.IsOpen());
    EXPECT_EQ(mgr.Error().code, OpenErrorCode::NoDataFile);
    EXPECT_EQ(mgr.FileList().Count(), 0);
    EXPECT_FALSE(mgr.DateHasData({2024, 3, 5}));

    MakeBackup("[Stretch1]\nStart=2023-01-02 03:04:05\nDuration=2m\nChannels=9\n", m_dir / "other");
    ASSERT_TRUE(mgr.Open((m_dir / "other").string(), m_progress));
    EXPECT_EQ(mgr.CurrentDate(), (CivilDate{2023, 1, 2}));
    EXPECT_EQ(mgr.PlaybackDayLists()->ChannelMask(), 1u << 9);
    EXPECT_FALSE(mgr.DateHasData({2024, 3, 5}));
}

TEST_F(CBackupMgrTest, OpeningChangesNoDataFile)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    struct Seen {
        std::uintmax_t size;
        fs::file_time_type written;
        std::string bytes;
    };
    auto look = [&] {
        std::map<std::string, Seen> seen;
        for (const auto& e : fs::directory_iterator(m_dir / "backup")) {
            std::ifstream in(e.path(), std::ios::binary);
            seen[e.path().string()] = {e.file_size(), e.last_write_time(),
                                       std::string(std::istreambuf_iterator<char>(in), {})};
        }
        return seen;
    };
    const auto before = look();
    {
        CBackupMgr mgr(m_work.Path());
        ASSERT_TRUE(mgr.Open((m_dir / "backup").string(), m_progress));
        mgr.LoadDayLists({2024, 3, 6});
        mgr.WaitDayLists();
    }
    const auto after = look();
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [path, seen] : before) {
        EXPECT_EQ(after.at(path).size, seen.size) << path;
        EXPECT_EQ(after.at(path).written, seen.written) << path;
        EXPECT_TRUE(after.at(path).bytes == seen.bytes) << path;
    }
}

TEST_F(CBackupMgrTest, TwoInstancesKeepTheirOwnIndexFiles)
{
    MakeBackup(kLongFiles, m_dir / "backup");
    CInstanceDir otherWork;
    std::string error;
    ASSERT_TRUE(otherWork.Create(error, (m_dir / "work").string())) << error;
    ASSERT_NE(otherWork.Path(), m_work.Path());

    CBackupMgr first(m_work.Path());
    ASSERT_TRUE(first.Open((m_dir / "backup").string(), m_progress));
    {
        CBackupMgr second(otherWork.Path());
        ASSERT_TRUE(second.Open((m_dir / "backup").string(), m_progress));
        EXPECT_NE(first.MinMapPath(), second.MinMapPath());
    }
    // The second one's exit left the first one's index alone.
    EXPECT_TRUE(fs::exists(first.MinMapPath()));
    EXPECT_EQ(first.LoadDayLists({2024, 3, 6}), 1);
    first.WaitDayLists();
    EXPECT_EQ(first.PlaybackDayLists()->ChannelMask(), 0b100);
}

TEST(CInstanceDirTest, PrivateFolderRemovedAtExitAndDeadOnesCleanedAtStart)
{
    test::TempDir dir;
    const std::string base = (dir / "work").string();
    std::string path;
    {
        CInstanceDir live;
        std::string error;
        ASSERT_TRUE(live.Create(error, base)) << error;
        path = live.Path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // A folder of an instance that died: its lock file is not held.
        fs::create_directories(fs::path(base) / "instance-1-dead00");
        std::ofstream(fs::path(base) / "instance-1-dead00" / "lock") << "";
        std::ofstream(fs::path(base) / "instance-1-dead00" / "midx.dmx") << "stale";
        CInstanceDir next;
        ASSERT_TRUE(next.Create(error, base)) << error;
        EXPECT_FALSE(fs::exists(fs::path(base) / "instance-1-dead00"));
        EXPECT_TRUE(fs::exists(path));   // the live one keeps its folder
    }
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace orvel
