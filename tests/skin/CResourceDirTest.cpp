// Where the program finds its data: beside the executable in the build tree,
// else in the prefix's share folder, never in the current folder.

#include <gtest/gtest.h>

#include "skin/CResourceDir.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

TEST(CResourceDirTest, BuildTreeKeepsTheDataBesideTheProgram)
{
    test::TempDir dir;
    fs::create_directories(dir / "app" / "rsc");
    // Locate takes the program's folder and the folder it was installed for. When rsc sits beside
    // the program, the program's own folder is returned.
    EXPECT_EQ(CResourceDir::Locate((dir / "app").string(), "/usr/share/orvel-backup-view"), (dir / "app").string());
}

TEST(CResourceDirTest, InstalledProgramFindsTheShareFolderOfItsPrefix)
{
    test::TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share" / kDataDirName / "rsc");
    // With no rsc beside bin, the folder under ../share holding an rsc folder is used.
    EXPECT_EQ(CResourceDir::Locate((dir / "bin").string(), "/usr/share/orvel-backup-view"),
              (dir / "share" / kDataDirName).string());
}

TEST(CResourceDirTest, OtherwiseTheFolderItWasInstalledFor)
{
    test::TempDir dir;
    fs::create_directories(dir / "bin");
    // When neither place has rsc, the install folder is returned unchanged, whether or not it
    // exists.
    EXPECT_EQ(CResourceDir::Locate((dir / "bin").string(), "/opt/x/share/orvel-backup-view"),
              "/opt/x/share/orvel-backup-view");
}

TEST(CResourceDirTest, CurrentFolderIsNotLookedAt)
{
    test::TempDir dir;
    fs::create_directories(dir / "cwd" / "rsc");
    fs::create_directories(dir / "bin");
    const fs::path before = fs::current_path();
    fs::current_path(dir / "cwd");
    const std::string found = CResourceDir::Locate((dir / "bin").string(), "/opt/x");
    // The previous folder is restored before the expectation, so later tests do not run inside
    // this temporary folder.
    fs::current_path(before);
    EXPECT_EQ(found, "/opt/x");
}

} // namespace
} // namespace orvel
