// Picture mode and its tools: the strip's marking rules and geometry, the
// level steps, still names and saving, the AVI dialog's checks and a real
// export from it, the printed pages in a PDF and the preview's navigation.

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>

#include "decode/AdjustPicture.h"
#include "export/ui/CAviExportDialog.h"
#include "export/ui/CAviExportJob.h"
#include "export/ui/CPictureToolPanel.h"
#include "export/ui/CPictureView.h"
#include "export/ui/CPrintPreviewDialog.h"
#include "export/ui/CStillVerifyDialog.h"
#include "export/CSnapshotSave.h"
#include "export/ExportManifest.h"
#include "export/ui/PrintPreviewSkin.h"
#include "export/ui/StillFileNames.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "search_ui/CSearchPanel.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CTextProgress.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ClipProbe.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/RunProgram.h"
#include "tests/common/ScopedEnv.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
namespace geo = picture_geometry;

// Builds a strip picture whose original and shown images are the same solid fill. The time is
// 1709625600 plus second and milliseconds are 450, so second 8 is captioned 08:00:08.45 in the
// printed PDF.
StripPicture Solid(QColor colour, int second = 0, int width = 352, int height = 240)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    StripPicture p{image, image, {}};
    p.record.time = 1709625600 + second;   // 2024-03-05 08:00:00 UTC
    p.record.milliseconds = 450;
    return p;
}

// ---- marking rules and geometry ----

TEST(ThumbnailStrip, ThirtyFramesWrapAndOnlyTheNewestIsMarked)
{
    // The strip's slots wrap after 27 writes: thirty adds go to slots 0 to 26 and then 0, 1, 2.
    // That leaves the write position at 3, with slot 2 holding the thirtieth picture (second 29).
    CThumbnailStrip strip;
    strip.Reset();
    std::vector<int> written;
    for (int i = 0; i < 30; ++i) {
        written.push_back(strip.Add(Solid(Qt::red, i)));
        // After every Add, only the slot just written is marked.
        EXPECT_EQ(strip.Marked(), std::vector<int>{written.back()}) << i;
    }
    std::vector<int> expected;
    for (int i = 0; i < 27; ++i)
        expected.push_back(i);
    expected.insert(expected.end(), {0, 1, 2});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(strip.WritePosition(), 3);
    EXPECT_EQ(strip.Picture(2).record.time, 1709625600 + 29);
}

TEST(ThumbnailStrip, ClickMarksKeepsTheFormerCurrentAndUnmarksOnSecondClick)
{
    CThumbnailStrip strip;
    strip.Reset();
    for (int i = 0; i < 8; ++i)
        strip.Add(Solid(Qt::blue, i));   // 7 is current
    ASSERT_EQ(strip.State(7), CThumbnailStrip::kCurrent);
    ASSERT_EQ(strip.State(4), CThumbnailStrip::kUnmarked);
    // Clicking an unmarked slot makes it current and turns the former current (7) into a plain
    // mark. MarkedSet then has bits 4 and 7 set. A second click on 4 clears only its bit.
    EXPECT_EQ(strip.Click(4), CThumbnailStrip::kCurrent);
    EXPECT_EQ(strip.State(7), CThumbnailStrip::kMarked);
    EXPECT_EQ(strip.MarkedSet(), (1u << 4) | (1u << 7));
    EXPECT_EQ(strip.Click(4), CThumbnailStrip::kUnmarked);
    EXPECT_EQ(strip.MarkedSet(), 1u << 7);
    // An empty thumbnail is not clickable.
    EXPECT_EQ(strip.Click(20), CThumbnailStrip::kUnmarked);
    EXPECT_EQ(strip.MarkedSet(), 1u << 7);
}

TEST(PictureGeometry, ThumbnailsHomeZoomAndPanLimits)
{
    // Thumbnail rectangles for a 900 x 240 strip: index 0 and index 10 have the same 93 x 76 size
    // at the positions given.
    EXPECT_EQ(geo::ThumbnailRect(QSize(900, 240), 10), QRect(107, 80, 93, 76));
    EXPECT_EQ(geo::ThumbnailRect(QSize(900, 240), 0), QRect(9, 0, 93, 76));
    EXPECT_EQ(geo::HomeRect(QSize(736, 386)), QRect(239, 96, 257, 193));
    // 400 pixels to the right from 10 reach 30 and stop there; small moves do nothing.
    double zoom = 10;
    for (int i = 0; i < 40; ++i)
        zoom = geo::DragZoom(zoom, 10);
    EXPECT_EQ(zoom, 10);
    EXPECT_EQ(geo::DragZoom(10, 400), 30);
    EXPECT_EQ(geo::DragZoom(30, 400), 30);
    EXPECT_EQ(geo::DragZoom(12, -400), 10);
    const QRect home(239, 96, 257, 193);
    // At zoom 20, the home rectangle of 257 x 193 doubles to 514 x 386 and keeps the same centre.
    const QRect zoomed = geo::ZoomRect(home, home, 20);
    EXPECT_EQ(zoomed.size(), QSize(514, 386));
    EXPECT_EQ(zoomed.center(), home.center());
    // Panned far away, 5 pixels stay inside on every side.
    const QSize view(736, 386);
    // The view is 736 x 386. Panned far right and down, the top-left stops at 736 − 5 and 386 − 5.
    // Panned far left and up, the bottom-right stops at 4, 4, so 5 pixels stay visible on each
    // side.
    EXPECT_EQ(geo::PanRect(home, QPoint(5000, 5000), view).topLeft(), QPoint(731, 381));
    EXPECT_EQ(geo::PanRect(home, QPoint(-5000, -5000), view).bottomRight(), QPoint(4, 4));
}

TEST(PictureToolLevels, StepsWrapPastTheEnds)
{
    // Each case steps from start by step, count times. 128 + 12 × 10 = 248, and a thirteenth step
    // past 255 wraps to 0. Going below 0 from 8 or from 0 gives 255, and 250 + 10 gives 0, so a
    // step past an end lands on the other end.
    const struct {
        int start, step, count, result;
    } kCases[] = {{128, 10, 12, 248}, {128, 10, 13, 0}, {8, -10, 1, 255}, {0, -10, 1, 255}, {250, 10, 1, 0}};
    for (const auto& c : kCases) {
        int level = c.start;
        for (int i = 0; i < c.count; ++i)
            level = CPictureToolPanel::StepLevel(level, c.step);
        EXPECT_EQ(level, c.result) << c.start << " " << c.step << " x" << c.count;
    }
}

// ---- still names ----

TEST(StillFileNames, NumberingCountsTheFilesWrittenBefore)
{
    // StillTarget counts existing files with the same stem: shot_00 counts and other_00 does not,
    // so the first name is shot_01. For bmp the name comes back without an extension because the
    // writer adds it, so the loop appends .bmp itself.
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string()) + '/';
    std::ofstream((dir.Path() / "shot_00.bmp").string()) << "x";
    std::ofstream((dir.Path() / "other_00.bmp").string()) << "x";
    QStringList got;
    for (int i = 0; i < 3; ++i) {
        const QString target = StillTarget(folder + "shot.bmp", "bmp");
        got << QFileInfo(target).fileName();
        std::ofstream((target + ".bmp").toStdString()) << "x";   // the writer adds .bmp
    }
    EXPECT_EQ(got, (QStringList{"shot_01", "shot_02", "shot_03"}));
    // After shot_00 to shot_03 exist, a jpg save gets number 04 and keeps its extension. A
    // "default" name is not numbered at all.
    EXPECT_EQ(QFileInfo(StillTarget(folder + "shot.jpg", "jpg")).fileName(), QStringLiteral("shot_04.jpg"));
    EXPECT_EQ(StillTarget(folder + "default.bmp", "bmp"), folder + "default");
    EXPECT_EQ(StillTarget(folder + "default.jpeg", "jpeg"), folder + "default.jpeg");
    // StillFormat is case sensitive and knows no png, so "BMP" and "png" are both refused.
    EXPECT_FALSE(StillFormat("BMP"));
    EXPECT_FALSE(StillFormat("png"));
    EXPECT_EQ(StillFormat("jpeg"), SnapshotFormat::Jpeg);
}

TEST(StillFileNames, ANumberTakenByAKeptFileIsPassedNeverReplaced)
{
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string()) + '/';
    // shot_00 was deleted, shot_01 stays: the count (1) would name the kept file.
    std::ofstream((dir.Path() / "shot_01.bmp").string()) << "keep";
    // The count of one existing file would give 01, which is taken, so StillTarget passes on to 02
    // rather than overwrite it.
    EXPECT_EQ(QFileInfo(StillTarget(folder + "shot.bmp", "bmp")).fileName(), QStringLiteral("shot_02"));
}

// ---- the viewer with a backup ----

// Python's json and hashlib on a manifest: "ok N" when the output and the N
// listed blocks hash as the manifest says.
std::string RehashWithPython(const std::string& manifestPath, const fs::path& dir)
{
    // The script checks the output's size and SHA-256. Each listed block is then read at block × 2
    // MiB for its recorded byte count and hashed. It prints "ok N" or "mismatch N", where N is the
    // number of blocks checked.
    const test::RunResult r = test::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, json, hashlib, os\n"
         "m = json.load(open(sys.argv[1]))\n"
         "d = os.path.dirname(sys.argv[1])\n"
         "o = m['output']\n"
         "data = open(os.path.join(d, o['name']), 'rb').read()\n"
         "ok = hashlib.sha256(data).hexdigest() == o['sha256'] and len(data) == o['size']\n"
         "n = 0\n"
         "for s in m['sources']:\n"
         "    f = open(os.path.join(m['backup']['folder'], s['name']), 'rb')\n"
         "    for b in s['blocks']:\n"
         "        f.seek(b['block'] * 2 * 1024 * 1024)\n"
         "        ok = ok and hashlib.sha256(f.read(b['bytes'])).hexdigest() == b['sha256']\n"
         "        n += 1\n"
         "print('ok' if ok else 'mismatch', n)\n",
         manifestPath},
        dir);
    // stderr is appended, so a Python error shows up in the failing comparison's text.
    return r.out + r.err;
}

std::size_t BlockCount(const ExportManifest& manifest)
{
    // The total of listed blocks across all sources is the N that RehashWithPython must print.
    std::size_t blocks = 0;
    for (const ManifestSource& s : manifest.sources)
        blocks += s.blocks.size();
    return blocks;
}

// The verify dialog on a dropped file: its verdict and report (and, given
// details, what a dropped manifest records).
std::pair<QString, QString> DropToVerify(QWidget* frame, const std::string& file, QString* details = nullptr)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted()) << file;
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    // The dialog is found as a child of the frame and deleted at the end of this function.
    // Otherwise the next drop's findChild could return this older dialog.
    std::unique_ptr<CStillVerifyDialog> dialog(frame->findChild<CStillVerifyDialog*>());
    // With no dialog, an empty verdict and an empty report come back, and details is left
    // untouched.
    if (!dialog)
        return {};
    if (details)
        *details = dialog->Details();
    return {dialog->Verdict(), dialog->Report()};
}

void FlipByte(const fs::path& file, std::uint64_t at)
{
    // The file is opened for both reading and writing, so the one byte is changed in place without
    // truncating the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    // XOR with a fixed mask changes the byte, and a second call at the same offset restores it.
    // The verify cases below rely on this to undo each change.
    const char c = static_cast<char>(f.get() ^ 0x5A);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(c);
}


class PictureToolsTest : public test::ViewerFixture {
protected:
    // Mode 3 is picture mode. Events are processed after each step, so the view collects each
    // stepped picture before the next step.
    void OpenInPictureMode(int steps)
    {
        Start(0);
        ASSERT_TRUE(Open(MakeBackup("backup")));
        m_frame->SetViewMode(3);
        view = m_frame->PictureView();
        tools = m_frame->PictureTools();
        ASSERT_TRUE(view->isVisible());
        for (int i = 0; i < steps; ++i) {
            m_frame->Engine().StepForward(kAllChannelMask);
            QCoreApplication::processEvents();
        }
    }
    // Answers the save of one marked picture: the count, then the file
    // dialog with name in the folder returned.
    fs::path AnswerSaveOfOne(test::ModalAnswers& answers, const QString& name)
    {
        const fs::path out = m_dir / "stills";
        fs::create_directories(out);
        answers.ThenMessage();   // "You select 1 images"
        answers.Then([out, name](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(QString::fromStdString(out.string()));
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        return out;
    }
    // Answers the AVI dialog: a clip of seconds at 5 frames a second without
    // audio into out.
    static void AnswerAviDialog(test::ModalAnswers& answers, const fs::path& out, int seconds)
    {
        answers.Then([out, seconds](QWidget* w) {
            auto* dialog = qobject_cast<CAviExportDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->Minutes()->setValue(0);
            dialog->Seconds()->setValue(seconds);
            dialog->FrameRate()->setValue(5);
            dialog->Audio()->setChecked(false);
            dialog->AddFolder(QString::fromStdString(out.string()));
            dialog->accept();
        });
    }
    // view and tools stay null until OpenInPictureMode or a test body sets them.
    CPictureView* view = nullptr;
    CPictureToolPanel* tools = nullptr;
};

TEST_F(PictureToolsTest, PictureModeCollectsTheChannelsPicturesAndLeavesByExit)
{
    OpenInPictureMode(4);
    EXPECT_EQ(view->Channel(), 0);
    EXPECT_EQ(view->CameraName(), QStringLiteral("Gate"));
    EXPECT_EQ(view->geometry(), m_frame->VideoArea()->rect());
    // Five slots are filled: the picture at entry plus four steps. Only the newest, slot 4, is
    // marked.
    EXPECT_EQ(view->Strip().WritePosition(), 5);   // the picture at entry and four steps
    EXPECT_EQ(view->Strip().Marked(), std::vector<int>{4});
    EXPECT_LT(view->Strip().Picture(0).record.PositionMs(), view->Strip().Picture(4).record.PositionMs());
    // A click on a thumbnail in the widget marks it.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->ThumbnailRect(1).center());
    EXPECT_EQ(view->Strip().Marked(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(tools->isVisible());
    m_frame->ExitCommand();
    EXPECT_EQ(m_frame->ViewMode(), 2);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(PictureToolsTest, DetailSearchShowsTheViewAndAChosenChannelIsShownCollectedAndHeard)
{
    test::ScopedEnv device("ORVEL_AUDIO_DEVICE", "null");
    Start(0);
    // Channel 0 is named Gate and channel 2 Door. Audio=2 gives channel 2 sound, which the checks
    // below depend on.
    ASSERT_TRUE(Open(MakeBackup("backup", "[Camera]\nNumber=16\n[CamName]\nCam00=Gate\nCam02=Door\n"
                                          "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=all\n"
                                          "Rate=1\nAudio=2\n")));
    view = m_frame->PictureView();
    CPlayPanel* play = m_frame->PlayPanel();
    play->SetManualTimer(true);
    // The detail search button alone switches the frame to picture mode 3.
    QTest::mouseClick(m_frame->SearchPanel()->Button(CSearchPanel::kDetailSearch), Qt::LeftButton);
    ASSERT_EQ(m_frame->ViewMode(), 3);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->Channel(), 0);
    EXPECT_EQ(view->CameraName(), QStringLiteral("Gate"));

    // The channel panel's choice: the view shows and collects that channel from empty.
    auto* channels = static_cast<CChannelPanel*>(m_frame->Panel(CMainFrame::kChannel));
    // Choosing channel 2 empties the strip and starts collecting from that channel, so every slot
    // up to written must hold channel 2.
    channels->ChooseChannel(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Channel(), 2);
    EXPECT_EQ(view->CameraName(), QStringLiteral("Door"));
    EXPECT_TRUE(view->isVisible());
    const int written = view->Strip().WritePosition();
    ASSERT_GE(written, 1);   // the channel's picture at the choice
    // With the manual timer, one Next adds exactly one picture.
    play->Execute(CPlayPanel::kNext);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->Strip().WritePosition(), written + 1);
    for (int n = 0; n <= written; ++n)
        EXPECT_EQ(view->Strip().Picture(n).record.channel, 2) << n;

    // Its sound plays while playing and stops with Stop; channel 0 has none to play.
    CAudioMgr& audio = m_frame->Audio();
    // Playing channel 2 sets the audio channel to 2, and Stop sets it back to −1. For channel 0
    // only the marked audio channel is checked.
    play->Execute(CPlayPanel::kPlay);
    EXPECT_EQ(audio.AudioChannel(), 2);
    play->Execute(CPlayPanel::kStop);
    EXPECT_EQ(audio.AudioChannel(), -1);
    channels->ChooseChannel(0);
    EXPECT_EQ(view->Channel(), 0);
    play->Execute(CPlayPanel::kPlay);
    EXPECT_EQ(audio.MarkedChannel(), 0);
    play->Execute(CPlayPanel::kStop);
    m_frame->ExitCommand();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(PictureToolsTest, WhilePlayingTheToolsChangeNoPictureAndAskNothing)
{
    OpenInPictureMode(2);
    CPlayPanel* play = m_frame->PlayPanel();
    play->SetManualTimer(true);
    play->Execute(CPlayPanel::kPlay);
    ASSERT_FALSE(play->IsStopped());
    // The current slot's shown image and the large picture are saved, so the checks after the tool
    // commands can prove that nothing changed.
    const int current = view->Strip().Current();
    const QImage shown = view->Strip().Picture(current).shown;
    const QImage large = view->LargePicture();
    test::ModalAnswers answers;
    for (int tool : {CPictureToolPanel::kBrightnessUp, CPictureToolPanel::kContrastDown, CPictureToolPanel::kFilter})
        tools->OnCommand(CPictureToolPanel::kFirstCommand + tool - 1);
    // Save and Preview would normally ask with a message box. While playing, Messages() must stay
    // empty.
    tools->SaveCommand();
    tools->PreviewCommand();
    EXPECT_EQ(view->Strip().Picture(current).shown, shown);
    EXPECT_EQ(view->LargePicture(), large);
    EXPECT_TRUE(answers.Messages().isEmpty());
    // Stopped again, the same button acts on the picture.
    play->Execute(CPlayPanel::kStop);
    ASSERT_TRUE(play->IsStopped());
    tools->OnCommand(CPictureToolPanel::kFirstCommand + CPictureToolPanel::kBrightnessUp - 1);
    EXPECT_NE(view->Strip().Picture(current).shown, shown);
}

TEST_F(PictureToolsTest, LevelsShowAndAdjustTheCurrentPicture)
{
    OpenInPictureMode(1);
    // The brightness starts at 128. Two BrightnessUp steps of 10 give 148, the same step as in
    // StepLevel.
    EXPECT_EQ(tools->BrightnessLevel()->Text(), QStringLiteral("128"));
    const int current = view->Strip().Current();
    const QRgb before = view->Strip().Picture(current).shown.pixel(100, 100);
    tools->OnCommand(CPictureToolPanel::kFirstCommand + CPictureToolPanel::kBrightnessUp - 1);
    tools->OnCommand(CPictureToolPanel::kFirstCommand + CPictureToolPanel::kBrightnessUp - 1);
    EXPECT_EQ(tools->BrightnessLevel()->Text(), QStringLiteral("148"));
    // The picture through the adjustment with brightness 148, contrast 128.
    const std::uint8_t bgr[3] = {std::uint8_t(qBlue(before)), std::uint8_t(qGreen(before)), std::uint8_t(qRed(before))};
    std::vector<std::uint8_t> work;
    const std::uint8_t* expected = AdjustPicture(1, 1, bgr, 1, 128, 148, 128, 128, work);
    const QRgb after = view->Strip().Picture(current).shown.pixel(100, 100);
    // The alpha byte is masked off, so only the colour is compared.
    EXPECT_EQ(after & 0xffffff, qRgb(expected[2], expected[1], expected[0]) & 0xffffff);
    EXPECT_NE(after, before);
    // The original stays: adjustments do not add up.
    EXPECT_EQ(view->Strip().Picture(current).original.pixel(100, 100), before);
    // The filter smooths the large picture only: scaled to 704 x 560.
    const QSize stripSize = view->Strip().Picture(current).shown.size();
    tools->OnCommand(CPictureToolPanel::kFirstCommand + CPictureToolPanel::kFilter - 1);
    // The filter scales the large picture to 704 x 560 and leaves the strip's shown size as it
    // was.
    EXPECT_EQ(view->LargePicture().size(), QSize(704, 560));
    EXPECT_EQ(view->Strip().Picture(current).shown.size(), stripSize);
}

TEST_F(PictureToolsTest, SaveWithNothingMarkedSaysSelectImage)
{
    OpenInPictureMode(0);
    // Reset empties the strip, so nothing is marked when Save asks.
    view->Strip().Reset();
    test::ModalAnswers answers;
    answers.ThenMessage();
    tools->SaveCommand();
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages().front(), QStringLiteral("Select the pictures first."));
}

TEST_F(PictureToolsTest, SaveWritesTheMarkedPicturesAsNumberedStillsPillowReads)
{
    OpenInPictureMode(3);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->ThumbnailRect(1).center());
    // Three steps mark slot 3, and the click adds slot 1.
    ASSERT_EQ(view->Strip().Marked(), (std::vector<int>{1, 3}));
    const fs::path out = m_dir / "stills";
    fs::create_directories(out);
    test::ModalAnswers answers;
    answers.ThenMessage();   // "You select 2 images"
    answers.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // The name the dialog suggests starts with "default".
        EXPECT_TRUE(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1).startsWith(QStringLiteral("default")));
        dialog->setDirectory(QString::fromStdString(out.string()));
        // The JPEG filter is chosen and shot.jpg typed. In the empty folder the two stills become
        // shot_00.jpg and shot_01.jpg.
        dialog->selectNameFilter(QStringLiteral("JPEG Files (*.jpg)"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("shot.jpg"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    tools->SaveCommand();
    EXPECT_EQ(answers.Messages().value(0), QStringLiteral("You select 2 images"));
    EXPECT_EQ(answers.Messages().size(), 1) << answers.Messages().join('|').toStdString();
    // Pending 0 means every queued answer was used, with no dialog left unanswered.
    EXPECT_EQ(answers.Pending(), 0);
    for (const char* name : {"shot_00.jpg", "shot_01.jpg"}) {
        ASSERT_TRUE(fs::exists(out / name)) << name;
        EXPECT_TRUE(fs::exists(ManifestPath((out / name).string()))) << name;
        // Pillow opens each still and prints its format and size, which must be JPEG at 352 x 240.
        const test::RunResult r = test::RunProgram(
            {"/usr/bin/python3", "-c",
             "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.format, im.size[0], im.size[1])",
             (out / name).string()},
            m_dir);
        EXPECT_EQ(r.out, "JPEG 352 240\n") << r.err;
    }
}

TEST_F(PictureToolsTest, AnExtensionInCapitalsIsRefusedAndWritesNothing)
{
    OpenInPictureMode(1);
    test::ModalAnswers answers;
    // StillFormat refuses "BMP", so after the error message the folder stays empty.
    const fs::path out = AnswerSaveOfOne(answers, QStringLiteral("shot.BMP"));
    answers.ThenMessage();   // "Unsupported File Format!!"
    tools->SaveCommand();
    EXPECT_EQ(answers.Messages(), (QStringList{"You select 1 images", "Unsupported File Format!!"}));
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(PictureToolsTest, AStillWhoseManifestCannotBeWrittenIsKeptAndNamed)
{
    OpenInPictureMode(1);
    test::ModalAnswers answers;
    const fs::path out = AnswerSaveOfOne(answers, QStringLiteral("gate.jpg"));
    // A folder (not empty) where the still's manifest would go.
    fs::create_directories(out / "gate_00.jpg.manifest.json");
    std::ofstream((out / "gate_00.jpg.manifest.json" / "keep").string()) << "x";
    answers.ThenMessage();
    tools->SaveCommand();
    ASSERT_EQ(answers.Messages().size(), 2);
    EXPECT_TRUE(answers.Messages()[1].startsWith(QLatin1String("gate_00.jpg is saved, but the manifest was not written")))
        << answers.Messages()[1].toStdString();
    EXPECT_TRUE(fs::exists(out / "gate_00.jpg"));
}

TEST_F(PictureToolsTest, AviDialogChecksInOrder)
{
    Start(0);
    // The dialog is for channel 2, starting at 1709625600, which is shown as 08:00:00 under the
    // fixture's zone.
    CAviExportDialog dialog(2, 1709625600, m_frame.get());
    EXPECT_EQ(dialog.StartTimeText(), QStringLiteral("2024. 03. 05.   08 : 00 : 00"));
    const std::string unwritable = (m_dir / "no" / "such" / "folder").string();
    // The checks run in a fixed order: duration, then frame rate (0 and 21 are refused), then a
    // missing target, then an unwritable one. Each case sets every field, so only the named check
    // fails. The last case, 1:30 at 20 fps, passes with an empty message.
    const struct {
        int minutes, seconds, fps;
        int target;   // 0 a writable folder, 1 none, 2 an unwritable one
        const char* message;
    } kCases[] = {
        {0, 0, 10, 0, "Invalid duration"}, {0, 1, 0, 0, "Invalid fps"},   {0, 1, 21, 0, "Invalid fps"},
        {0, 1, 10, 1, "select target drive"}, {0, 1, 10, 2, "Check target drive"}, {1, 30, 20, 0, ""},
    };
    for (const auto& c : kCases) {
        dialog.Minutes()->setValue(c.minutes);
        dialog.Seconds()->setValue(c.seconds);
        dialog.FrameRate()->setValue(c.fps);
        // Target 1 deselects the target list with index −1, so no folder is chosen.
        if (c.target == 0)
            dialog.AddFolder(QString::fromStdString(m_dir.Path().string()));
        else if (c.target == 1)
            dialog.Targets()->setCurrentIndex(-1);
        else
            dialog.AddFolder(QString::fromStdString(unwritable));
        EXPECT_EQ(dialog.Check(), QString::fromUtf8(c.message)) << c.minutes << ":" << c.seconds << " " << c.fps;
    }
    // OK with a failed check keeps the dialog open and says why.
    dialog.open();
    dialog.Seconds()->setValue(0);
    dialog.Minutes()->setValue(0);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_NE(dialog.Message(), nullptr);
    EXPECT_EQ(dialog.Message()->text(), QStringLiteral("Invalid duration"));
    EXPECT_EQ(dialog.Request().channel, 2);
    // Checking the unwritable target created none of its folders.
    EXPECT_FALSE(fs::exists(unwritable));
}

TEST(AviExportDialog, CaptionsFollowTheUsersDateOrder)
{
    // UserDateOrder maps each locale to a day, month and year order: United States English is
    // month first, German day first, Korean and Japanese year first.
    EXPECT_EQ(UserDateOrder(QLocale(QLocale::English, QLocale::UnitedStates)), DateOrder::MonthDayYear);
    EXPECT_EQ(UserDateOrder(QLocale(QLocale::German, QLocale::Germany)), DateOrder::DayMonthYear);
    EXPECT_EQ(UserDateOrder(QLocale(QLocale::Korean, QLocale::SouthKorea)), DateOrder::YearMonthDay);
    EXPECT_EQ(UserDateOrder(QLocale(QLocale::Japanese, QLocale::Japan)), DateOrder::YearMonthDay);
}

TEST_F(PictureToolsTest, AviButtonExportsAClipFfprobeReadsAndKeepsOtherFiles)
{
    OpenInPictureMode(0);
    const fs::path out = m_dir / "clips";
    fs::create_directories(out);
    // A clip of the same name is kept: the export takes the next index.
    std::ofstream((out / "20240305_Ch01_000.avi").string()) << "mine";
    test::ModalAnswers answers;
    AnswerAviDialog(answers, out, 3);
    QSignalSpy finished(tools, &CPictureToolPanel::ExportFinished);
    tools->AviCommand();
    ASSERT_NE(tools->Export(), nullptr);
    // The AVI button is lit while the export runs and goes dark when ExportFinished arrives.
    EXPECT_TRUE(tools->Button(CPictureToolPanel::kAvi)->IsLit());
    // One export at a time: the button does nothing while it runs.
    CAviExportJob* running = tools->Export();
    // A second AVI command during the export must not replace the running job.
    tools->AviCommand();
    EXPECT_EQ(tools->Export(), running);
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(tools->Button(CPictureToolPanel::kAvi)->IsLit());
    const AviExportResult& result = tools->Export()->Result();
    EXPECT_EQ(result.end, AviExportEnd::Complete) << result.message;
    EXPECT_EQ(fs::path(result.path).filename(), "20240305_Ch01_001.avi");
    EXPECT_EQ(test::ReadBytes(out / "20240305_Ch01_000.avi").size(), 4u);
    const nlohmann::json streams = test::ProbeStreams(result.path, m_dir.Path());
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0]["codec_type"], "video");
    // Three seconds at 5 frames a second gives 15 frames, counted by ffprobe.
    EXPECT_EQ(streams[0]["nb_read_frames"], "15");
    EXPECT_EQ(streams[0]["r_frame_rate"], "5/1");
    // The clip's manifest beside it, checked by Python and by the verify dialog.
    ASSERT_EQ(result.manifestPath, ManifestPath(result.path)) << result.manifestError;
    ExportManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifestFile(result.manifestPath, manifest, error)) << error;
    EXPECT_EQ(manifest.program, "OrvelBackupView");
    EXPECT_EQ(manifest.request.kind, "clip");
    EXPECT_EQ(manifest.request.frameRate, 5);
    EXPECT_EQ(RehashWithPython(result.manifestPath, m_dir.Path()), "ok " + std::to_string(BlockCount(manifest)) + "\n");
    EXPECT_EQ(DropToVerify(m_frame.get(), result.manifestPath).first, QStringLiteral("INTACT"));
    // The kept file of the same name got no manifest.
    EXPECT_FALSE(fs::exists(ManifestPath((out / "20240305_Ch01_000.avi").string())));
}

TEST_F(PictureToolsTest, AClipWhoseManifestCannotBeWrittenIsKeptAndTheUserIsTold)
{
    OpenInPictureMode(0);
    const fs::path out = m_dir / "clips";
    // A folder (not empty) where the clip's manifest would go.
    fs::create_directories(out / "20240305_Ch01_000.avi.manifest.json");
    std::ofstream((out / "20240305_Ch01_000.avi.manifest.json" / "keep").string()) << "x";
    test::ModalAnswers answers;
    AnswerAviDialog(answers, out, 2);
    QSignalSpy finished(tools, &CPictureToolPanel::ExportFinished);
    tools->AviCommand();
    ASSERT_TRUE(finished.wait(120000));
    const AviExportResult& result = tools->Export()->Result();
    EXPECT_EQ(result.end, AviExportEnd::Complete) << result.message;
    EXPECT_TRUE(fs::exists(result.path));
    EXPECT_FALSE(result.manifestError.empty());
    QStringList shown;
    // Message boxes are looked up as children of the tool panel. Exactly one may tell of the
    // manifest.
    for (const QMessageBox* box : tools->findChildren<QMessageBox*>())
        shown << box->text();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(QLatin1String("The clip is saved, but its manifest could not be written: ")))
        << shown.front().toStdString();
}

TEST_F(PictureToolsTest, ClosingTheProgressWindowKeepsTheClipQuittingDeletesIt)
{
    OpenInPictureMode(0);
    const fs::path out = m_dir / "clips";
    fs::create_directories(out);
    AviExportRequest request;
    request.channel = 0;
    request.startTime = 1709625600;
    // 100 seconds at 20 frames a second is 2000 frames, long enough to close the progress window
    // partway through.
    request.durationSeconds = 100;
    request.frameRate = 20;
    {
        CAviExportJob job(m_frame->Backup(), request, (out / "kept.avi").string(), m_frame.get());
        QSignalSpy finished(&job, &CAviExportJob::Finished);
        job.Start();
        // Closed once the first frames are written: the clip ends there and stays.
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.ProgressBar()->Pos() > 0; }, 60000));
        job.CloseProgress();
        ASSERT_TRUE(finished.wait(120000));
        EXPECT_EQ(job.Result().end, AviExportEnd::Closed) << job.Result().message;
        EXPECT_TRUE(fs::exists(out / "kept.avi"));
    }
    {
        auto job = std::make_unique<CAviExportJob>(m_frame->Backup(), request, (out / "quit.avi").string(),
                                                   m_frame.get());
        job->Start();
        // Destroying the job while it runs must also delete its unfinished clip.
        job.reset();   // the program quits
        EXPECT_FALSE(fs::exists(out / "quit.avi"));
    }
}

TEST_F(PictureToolsTest, ZoomAndPanExcludeEachOtherAndThumbnailsToggleTheStrip)
{
    OpenInPictureMode(0);
    // Each press is a real mouse click at the button's centre, going through the skin button's own
    // handling.
    auto press = [&](int item) {
        CSkinButton* b = tools->Button(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
    // Zoom and pan exclude each other: pressing one unlights the other. Pressing the lit zoom
    // again turns it off and leaves no mouse tool.
    const struct {
        int item;
        bool zoomLit, panLit;
        int tool;
    } kSteps[] = {
        {CPictureToolPanel::kZoom, true, false, CPictureView::kToolZoom},
        {CPictureToolPanel::kPan, false, true, CPictureView::kToolPan},
        {CPictureToolPanel::kZoom, true, false, CPictureView::kToolZoom},
        {CPictureToolPanel::kZoom, false, false, CPictureView::kToolNone},
    };
    for (const auto& step : kSteps) {
        press(step.item);
        EXPECT_EQ(tools->Button(CPictureToolPanel::kZoom)->IsLit(), step.zoomLit);
        EXPECT_EQ(tools->Button(CPictureToolPanel::kPan)->IsLit(), step.panLit);
        EXPECT_EQ(view->MouseTool(), step.tool);
    }
    // With the strip off, the zoom view fills the whole view, and the home picture grows taller
    // than half the earlier zoom view.
    const QRect withStrip = view->ZoomViewRect();
    press(CPictureToolPanel::kThumbnail);
    EXPECT_FALSE(view->ThumbnailStripOn());
    EXPECT_EQ(view->ZoomViewRect(), view->rect());
    EXPECT_GT(view->HomeRect().height(), withStrip.height() / 2);
    press(CPictureToolPanel::kThumbnail);
    EXPECT_TRUE(view->ThumbnailStripOn());
    EXPECT_EQ(view->ZoomViewRect(), withStrip);
    // Left with the strip off, picture mode comes back with it on and the button lit.
    press(CPictureToolPanel::kThumbnail);
    m_frame->ExitCommand();
    m_frame->SetViewMode(3);
    EXPECT_TRUE(view->ThumbnailStripOn());
    EXPECT_TRUE(tools->Button(CPictureToolPanel::kThumbnail)->IsLit());
}

TEST_F(PictureToolsTest, VendorThreeShowsNoLevels)
{
    // With Start(3), ContrastDown still moves the value from 128 to 118, but the level label stays
    // hidden and empty.
    Start(3);
    tools = m_frame->PictureTools();
    tools->OnCommand(CPictureToolPanel::kFirstCommand + CPictureToolPanel::kContrastDown - 1);
    EXPECT_EQ(tools->Contrast(), 118);
    EXPECT_FALSE(tools->ContrastLevel()->isVisible());
    EXPECT_TRUE(tools->ContrastLevel()->Text().isEmpty());
}

TEST_F(PictureToolsTest, PreviewAndPrintWithNothingMarkedSaySelectImage)
{
    // With the strip reset, Preview and Print each show the same request to select pictures.
    OpenInPictureMode(0);
    view->Strip().Reset();
    test::ModalAnswers answers;
    answers.ThenMessage();
    answers.ThenMessage();
    tools->PreviewCommand();
    tools->PrintCommand();
    EXPECT_EQ(answers.Messages(), (QStringList{"Select the pictures first.", "Select the pictures first."}));
}

TEST_F(PictureToolsTest, PrintWithoutAPrinterAsksForAPdfFile)
{
    // This test covers only the path with no printer, so a machine with a default printer skips
    // it.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    OpenInPictureMode(2);
    // Two steps leave slot 2 current, and the click on slot 0 makes the marks {0, 2}.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->ThumbnailRect(0).center());
    ASSERT_EQ(view->Strip().Marked(), (std::vector<int>{0, 2}));
    const fs::path pdf = m_dir / "report.pdf";
    test::ModalAnswers answers;
    // The confirmation is answered with Ok. Then come the no-printer message, the PDF file dialog
    // and the completion message, in that order.
    answers.ThenMessage(QMessageBox::Ok);   // "You select 2 images. Do you really want to print images?"
    answers.ThenMessage();                  // "PrinterError"
    answers.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        dialog->setDirectory(QString::fromStdString(m_dir.Path().string()));
        name->setText(QStringLiteral("report.pdf"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answers.ThenMessage();   // "CompletePrint"
    tools->PrintCommand();
    EXPECT_EQ(answers.Messages(), (QStringList{"You select 2 images. Do you really want to print images?",
                                               "No printer can be used.", "Printing is complete."}));
    ASSERT_TRUE(fs::exists(pdf));
    const test::RunResult info = test::RunProgram({"pdfinfo", pdf.string()}, m_dir);
    EXPECT_NE(info.out.find("\nPages: "), std::string::npos) << info.out;
    // The page count follows "\nPages: ", which is 8 characters long. stoi stops at the end of the
    // number.
    std::string pages = info.out.substr(info.out.find("\nPages: ") + 8);
    EXPECT_EQ(std::stoi(pages), 1) << info.out;
    EXPECT_NE(info.out.find("DVR : Printing"), std::string::npos) << info.out;

    // The PDF's manifest: what was printed, from which blocks, and the PDF's hash.
    const std::string manifestPath = ManifestPath(pdf.string());
    ExportManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifestFile(manifestPath, manifest, error)) << error;
    EXPECT_EQ(manifest.request.kind, "print");
    EXPECT_EQ(manifest.request.format, "pdf");
    EXPECT_EQ(manifest.request.cameraName, "Gate");
    EXPECT_EQ(manifest.outputName, "report.pdf");
    // The manifest's first and last frames are the two marked pictures, slots 0 and 2.
    EXPECT_EQ(manifest.firstFrameMs, view->Strip().Picture(0).record.PositionMs());
    EXPECT_EQ(manifest.lastFrameMs, view->Strip().Picture(2).record.PositionMs());
    ASSERT_GT(BlockCount(manifest), 0u);
    EXPECT_EQ(RehashWithPython(manifestPath, m_dir.Path()), "ok " + std::to_string(BlockCount(manifest)) + "\n");
    const test::RunResult sums = test::RunProgram({"sha256sum", pdf.string()}, m_dir);
    // The first 64 characters of sha256sum's output are the hex digest the manifest records.
    EXPECT_EQ(sums.out.substr(0, 64), manifest.outputSha256);
    EXPECT_EQ(DropToVerify(m_frame.get(), manifestPath).first, QStringLiteral("INTACT"));
    // The command-line report names the printed channel as CH-01 with its camera name.
    const test::RunResult report = test::RunProgram({ORVEL_CLI, "report", manifestPath}, m_dir);
    EXPECT_NE(report.out.find("Printed pictures (pdf) of CH-01 \"Gate\""), std::string::npos) << report.out;
}

TEST_F(PictureToolsTest, AnotherFolderWaitsForARunningExport)
{
    OpenInPictureMode(0);
    const fs::path out = m_dir / "clips";
    fs::create_directories(out);
    test::ModalAnswers answers;
    answers.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<CAviExportDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Minutes()->setValue(1);
        dialog->FrameRate()->setValue(20);
        dialog->AddFolder(QString::fromStdString(out.string()));
        dialog->accept();
    });
    tools->AviCommand();
    // One minute at 20 frames a second keeps the export running while the second backup is opened.
    ASSERT_TRUE(tools->ExportRunning());
    // The open is refused while the export runs, and the first backup stays open.
    EXPECT_FALSE(Open(MakeBackup("second")));
    EXPECT_TRUE(m_frame->Backup().IsOpen());
}

// ---- verifying a dropped still ----

TEST_F(PictureToolsTest, DroppedStillsAreVerifiedIntactOrAlteredWithTheAreasMarked)
{
    Start(0);
    // The verifier found on the PATH, as for an installed viewer beside it.
    const std::string path = fs::path(ORVEL_CLI).parent_path().string() + ":" + std::getenv("PATH");
    test::ScopedEnv env("PATH", path.c_str());
    // A still saved as the save button saves it.
    QImage picture(352, 240, QImage::Format_RGB32);
    // The picture is filled with a gradient. The white square below then changes pixels that were
    // not already white.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 352; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 352, y, (x * y) % 256));
    const std::vector<std::uint8_t> pixels = BgrBottomUp(picture);
    SnapshotInput in;
    in.pixels = pixels;
    in.width = 352;
    in.height = 240;
    in.cameraName = "Gate";
    in.time = 1709625600;
    const SnapshotResult saved = SaveSnapshot(in, (m_dir / "still").string(), SnapshotFormat::Bmp);
    ASSERT_TRUE(saved.Ok()) << saved.detail;
    // The same still with a white square painted over it.
    std::vector<std::uint8_t> bytes = test::ReadBytes(saved.path);
    // BMP rows here are 352 × 3 = 1056 bytes with no padding, after a 54-byte header. The loop
    // whitens file rows 100 to 159, which count from the bottom, at columns 120 to 179: 60 pixels
    // of 3 bytes.
    const std::size_t stride = 352 * 3;
    for (int y = 100; y < 160; ++y)
        std::fill_n(bytes.begin() + 54 + static_cast<std::ptrdiff_t>(y * stride + 120 * 3), 60 * 3, 0xFF);
    const fs::path altered = m_dir / "altered.bmp";
    std::ofstream(altered, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    const struct {
        std::string file;
        const char* verdict;
    } kCases[] = {{saved.path, "INTACT"}, {altered.string(), "ALTERED"}};
    for (const auto& c : kCases) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.file))});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &drop);
        auto* dialog = m_frame->findChild<CStillVerifyDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Verdict().startsWith(QLatin1String(c.verdict))) << dialog->Report().toStdString();
        EXPECT_FALSE(dialog->Marked().isNull());
        EXPECT_EQ(dialog->Marked().size(), QSize(352, 240));
        // The dialog is deleted, so the next case's findChild finds the new dialog.
        delete dialog;
    }
}

TEST_F(PictureToolsTest, SavedStillsGetAManifestThatHashesTheOutputAndTheBlocksItWasDecodedFrom)
{
    OpenInPictureMode(3);
    ASSERT_EQ(view->Strip().Marked(), std::vector<int>{3});
    test::ModalAnswers answers;
    const fs::path out = AnswerSaveOfOne(answers, QStringLiteral("gate.bmp"));
    tools->SaveCommand();
    EXPECT_EQ(answers.Messages(), QStringList{"You select 1 images"});
    const fs::path still = out / "gate_00.bmp";
    const std::string manifestPath = ManifestPath(still.string());
    ASSERT_TRUE(fs::exists(still));
    ASSERT_TRUE(fs::exists(manifestPath));

    ExportManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifestFile(manifestPath, manifest, error)) << error;
    const StripPicture& picture = view->Strip().Picture(3);
    EXPECT_EQ(manifest.program, "OrvelBackupView");
    EXPECT_EQ(manifest.request.kind, "still");
    EXPECT_EQ(manifest.request.format, "bmp");
    EXPECT_EQ(manifest.request.channel, 0);
    EXPECT_EQ(manifest.request.cameraName, "Gate");
    EXPECT_EQ(manifest.firstFrameMs, picture.record.PositionMs());
    EXPECT_TRUE(fs::equivalent(manifest.backupFolder, m_frame->Backup().Folder()));
    ASSERT_FALSE(manifest.sources.empty());
    ASSERT_FALSE(manifest.sources.front().blocks.empty());

    // Python reads the JSON and re-hashes the still and every listed block.
    EXPECT_EQ(RehashWithPython(manifestPath, m_dir.Path()), "ok " + std::to_string(BlockCount(manifest)) + "\n");

    // Dropped onto the window, the manifest is checked with the command line's lines.
    const ManifestSource& source = manifest.sources.front();
    const fs::path dataFile = fs::path(manifest.backupFolder) / source.name;
    // The byte changed in the data file lies 100 bytes into the first listed block, so that
    // block's hash must fail.
    const std::uint64_t sourceByte = std::uint64_t{source.blocks.front().number} * kBlockSize + 100;
    const struct {
        const char* verdict;
        std::function<void()> change, undo;
        const char* line;
    } kCases[] = {
        {"INTACT", [] {}, [] {}, "ok       output gate_00.bmp"},
        {"OUTPUT ALTERED", [&] { FlipByte(still, 200); }, [&] { FlipByte(still, 200); }, "FAILED   output gate_00.bmp"},
        {"SOURCE DIFFERS", [&] { FlipByte(dataFile, sourceByte); }, [&] { FlipByte(dataFile, sourceByte); },
         "FAILED   "},
        {"SOURCE MISSING", [&] { fs::rename(manifest.backupFolder, manifest.backupFolder + ".away"); },
         [&] { fs::rename(manifest.backupFolder + ".away", manifest.backupFolder); }, "MISSING  "},
    };
    for (const auto& c : kCases) {
        // The change is undone right after the drop and before the checks. A failed expectation
        // therefore never leaves the still, the data file or the folder altered for the later
        // cases.
        c.change();
        const auto [verdict, report] = DropToVerify(m_frame.get(), manifestPath);
        c.undo();
        EXPECT_EQ(verdict, QLatin1String(c.verdict)) << report.toStdString();
        EXPECT_TRUE(report.contains(QLatin1String(c.line))) << c.verdict << "\n" << report.toStdString();
    }
    // The same lines and verdict as "orvel-backup verify".
    const test::RunResult cli = test::RunProgram({ORVEL_CLI, "verify", manifestPath}, m_dir);
    QString details;
    const auto [verdict, report] = DropToVerify(m_frame.get(), manifestPath, &details);
    // The command line prints the same report followed by the verdict, each ending in a newline.
    EXPECT_EQ(QString::fromStdString(cli.out), report + '\n' + verdict + '\n');
    // Below them, what the manifest records, as "orvel-backup report" prints it.
    const test::RunResult printed = test::RunProgram({ORVEL_CLI, "report", manifestPath}, m_dir);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(details.toStdString(), printed.out);
    // A hand-edited manifest is refused with the reason.
    std::ofstream(manifestPath, std::ios::app) << "}";
    const auto [badVerdict, badReport] = DropToVerify(m_frame.get(), manifestPath);
    EXPECT_TRUE(badVerdict.isEmpty());
    EXPECT_TRUE(badReport.startsWith(QLatin1String("Not a usable export manifest"))) << badReport.toStdString();
}

// ---- printing ----

PrintJob NineColours()
{
    // Nine pictures with hues from 0 to 320 in steps of 40, one second apart, each at 450 ms. Each
    // cell of the printed page can therefore be told apart by colour.
    PrintJob job;
    for (int i = 0; i < 9; ++i) {
        PrintPicture p;
        p.image = Solid(QColor::fromHsv(i * 40, 255, 200), i).shown;
        p.time = 1709625600 + i;
        p.milliseconds = 450;
        job.pictures.push_back(p);
    }
    job.cameraName = QStringLiteral("Gate");
    job.footer = QStringLiteral("Evidence Ltd");
    return job;
}

TEST_F(PictureToolsTest, PreviewCountsPagesAndNavigatesWithinThem)
{
    Start(0);
    CPrintPreviewDialog preview(NineColours(), *m_frame, m_frame.get());
    namespace pp = print_preview_skin;
    // Nine pictures make 5 pages at 1X2 (two a page), 2 pages at 2X4 (eight a page) and 1 page at
    // 4X8.
    EXPECT_EQ(preview.PageCount(), 5);   // 1X2
    EXPECT_FALSE(preview.Button(pp::kPrevious)->isEnabled());
    preview.SetLayout(kLayout2X4);
    EXPECT_EQ(preview.PageCount(), 2);
    EXPECT_TRUE(preview.Button(pp::kLayout2X4)->IsLit());
    EXPECT_FALSE(preview.Button(pp::kLayout1X2)->IsLit());
    preview.NextPage();
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_FALSE(preview.Button(pp::kNext)->isEnabled());
    EXPECT_TRUE(preview.Button(pp::kPrevious)->isEnabled());
    // NextPage on the last page stays on page 2.
    preview.NextPage();
    EXPECT_EQ(preview.CurrentPage(), 2);
    preview.PreviousPage();
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.SetLayout(kLayout4X8);
    EXPECT_EQ(preview.PageCount(), 1);
    // Zoom 10 to 20 in steps of 2; out at 10 and in at 20 are disabled.
    EXPECT_FALSE(preview.Button(pp::kZoomOut)->isEnabled());
    // From 10 in steps of 2, zoom reaches 20 after five presses. The other two change nothing once
    // zoom in is disabled.
    for (int i = 0; i < 7; ++i)
        preview.ZoomIn();
    EXPECT_EQ(preview.PageView()->ZoomValue(), 20);
    EXPECT_FALSE(preview.Button(pp::kZoomIn)->isEnabled());
    EXPECT_TRUE(preview.Button(pp::kZoomOut)->isEnabled());
}

TEST_F(PictureToolsTest, PrintedPdfHoldsThePicturesInOrderWithCaptionsAndFooter)
{
    Start(0);
    const PrintJob job = NineColours();
    CPrintPreviewDialog preview(job, *m_frame, m_frame.get());
    preview.SetLayout(kLayout2X4);
    const fs::path pdf = m_dir / "pages.pdf";
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    preview.UsePrinter(std::move(printer), 1, false);
    test::ModalAnswers answers;
    answers.ThenMessage();   // "CompletePrint"
    // Print writes the PDF through the printer given by UsePrinter and answers with one completion
    // message.
    EXPECT_TRUE(preview.Print());
    EXPECT_EQ(answers.Messages().size(), 1);
    const test::RunResult text = test::RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, m_dir);
    EXPECT_NE(text.out.find("Gate"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2024/03/05, 08:00:08.45"), std::string::npos);
    EXPECT_NE(text.out.find("Evidence Ltd"), std::string::npos);
    std::string packed = text.out;
    // pdftotext -layout can space out the footer's page numbers, so spaces are removed before the
    // "1/2" and "2/2" searches.
    std::erase(packed, ' ');
    EXPECT_NE(packed.find("1/2"), std::string::npos) << text.out;   // the page numbers of the footer
    EXPECT_NE(packed.find("2/2"), std::string::npos) << text.out;
    const test::RunResult render =
        test::RunProgram({"pdftoppm", "-r", "30", "-png", pdf.string(), (m_dir / "page").string()}, m_dir);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const QImage page1(QString::fromStdString((m_dir / "page-1.png").string()));
    const QImage page2(QString::fromStdString((m_dir / "page-2.png").string()));
    ASSERT_FALSE(page1.isNull());
    ASSERT_FALSE(page2.isNull());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((m_dir / "page-3.png").string())));
    // Cell k's centre: margins of a twentieth, 2 columns, 4 rows.
    auto centre = [](const QImage& page, int k) {
        const double x0 = page.width() / 20.0, y0 = page.height() / 20.0;
        const double w = page.width() * 0.9, h = page.height() * 0.9;
        return page.pixelColor(int(x0 + w * (k % 2 * 2 + 1) / 4), int(y0 + h * (k / 2 * 2 + 1) / 8));
    };
    // Colours count as equal when each component differs by less than 24, which allows for changes
    // made in rendering the page.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(near(centre(page1, k), job.pictures[k].image.pixelColor(0, 0))) << k;
    // Picture 8 fills the first cell of page 2, and the second cell stays white.
    EXPECT_TRUE(near(centre(page2, 0), job.pictures[8].image.pixelColor(0, 0)));
    EXPECT_TRUE(near(centre(page2, 1), Qt::white));
}

} // namespace
} // namespace orvel
