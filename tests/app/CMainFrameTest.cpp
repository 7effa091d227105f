// The main window: the panels of both vendor codes where the skin puts them,
// the view modes, the drag strip, the exit question and the version box.

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/CClockPanel.h"
#include "app/CLogoPanel.h"
#include "app/CSettings.h"
#include "export/ui/CPictureToolPanel.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/CVolumePanel.h"
#include "search_ui/CSearchPanel.h"
#include "skin/CPictureBox.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinLabel.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTz.h"

namespace orvel {
namespace {

using Frame = CMainFrame;

// Gives tests access to the frame's panels by skin id, along with the rectangle the skin assigns
// to each one.
class MainFrameTest : public test::ViewerFixture {
protected:
    QWidget* P(int id) const { return m_frame->Panel(id); }
    int ToldMode(int id) const
    {
        // The video area is asked through its own accessor, while the other ids are cast to
        // CSkinPanel to read the mode they were last told.
        if (id == Frame::kVideoArea)
            return m_frame->VideoArea()->ViewMode();
        return static_cast<CSkinPanel*>(P(id))->ViewMode();
    }
    QRect ItemRect(int id) const
    {
        const SkinItem* item = m_frame->Skin().Set().Find(id);
        // A missing item gives an empty QRect, so a geometry comparison fails instead of crashing.
        return item ? QRect(item->left, item->top, item->Width(), item->Height()) : QRect();
    }
};

TEST_F(MainFrameTest, VendorCodeZeroMakesTwelvePanelsWhereTheSkinSaysWithTheTitle)
{
    Start(0);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("ZOV Ivivad Erizod"));
    EXPECT_EQ(m_frame->size(), QSize(1024, 768));
    EXPECT_TRUE(m_frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m_frame->VendorCode(), 0);
    // Each panel must be a direct child of the frame and sit exactly on its skin item's edges; ids
    // 9 and 10 are left out of this list.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11}) {
        ASSERT_NE(P(id), nullptr) << id;
        EXPECT_EQ(P(id)->parentWidget(), m_frame.get());
        EXPECT_EQ(P(id)->geometry(), ItemRect(id)) << id;
    }
    // Ids 12 and 13 are the calendar switch and the month calendar, which vendor code 0 does not
    // create.
    EXPECT_EQ(P(12), nullptr);
    EXPECT_EQ(P(13), nullptr);
    // Vendor 0 gets 12 layout buttons and 10 speed entries, with the first entry selected.
    EXPECT_EQ(static_cast<CLayoutPanel*>(P(Frame::kLayout))->ButtonCount(), 12);
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->count(), 10);
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->itemText(0), QStringLiteral("x 1"));
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->itemText(9), QStringLiteral("x10"));
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->currentIndex(), 0);
}

TEST_F(MainFrameTest, VendorCodeThreeAddsTheSwitchAndTheHiddenMonthCalendar)
{
    Start(3);
    EXPECT_EQ(m_frame->VendorCode(), 3);
    // Every id from 0 to 13 except the two backgrounds must exist and match its skin rectangle.
    for (int id = 0; id <= 13; ++id) {
        if (id == Frame::kBackground1 || id == Frame::kBackground2)
            continue;
        ASSERT_NE(P(id), nullptr) << id;
        EXPECT_EQ(P(id)->geometry(), ItemRect(id)) << id;
    }
    EXPECT_TRUE(P(Frame::kCalendarSwitch)->isVisible());
    EXPECT_FALSE(P(Frame::kMonthCalendar)->isVisible());
    // Vendor 3 gets 18 layout buttons and different speed labels from vendor 0.
    EXPECT_EQ(static_cast<CLayoutPanel*>(P(Frame::kLayout))->ButtonCount(), 18);
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->itemText(0), QStringLiteral("Play x 1"));
    EXPECT_EQ(m_frame->PlayPanel()->SpeedList()->itemText(9), QStringLiteral("Play x 10"));
}

TEST_F(MainFrameTest, OtherVendorCodesActAsZero)
{
    // An unrecognised vendor code creates neither vendor-3 panel.
    Start(7);
    EXPECT_EQ(P(12), nullptr);
    EXPECT_EQ(P(13), nullptr);
}

TEST_F(MainFrameTest, StartsInViewModeOne)
{
    Start(0);
    EXPECT_EQ(m_frame->ViewMode(), 1);
    EXPECT_TRUE(P(Frame::kSearch)->isVisible());
    EXPECT_FALSE(P(Frame::kPictureTools)->isVisible());
    EXPECT_FALSE(m_frame->SearchPanel()->Button(CSearchPanel::kDetailSearch)->isEnabled());
    // At start, every panel that receives the mode has been told mode 1.
    for (int id : {0, 2, 3, 4, 5})
        EXPECT_EQ(ToldMode(id), 1) << id;
}

// One row of the view-mode table: requests are applied in order, and the remaining fields give the
// expected state afterwards.
struct ModeCase {
    const char* name;
    int vendor;
    std::vector<int> requests;
    int mode;            // ViewMode after
    bool search, tools;  // panels 6 and 7 shown
    bool layoutAndChannel;
    int calendar;        // panel 13: 1 shown, 0 hidden, -1 not made
    bool pictureButton;  // the search panel's picture mode button enabled
    int told;            // what panels 0, 2, 3, 4, 5 were told last
};

class ViewModeTable : public MainFrameTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ViewModeTable, ShowsHidesAndTells)
{
    const ModeCase& c = GetParam();
    Start(c.vendor);
    // Each request goes through the public setter, so ignored values are exercised the same way as
    // valid ones.
    for (int request : c.requests)
        m_frame->SetViewMode(request);
    EXPECT_EQ(m_frame->ViewMode(), c.mode);
    // The mode must also be written to the backup settings.
    EXPECT_EQ(static_cast<int>(m_app->Backup().GetViewMode()), c.mode);
    EXPECT_EQ(P(Frame::kSearch)->isVisible(), c.search);
    EXPECT_EQ(P(Frame::kPictureTools)->isVisible(), c.tools);
    EXPECT_EQ(P(Frame::kLayout)->isVisible(), c.layoutAndChannel);
    EXPECT_EQ(P(Frame::kChannel)->isVisible(), c.layoutAndChannel);
    // A value of -1 means the panel was never made, so its pointer is checked instead of its
    // visibility.
    if (c.calendar < 0)
        EXPECT_EQ(P(Frame::kMonthCalendar), nullptr);
    else
        EXPECT_EQ(P(Frame::kMonthCalendar)->isVisible(), c.calendar == 1);
    EXPECT_EQ(m_frame->SearchPanel()->Button(CSearchPanel::kDetailSearch)->isEnabled(), c.pictureButton);
    for (int id : {0, 2, 3, 4, 5})
        EXPECT_EQ(ToldMode(id), c.told) << id;
}

// Read from the rows: requests 0, 4, 7 and -1 leave mode 2 as it was. Request 5 hides layout and
// channel and shows the calendar only for vendor 3, and 6 restores them. Switching to 2 or 1 after
// 5 does not bring layout back, and 1 hides the calendar. The picture-mode button is disabled only
// in mode 1.
INSTANTIATE_TEST_SUITE_P(
    MainFrameTest, ViewModeTable,
    ::testing::Values(ModeCase{"browse", 0, {2}, 2, true, false, true, -1, true, 2},
                      ModeCase{"picture", 0, {2, 3}, 3, false, true, true, -1, true, 3},
                      ModeCase{"backToStart", 0, {2, 3, 1}, 1, true, false, true, -1, false, 1},
                      ModeCase{"calendarWithoutVendor3", 0, {2, 5}, 2, true, false, false, -1, true, 2},
                      ModeCase{"controlsAgain", 0, {2, 5, 6}, 2, true, false, true, -1, true, 2},
                      ModeCase{"unknownRequests", 0, {2, 0, 4, 7, -1}, 2, true, false, true, -1, true, 2},
                      ModeCase{"calendarVendor3", 3, {2, 5}, 2, true, false, false, 1, true, 2},
                      ModeCase{"controlsVendor3", 3, {2, 5, 6}, 2, true, false, true, 0, true, 2},
                      ModeCase{"browseKeepsCalendar", 3, {5, 2}, 2, true, false, false, 1, true, 2},
                      ModeCase{"startHidesCalendar", 3, {5, 1}, 1, true, false, false, 0, false, 1},
                      ModeCase{"pictureVendor3", 3, {2, 5, 3}, 3, false, true, false, 1, true, 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MainFrameTest, EnableAllPanelsLeavesVideoPictureToolsAndClockAlone)
{
    Start(3);
    m_frame->EnableAllPanels(false);
    // Disabling reaches every created panel except the video area (0), picture tools (7) and clock
    // (11).
    for (int id : {1, 2, 3, 4, 5, 6, 8, 12, 13})
        EXPECT_FALSE(P(id)->isEnabled()) << id;
    for (int id : {0, 7, 11})
        EXPECT_TRUE(P(id)->isEnabled()) << id;
    // Re-enabling must restore each panel that was disabled.
    m_frame->EnableAllPanels(true);
    for (int id : {1, 2, 3, 4, 5, 6, 8, 12, 13})
        EXPECT_TRUE(P(id)->isEnabled()) << id;
}

// Mouse events as the window system delivers them: the window sits at its
// position, so global = position + local.
class DragStrip : public MainFrameTest {
protected:
    void SetUp() override
    {
        Start(0);
        // Putting the window at the origin makes local and global coordinates equal before the
        // first move.
        m_frame->move(0, 0);
    }
    void Send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Global is derived from the current position, so after the window moves, the same local
        // point stands for a different screen point.
        const QPoint global = m_frame->pos() + local;
        QMouseEvent e(type, QPointF(local), QPointF(global), button, held, mods);
        QCoreApplication::sendEvent(m_frame.get(), &e);
    }
};

TEST_F(DragStrip, LeftButtonInTheTopStripMovesTheWindow)
{
    // The strip covers the full width and rows 0 to 23.
    EXPECT_EQ(m_frame->DragStrip(), QRect(0, 0, 1024, 24));
    Send(QEvent::MouseButtonPress, {300, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(m_frame->IsDragging());
    Send(QEvent::MouseMove, {340, 25}, Qt::NoButton, Qt::LeftButton);
    // Moving the cursor from global 300,10 to 340,25 shifts the window by 40,15.
    EXPECT_EQ(m_frame->pos(), QPoint(40, 15));
    // The window moved under the cursor: the same screen point is now 40, 15 further left and up.
    Send(QEvent::MouseMove, {300, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_frame->pos(), QPoint(40, 15));
    Send(QEvent::MouseButtonRelease, {300, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(m_frame->IsDragging());
    // After release, moves no longer drag the window.
    Send(QEvent::MouseMove, {400, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_frame->pos(), QPoint(40, 15));
}

TEST_F(DragStrip, PressBelowTheStripDoesNotMove)
{
    // Row 24 is just below the strip, so no drag starts there.
    Send(QEvent::MouseButtonPress, {300, 24}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(m_frame->IsDragging());
    Send(QEvent::MouseMove, {350, 60}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_frame->pos(), QPoint(0, 0));
}

TEST_F(DragStrip, RightButtonDoesNotStartADrag)
{
    Send(QEvent::MouseButtonPress, {300, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(m_frame->IsDragging());
}

TEST_F(DragStrip, AnotherButtonOrKeyHeldStopsTheMove)
{
    Send(QEvent::MouseButtonPress, {300, 10}, Qt::LeftButton, Qt::LeftButton);
    // Moves that have a second button or a modifier held are skipped without ending the drag.
    Send(QEvent::MouseMove, {320, 10}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(m_frame->pos(), QPoint(0, 0));
    Send(QEvent::MouseMove, {320, 10}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->pos(), QPoint(0, 0));
    Send(QEvent::MouseMove, {320, 10}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_frame->pos(), QPoint(0, 0));
    Send(QEvent::MouseMove, {320, 12}, Qt::NoButton, Qt::LeftButton);
    // The offset is measured from the press point, not from the skipped moves: 320,12 minus 300,10
    // gives 20,2.
    EXPECT_EQ(m_frame->pos(), QPoint(20, 2));
}

class ExitQuestion : public MainFrameTest {
protected:
    // ExitCommand leaves the question box open so the test can reach it through OpenMessage.
    QMessageBox* Ask()
    {
        m_frame->ExitCommand();
        return m_frame->OpenMessage();
    }
};

TEST_F(ExitQuestion, NoChangesNothing)
{
    Start(0);
    QMessageBox* box = Ask();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Do you really want to exit program?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Zeduzo Zirozo "));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    // The wait cursor must be gone before the question waits for an answer.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor has ended";
    box->button(QMessageBox::No)->click();
    // Processing events lets the button click take effect before the window state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->OpenMessage(), nullptr);
    // Answering No leaves the window open and the view mode unchanged.
    EXPECT_EQ(m_frame->ViewMode(), 1);
}

TEST_F(ExitQuestion, YesClosesTheWindow)
{
    Start(0);
    QMessageBox* box = Ask();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(ExitQuestion, ExitButtonAndCtrlQAskToo)
{
    Start(0);
    auto* exit = static_cast<CSkinPanel*>(P(Frame::kExit))->findChild<CSkinButton*>();
    ASSERT_NE(exit, nullptr);
    // The exit button carries control id 130, which the test then clicks to raise the same
    // question.
    EXPECT_EQ(exit->ControlId(), 130);
    QTest::mouseClick(exit, Qt::LeftButton);
    QMessageBox* box = m_frame->OpenMessage();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::No)->click();
    QCoreApplication::processEvents();
    // The Ctrl+Q shortcut needs the frame to be the active window to be delivered.
    QApplication::setActiveWindow(m_frame.get());
    QTest::keyClick(m_frame.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_NE(m_frame->OpenMessage(), nullptr);
}

TEST_F(ExitQuestion, InPictureModeTheButtonReturnsToBrowsing)
{
    Start(0);
    m_frame->SetViewMode(2);
    m_frame->SetViewMode(3);
    // In picture mode the exit command asks nothing and goes back to mode 2 with the search panel
    // shown.
    EXPECT_EQ(Ask(), nullptr);
    EXPECT_EQ(m_frame->ViewMode(), 2);
    EXPECT_TRUE(P(Frame::kSearch)->isVisible());
    EXPECT_FALSE(P(Frame::kPictureTools)->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFrameTest, LogoClickShowsTheVersionBox)
{
    // The version string passed to Start is the one the box must show after the fixed prefix.
    Start(0, "2.1.0.0");
    auto* logo = static_cast<CLogoPanel*>(P(Frame::kLogo));
    ASSERT_NE(logo->Logo(), nullptr);
    EXPECT_TRUE(logo->Logo()->IsClickable());
    EXPECT_TRUE(logo->Logo()->HasPicture());
    QTest::mouseClick(logo->Logo(), Qt::LeftButton);
    QMessageBox* box = m_frame->OpenMessage();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral(" Zeduzo Zirozo Version 2.1.0.0"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Version Info"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
}

TEST(CSettingsTest, VendorCodeAndVersionWithTheirDefaults)
{
    test::TempDir dir;
    const std::string path = (dir / "s.conf").string();
    // Without a file, the vendor code reads as 0 and the version reads as the default text.
    EXPECT_EQ(CSettings(path).ReadVendorCode(), 0);
    EXPECT_EQ(CSettings(path).ReadVersion(), "Unkown");
    EXPECT_EQ(CLogoPanel::VersionText(CSettings(path)), QStringLiteral(" Zeduzo Zirozo Version Unkown"));
    // A 255-character version is accepted as it is.
    std::ofstream(path) << "[General]\nVender=3\nVersion=" << std::string(255, 'v') << "\n";
    EXPECT_EQ(CSettings(path).ReadVendorCode(), 3);
    EXPECT_EQ(CSettings(path).ReadVersion(), std::string(255, 'v'));
    // A non-numeric vendor code falls back to 0, and a 256-character version falls back to the
    // default.
    std::ofstream(path) << "[General]\nVender=three\nVersion=" << std::string(256, 'v') << "\n";
    EXPECT_EQ(CSettings(path).ReadVendorCode(), 0);
    EXPECT_EQ(CSettings(path).ReadVersion(), "Unkown");
}

TEST(CSettingsTest, EnvironmentNamesAnotherFile)
{
    test::TempDir dir;
    const std::string path = (dir / "other.conf").string();
    std::ofstream(path) << "[General]\nVender=3\n";
    // The environment variable points settings at another path, which a default-constructed
    // CSettings then reads.
    test::ScopedEnv env("ORVEL_SETTINGS_FILE", path.c_str());
    EXPECT_EQ(CSettings().Path(), path);
    EXPECT_EQ(CSettings().ReadVendorCode(), 3);
}

TEST_F(MainFrameTest, ClockShowsTheLocalDateAndTimeOnEveryTick)
{
    // Fixing the zone at UTC makes the local formatting of the fixed timestamp predictable.
    test::ScopedTz tz("UTC");
    Start(0);
    auto* clock = static_cast<CClockPanel*>(P(Frame::kClock));
    clock->Show(1709642096);   // 2024-03-05 12:34:56 UTC
    EXPECT_EQ(clock->DateLabel()->Text(), QStringLiteral("2024. 03. 05"));
    EXPECT_EQ(clock->TimeLabel()->Text(), QStringLiteral("12:34:56"));
    ASSERT_NE(clock->TimerId(), 0);
    QTimerEvent tick(clock->TimerId());
    QCoreApplication::sendEvent(clock, &tick);
    // A tick shows the current time, so the label must no longer hold the fixed value.
    EXPECT_NE(clock->TimeLabel()->Text(), QStringLiteral("12:34:56"));
}

TEST_F(MainFrameTest, PanelsTakeTheirToolTipsFromTheLanguageFile)
{
    // The locale is set before Start so that the frame loads the matching language file for its
    // tool tips.
    test::ScopedEnv korean("LC_ALL", "ko_KR.UTF-8");
    Start(0);
    auto* play = m_frame->PlayPanel();
    EXPECT_EQ(play->ToolTip().ToolText(play->Button(131)), QStringLiteral("재생"));
    // Button 135 repeats while held; button 131 does not.
    EXPECT_EQ(play->Button(135)->IsRepeat(), true);
    EXPECT_EQ(play->Button(131)->IsRepeat(), false);
    auto* channels = static_cast<CChannelPanel*>(P(Frame::kChannel));
    EXPECT_EQ(channels->ToolTip().ToolText(channels->NextButton()), QStringLiteral("다음 채널"));
}

} // namespace
} // namespace orvel
