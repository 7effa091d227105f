// The skin builder's layout files: what it accepts and the faults it refuses
// with the file and line.

#include <gtest/gtest.h>

#include "tools/skinbuilder/SkinLayout.h"

namespace orvel::skinbuilder {
namespace {

// This is the icon lookup given to CheckLayout: only "play" and "stop" count as readable, so any
// other icon name gives the missing-image fault.
bool AnyIcon(const std::string& name) { return name == "play" || name == "stop"; }

// Parses and checks; the error or "" when the layout is accepted.
std::string Check(const std::string& text)
{
    LayoutSet set;
    std::string error;
    // Every refusal message must begin with this path, as NamesFileLineAndFault checks, so the
    // path has to stay in step with that test.
    if (!ParseLayout("sets/Data09.layout", "Data09", text, set, error))
        return error;
    // CheckLayout runs only on a set that parsed, so each message comes from whichever step failed
    // first.
    if (!CheckLayout(set, AnyIcon, error))
        return error;
    return {};
}

TEST(SkinLayoutTest, AcceptsItemsPointsAndDecorations)
{
    LayoutSet set;
    std::string error;
    // A line starting with "#" is skipped, quoted values may hold spaces, and the "text" line is a
    // decoration rather than an item.
    ASSERT_TRUE(ParseLayout("sets/Data15.layout", "Data15",
                            "# a comment\n"
                            "set 224 24 colour=#0e1114\n"
                            "picture 0 0 0 224 24 caption=\"Two words\"\n"
                            "button 1 4 1 106 22 icon=play text=\"Calendar\" outline=4@20\n"
                            "point 20 0 0 106 0 next=21\n"
                            "point 21 106 22 0 22\n"
                            "text 0 150 2 60 20 \"Hi\" literal=1\n",
                            set, error))
        << error;
    ASSERT_TRUE(CheckLayout(set, AnyIcon, error)) << error;
    // The four items are the picture, the button and the two points. The text line is counted
    // among the decorations instead.
    ASSERT_EQ(set.items.size(), 4u);
    EXPECT_EQ(set.Find(1)->Attr("text"), "Calendar");
    EXPECT_TRUE(set.Find(20)->twoPoints);
    EXPECT_EQ(set.Find(20)->IntAttr("next", -1), 21);
    ASSERT_EQ(set.decorations.size(), 1u);
    EXPECT_EQ(set.decorations[0].text, "Hi");
    // Literal text is not translated; caption and button words are.
    const auto words = set.Words();
    // Only two words are collected: the literal decoration is left out, and the caption comes
    // before the button text, in the order the lines appear.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].first, "Two words");
    EXPECT_EQ(words[1].first, "Calendar");
}

struct Refusal {
    const char* name;
    const char* text;
    const char* expected;   // part of the message, with its line
};

class RefusedLayout : public ::testing::TestWithParam<Refusal> {};

// The message must start with the layout's path and must contain the fault text together with its
// ":line:" part.
TEST_P(RefusedLayout, NamesFileLineAndFault)
{
    const std::string error = Check(GetParam().text);
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // rfind with a start position of 0 can only match at position 0, so this is a prefix test.
    EXPECT_EQ(error.rfind("sets/Data09.layout:", 0), 0u) << error;
}

// Line numbers count from 1 and include blank lines, as outsideOwner shows with its empty second
// line. In outsideOwner the button starts at x 95 and is 10 wide, reaching 105 in a set 100 wide.
// In brokenOutline, point 20 names next=21 and no such point exists. In pointOutsideWindow, point
// 20 reaches 60 in a button 50 wide, and the fault names that point's line.
INSTANTIATE_TEST_SUITE_P(
    SkinLayoutTest, RefusedLayout,
    ::testing::Values(
        Refusal{"duplicateId", "set 100 50\nbutton 1 0 0 10 10 icon=play\nbutton 1 20 0 10 10 icon=stop\n",
                ":3: duplicate id 1 (first at line 2)"},
        Refusal{"outsideOwner", "set 100 50\n\nbutton 2 95 0 10 10 icon=play\n", ":3: rectangle of item 2 lies outside its owner"},
        Refusal{"negativePlace", "set 100 50\nrect 3 -1 0 10 10\n", ":2: rectangle of item 3 lies outside"},
        Refusal{"missingIcon", "set 100 50\nbutton 4 0 0 10 10 icon=nothing\n", ":2: missing image: no readable icon 'nothing'"},
        Refusal{"missingDecorationIcon", "set 100 50\npicture 0 0 0 100 50\nicon 0 2 2 16 absent\n",
                ":3: missing image: no readable icon 'absent'"},
        Refusal{"decorationOffPicture", "set 100 50\npicture 0 0 0 50 50\ntext 0 40 0 20 10 \"x\"\n",
                ":3: rectangle lies outside picture 0"},
        Refusal{"decorationOnNoPicture", "set 100 50\nbutton 1 0 0 10 10\nline 1 0 0 5 5\n", ":3: decoration on item 1"},
        Refusal{"unknownKind", "set 100 50\nslider 1 0 0 10 10\n", ":2: unknown kind 'slider'"},
        Refusal{"unknownAttribute", "set 100 50\nbutton 1 0 0 10 10 colour=#ffffff\n", ":2: unknown attribute 'colour'"},
        Refusal{"notANumber", "set 100 50\nbutton 1 0 0 ten 10\n", ":2: not a number: 'ten'"},
        Refusal{"noSetLine", "button 1 0 0 10 10\n", ":1: the file must begin with 'set WIDTH HEIGHT'"},
        Refusal{"openQuote", "set 100 50\nbutton 1 0 0 10 10 text=\"Open\n", ":2: a quote is not closed"},
        Refusal{"badColour", "set 100 50\nlabel 1 0 0 10 10 colour=red\n", ":2: colour is not #rrggbb"},
        Refusal{"brokenOutline", "set 100 50\nbutton 1 0 0 50 20 outline=4@20\npoint 20 0 0 50 0 next=21\n",
                ":2: the outline's chain of point items breaks off"},
        Refusal{"pointOutsideWindow", "set 100 50\nbutton 1 0 0 50 20 outline=3@20\npoint 20 0 0 60 0 next=21\npoint 21 0 20\n",
                ":3: point lies outside the window it outlines"},
        Refusal{"nextNamesNoPoint", "set 100 50\npoint 20 0 0 next=5\n", ":2: next names no point item"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SkinLayoutTest, WordListPairsEnglishWithTranslations)
{
    WordList list;
    std::string error;
    // Each line is split at "=" into English words and translation, non-ASCII text is kept as
    // written, and a "#" line is skipped.
    ASSERT_TRUE(ParseWords("words/kr.txt", "# Korean\nExit = 종료\nOpen backup folder = 백업 폴더 열기\n", list, error)) << error;
    EXPECT_EQ(list.words.at("Exit"), "종료");
    EXPECT_EQ(list.words.at("Open backup folder"), "백업 폴더 열기");
    EXPECT_FALSE(ParseWords("words/kr.txt", "Exit\n", list, error));
    EXPECT_EQ(error, "words/kr.txt:1: expected 'English words = translation'");
}

} // namespace
} // namespace orvel::skinbuilder
