// The viewer's command line.

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace orvel {
namespace {

TEST(CommandLineTest, FolderAndStartTime)
{
    // A lone path becomes the folder, and --at takes one argument in the form year-month-day
    // hour:minute.
    const CommandLine c = CommandLine::Parse({"/media/usb/backup", "--at", "2024-03-05 08:30"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_EQ(c.folder, "/media/usb/backup");
    ASSERT_TRUE(c.at);
    EXPECT_EQ(c.at->year, 2024);
    EXPECT_EQ(c.at->month, 3);
    EXPECT_EQ(c.at->day, 5);
    EXPECT_EQ(c.at->hour, 8);
    EXPECT_EQ(c.at->minute, 30);
}

TEST(CommandLineTest, NothingAtAllOpensNoFolder)
{
    // An empty argument list is valid and sets no folder, help, version or start time.
    const CommandLine c = CommandLine::Parse({});
    EXPECT_TRUE(c.error.empty());
    EXPECT_TRUE(c.folder.empty());
    EXPECT_FALSE(c.help || c.version || c.at);
}

// A bad argument list together with a piece of text its error must contain.
struct Wrong {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class WrongCommandLine : public ::testing::TestWithParam<Wrong> {};

TEST_P(WrongCommandLine, SaysWhy)
{
    const CommandLine c = CommandLine::Parse(GetParam().args);
    // The check is a substring search, so a reason may be just a prefix of the full message.
    EXPECT_NE(c.error.find(GetParam().reason), std::string::npos) << c.error;
}

// A non-leap 29 February, hour 24, a one-digit hour and a seconds field all fail the --at format.
// --at or --screenshot without a folder, and two folders, fail on the folder rule instead.
INSTANTIATE_TEST_SUITE_P(
    CommandLineTest, WrongCommandLine,
    ::testing::Values(Wrong{"unknownOption", {"--frobnicate"}, "unknown option --frobnicate"},
                      Wrong{"notADay", {"/b", "--at", "2023-02-29 10:00"}, "--at needs a local date and time"},
                      Wrong{"hour24", {"/b", "--at", "2024-03-05 24:00"}, "--at needs"},
                      Wrong{"shortHour", {"/b", "--at", "2024-03-05 8:00"}, "--at needs"},
                      Wrong{"seconds", {"/b", "--at", "2024-03-05 08:00:00"}, "--at needs"},
                      Wrong{"noValue", {"/b", "--at"}, "--at needs a value"},
                      Wrong{"atWithoutFolder", {"--at", "2024-03-05 08:00"}, "need a backup folder"},
                      Wrong{"screenshotWithoutFolder", {"--screenshot", "x.png"}, "need a backup folder"},
                      Wrong{"twoFolders", {"/a", "/b"}, "one backup folder only"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CommandLineTest, LeapDayAndTheLastMinute)
{
    // 2024 has a 29 February and 23:59 is the last accepted minute. 2100 is not a leap year
    // because it is a century year not divisible by 400, and a date before 1970 is rejected.
    EXPECT_TRUE(ParseOpenAt("2024-02-29 23:59"));
    EXPECT_FALSE(ParseOpenAt("2100-02-29 00:00"));
    EXPECT_FALSE(ParseOpenAt("1969-12-31 00:00"));
}

} // namespace
} // namespace orvel
