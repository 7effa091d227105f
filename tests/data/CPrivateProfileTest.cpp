#include "data/CPrivateProfile.h"

#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TempDir.h"

namespace orvel {
namespace {

constexpr std::string_view kIni =
    "\xEF\xBB\xBF"                 // UTF-8 byte order mark before the first section
    "; comment line\r\n"
    "[Camera]\r\n"
    "Number=4\r\n"
    "  [ CamName ]  \n"
    "  Cam00  =  Gate  \n"
    "CAM01=\"  Door  \"\n"
    "cam02='Yard'\n"
    "Cam03=\"unbalanced\n"
    "Cam04=first\n"
    "Cam04=second\n"
    ";Cam05=commented out\n"
    "Cam06=a;b = c\n"
    "Cam07=\n"
    "Cam08=\xB0\xA1\xB0\xA2\n"    // legacy code page bytes, not UTF-8
    "[Numbers]\n"
    "Plain=12\nSuffix=12abc\nWord=abc\nNegative=-3\nPlus=+7\nSpaced=\"  42\"\nEmpty=\n"
    "Huge=99999999999\n"
    "[camname]\n"
    "Cam00=later section\n"
    "Cam09=only in later section\n";

struct StringCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(CPrivateProfileTest, GetStringLookupRules)
{
    const CPrivateProfile ini = CPrivateProfile::FromText(kIni);
    const StringCase cases[] = {
        {"Camera", "Number", "4"},
        {"CAMERA", "number", "4"},                 // names compare case-insensitively
        {"CamName", "Cam00", "Gate"},              // blanks around names and values go
        {"CamName", "Cam01", "  Door  "},          // quotes keep the blanks inside
        {"CamName", "Cam02", "Yard"},
        {"CamName", "Cam03", "\"unbalanced"},
        {"CamName", "Cam04", "first"},             // the first entry of a key wins
        {"CamName", "Cam05", "def"},               // a comment is no entry
        {"CamName", "Cam06", "a;b = c"},           // no comments after a value
        {"CamName", "Cam07", ""},
        {"CamName", "Cam08", "\xB0\xA1\xB0\xA2"},
        {"CamName", "Cam09", "def"},               // only the first section of a name is read
        {"CamName", "Missing", "def"},
        {"NoSection", "Cam00", "def"},
        {" CamName ", " Cam00 ", "Gate"},          // the caller's names are trimmed too
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "def", 255), c.expected) << c.section << "/" << c.key;
}

TEST(CPrivateProfileTest, GetStringCutsToBuffer)
{
    const CPrivateProfile ini = CPrivateProfile::FromText("[s]\nk=abcdef\n");
    EXPECT_EQ(ini.GetString("s", "k", "", 7), "abcdef");
    EXPECT_EQ(ini.GetString("s", "k", "", 4), "abc");
    EXPECT_EQ(ini.GetString("s", "k", "", 1), "");
    EXPECT_EQ(ini.GetString("s", "k", "", 0), "");
    EXPECT_EQ(ini.GetString("s", "none", "default  ", 5), "defa");
    EXPECT_EQ(ini.GetString("s", "none", "default  ", 100), "default");
}

TEST(CPrivateProfileTest, GetInt)
{
    const CPrivateProfile ini = CPrivateProfile::FromText(kIni);
    const std::pair<const char*, int> cases[] = {
        {"Plain", 12}, {"Suffix", 12}, {"Word", 0},    {"Negative", -3}, {"Plus", 7},
        {"Spaced", 42}, {"Empty", 77}, {"Missing", 77}, {"Huge", static_cast<int>(99999999999ULL & 0xFFFFFFFFu)},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.GetInt("numbers", key, 77), expected) << key;
    EXPECT_EQ(ini.GetInt("Nowhere", "Plain", -5), -5);
}

TEST(CPrivateProfileTest, LoadReadsFileAndMissingFileIsEmpty)
{
    test::TempDir dir;
    std::ofstream(dir / "a.ini", std::ios::binary) << "[Camera]\r\nNumber=9\r\n";
    EXPECT_EQ(CPrivateProfile::Load((dir / "a.ini").string()).GetInt("Camera", "Number", 16), 9);
    EXPECT_EQ(CPrivateProfile::Load((dir / "missing.ini").string()).GetInt("Camera", "Number", 16), 16);
    EXPECT_EQ(CPrivateProfile::Load(dir.Str()).GetString("Camera", "Number", "d", 10), "d");   // a folder
}

TEST(CPrivateProfileTest, ArbitraryBytesDoNotBreakTheReader)
{
    std::mt19937 rng(1234);
    using namespace std::literals;
    const std::string_view alphabet = "[]=;\"' \t\r\nabAB09-\xEF\xBB\xBF\xFF\0"sv;
    for (int round = 0; round < 2000; ++round) {
        std::string text(rng() % 200, '\0');
        for (char& ch : text)
            ch = round % 2 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        const CPrivateProfile ini = CPrivateProfile::FromText(text);
        EXPECT_LE(ini.GetString("a", "b", "", 8).size(), 7u);
        (void)ini.GetInt("A", "a", 0);
        (void)ini.GetString("", "", "x", 3);
    }
}

} // namespace
} // namespace orvel
