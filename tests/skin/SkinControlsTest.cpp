// The skinned controls: the button's toggle, repeat and Enter key, the tool
// tip's arming, timing and placement, and the text progress bar.

#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include "skin/CSkinButton.h"
#include "skin/CSkinToolTip.h"
#include "skin/CTextProgress.h"

namespace orvel {
namespace {

// A top-level owner with one button at (10, 10), 40 x 20.
class ButtonTest : public ::testing::Test {
protected:
    // The spy is made after Setup, so it counts only the commands sent after that. The button is a
    // child of m_owner, which deletes it.
    void Make(bool toggle, bool repeat)
    {
        m_owner.resize(200, 100);
        m_button = new CSkinButton(&m_owner);
        m_button->Setup(QStringLiteral("Next"), 136, toggle, repeat, QPixmap());
        m_button->setGeometry(10, 10, 40, 20);
        m_owner.show();
        m_spy = std::make_unique<QSignalSpy>(m_button, &CSkinButton::Command);
    }
    // One 100 ms tick of the repeat timer (or of the watchdog), delivered
    // as the event loop would, without waiting for it.
    void RepeatTick()
    {
        // A timer id of 0 means that timer is not running.
        ASSERT_NE(m_button->RepeatTimerId(), 0);
        QTimerEvent tick(m_button->RepeatTimerId());
        QCoreApplication::sendEvent(m_button, &tick);
    }
    void WatchdogTick()
    {
        ASSERT_NE(m_button->WatchdogTimerId(), 0);
        QTimerEvent tick(m_button->WatchdogTimerId());
        QCoreApplication::sendEvent(m_button, &tick);
    }
    int Commands() const { return static_cast<int>(m_spy->count()); }

    // Members are destroyed in reverse order, so the spy goes first, before m_owner deletes the
    // button it watches.
    QWidget m_owner;
    CSkinButton* m_button = nullptr;
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(ButtonTest, RepeatButtonHeld450MsSendsThreeCommands)
{
    // The counts checked are none after one tick, one after two and two after four. The release
    // then adds one more, three in all for a 450 ms hold.
    Make(false, true);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_button->IsRepeating());
    RepeatTick();   // 100 ms
    EXPECT_EQ(Commands(), 0);
    RepeatTick();   // 200 ms
    EXPECT_EQ(Commands(), 1);
    RepeatTick();   // 300 ms
    RepeatTick();   // 400 ms
    EXPECT_EQ(Commands(), 2);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(5, 5));   // 450 ms
    EXPECT_EQ(Commands(), 3);
    EXPECT_FALSE(m_button->IsRepeating());
    EXPECT_EQ(m_button->RepeatTimerId(), 0);
    // Every command carries the id given in Setup, 136.
    for (const QList<QVariant>& command : *m_spy)
        EXPECT_EQ(command.at(0).toInt(), 136);
}

TEST_F(ButtonTest, WatchdogEndsARepeatWhoseTicksStopped)
{
    Make(false, true);
    // The cursor is parked outside the owner before the press, so no release is expected to reach
    // the button.
    QCursor::setPos(m_owner.mapToGlobal(QPoint(300, 300)));   // the release is lost outside
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    // Five watchdog ticks keep the repeat going and the sixth ends it. No repeat tick fired, so no
    // command was sent.
    for (int k = 0; k < 5; ++k)
        WatchdogTick();
    EXPECT_TRUE(m_button->IsRepeating());
    WatchdogTick();
    EXPECT_FALSE(m_button->IsRepeating());
    EXPECT_EQ(Commands(), 0);
}

TEST_F(ButtonTest, ToggleReleasedOutsideEndsInItsFormerState)
{
    Make(true, false);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_button->IsLit());
    // (60, 40) lies outside the 40 × 20 button, so the release restores the unlit state and sends
    // nothing.
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_FALSE(m_button->IsLit());
    EXPECT_EQ(Commands(), 0);
    // A press and release inside flips the toggle and sends exactly one command.
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(m_button->IsLit());
    EXPECT_EQ(Commands(), 1);
}

TEST_F(ButtonTest, PressedPictureShowsWhileHeld)
{
    Make(false, false);
    // States 0, 1 and 2 are the normal, pressed and disabled pictures.
    EXPECT_EQ(m_button->ShownState(), 0);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_button->ShownState(), 1);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_button->ShownState(), 0);
    EXPECT_EQ(Commands(), 1);
}

TEST_F(ButtonTest, DisabledButtonShowsItsThirdPictureAndSendsNothing)
{
    Make(false, false);
    m_button->setEnabled(false);
    EXPECT_EQ(m_button->ShownState(), 2);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Commands(), 0);
    m_button->setEnabled(true);
    EXPECT_EQ(m_button->ShownState(), 0);
}

TEST_F(ButtonTest, EnterKeyClicksOnceAndShowsThePressedPicture)
{
    Make(false, false);
    m_button->setFocus();
    // The command goes out on the key press, and the release only restores the normal picture.
    QTest::keyPress(m_button, Qt::Key_Return);
    EXPECT_EQ(Commands(), 1);
    EXPECT_EQ(m_button->ShownState(), 1);
    QTest::keyRelease(m_button, Qt::Key_Return);
    EXPECT_EQ(Commands(), 1);
    EXPECT_EQ(m_button->ShownState(), 0);
}

// name becomes the suffix of each generated test's name.
struct PlacementCase {
    const char* name;
    QPoint cursor;
    QPoint expected;
};

class TipPlacement : public ::testing::TestWithParam<PlacementCase> {};

// A 100 x 30 tip on a 1024 x 768 screen, for a control at (900, 740) - (960, 760).
TEST_P(TipPlacement, KeepsTheTipOnTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    // A QRect built from two points includes the bottom-right one, so this control is 60 × 20.
    const QRect control(QPoint(900, 740), QPoint(959, 759));
    EXPECT_EQ(CSkinToolTip::Placement(GetParam().cursor, QSize(100, 30), screen, control), GetParam().expected);
}

// The expected points follow these rules: 20 below the cursor; x clamped to 1024 − 100 = 924 on
// the right and to 0 on the left. At y 745 the tip would end at 795, past 768, so it goes above
// the control: 740 − 30 = 710.
INSTANTIATE_TEST_SUITE_P(
    SkinControlsTest, TipPlacement,
    ::testing::Values(PlacementCase{"belowTheCursor", {300, 200}, {300, 220}},
                      PlacementCase{"pastTheRightEdge", {1000, 200}, {924, 220}},
                      PlacementCase{"exactlyAtTheRightEdge", {924, 200}, {924, 220}},
                      PlacementCase{"leftOfTheScreen", {-40, 200}, {0, 220}},
                      PlacementCase{"pastTheBottomEdge", {920, 745}, {920, 710}},
                      PlacementCase{"pastTheCorner", {1010, 750}, {924, 710}}),
    [](const auto& p) { return std::string(p.param.name); });

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool has the text "Play" and the other control has empty text, both inside an owner
        // placed at (100, 100).
        m_owner.setGeometry(100, 100, 300, 100);
        m_tool = new QWidget(&m_owner);
        m_tool->setGeometry(10, 10, 50, 30);
        m_other = new QWidget(&m_owner);
        m_other->setGeometry(100, 10, 50, 30);
        m_tip = new CSkinToolTip(&m_owner);
        m_tip->AddTool(m_tool, QStringLiteral("Play"));
        m_tip->AddTool(m_other, QString());
        m_owner.show();
    }
    // The mouse moves onto a point of a control.
    void MoveTo(QWidget* w, QPoint local)
    {
        // The real cursor is moved as well as the event sent, because the tip also checks where
        // the cursor is. The leave test moves only the cursor and expects the pending show to be
        // dropped.
        const QPoint global = w->mapToGlobal(local);
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    void Fire(int timerId)
    {
        ASSERT_NE(timerId, 0);
        QTimerEvent tick(timerId);
        QCoreApplication::sendEvent(m_tip, &tick);
    }

    QWidget m_owner;
    QWidget* m_tool = nullptr;
    QWidget* m_other = nullptr;
    CSkinToolTip* m_tip = nullptr;
};

TEST_F(ToolTipTest, ShowsAfterTheDelayAndHidesAfterTheVisibleTime)
{
    MoveTo(m_tool, QPoint(5, 5));
    EXPECT_EQ(m_tip->ArmedTool(), m_tool);
    EXPECT_FALSE(m_tip->isVisible());
    Fire(m_tip->ShowTimerId());
    EXPECT_TRUE(m_tip->isVisible());
    EXPECT_EQ(m_tip->ShownText(), QStringLiteral("Play"));
    EXPECT_EQ(m_tip->pos(), m_tool->mapToGlobal(QPoint(5, 5)) + CSkinToolTip::kCursorOffset);
    // One poll per kPollMs while shown. With a 100 ms poll and a 500 ms visible time, for example,
    // four polls keep the tip up and the fifth hides it.
    for (int shown = CSkinToolTip::kPollMs; shown < CSkinToolTip::kVisibleMs; shown += CSkinToolTip::kPollMs) {
        Fire(m_tip->PollTimerId());
        EXPECT_TRUE(m_tip->isVisible()) << shown << " ms";
    }
    Fire(m_tip->PollTimerId());
    EXPECT_FALSE(m_tip->isVisible());
}

TEST_F(ToolTipTest, LeavingTheToolBeforeTheDelayShowsNothing)
{
    MoveTo(m_tool, QPoint(5, 5));
    // The show timer's id is taken while the tool is still armed, so that timer can be fired after
    // the cursor has left.
    const int timer = m_tip->ShowTimerId();
    QCursor::setPos(m_owner.mapToGlobal(QPoint(250, 80)));
    Fire(timer);
    EXPECT_FALSE(m_tip->isVisible());
}

TEST_F(ToolTipTest, PressHidesTheTipUntilTheMouseComesBack)
{
    MoveTo(m_tool, QPoint(5, 5));
    Fire(m_tip->ShowTimerId());
    ASSERT_TRUE(m_tip->isVisible());
    QTest::mousePress(m_tool, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(m_tip->isVisible());
    MoveTo(m_tool, QPoint(6, 6));
    // Once a press hides the tip, moving on the same tool does not arm it again. Leaving the tool
    // clears the armed tool, and coming back arms it again.
    EXPECT_EQ(m_tip->ShowTimerId(), 0) << "no new arming on the same tool";
    MoveTo(&m_owner, QPoint(250, 80));
    EXPECT_EQ(m_tip->ArmedTool(), nullptr);
    MoveTo(m_tool, QPoint(5, 5));
    EXPECT_NE(m_tip->ShowTimerId(), 0);
}

TEST_F(ToolTipTest, ToolWithoutTextShowsNothing)
{
    // A tool with empty text is still armed but never shows a tip.
    MoveTo(m_other, QPoint(5, 5));
    EXPECT_EQ(m_tip->ArmedTool(), m_other);
    Fire(m_tip->ShowTimerId());
    EXPECT_FALSE(m_tip->isVisible());
}

TEST(TextProgressTest, TextTwoBlanksAndThePercentage)
{
    CTextProgress bar;
    bar.SetRange(0, 3);
    bar.SetStep(1);
    bar.SetWindowText(QStringLiteral("Save BMP/JPG File..."));
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 1);
    // Position 1 of the range 0 to 3 shows as 33%, after the text and two spaces.
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("Save BMP/JPG File...  33%"));
    bar.SetWindowText(QString());
    // With no text, only the percentage remains.
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("33%"));
    bar.SetShowPercent(false);
    bar.SetWindowText(QStringLiteral("Make File Index..."));
    // With the percentage turned off, only the text is shown.
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("Make File Index..."));
}

TEST(TextProgressTest, EmptyRangeDrawsNothing)
{
    CTextProgress bar;
    bar.SetRange(5, 5);
    bar.SetWindowText(QStringLiteral("Make MinMap File..."));
    // A zero-width range gives a fraction of 0 and no text.
    EXPECT_EQ(bar.DisplayText(), QString());
    EXPECT_EQ(bar.Fraction(), 0.0);
}

TEST(TextProgressTest, BarFillsItsShareAndTheTextChangesColourAtTheEdge)
{
    CTextProgress bar;
    bar.resize(300, 24);
    bar.SetRange(0, 3);
    bar.SetPos(1);
    const QImage drawn = bar.grab().toImage();
    const QColor barColour = bar.palette().color(QPalette::Highlight);
    const QColor empty = bar.palette().color(QPalette::Base);
    // Position 1 of 3 across 300 pixels fills to x 100. Pixel 100 itself is not checked, and rows
    // 1 and 22 keep clear of the text.
    EXPECT_EQ(QColor(drawn.pixel(20, 1)), barColour);
    EXPECT_EQ(QColor(drawn.pixel(99, 1)), barColour);
    EXPECT_EQ(QColor(drawn.pixel(101, 1)), empty);
    EXPECT_EQ(QColor(drawn.pixel(280, 22)), empty);
    // "33%" straddles the edge: in the window colour on the bar side of it,
    // in the highlight colour beyond. The text is centred: around x 150.
    bar.SetPos(2);   // now the edge lies at x 200, right of the text
    const QImage left = bar.grab().toImage();
    // Counts pixels not in the bar colour over x 120 to 179, which the bar now fully covers. Any
    // such pixel is ink from the text.
    int emptyInk = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 120; x < 180; ++x)
            emptyInk += QColor(left.pixel(x, y)) != barColour;
    EXPECT_GT(emptyInk, 10) << "text on the bar is drawn in the empty part's colour";
}

} // namespace
} // namespace orvel
