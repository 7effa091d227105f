// The OrvelBackupView program as a user starts it: its command line, its data
// found from wherever it is started, and an installed copy.

#include <QImage>

#include <gtest/gtest.h>

#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CScenario.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Builds a one-minute backup on every channel under dir/backup with the recorder simulator and
// returns its path. EXPECT rather than ASSERT lets it still return the path, so a failed build
// shows up later as a failed open or screenshot.
std::string MakeDemo(const test::TempDir& dir)
{
    sim::Scenario scenario;
    std::string error;
    EXPECT_TRUE(sim::ParseScenario("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=all\nRate=1\n", scenario, error));
    sim::CRecorderSimulator simulator;
    const std::string folder = (dir / "backup").string();
    EXPECT_TRUE(simulator.MakeBackup(scenario, folder, error)) << error;
    return folder;
}

// The title band is ours: a window without its skin would not show it.
void ExpectSkinnedWindow(const fs::path& png)
{
    // Loads the PNG that --screenshot wrote. If the file is missing or unreadable the image is
    // null with size 0x0, so the ASSERT below stops before the pixel read.
    const QImage shot(QString::fromStdString(png.string()));
    ASSERT_EQ(shot.size(), QSize(1024, 768)) << png;
    // The point (300, 10) lies in the title band, and its colour must match exactly.
    EXPECT_EQ(shot.pixel(300, 10), qRgb(0x0e, 0x11, 0x14));
}

TEST(ViewerProgramTest, HelpVersionAndWrongCommandLines)
{
    test::TempDir dir;
    // Every run uses dir as its working folder.
    test::RunResult r = test::RunProgram({ORVEL_VIEWER, "--version"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    // ORVEL_VERSION is a string literal, joined to the expected text at compile time.
    EXPECT_EQ(r.out, "OrvelBackupView " ORVEL_VERSION "\n");
    r = test::RunProgram({ORVEL_VIEWER, "--help"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: OrvelBackupView [FOLDER] [--at \"YYYY-MM-DD HH:MM\"]"), std::string::npos);
    // Each wrong command line must exit with status 2: an unknown option, a date that does not
    // exist, --at with no value, --at with no folder, and two folders.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--frobnicate"}, {"/tmp", "--at", "2024-02-30 10:00"}, {"/tmp", "--at"},
          {"--at", "2024-03-05 10:00"}, {"/a", "/b"}}) {
        std::vector<std::string> args = {ORVEL_VIEWER};
        args.insert(args.end(), wrong.begin(), wrong.end());
        r = test::RunProgram(args, dir);
        EXPECT_EQ(r.exitCode, 2) << wrong.front();
        // rfind at position 0 returning 0 is a prefix test: the error must begin with the program
        // name.
        EXPECT_EQ(r.err.rfind("OrvelBackupView: ", 0), 0u) << r.err;
    }
}

TEST(ViewerProgramTest, StartedFromAnotherFolderItFindsItsSkin)
{
    test::TempDir dir;
    const std::string folder = MakeDemo(dir);
    const fs::path png = dir / "window.png";
    // env -C / starts the viewer with / as its working folder, so its data must be found without
    // relying on where it was started.
    const test::RunResult r =
        test::RunProgram({"env", "-C", "/", ORVEL_VIEWER, folder, "--screenshot", png.string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectSkinnedWindow(png);
}

TEST(ViewerProgramTest, InstalledCopyRunsFromItsPrefix)
{
    test::TempDir dir;
    const fs::path prefix = dir / "prefix";
    // Installs the build tree into a private prefix.
    test::RunResult r = test::RunProgram({"cmake", "--install", ORVEL_BUILD_DIR, "--prefix", prefix.string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path data = prefix / "share" / "orvel-backup-view";
    for (const fs::path& p : {prefix / "bin" / "OrvelBackupView", prefix / "bin" / "orvel-backup",
                              prefix / "lib" / "libStampel.so", data / "rsc" / "Data01.dsc", data / "rsc" / "Data01.chk",
                              data / "rsc" / "Data03_kr.chk", data / "vexlang.ini", data / "vexlang_jp.ini",
                              data / "logo.bmp", data / "ZivuRuza.bmp",
                              prefix / "share" / "applications" / "orvel-backup-view.desktop",
                              prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "orvel-backup-view.svg"})
        EXPECT_TRUE(fs::exists(p)) << p;
    // The installed data must not include the stamp file from the build tree.
    EXPECT_FALSE(fs::exists(data / "rsc" / "skin.stamp"));
    const std::string folder = MakeDemo(dir);
    const fs::path png = dir / "installed.png";
    // The installed binary, also started from /, must find its skin under the prefix.
    r = test::RunProgram({"env", "-C", "/", (prefix / "bin" / "OrvelBackupView").string(), folder, "--screenshot",
                          png.string()},
                         dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectSkinnedWindow(png);
}

} // namespace
} // namespace orvel
