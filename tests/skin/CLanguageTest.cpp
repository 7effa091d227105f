// The language index from the user's locale, the language file it names, and
// look-ups with their English defaults.

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "data/CPrivateProfile.h"
#include "skin/CLanguage.h"
#include "skin/CResourceDir.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

// One row of the locale table: the locale string, the identifier it should give, that identifier's
// language index, and the file name of that index.
struct LocaleCase {
    const char* locale;
    const char* identifier;
    int index;
    const char* file;
};

class LocaleTable : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTable, MapsToIdentifierIndexAndFile)
{
    const LocaleCase& c = GetParam();
    // Each step of the chain is checked on its own, with the previous step's expected output as
    // its input.
    EXPECT_EQ(CLanguage::IdentifierOfLocale(c.locale), c.identifier);
    EXPECT_EQ(CLanguage::IndexOfIdentifier(c.identifier), c.index);
    EXPECT_STREQ(CLanguage::FileName(c.index), c.file);
}

// Several Chinese regions share index 1, while zh_MO keeps its own identifier but still gets index
// 2 and the English file. Any unlisted language, "C" and an empty locale all fall back to the
// English identifier.
INSTANTIATE_TEST_SUITE_P(
    CLanguageTest, LocaleTable,
    ::testing::Values(LocaleCase{"ko_KR.UTF-8", "0412", 0, "vexlang_kr.ini"},
                      LocaleCase{"zh_TW.UTF-8", "0404", 1, "vexlang_ch.ini"},
                      LocaleCase{"zh_CN.GB2312", "0804", 1, "vexlang_ch.ini"},
                      LocaleCase{"zh_HK.UTF-8", "0c04", 1, "vexlang_ch.ini"},
                      LocaleCase{"zh_SG", "1004", 1, "vexlang_ch.ini"},
                      LocaleCase{"zh_MO.UTF-8", "1404", 2, "vexlang.ini"},
                      LocaleCase{"ja_JP.UTF-8", "0411", 3, "vexlang_jp.ini"},
                      LocaleCase{"pt_PT.UTF-8@euro", "0816", 4, "vexlang_pt.ini"},
                      LocaleCase{"pt_BR.UTF-8", "0416", 4, "vexlang_pt.ini"},
                      LocaleCase{"en_US.UTF-8", "0409", 2, "vexlang.ini"},
                      LocaleCase{"de_DE.UTF-8", "0409", 2, "vexlang.ini"},
                      LocaleCase{"C", "0409", 2, "vexlang.ini"},
                      LocaleCase{"", "0409", 2, "vexlang.ini"}));

TEST(CLanguageTest, IndexIsTakenAfreshFromLcAllThenLcMessagesThenLang)
{
    // A nullptr value unsets the variable for the scope, so only LANG is set here, and its
    // Portuguese value gives index 4.
    test::ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "pt_BR.UTF-8");
    EXPECT_EQ(CLanguage::LanguageIndex(), 4);
    {
        test::ScopedEnv m("LC_MESSAGES", "ko_KR.UTF-8");
        EXPECT_EQ(CLanguage::LanguageIndex(), 0);
        // LC_ALL outranks LC_MESSAGES, which is still set to Korean in this scope.
        test::ScopedEnv a("LC_ALL", "zh_HK.UTF-8");
        EXPECT_EQ(CLanguage::LanguageIndex(), 1);
    }
    // Once both inner scopes end, the index is read again from LANG, so the language index is
    // never cached.
    EXPECT_EQ(CLanguage::LanguageIndex(), 4);
}

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = CResourceDir::Get();
        // Language files are then looked for in this temporary folder; TearDown restores the
        // previous folder for the tests that follow.
        CResourceDir::Set(m_dir.Str());
    }
    void TearDown() override { CResourceDir::Set(m_old); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }

    test::TempDir m_dir;
    std::string m_old;
    // No XDG data folder holds a language file of ours.
    test::ScopedEnv m_home{"XDG_DATA_HOME", "/nonexistent"};
    test::ScopedEnv m_dirs{"XDG_DATA_DIRS", "/nonexistent"};
    // English is the language unless a test overrides it, so vexlang.ini is the file that is
    // looked for.
    test::ScopedEnv m_all{"LC_ALL", "en_US.UTF-8"};
};

TEST_F(LanguageFiles, WithoutAFileEveryTextIsItsDefault)
{
    EXPECT_EQ(CLanguage::FilePath(), "");
    EXPECT_EQ(CLanguage::Text(texts::kPopup), "Motion Detection Popup Window");
    EXPECT_EQ(CLanguage::Text(texts::kLast), "End");
    // Some texts have no built-in default, so without a file they come back empty.
    EXPECT_EQ(CLanguage::GetLanguageText("Message", "SelectImage"), "");
    EXPECT_EQ(CLanguage::Text(texts::kPrinterError), "");
    EXPECT_EQ(CLanguage::Text(texts::kCompletePrint), "");
}

TEST_F(LanguageFiles, FileOfTheLanguageIsReadAndMissingKeysFallBack)
{
    Write("vexlang_pt.ini", "[Bottom]\nPlay=Reproduzir\n");
    Write("vexlang.ini", "[Bottom]\nPlay=Play it\n");
    test::ScopedEnv pt("LC_ALL", "pt_BR.UTF-8");
    EXPECT_EQ(CLanguage::Text(texts::kPlay), "Reproduzir");
    // Stop is missing from the Portuguese file, so it falls back to the built-in default.
    EXPECT_EQ(CLanguage::Text(texts::kStop), "Stop");
    // The inner scope overrides the Portuguese one, and the next look-up switches to the English
    // file at once.
    test::ScopedEnv en("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(CLanguage::Text(texts::kPlay), "Play it");
}

TEST_F(LanguageFiles, ChangedFileIsReadAgain)
{
    Write("vexlang.ini", "[Search]\nExit=Quit\n");
    EXPECT_EQ(CLanguage::Text(texts::kExit), "Quit");
    // The second write changes the file under the same name; the new value shows that the contents
    // are read again on each look-up, not kept from before.
    Write("vexlang.ini", "[Search]\nExit=Leave the program\n");
    EXPECT_EQ(CLanguage::Text(texts::kExit), "Leave the program");
}

TEST_F(LanguageFiles, ValueIsCutTo499Characters)
{
    const std::string hangul = "\xEA\xB0\x80";   // one character, three bytes
    std::string value;
    for (int i = 0; i < 600; ++i)
        value += hangul;
    Write("vexlang.ini", "[Message]\nSelectImage=" + value + "\n");
    const std::string text = CLanguage::GetLanguageText("Message", "SelectImage");
    // 600 three-byte characters are cut to 499 characters, or 1497 bytes; the cut counts
    // characters and does not split one.
    EXPECT_EQ(text.size(), 499u * 3);
    EXPECT_EQ(text.substr(0, 3), hangul);
}

TEST_F(LanguageFiles, XdgDataFolderIsLookedInAfterTheDataDirectory)
{
    const std::filesystem::path data = m_dir / "xdg" / kDataDirName;
    std::filesystem::create_directories(data);
    std::ofstream(data / "vexlang.ini") << "[Search]\nExit=From XDG\n";
    // This overrides the fixture's "/nonexistent" only for this test.
    test::ScopedEnv home("XDG_DATA_HOME", (m_dir / "xdg").c_str());
    EXPECT_EQ(CLanguage::Text(texts::kExit), "From XDG");
    Write("vexlang.ini", "[Search]\nExit=Own\n");
    // Once the data directory holds its own file, that file wins over the XDG copy.
    EXPECT_EQ(CLanguage::Text(texts::kExit), "Own");
}

// The language files we ship hold every key the program reads, and no other.
class ShippedLanguageFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguageFile, HoldsEveryKey)
{
    const std::string path = std::string(ORVEL_SOURCE_DIR) + "/app/lang/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const CPrivateProfile profile = CPrivateProfile::Load(path);
    for (const LanguageKey& k : kAllLanguageKeys)
        EXPECT_NE(profile.GetString(k.section, k.key, "\x01missing", 500), "\x01missing")
            << GetParam() << ": [" << k.section << "] " << k.key;
    std::ifstream in(path);
    std::string line, section;
    int keys = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[')
            continue;
        ++keys;
    }
    // Non-blank, non-comment, non-section lines are counted. With every key present and no
    // duplicates in kAllLanguageKeys (checked below), an equal count means the file holds no extra
    // keys.
    EXPECT_EQ(keys, static_cast<int>(kAllLanguageKeys.size())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(CLanguageTest, ShippedLanguageFile,
                         ::testing::Values("vexlang.ini", "vexlang_kr.ini", "vexlang_ch.ini", "vexlang_jp.ini",
                                           "vexlang_pt.ini"));

TEST(CLanguageTest, EveryKeyIsListedOnce)
{
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const LanguageKey& k : kAllLanguageKeys)
        EXPECT_TRUE(seen.insert({k.section, k.key}).second) << k.section << " " << k.key;
}

} // namespace
} // namespace orvel
