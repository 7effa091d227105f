// Opening backup folders in the window: off the GUI thread with progress
// windows, a seek of every channel to the start of the earliest day, a folder
// that is not a backup leaving the open one as it was, the start time of the
// command line, a dropped folder, and the whole window drawn.

#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <set>

#include "app/CProgressWindow.h"
#include "playback/ui/CVideoArea.h"
#include "skin/CTextProgress.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ScopedTz.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Every test here starts the viewer with Start(0) before it runs, so the fixture's frame and app
// exist when the test body begins.
class OpenFolderTest : public test::ViewerFixture {
protected:
    void SetUp() override { Start(0); }
    // As a member, ScopedTz is built with the fixture, so the zone is UTC for the open and for
    // every date check. Under another local zone, 1709625600 would not read as 2024-03-05 08:00
    // and the day and hour checks would shift.
    test::ScopedTz m_tz{"UTC"};
};

TEST_F(OpenFolderTest, OpenSeeksEveryChannelToTheStartOfTheEarliestDay)
{
    const std::string folder = MakeBackup("backup");
    ASSERT_TRUE(Open(folder));
    EXPECT_TRUE(m_app->Backup().IsOpen());
    EXPECT_EQ(m_app->Backup().Folder(), folder);
    // ViewMode is 2 once a backup is open, and stays 1 when the open fails with nothing open (see
    // MissingFolderIsReportedToo).
    EXPECT_EQ(m_frame->ViewMode(), 2);
    const DateTimeOfInterest& c = m_app->Current();
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 5);
    // The seek from 00:00 finds the first recording of every channel at
    // 08:00; the pictures shown make that the time of interest.
    EXPECT_EQ(c.hour, 8);
    EXPECT_EQ(c.minute, 0);
    // There is one bit per channel, so 0xFFFF means all 16 channels presented a picture after the
    // seek. The loop below checks channels 0 to 15 one by one.
    EXPECT_EQ(m_app->Frames().PresentMask(), 0xFFFF);
    for (int channel = 0; channel < 16; ++channel) {
        const PresentedFrame f = m_app->Frames().Latest(channel);
        EXPECT_EQ(f.record.time, 1709625600) << channel;   // 2024-03-05 08:00:00
        EXPECT_EQ(f.picture.size(), QSize(352, 240)) << channel;
    }
    EXPECT_EQ(m_app->BackupFolder(), folder);
    // BackupDrive is compared with the first character of the folder path as given.
    EXPECT_EQ(m_app->BackupDrive(), folder.front());
    // A busy cursor set during the open must be gone once Open returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OpenFolderTest, StepsShowInTheProgressWindowAndPanelsComeBack)
{
    const std::string folder = MakeBackup("backup");
    QSignalSpy opened(m_frame.get(), &CMainFrame::FolderOpened);
    // OpenFolder returns before the open is done, so the window can be checked while it is still
    // opening, before the spy's wait.
    m_frame->OpenFolder(QString::fromStdString(folder));
    // The window is still responsive and refuses a second open meanwhile.
    EXPECT_TRUE(m_frame->IsOpening());
    EXPECT_FALSE(m_frame->Panel(CMainFrame::kSearch)->isEnabled());
    // This second call comes while the first open is still running, so it must be ignored: the spy
    // below counts exactly one FolderOpened.
    m_frame->OpenFolder(QString::fromStdString(folder));
    ASSERT_TRUE(opened.wait(120000));
    EXPECT_EQ(opened.count(), 1);
    // The progress window outlives the open as a hidden child, still holding the last step's text
    // and a nonzero upper bound.
    auto* progress = m_frame->findChild<CProgressWindow*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Bar().Text(), QStringLiteral("Make MinMap File..."));
    EXPECT_GT(progress->Bar().Upper(), 0);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(m_frame->IsOpening());
    EXPECT_TRUE(m_frame->Panel(CMainFrame::kSearch)->isEnabled());
}

TEST_F(OpenFolderTest, FolderThatIsNoBackupLeavesTheOpenOneAsItWas)
{
    const std::string good = MakeBackup("backup");
    ASSERT_TRUE(Open(good));
    // The working folder is the parent of the min map index path. Its own parent is scanned at the
    // end to show that the failed open created no sibling.
    const std::string work = fs::path(m_app->Backup().MinMapPath()).parent_path().string();
    fs::create_directories(m_dir / "empty");

    // An empty folder has no data file, so Open fails and leaves a message box for the test to
    // read and close.
    EXPECT_FALSE(Open((m_dir / "empty").string()));
    QMessageBox* box = m_frame->OpenMessage();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("is not a backup")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("no data file")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Zeduzo Zirozo "));
    box->close();

    EXPECT_TRUE(m_app->Backup().IsOpen());
    EXPECT_EQ(m_app->Backup().Folder(), good);
    EXPECT_TRUE(fs::exists(m_app->Backup().MinMapPath()));
    EXPECT_EQ(m_frame->ViewMode(), 2);
    // The engine still plays the old backup.
    m_app->Frames().Clear();
    // Frames are cleared first, so a full mask after the seek to 08:01 can only come from the old
    // backup decoding again.
    m_app->Engine().Seek(2024, 3, 5, 8, 1, kAllChannelMask);
    EXPECT_EQ(m_app->Frames().PresentMask(), 0xFFFF);
    // The failed attempt left no working folder behind.
    std::set<std::string> left;
    // Only the directories beside the working folder are collected. Exactly one, the good
    // backup's, may remain.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(work).parent_path()))
        if (e.is_directory())
            left.insert(e.path().string());
    EXPECT_EQ(left, std::set<std::string>{work});
}

TEST_F(OpenFolderTest, MissingFolderIsReportedToo)
{
    // With nothing open before, a missing folder leaves no backup and the view in mode 1.
    EXPECT_FALSE(Open((m_dir / "nowhere").string()));
    ASSERT_NE(m_frame->OpenMessage(), nullptr);
    EXPECT_TRUE(m_frame->OpenMessage()->text().contains(QStringLiteral("does not exist")));
    EXPECT_FALSE(m_app->Backup().IsOpen());
    EXPECT_EQ(m_frame->ViewMode(), 1);
}

TEST_F(OpenFolderTest, SecondBackupReplacesTheFirst)
{
    const std::string first = MakeBackup("first");
    // The second backup has one stretch from 2024-04-01 10:00, one minute long, on channels 0-3 at
    // rate 1. That gives month 4 and mask 0x000F, bits 0 to 3.
    const std::string second = MakeBackup("second",
                                          "[Stretch1]\nStart=2024-04-01 10:00:00\nDuration=1m\nChannels=0-3\nRate=1\n");
    ASSERT_TRUE(Open(first));
    const std::string firstIndex = m_app->Backup().MinMapPath();
    ASSERT_TRUE(Open(second));
    EXPECT_EQ(m_app->Backup().Folder(), second);
    EXPECT_EQ(m_app->Current().month, 4);
    EXPECT_EQ(m_app->Frames().PresentMask(), 0x000F);
    // firstIndex was read before the second open because Backup() then describes the second
    // folder.
    EXPECT_FALSE(fs::exists(firstIndex)) << "the first backup's index file went with it";
}

TEST_F(OpenFolderTest, StartTimeOfTheCommandLineIsShownInstead)
{
    const std::string folder = MakeBackup("backup");
    // With OpenAt 08:01, channel 0's latest record is one minute after 08:00, at 1709625600 + 60.
    ASSERT_TRUE(Open(folder, OpenAt{2024, 3, 5, 8, 1}));
    EXPECT_EQ(m_app->Current().hour, 8);
    EXPECT_EQ(m_app->Current().minute, 1);
    EXPECT_EQ(m_app->Frames().Latest(0).record.time, 1709625600 + 60);
}

TEST_F(OpenFolderTest, DroppedFolderIsOpened)
{
    const std::string folder = MakeBackup("backup");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder))});
    // The window must accept the drag enter, or the drop that follows would not be a valid drop
    // for it.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QSignalSpy opened(m_frame.get(), &CMainFrame::FolderOpened);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_frame.get(), &drop);
    ASSERT_TRUE(opened.wait(120000));
    // front().front() is the first argument of the first FolderOpened emission, true for a
    // successful open.
    EXPECT_TRUE(opened.front().front().toBool());
    EXPECT_EQ(m_app->Backup().Folder(), folder);

    QMimeData file;
    // m_settings is a file, not a folder, so the window must refuse this drag.
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_settings))});
    QDragEnterEvent refused(QPoint(300, 300), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    // An event starts out accepted, so it is cleared first. Otherwise the check below could not
    // tell a refusal from the default.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(m_frame.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(OpenFolderTest, WholeWindowDrawsEveryPanelWhereTheSkinPutsIt)
{
    ASSERT_TRUE(Open(MakeBackup("backup")));
    // Both the window grab and each panel grab are converted to RGB32, so the copy comparison
    // below compares pixels in one format.
    const QImage window = m_frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(window.size(), QSize(1024, 768));
    window.save(QStringLiteral(ORVEL_TEST_TMP "/main-window.png"));
    // For each listed id, the skin item gives the rectangle the panel must occupy inside the 1024
    // x 768 window.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 11}) {
        QWidget* panel = m_frame->Panel(id);
        const SkinItem* item = m_frame->Skin().Set().Find(id);
        ASSERT_NE(item, nullptr);
        const QRect where(item->left, item->top, item->Width(), item->Height());
        ASSERT_EQ(panel->geometry(), where) << id;
        // What the window shows there is the panel's own drawing.
        const QImage own = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // If the copy of the window at the panel's rectangle equals the panel's own grab, nothing
        // drew over the panel there.
        EXPECT_EQ(window.copy(where), own) << "panel " << id;
    }
    // Not blank: the backgrounds, panels and controls show many colours.
    std::set<QRgb> colours;
    // Every third pixel in each direction is sampled. More than 200 distinct colours rules out a
    // blank or single-fill window.
    for (int y = 0; y < window.height(); y += 3)
        for (int x = 0; x < window.width(); x += 3)
            colours.insert(window.pixel(x, y));
    EXPECT_GT(colours.size(), 200u);
    // The title band of the first background picture, and the window colour between panels.
    EXPECT_EQ(window.pixel(300, 10), qRgb(0x0e, 0x11, 0x14));
    EXPECT_EQ(window.pixel(748, 300), qRgb(0x12, 0x15, 0x19));
}

} // namespace
} // namespace orvel
