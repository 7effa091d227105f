// The skin builder as the build runs it: it compiles a skin source into the
// files the viewer reads, and refuses a faulty one naming file and line.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "skin/CSkinSet.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// A copy of our skin's source to spoil.
class SkinBuilderTest : public ::testing::Test {
protected:
    // Each test spoils its own copy of the sets, icons and word lists, never the source tree; the
    // build writes into m_dir/out.
    void SetUp() override
    {
        fs::create_directories(m_dir / "skin");
        fs::copy(fs::path(ORVEL_SOURCE_DIR) / "skin" / "sets", m_dir / "skin" / "sets", fs::copy_options::recursive);
        fs::copy(fs::path(ORVEL_SOURCE_DIR) / "skin" / "icons", m_dir / "skin" / "icons", fs::copy_options::recursive);
        fs::copy(fs::path(ORVEL_SOURCE_DIR) / "skin" / "words", m_dir / "skin" / "words", fs::copy_options::recursive);
    }
    // The appended text ends in a newline, so it becomes the file's last line, and LineCount then
    // gives the line number the builder should report.
    void Append(const std::string& file, const std::string& text)
    {
        std::ofstream(m_dir / "skin" / file, std::ios::app) << text;
    }
    // Counts lines as getline reads them, so a last line without a newline still counts.
    int LineCount(const std::string& file)
    {
        std::ifstream in(m_dir / "skin" / file);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            ++n;
        return n;
    }
    // Runs the builder with m_dir as its working directory and returns its exit code and error
    // output for the tests to search.
    test::RunResult Build()
    {
        return test::RunProgram({ORVEL_SKINBUILDER, "--source", (m_dir / "skin").string(), "--out", (m_dir / "out").string()},
                                m_dir);
    }

    test::TempDir m_dir;
};

TEST_F(SkinBuilderTest, DuplicateIdIsRefusedWithFileAndLine)
{
    // Relies on id 1 already being defined in Data04.
    Append("sets/Data04.layout", "button 1 0 0 10 10 icon=stop\n");
    const int line = LineCount("sets/Data04.layout");
    const test::RunResult r = Build();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Data04.layout:" + std::to_string(line) + ": duplicate id 1"), std::string::npos) << r.err;
    // A refused build must leave no compiled set behind for the faulty source.
    EXPECT_FALSE(fs::exists(m_dir / "out" / "rsc" / "Data04.dsc"));
}

TEST_F(SkinBuilderTest, RectangleOutsideItsOwnerIsRefused)
{
    Append("sets/Data05.layout", "rect 9 200 40 100 20\n");
    const test::RunResult r = Build();
    EXPECT_EQ(r.exitCode, 1);
    // The message quotes the owner's size, 264 x 56, so changing Data05's owner also means
    // changing this text.
    EXPECT_NE(r.err.find("Data05.layout:" + std::to_string(LineCount("sets/Data05.layout")) +
                         ": rectangle of item 9 lies outside its owner (264 x 56)"),
              std::string::npos)
        << r.err;
}

TEST_F(SkinBuilderTest, MissingOrUnreadableIconIsRefused)
{
    fs::remove(m_dir / "skin" / "icons" / "power.svg");
    test::RunResult r = Build();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Data04.layout:5: missing image: no readable icon 'power'"), std::string::npos) << r.err;
    // A duplicated attribute is not allowed in XML, so an icon that is present but cannot be
    // parsed must give the same message as a missing one.
    std::ofstream(m_dir / "skin" / "icons" / "power.svg") << "<svg><g stroke-width=\"1\" stroke-width=\"2\"/></svg>";
    r = Build();
    EXPECT_NE(r.err.find("no readable icon 'power'"), std::string::npos) << r.err;
}

TEST_F(SkinBuilderTest, WordsWithoutATranslationAreRefused)
{
    Append("sets/Data04.layout", "text 0 2 2 40 10 \"Goodbye\"\n");
    const test::RunResult r = Build();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Data04.layout:" + std::to_string(LineCount("sets/Data04.layout")) +
                         ": no translation of \"Goodbye\" in "),
              std::string::npos)
        << r.err;
    // The message must also name the Korean word list that lacks the translation.
    EXPECT_NE(r.err.find("words/kr.txt"), std::string::npos) << r.err;
}

TEST_F(SkinBuilderTest, BuildsEverySetTheLogoAndTheIdlePicture)
{
    const test::RunResult r = Build();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int sets = 0;
    // Each file in sets counts as one set, named by its stem, and is loaded from the output with
    // language 2.
    for (const fs::directory_entry& e : fs::directory_iterator(m_dir / "skin" / "sets")) {
        const std::string name = e.path().stem().string();
        CSkinSet set;
        EXPECT_TRUE(set.Load((m_dir / "out").string(), name, 2)) << name << ": " << set.Diagnostic();
        EXPECT_GT(set.Count(), 0u) << name;
        ++sets;
    }
    // Matches the 14 sets the shipped-skin test asks for.
    EXPECT_EQ(sets, 14);
    EXPECT_TRUE(fs::exists(m_dir / "out" / "logo.bmp"));
    EXPECT_TRUE(fs::exists(m_dir / "out" / "ZivuRuza.bmp"));
    // A set that carries no words (any more) has no localised containers.
    EXPECT_FALSE(fs::exists(m_dir / "out" / "rsc" / "Data06_kr.chk"));
    EXPECT_TRUE(fs::exists(m_dir / "out" / "rsc" / "Data04_kr.chk"));
}

} // namespace
} // namespace orvel
