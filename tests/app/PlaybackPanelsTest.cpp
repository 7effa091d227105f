// Watching a backup: the video area's layouts, channel choices and window
// clicks, the on-screen text, the play panel driving the real engine on
// simulator backups (its timer driven by the test), the layout and channel
// panels, and the audio manager's rules and volume mapping.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <map>

#include "data/BackupTypes.h"
#include "data/CBackupMgr.h"
#include "data/LocalTime.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CDayBar.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/COnScreenText.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CPresentedFrames.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/CVideoWindow.h"
#include "playback/ui/CVolumePanel.h"
#include "playback/ui/ScreenLayout.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinLabel.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempDir.h"
#include "tests/common/ToneMeter.h"

namespace orvel {
namespace {

// ---- Layout geometry -------------------------------------------------------

struct GeometryCase {
    // Layout code as given to LayOut; the table covers 1 to 9, and 0 and 10 are checked separately
    // to give no windows.
    int code;
    // Number of small windows the code yields, which equals the grid's cells minus those under the
    // large window.
    int windows;
    // Cells along each side of the square grid the area is split into.
    int grid;
    QRect large;   // in cells: column, row, span, span; null for none
};

// Each row balances: code 5 is a 3x3 grid with a 2x2 large window, so 9 - 4 = 5 small windows;
// code 9 is a 5x5 grid with a centred 3x3, so 25 - 9 = 16; code 8 is 4x4 minus 2x2, so 12.
const GeometryCase kGeometry[] = {
    {1, 1, 1, {}},           {2, 4, 2, {}},           {3, 9, 3, {}},
    {4, 16, 4, {}},          {5, 5, 3, {0, 0, 2, 2}}, {6, 7, 4, {0, 0, 3, 3}},
    {7, 9, 5, {0, 0, 4, 4}}, {8, 12, 4, {0, 0, 2, 2}}, {9, 16, 5, {1, 1, 3, 3}},
};

// For each area and code, the expected small windows are rebuilt independently, cell by cell in
// reading order, and compared with LayOut's array; the odd 101x77 area checks that rounding never
// pushes a window outside the area.
TEST(ScreenLayout, EveryCodeFillsItsCellsRowByRowAroundTheLargeWindow)
{
    for (const QSize area : {QSize(736, 552), QSize(853, 640), QSize(1024, 768), QSize(101, 77)}) {
        for (const GeometryCase& c : kGeometry) {
            const LayoutGeometry g = LayOut(c.code, area);
            // Cell size is (size + 1) / grid, truncated: 736 wide in a 4-grid gives 737 / 4 = 184,
            // and 101 wide gives 102 / 4 = 25.
            const int w = (area.width() + 1) / c.grid;
            const int h = (area.height() + 1) / c.grid;
            ASSERT_EQ(g.windows, c.windows) << c.code;
            EXPECT_EQ(LayoutWindowCount(c.code), c.windows);
            // The cells outside the large window, in reading order.
            int next = 0;
            for (int row = 0; row < c.grid; ++row)
                for (int column = 0; column < c.grid; ++column) {
                    // QRect::contains(x, y) is read here as column, row, so cells covered by the
                    // large window are skipped without advancing the small-window index.
                    if (!c.large.isNull() && c.large.contains(column, row))
                        continue;
                    // A small window is one pixel narrower and shorter than its cell (w - 1, h -
                    // 1), leaving a one-pixel gap on its right and bottom.
                    EXPECT_EQ(g.small[static_cast<std::size_t>(next)], QRect(column * w, row * h, w - 1, h - 1))
                        << "code " << c.code << " window " << next << " on " << area.width();
                    ++next;
                }
            // The small array always has sixteen slots; slots past the layout's window count must
            // stay null.
            for (int i = c.windows; i < 16; ++i)
                EXPECT_TRUE(g.small[static_cast<std::size_t>(i)].isNull());
            if (c.large.isNull())
                EXPECT_TRUE(g.large.isNull());
            else
                EXPECT_EQ(g.large, QRect(c.large.x() * w, c.large.y() * h, c.large.width() * w,
                                         c.large.height() * h));
            // Containment in the area rect also catches any rounding that would push the last
            // column or row past the edge.
            for (int i = 0; i < c.windows; ++i)
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(g.small[static_cast<std::size_t>(i)]));
        }
    }
    // Codes outside 1 to 9 produce an empty geometry rather than a fallback layout.
    EXPECT_EQ(LayOut(0, {736, 552}).windows, 0);
    EXPECT_EQ(LayOut(10, {736, 552}).windows, 0);
}

// On 853x640 the 5-grid cell is 854 / 5 = 170 by 641 / 5 = 128, so the centred 3x3 starts at one
// cell in and spans 510 by 384.
TEST(ScreenLayout, LargeWindowOfTheSixteenLayoutSitsInTheMiddle)
{
    const LayoutGeometry g = LayOut(kLayout1P16, {853, 640});
    EXPECT_EQ(g.large, QRect(170, 128, 510, 384));
    EXPECT_EQ(g.small[0], QRect(0, 0, 169, 127));
    // Row 1 holds only two small windows, at columns 0 and 4, because columns 1 to 3 belong to the
    // large window; that makes them indexes 5 and 6.
    EXPECT_EQ(g.small[5], QRect(0, 128, 169, 127));    // row 1, column 0
    EXPECT_EQ(g.small[6], QRect(680, 128, 169, 127));  // row 1, column 4
    const LayoutGeometry twelve = LayOut(kLayout1P12, {736, 552});
    // In the 12-window layout the 2x2 large window takes columns 0 and 1 of row 0, so the first
    // small window starts at column 2: 2 * 184 = 368.
    EXPECT_EQ(twelve.small[0].topLeft(), QPoint(2 * 184, 0));
    EXPECT_EQ(twelve.small[1].topLeft(), QPoint(3 * 184, 0));
}

TEST(ScreenLayout, InitialLayoutFollowsTheHighestRecordedChannel)
{
    // The expected codes pick the smallest square grid that holds highest + 1 channels: channel 3
    // (four channels) fits 2X2, channel 8 (nine) fits 3X3, channel 9 needs 4X4; -1, no recorded
    // channel, gives the 4X4 code.
    const std::map<int, int> expected = {{-1, 4}, {0, 1},  {1, 2},  {3, 2},  {4, 3},  {8, 3},
                                         {9, 4},  {15, 4}, {6, 3}};
    for (const auto& [highest, code] : expected)
        EXPECT_EQ(CVideoArea::InitialLayout(highest), code) << highest;
}

// ---- On-screen text --------------------------------------------------------

TEST(OnScreenText, TimeStampShowsHundredthsWithoutRounding)
{
    // MakeLocalTime's result is narrowed to the 32-bit seconds value the on-screen text holds.
    const std::int32_t t = static_cast<std::int32_t>(MakeLocalTime(2005, 3, 7, 8, 9, 5));
    // Hundredths come from truncating the milliseconds: 47 / 10 = 4, 7 / 10 = 0, 999 / 10 = 99; 47
    // would round to .05 but shows .04.
    EXPECT_EQ(TimeStampText(t, 47), QStringLiteral("2005/03/07, 08:09:05.04"));
    EXPECT_EQ(TimeStampText(t, 7), QStringLiteral("2005/03/07, 08:09:05.00"));
    EXPECT_EQ(TimeStampText(t, 999), QStringLiteral("2005/03/07, 08:09:05.99"));
}

TEST(OnScreenText, LabelColoursFollowTheWholeFlagsByte)
{
    // Colours depend on the whole byte rather than on each bit: 3 shows 2's colour and 5 and 7
    // show 4's, yet 12, which holds 4 and 8 together, has no colour at all.
    const std::map<int, QColor> expected = {
        {1, {183, 219, 11}}, {2, {11, 219, 60}}, {3, {11, 219, 60}},   {4, {4, 201, 190}},
        {5, {4, 201, 190}},  {7, {4, 201, 190}}, {8, {181, 157, 225}}, {16, {227, 136, 7}},
    };
    for (const auto& [flags, colour] : expected)
        EXPECT_EQ(EventLabelColour(static_cast<std::uint8_t>(flags)), colour) << flags;
    // An invalid colour means no label is drawn, which the unlabelled case in the drawing test
    // relies on.
    EXPECT_FALSE(EventLabelColour(12).isValid());
}

// Pixels of exactly one colour in a rectangle.
int Count(const QImage& image, const QRect& rect, QRgb colour)
{
    // Only the RGB bits are compared, so the 0xff alpha that Format_RGB32 pixels carry does not
    // matter; the rectangle's right and bottom edges are included.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

QImage DrawText(const OnScreenText& text, QSize size = {320, 240})
{
    // A mid-grey fill is distinct from every colour looked for: the white border, the black
    // outline, the near-white name, the yellow stamp and the label colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    COnScreenText::Draw(painter, size, text);
    return image;
}

// Flags 5 select the (4, 201, 190) label colour from the colour table, so a single colour
// identifies the label's pixels.
TEST(OnScreenText, TextSitsInItsCornersWithOutlineAndFollowsItsSwitches)
{
    OnScreenText text;
    text.cameraName = QStringLiteral("Gate");
    text.eventFlags = 5;
    text.time = static_cast<std::int32_t>(MakeLocalTime(2005, 3, 7, 8, 9, 5));
    text.milliseconds = 47;
    text.hasPicture = true;
    const QImage all = DrawText(text);
    // The name colour is 250, not 255, so its pixels cannot be confused with the pure white
    // border.
    const QRgb yellow = qRgb(255, 255, 0), name = qRgb(250, 250, 250), motion = qRgb(4, 201, 190);
    // Camera name top left, label top right, time stamp bottom right.
    EXPECT_GT(Count(all, QRect(2, 2, 60, 16), name), 10);
    // The label must sit only in the top strip: no pixel of its colour may appear in the body
    // below.
    EXPECT_GT(Count(all, QRect(240, 1, 77, 16), motion), 10);
    EXPECT_EQ(Count(all, QRect(0, 20, 320, 200), motion), 0);
    EXPECT_GT(Count(all, QRect(100, 225, 217, 15), yellow), 30);
    // The yellow stamp must be confined to the bottom: none in the left part of the upper area.
    EXPECT_EQ(Count(all, QRect(0, 0, 100, 220), yellow), 0);
    // Every yellow pixel of the time stamp has a neighbour in black or yellow
    // on each side: the outline.
    for (int y = 225; y < 239; ++y)
        for (int x = 100; x < 317; ++x)
            if ((all.pixel(x, y) & 0xffffff) == (yellow & 0xffffff))
                for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                    // The scan stops at x 317 and y 239, so every neighbour read stays inside the
                    // 320x240 image.
                    const QRgb p = all.pixel(x + d.x(), y + d.y()) & 0xffffff;
                    EXPECT_TRUE(p == 0 || p == (yellow & 0xffffff)) << x << "," << y;
                }
    // The border: white along the edges.
    EXPECT_EQ(all.pixel(1, 120) & 0xffffff, 0xffffffu);
    EXPECT_EQ(all.pixel(319, 120) & 0xffffff, 0xffffffu);

    // Turning off only the time stamp must leave the camera name drawn.
    OnScreenText noStamp = text;
    noStamp.timeStampOn = false;
    EXPECT_EQ(Count(DrawText(noStamp), QRect(0, 0, 320, 240), yellow), 0);
    EXPECT_GT(Count(DrawText(noStamp), QRect(2, 2, 60, 16), name), 10);
    OnScreenText off = text;
    // The master text switch hides all three texts at once.
    off.textOn = false;
    const QImage none = DrawText(off);
    EXPECT_EQ(Count(none, QRect(0, 0, 320, 240), yellow) + Count(none, QRect(0, 0, 320, 240), name) +
                  Count(none, QRect(0, 0, 320, 240), motion),
              0);
    OnScreenText cleared = text;
    // A time of 0 is treated as no frame, so no stamp is drawn even with the stamp switch on.
    cleared.time = 0;
    EXPECT_EQ(Count(DrawText(cleared), QRect(0, 0, 320, 240), yellow), 0);
    OnScreenText fresh = text;
    // Without a picture the stamp is also dropped.
    fresh.hasPicture = false;
    EXPECT_EQ(Count(DrawText(fresh), QRect(0, 0, 320, 240), yellow), 0);
    OnScreenText unlabelled = text;
    // Flags 12 map to an invalid colour, so no label is drawn.
    unlabelled.eventFlags = 12;
    EXPECT_EQ(Count(DrawText(unlabelled), QRect(0, 0, 320, 240), motion), 0);
}

// ---- The window with a backup -------------------------------------------------

// Sixteen channels of distinct pictures for three minutes from 08:00, two
// frames a second.
constexpr char kSixteen[] =
    "[Camera]\nNumber=16\n[CamName]\nCam00=Gate\nCam01=Lobby\n"
    "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=3m\nChannels=all\nRate=2\nEvent=MOTION\n";

// Fixture built on the viewer fixture: it opens a simulator backup in the real main frame and
// gives short access to its video area and panels.
class PlaybackPanelsTest : public test::ViewerFixture {
protected:
    // The play timer is switched to manual after opening, so playback advances only when Ticks
    // fires it and the tests run deterministically.
    void OpenBackup(const char* scenario = kSixteen, int vendor = 0)
    {
        Start(vendor);
        ASSERT_TRUE(Open(MakeBackup("backup", scenario)));
        Settle();
        Play()->SetManualTimer(true);
    }
    // Several rounds of event processing let signals queued while handling earlier events also run
    // before anything is checked.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    CVideoArea* Area() const { return m_frame->VideoArea(); }
    CPlayPanel* Play() const { return m_frame->PlayPanel(); }
    CLayoutPanel* Layouts() const { return static_cast<CLayoutPanel*>(m_frame->Panel(CMainFrame::kLayout)); }
    CChannelPanel* Channels() const { return static_cast<CChannelPanel*>(m_frame->Panel(CMainFrame::kChannel)); }
    CVolumePanel* Volume() const { return static_cast<CVolumePanel*>(m_frame->Panel(CMainFrame::kVolume)); }
    // Drives the play panel by command number, as its buttons do, then lets the resulting signals
    // settle.
    void Click(int command) { Play()->Execute(command); Settle(); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Each call stands for one timer period of the play panel; the engine's position moves
            // only here while the manual timer is on.
            Play()->FireTimer();
            Settle();
        }
    }
    // One entry per small window in index order, -1 for a window with no channel; the large window
    // is not included.
    std::vector<int> Shown() const
    {
        std::vector<int> channels;
        for (int i = 0; i < Area()->WindowCount(); ++i)
            channels.push_back(Area()->WindowChannel(i));
        return channels;
    }
    // Milliseconds of the frame a window shows (0 for none).
    std::int64_t WindowTime(int index) const
    {
        const OnScreenText& t = Area()->Window(index)->Text();
        // Seconds and milliseconds of the on-screen text are combined into one millisecond count,
        // widened first so the multiply cannot overflow 32 bits.
        return std::int64_t{t.time} * 1000 + t.milliseconds;
    }
    void ClickWindow(int index)
    {
        CVideoWindow* window = Area()->Window(index);
        // The click goes to the window's centre, clear of its border and corner texts.
        QTest::mouseClick(window, Qt::LeftButton, {}, window->rect().center());
        Settle();
    }
    // 08:00:00 on the simulated day, in milliseconds, the start of every scenario here.
    std::int64_t Start8() const { return MakeLocalTime(2024, 3, 5, 8, 0, 0) * 1000; }
};

TEST_F(PlaybackPanelsTest, OpenShowsEveryChannelAtTheStartInFourByFour)
{
    OpenBackup();
    // Sixteen channels make channel 15 the highest, which selects the 4X4 layout.
    EXPECT_EQ(Area()->Layout(), kLayout4X4);
    // Commands 1800 to 1803 are the 1X1 to 2X2 to 4X4 buttons in code order, as the later layout
    // checks also show.
    EXPECT_TRUE(Layouts()->Button(1803)->IsLit());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Area()->WindowChannel(i), i);
        EXPECT_TRUE(Area()->Window(i)->HasPicture()) << i;
        // Whole seconds are compared because the first decoded frame need not fall on exactly
        // 08:00:00.000.
        EXPECT_EQ(WindowTime(i) / 1000, Start8() / 1000) << i;
    }
    EXPECT_EQ(Area()->Window(0)->Text().cameraName, QStringLiteral("Gate"));
    // The scenario's Event=MOTION gives event flags 4 on the first camera's text.
    EXPECT_EQ(Area()->Window(0)->Text().eventFlags, 4);
    EXPECT_EQ(Play()->HourDisplay()->Text(), QStringLiteral("08"));
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("00"));
    // The channel display counts from one, so channel 0 shows "01".
    EXPECT_EQ(Play()->ChannelDisplay()->Text(), QStringLiteral("01"));
}

TEST_F(PlaybackPanelsTest, InitialLayoutComesFromTheHighestRecordedChannel)
{
    // The highest channel decides, not how many are recorded: channel 6 alone gives 3X3, and
    // channels 2 and 12 give 4X4.
    const std::pair<const char*, int> cases[] = {
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=0\nRate=1\n", kLayout1X1},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=0,3\nRate=1\n", kLayout2X2},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=6\nRate=1\n", kLayout3X3},
        {"[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=2,12\nRate=1\n", kLayout4X4},
    };
    Start(0);
    int n = 0;
    for (const auto& [scenario, code] : cases) {
        // Each scenario gets its own directory name so the backups do not overwrite each other
        // within one run.
        ASSERT_TRUE(Open(MakeBackup("backup" + std::to_string(n++), scenario)));
        Settle();
        EXPECT_EQ(Area()->Layout(), code) << scenario;
        // The lit layout button follows the same code order from kFirstCommand.
        EXPECT_TRUE(Layouts()->Button(CLayoutPanel::kFirstCommand + code - 1)->IsLit()) << scenario;
    }
}

TEST_F(PlaybackPanelsTest, ChannelIsShownInOneSmallWindowOnly)
{
    OpenBackup();
    // Moving channel 3 into window 2 removes it from window 3, which is left empty with the idle
    // picture, so a channel appears in at most one small window.
    Area()->AssignChannel(3, 2);
    EXPECT_EQ(Area()->WindowChannel(2), 3);
    EXPECT_EQ(Area()->WindowChannel(3), -1);
    EXPECT_EQ(Area()->Window(3)->Picture(), CVideoWindow::IdlePicture());
    // Channel -1 clears a window.
    Area()->AssignChannel(-1, 5);
    EXPECT_EQ(Area()->WindowChannel(5), -1);
    // The screen mask has a bit per channel on screen: 3 is now shown in window 2, while 2 and 5
    // are no longer shown anywhere.
    EXPECT_EQ(Area()->ScreenMask() & ((1u << 3) | (1u << 5) | (1u << 2)), 1u << 3);
}

TEST_F(PlaybackPanelsTest, ChannelChoiceGoesToOneWindowAndAClickComesBack)
{
    OpenBackup();
    Layouts()->Execute(1801);   // 2X2
    Channels()->NextGroup();    // channels 4 to 7
    ASSERT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
    // A click on a small window of a multi-window layout shows that window's channel alone and
    // selects it.
    ClickWindow(2);             // channel 6 alone
    EXPECT_EQ(Area()->Layout(), kLayout1X1);
    EXPECT_EQ(Area()->WindowChannel(0), 6);
    EXPECT_EQ(Area()->SelectedChannel(), 6);
    EXPECT_TRUE(Layouts()->Button(1800)->IsLit());
    EXPECT_TRUE(Channels()->ChannelButton(6)->IsLit());
    // Channel 6 shows as "07", counting from one.
    EXPECT_EQ(Play()->ChannelDisplay()->Text(), QStringLiteral("07"));
    // A click on the lone window restores the previous layout together with the group it was
    // showing.
    ClickWindow(0);             // back to the 2X2 as it was
    EXPECT_EQ(Area()->Layout(), kLayout2X2);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(Layouts()->Button(1801)->IsLit());
    EXPECT_FALSE(Layouts()->Button(1800)->IsLit());
}

TEST_F(PlaybackPanelsTest, ClickOnASmallWindowOfALargeLayoutFillsTheLargeWindow)
{
    OpenBackup();
    // Command 1806 is layout code 7, following the 1800 + code - 1 numbering.
    Layouts()->Execute(1806);   // 1P7
    ASSERT_EQ(Area()->Layout(), kLayout1P7);
    EXPECT_EQ(Area()->LargeChannel(), 0);
    ClickWindow(4);
    EXPECT_EQ(Area()->LargeChannel(), 4);
    // Index -1 addresses the large window.
    EXPECT_EQ(Area()->WindowChannel(-1), 4);
    EXPECT_TRUE(Area()->Window(-1)->HasPicture());
    // Filling the large window does not change the layout, unlike a click in a layout without one.
    EXPECT_EQ(Area()->Layout(), kLayout1P7);
}

TEST_F(PlaybackPanelsTest, GroupButtonsMoveTheWindowsAndStopAtTheEnds)
{
    OpenBackup();
    Layouts()->Execute(1801);
    Channels()->NextGroup();
    Channels()->NextGroup();
    Channels()->NextGroup();
    // Three steps from channels 0 to 3 reach 12 to 15, the last group of sixteen.
    ASSERT_EQ(Shown(), (std::vector<int>{12, 13, 14, 15}));
    EXPECT_FALSE(Channels()->NextButton()->isEnabled());
    // Played on, each window shows its own camera's newest picture.
    Click(CPlayPanel::kPlay);
    Ticks(10);
    Click(CPlayPanel::kStop);
    for (int i = 0; i < 4; ++i) {
        // Each window must match the engine's newest presented frame for its own channel, picture
        // and time alike.
        const PresentedFrame latest = m_app->Frames().Latest(12 + i);
        EXPECT_EQ(Area()->Window(i)->Picture(), latest.picture) << i;
        EXPECT_EQ(Area()->Window(i)->Text().time, latest.record.time) << i;
    }
    // At the last group a further step changes nothing.
    Channels()->NextGroup();
    EXPECT_EQ(Shown(), (std::vector<int>{12, 13, 14, 15}));
    // Windows 0 to 3 now show channels 2 to 5, so the group no longer starts on a multiple of
    // four.
    for (int i = 0; i < 4; ++i)
        Area()->AssignChannel(2 + i, i);
    Channels()->PreviousGroup();
    // The expected windows equal channels 2 to 5 each minus four, with -2 and -1 left empty, and
    // the previous button disables at the start.
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, 0, 1}));
    EXPECT_FALSE(Channels()->PreviousButton()->isEnabled());
}

TEST_F(PlaybackPanelsTest, PlayAdvancesEveryWindowAndStopHoldsIt)
{
    OpenBackup();
    Click(CPlayPanel::kPlay);
    EXPECT_TRUE(Play()->TimerRunning());
    EXPECT_TRUE(Play()->Button(CPlayPanel::kPlay)->IsLit());
    // Play is idempotent: pressing it while playing keeps the mode.
    Click(CPlayPanel::kPlay);   // a second press changes nothing
    EXPECT_EQ(Play()->Mode(), PlayMode::Play);
    // Sixty ticks at speed 1 come to about two seconds, so each tick moves about 33 ms; the newest
    // window time is allowed a 500 ms margin either side.
    Ticks(60);   // about two seconds at x 1
    std::int64_t newest = 0;
    for (int i = 0; i < 16; ++i)
        newest = std::max(newest, WindowTime(i));
    EXPECT_GE(newest, Start8() + 1500);
    EXPECT_LE(newest, Start8() + 2500);
    Click(CPlayPanel::kStop);
    EXPECT_FALSE(Play()->TimerRunning());
    EXPECT_EQ(Play()->Mode(), PlayMode::Stop);
    EXPECT_TRUE(Play()->Button(CPlayPanel::kStop)->IsLit());
    EXPECT_FALSE(Play()->Button(CPlayPanel::kPlay)->IsLit());
    // With playback stopped, firing the timer reports that nothing happened.
    EXPECT_FALSE(Play()->FireTimer());
}

TEST_F(PlaybackPanelsTest, FastAndBackPlaySwitchModesAndMoveTheRightWay)
{
    OpenBackup();
    Click(CPlayPanel::kPlay);
    // Fast play is entered directly from play; the play button goes dark as the fast play button
    // lights.
    Click(CPlayPanel::kFastPlay);
    EXPECT_EQ(Play()->Mode(), PlayMode::FastPlay);
    EXPECT_TRUE(Play()->Button(CPlayPanel::kFastPlay)->IsLit());
    EXPECT_FALSE(Play()->Button(CPlayPanel::kPlay)->IsLit());
    // The engine position is read directly, not through a window, for a bound that does not depend
    // on frame spacing.
    Ticks(60);   // 66 ms a tick: about four seconds
    const std::int64_t fast = m_app->Engine().PlayPositionMs();
    EXPECT_GE(fast, Start8() + 3500);
    Click(CPlayPanel::kBackPlay);
    EXPECT_EQ(Play()->Mode(), PlayMode::BackPlay);
    Ticks(30);
    // Back play must move at least half a second behind where fast play left off.
    EXPECT_LT(m_app->Engine().PlayPositionMs(), fast - 500);
}

TEST_F(PlaybackPanelsTest, StepsMoveEveryChannelOneFrame)
{
    OpenBackup();
    const std::int64_t before = WindowTime(5);
    // A single step forward leaves the panel stopped with the stop button lit.
    Click(CPlayPanel::kNext);
    EXPECT_EQ(Play()->Mode(), PlayMode::Stop);
    EXPECT_TRUE(Play()->Button(CPlayPanel::kStop)->IsLit());
    EXPECT_GT(WindowTime(5), before);
    // At two frames a second the next frame is at most 500 ms later.
    EXPECT_LE(WindowTime(5), before + 500);   // 2 frames a second
    const std::int64_t after = WindowTime(5);
    Click(CPlayPanel::kPrevious);
    EXPECT_LT(WindowTime(5), after);
    Click(CPlayPanel::kLast);
    // The recording lasts three minutes, so the last frame falls in 08:02, at or after 08:02:50.
    EXPECT_GE(WindowTime(5), Start8() + 2 * 60 * 1000 + 50000);
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("02"));
    Click(CPlayPanel::kFirst);
    EXPECT_EQ(WindowTime(5) / 1000, Start8() / 1000);
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("00"));
}

TEST_F(PlaybackPanelsTest, HourAndMinuteButtonsSeekAndClampAtTheDayEnds)
{
    OpenBackup();
    Click(CPlayPanel::kMinuteUp);
    Click(CPlayPanel::kMinuteUp);
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("02"));
    // Each minute button moves the seek by one minute; the window's minute is compared, not its
    // exact time.
    EXPECT_EQ(WindowTime(0) / 60000, (Start8() + 120000) / 60000);
    Click(CPlayPanel::kMinuteDown);
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("01"));
    // Past the recording (08:00 to 08:03): the seek shows its last minute.
    Click(CPlayPanel::kHourUp);
    // The hour button from 08:01 asks for 09:01, beyond the recording, and the seek lands on
    // exactly 08:02:00.
    EXPECT_EQ(WindowTime(0), Start8() + 2 * 60000);
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("02"));
}

TEST(PlayPanelTime, HourAndMinuteMovesStayWithinTheDay)
{
    struct Case {
        int hour, minute, delta, wantHour, wantMinute;
    };
    // Moves carry across hours but clamp at the day's ends: 23:10 + 60 stops at 23:59, 00:30 - 60
    // stops at 00:00, 10:59 + 1 carries to 11:00, and 05:00 - 1 borrows to 04:59.
    const Case cases[] = {
        {23, 10, 60, 23, 59}, {0, 0, -1, 0, 0},    {10, 59, 1, 11, 0}, {0, 30, -60, 0, 0},
        {5, 0, -1, 4, 59},    {23, 59, 1, 23, 59}, {8, 15, 60, 9, 15}, {8, 15, -60, 7, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlayPanel::MovedTime(c.hour, c.minute, c.delta), std::make_pair(c.wantHour, c.wantMinute))
            << c.hour << ":" << c.minute << " by " << c.delta;
}

TEST_F(PlaybackPanelsTest, ChannelButtonsWrapOverTheBackupsChannels)
{
    constexpr char kEight[] = "[Camera]\nNumber=8\n[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\n"
                              "Channels=0-7\nRate=1\n";
    OpenBackup(kEight);
    // Eight channels make channel 7 the highest, which selects 3X3.
    ASSERT_EQ(Area()->Layout(), kLayout3X3);
    Area()->SetSelectedChannel(7);
    // Stepping up from the last channel wraps to channel 0 and switches to a single window.
    Click(CPlayPanel::kChannelUp);
    EXPECT_EQ(Area()->SelectedChannel(), 0);
    EXPECT_EQ(Play()->ChannelDisplay()->Text(), QStringLiteral("01"));
    EXPECT_EQ(Area()->Layout(), kLayout1X1);
    // Stepping down from channel 0 wraps to the backup's last channel, 7, not to 15.
    Click(CPlayPanel::kChannelDown);
    EXPECT_EQ(Area()->SelectedChannel(), 7);
    EXPECT_EQ(Area()->WindowChannel(0), 7);
    EXPECT_EQ(Play()->ChannelDisplay()->Text(), QStringLiteral("08"));
}

TEST_F(PlaybackPanelsTest, DayBarShowsTheRecordedMinutesAndJumpsByClick)
{
    OpenBackup();
    CDayBar* bar = Play()->DayBar();
    // 192 pixels for 24 hours is 8 pixels an hour, the scale the clicks below rely on.
    ASSERT_EQ(bar->DrawingWidth(), 192);
    for (int m = 8 * 60; m < 8 * 60 + 3; ++m)
        EXPECT_EQ(bar->Minutes()[static_cast<std::size_t>(m)], 4) << m;
    EXPECT_EQ(bar->Minutes()[7 * 60], 0);
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A pixel covers 7.5 minutes at this width, so the column at 08:05 is within a pixel of the
    // recorded 08:00 to 08:02; the expected colour is the one the label table gives flags 2.
    const int x = bar->BarLeft() + CDayBar::MinuteColumn(8 * 60 + 5);
    EXPECT_EQ(image.pixel(x, bar->StripTop() + 1) & 0xffffff, qRgb(11, 219, 60) & 0xffffffu);
    // The thumb starts at 08:00: 8 * 192 / 24 = 64.
    EXPECT_EQ(bar->ThumbPosition(), 8 * 192 / 24);
    // A click at 12:30, after the recording: the start of its last minute.
    Play()->JumpToBarPosition(100);
    Settle();
    EXPECT_EQ(WindowTime(0), Start8() + 2 * 60000);
    EXPECT_EQ(Play()->HourDisplay()->Text(), QStringLiteral("08"));
    // At 08:00 (8 pixels an hour): back to the start.
    Play()->JumpToBarPosition(64);
    Settle();
    EXPECT_EQ(WindowTime(0) / 1000, Start8() / 1000);
    EXPECT_EQ(bar->ThumbPosition(), 64);
}

TEST_F(PlaybackPanelsTest, SequenceStepsThroughTheGroupsAndWrapsToTheFirst)
{
    OpenBackup();
    Layouts()->Execute(1801);   // 2X2
    // Sequencing needs more channels than windows: 2X2 shows four of sixteen.
    ASSERT_TRUE(Layouts()->Button(CLayoutPanel::kSequenceCommand)->isEnabled());
    Layouts()->Execute(CLayoutPanel::kSequenceCommand);
    EXPECT_TRUE(Layouts()->SequenceRunning());
    const std::vector<std::vector<int>> expected = {{4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}, {0, 1, 2, 3}};
    for (const auto& channels : expected) {
        // A timer event with the panel's own timer id is sent directly, so each step happens at
        // once without waiting for the real interval.
        QTimerEvent tick(Layouts()->SequenceTimerId());
        QCoreApplication::sendEvent(Layouts(), &tick);
        // Steps go four channels at a time and wrap from 12 to 15 back to 0 to 3.
        EXPECT_EQ(Shown(), channels);
    }
    Layouts()->Execute(CLayoutPanel::kSequenceCommand);
    EXPECT_FALSE(Layouts()->SequenceRunning());
    // All cameras on screen: nothing to step through.
    Layouts()->Execute(1803);
    // With every camera shown in 4X4 there is nothing to cycle, so the button disables.
    EXPECT_FALSE(Layouts()->Button(CLayoutPanel::kSequenceCommand)->isEnabled());
}

TEST_F(PlaybackPanelsTest, PopupButtonRunsItsCountdownTimer)
{
    OpenBackup();
    // A countdown of -1 means the popup is off; starting it resets the count to 0.
    EXPECT_EQ(Layouts()->PopupCountdown(), -1);
    Layouts()->Execute(CLayoutPanel::kPopupCommand);
    EXPECT_EQ(Layouts()->PopupCountdown(), 0);
    EXPECT_NE(Layouts()->PopupTimerId(), 0);
    // The popup uses a timer of its own, separate from the sequence timer.
    EXPECT_NE(Layouts()->PopupTimerId(), Layouts()->SequenceTimerId());
    EXPECT_TRUE(Layouts()->Button(CLayoutPanel::kPopupCommand)->IsLit());
    // A layout change leaves the popup button as it is.
    Layouts()->Execute(1801);
    EXPECT_TRUE(Layouts()->Button(CLayoutPanel::kPopupCommand)->IsLit());
    Layouts()->Execute(CLayoutPanel::kPopupCommand);
    // A second press stops the countdown and darkens the button.
    EXPECT_EQ(Layouts()->PopupCountdown(), -1);
    EXPECT_FALSE(Layouts()->Button(CLayoutPanel::kPopupCommand)->IsLit());
}

TEST_F(PlaybackPanelsTest, VendorThreePagesShowTheirChannels)
{
    OpenBackup(kSixteen, 3);
    // This vendor's layout panel has eighteen buttons, the pages starting at 1812.
    EXPECT_EQ(Layouts()->ButtonCount(), 18);
    struct Case {
        int command;
        int layout;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {1813, kLayout2X2, {4, 5, 6, 7}},
        {1815, kLayout2X2, {12, 13, 14, 15}},
        {1817, kLayout3X3, {9, 10, 11, 12, 13, 14, 15, -1, -1}},
        {1816, kLayout3X3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {1812, kLayout2X2, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Layouts()->Execute(c.command);
        EXPECT_EQ(Area()->Layout(), c.layout) << c.command;
        EXPECT_EQ(Shown(), c.shown) << c.command;
        EXPECT_TRUE(Layouts()->Button(c.command)->IsLit()) << c.command;
    }
}

TEST_F(PlaybackPanelsTest, FewCamerasLeaveOnlyTheSmallLayoutsEnabled)
{
    // Three cameras: only layouts whose windows don't exceed the cameras' needs stay usable, here
    // 1X1 and 2X2.
    constexpr char kThree[] = "[Camera]\nNumber=3\n[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\n"
                              "Channels=0-2\nRate=1\n";
    OpenBackup(kThree);
    EXPECT_TRUE(Layouts()->Button(1800)->isEnabled());
    EXPECT_TRUE(Layouts()->Button(1801)->isEnabled());
    for (int command : {1802, 1803, 1805, 1806, 1807, 1808, 1809})
        EXPECT_FALSE(Layouts()->Button(command)->isEnabled()) << command;
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(Channels()->ChannelButton(c)->isEnabled(), c < 3) << c;
    // View mode 3 also disables 2X2; the view mode is set back to 2 before the test ends.
    m_frame->SetViewMode(3);
    EXPECT_FALSE(Layouts()->Button(1801)->isEnabled());
    m_frame->SetViewMode(2);
}

TEST_F(PlaybackPanelsTest, FullScreenFillsTheWindowAndEscapeComesBack)
{
    OpenBackup();
    Layouts()->Execute(1801);
    Channels()->NextGroup();
    const QRect normal = Area()->geometry();
    // F11 on the frame makes the video area fill the whole 1024x768 screen and hides the play
    // panel.
    QTest::keyClick(m_frame.get(), Qt::Key_F11);
    EXPECT_TRUE(Area()->IsFullScreen());
    EXPECT_EQ(Area()->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_FALSE(Play()->isVisible());
    // Windows are laid out again for the new size with the same LayOut arithmetic: for 2X2 at
    // 1024x768, cells of 1025 / 2 = 512 by 769 / 2 = 384.
    EXPECT_EQ(Area()->Window(3)->geometry(), LayOut(kLayout2X2, {1024, 768}).small[3]);
    // The windows keep their cameras.
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6, 7}));
    // Escape restores the area's earlier geometry exactly and shows the play panel again.
    QTest::keyClick(m_frame.get(), Qt::Key_Escape);
    EXPECT_FALSE(Area()->IsFullScreen());
    EXPECT_EQ(Area()->geometry(), normal);
    EXPECT_TRUE(Play()->isVisible());
    // The layout panel's full-screen command toggles, so a second press returns the area to its
    // earlier geometry.
    Layouts()->Execute(CLayoutPanel::kFullScreenCommand);
    EXPECT_TRUE(Area()->IsFullScreen());
    Layouts()->Execute(CLayoutPanel::kFullScreenCommand);
    EXPECT_EQ(Area()->geometry(), normal);
}

TEST_F(PlaybackPanelsTest, KeysDoWhatTheirButtonsDo)
{
    OpenBackup();
    // Space toggles between play and stop.
    QTest::keyClick(m_frame.get(), Qt::Key_Space);
    EXPECT_EQ(Play()->Mode(), PlayMode::Play);
    EXPECT_TRUE(Play()->Button(CPlayPanel::kPlay)->IsLit());
    QTest::keyClick(m_frame.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Play()->Mode(), PlayMode::FastPlay);
    QTest::keyClick(m_frame.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Play()->Mode(), PlayMode::BackPlay);
    QTest::keyClick(m_frame.get(), Qt::Key_Space);
    EXPECT_EQ(Play()->Mode(), PlayMode::Stop);
    EXPECT_TRUE(Play()->Button(CPlayPanel::kStop)->IsLit());
    const std::int64_t before = WindowTime(3);
    // A plain Right while stopped steps one frame forward.
    QTest::keyClick(m_frame.get(), Qt::Key_Right);
    Settle();
    EXPECT_GT(WindowTime(3), before);
    // Plus raises the speed by one each press, to 3 after two presses, and Minus lowers it; the
    // frame source reports the same selected speed.
    QTest::keyClick(m_frame.get(), Qt::Key_Plus);
    QTest::keyClick(m_frame.get(), Qt::Key_Plus);
    EXPECT_EQ(Play()->Speed(), 3);
    QTest::keyClick(m_frame.get(), Qt::Key_Minus);
    EXPECT_EQ(Play()->Speed(), 2);
    EXPECT_EQ(m_app->Frames().SelectedSpeed(), 2);
    QTest::keyClick(m_frame.get(), Qt::Key_2);
    EXPECT_EQ(Area()->Layout(), kLayout2X2);
    EXPECT_TRUE(Layouts()->Button(1801)->IsLit());
    // Up moves an hour forward, but the seek clamps inside the recording, so the hour display
    // stays 08.
    QTest::keyClick(m_frame.get(), Qt::Key_Up);
    EXPECT_EQ(Play()->HourDisplay()->Text(), QStringLiteral("08"));
    QTest::keyClick(m_frame.get(), Qt::Key_End);
    Settle();
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("02"));
    QTest::keyClick(m_frame.get(), Qt::Key_Home);
    Settle();
    EXPECT_EQ(Play()->MinuteDisplay()->Text(), QStringLiteral("00"));
}

// A window's picture against the channel's decoded picture stretched to it,
// away from the text and the border: the mean difference per channel value.
double Difference(const QImage& shot, const QRect& window, const QImage& decoded)
{
    // Fast (nearest-pixel) scaling stretches the decoded picture to the window's size for a
    // pixel-by-pixel comparison.
    const QImage scaled = decoded.scaled(window.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    double sum = 0;
    int n = 0;
    // Only the middle half of the height and the middle three quarters of the width are compared,
    // away from the corner texts and the border.
    for (int y = window.height() / 4; y < window.height() * 3 / 4; ++y)
        for (int x = window.width() / 8; x < window.width() * 7 / 8; ++x) {
            const QRgb a = shot.pixel(window.x() + x, window.y() + y), b = scaled.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            // n counts colour values, not pixels, so the result is the mean absolute difference
            // per value on a 0 to 255 scale.
            n += 3;
        }
    return sum / n;
}

TEST_F(PlaybackPanelsTest, RenderedLayoutsHoldEachChannelsPicture)
{
    OpenBackup();
    for (const int code : {kLayout4X4, kLayout1P7}) {
        // The layout is applied directly instead of through a button command.
        Layouts()->ApplyLayout(code);
        Click(CPlayPanel::kPlay);
        // Playing a few ticks makes every window show a decoded frame before the shot is taken.
        Ticks(20);
        Click(CPlayPanel::kStop);
        const QImage shot = Area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The shot is also written as a PNG under the test's directory; failing to write it fails
        // the test.
        ASSERT_TRUE(shot.save(QString::fromStdString((m_dir / ("layout" + std::to_string(code) + ".png")).string())));
        std::vector<int> windows;
        for (int i = 0; i < Area()->WindowCount(); ++i)
            windows.push_back(i);
        // Layouts with a large window also check it, as index -1.
        if (LayoutHasLarge(code))
            windows.push_back(-1);
        for (const int i : windows) {
            const int channel = Area()->WindowChannel(i);
            ASSERT_GE(channel, 0);
            const QImage decoded = m_app->Frames().Latest(channel).picture;
            ASSERT_FALSE(decoded.isNull()) << channel;
            const QRect rect = Area()->Window(i)->geometry();
            // Under 6 per value counts as the window holding its own channel's picture.
            EXPECT_LT(Difference(shot, rect, decoded), 6.0) << "layout " << code << " window " << i;
            // Another channel's picture differs: the check can tell them apart.
            const QImage other = m_app->Frames().Latest((channel + 1) % 16).picture;
            EXPECT_GT(Difference(shot, rect, other), 6.0) << "layout " << code << " window " << i;
        }
    }
}

// ---- Audio --------------------------------------------------------------------

class FakeMixer : public CMixerVolume {
public:
    // A mixer that always reports open, with a range chosen per case and a value starting at 0.
    FakeMixer(long minimum, long maximum) : m_minimum(minimum), m_maximum(maximum) {}
    bool IsOpen() const override { return true; }
    long Minimum() const override { return m_minimum; }
    long Maximum() const override { return m_maximum; }
    std::optional<long> GetVolume() const override { return m_value; }
    // Values outside the range are ignored, so the stored value then keeps its earlier one.
    void SetVolume(long value) override
    {
        if (value >= m_minimum && value <= m_maximum)
            m_value = value;
    }
    // Public so the test can read what CAudioMgr wrote.
    long m_minimum, m_maximum, m_value = 0;
};

TEST_F(PlaybackPanelsTest, VolumeLevelsMapOntoTheMixersRange)
{
    Start(0);
    struct Case {
        long minimum, maximum;
        int level;
        long value;
        int readBack;
    };
    // The expected numbers fit min + (max - min) * level / 10, truncated, read back as (value -
    // min) * 10 / (max - min), truncated: 65535 * 7 / 10 = 45874.5 gives 45874, and 45874 * 10 /
    // 65535 is about 6.9999, giving 6; on 0 to 31, level 5 gives 15, read back as 4.
    const Case cases[] = {
        {0, 65535, 7, 45874, 6}, {0, 65535, 10, 65535, 10}, {0, 65535, 0, 0, 0},
        {0, 31, 5, 15, 4},       {-40, 0, 5, -20, 5},       {100, 200, 3, 130, 3},
    };
    for (const Case& c : cases) {
        auto mixer = std::make_unique<FakeMixer>(c.minimum, c.maximum);
        FakeMixer* fake = mixer.get();
        // The manager takes ownership of the mixer; the raw pointer stays usable only until the
        // manager is destroyed at the end of the iteration.
        CAudioMgr audio(*m_frame, std::move(mixer));
        ASSERT_TRUE(audio.MixerOk());
        audio.SetVolume(c.level);
        EXPECT_EQ(fake->m_value, c.value) << c.minimum << ".." << c.maximum << " level " << c.level;
        EXPECT_EQ(audio.GetVolume(), c.readBack);
    }
}

TEST_F(PlaybackPanelsTest, SliderClickRoundsUpToTensAndSetsTheVolume)
{
    Start(0);
    CVolumeSlider* slider = Volume()->Slider();
    ASSERT_GT(slider->height(), 0);
    // A click at the top sets level 100 and one on the bottom row sets 0.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 0));
    EXPECT_EQ(slider->Level(), 100);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() - 1));
    EXPECT_EQ(slider->Level(), 0);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    // Clicks between the ends are rounded to a multiple of ten.
    EXPECT_EQ(slider->Level() % 10, 0);
    EXPECT_GT(slider->Level(), 0);
    EXPECT_LT(slider->Level(), 100);
    // Without a working mixer the manager reports the slider's level divided by ten.
    if (!m_frame->Audio().MixerOk()) {
        EXPECT_EQ(m_frame->Audio().GetVolume(), slider->Level() / 10);
    }
}

TEST_F(PlaybackPanelsTest, AudioStartsOnlyInPictureModeForTheMarkedChannelWhilePlaying)
{
    // The audio device is set to "null" for this test's scope only.
    test::ScopedEnv device("ORVEL_AUDIO_DEVICE", "null");
    // Five frames a second for two minutes with audio on channels 0 and 1.
    constexpr char kAudio[] = "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=0-3\nRate=5\nAudio=0,1\n";
    OpenBackup(kAudio);
    CAudioMgr& audio = m_frame->Audio();
    // Browse mode: one channel and Play mark its button, but no sound.
    Channels()->ChooseChannel(1);
    Click(CPlayPanel::kPlay);
    // In browse mode choosing a channel and playing marks it, but no channel sounds.
    EXPECT_EQ(audio.MarkedChannel(), 1);
    EXPECT_EQ(audio.AudioChannel(), -1);
    // Play in a layout of several windows unmarks it.
    Layouts()->ApplyLayout(kLayout2X2);
    Click(CPlayPanel::kStop);
    // Playing in a layout of several windows clears the mark.
    Click(CPlayPanel::kPlay);
    EXPECT_EQ(audio.MarkedChannel(), -1);
    EXPECT_FALSE(Volume()->AudioButton(1)->IsLit());
    Click(CPlayPanel::kStop);
    // Picture mode, stopped: nothing.
    Channels()->ChooseChannel(1);
    m_frame->SetViewMode(3);
    // Starting audio while stopped produces no sound, even in picture mode with a marked channel.
    audio.StartAudio();
    EXPECT_EQ(audio.AudioChannel(), -1);
    // Picture mode, playing: the marked channel sounds; FastPlay silences it.
    Click(CPlayPanel::kPlay);
    EXPECT_EQ(audio.AudioChannel(), 1);
    EXPECT_TRUE(Volume()->AudioButton(1)->IsLit());
    // Fast play silences the channel, and switching back to play restores it.
    Click(CPlayPanel::kFastPlay);
    EXPECT_EQ(audio.AudioChannel(), -1);
    Click(CPlayPanel::kPlay);
    EXPECT_EQ(audio.AudioChannel(), 1);
    // Another audio button: the sound stops (that channel is not on screen).
    Volume()->AudioButton(2)->Command(1902);
    EXPECT_EQ(audio.MarkedChannel(), 2);
    EXPECT_EQ(audio.AudioChannel(), -1);
    // Marking channel 1 again, the one on screen, starts its sound at once.
    Volume()->AudioButton(1)->Command(1901);
    EXPECT_EQ(audio.AudioChannel(), 1);
    Click(CPlayPanel::kStop);
    // Stop silences audio; the view mode is then set back to 2.
    EXPECT_EQ(audio.AudioChannel(), -1);
    m_frame->SetViewMode(2);
}

// The whole path a user hears: picture mode, the channel's audio button, Play;
// the sound device (ALSA's file device here) gets the channel's own tone.
TEST_F(PlaybackPanelsTest, PlayInPictureModeSendsTheChannelsSoundToTheDevice)
{
    const std::filesystem::path out = m_dir / "device.raw";
    // The device is pointed at a raw file written under the test's directory, so whatever reaches
    // it can be read back.
    test::ScopedEnv device("ORVEL_AUDIO_DEVICE", ("file:FILE=" + out.string() + ",FORMAT=raw").c_str());
    OpenBackup("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=0-3\nRate=5\nAudio=0,1\n");
    Channels()->ChooseChannel(1);
    m_frame->SetViewMode(3);
    Click(CPlayPanel::kPlay);
    ASSERT_EQ(m_frame->Audio().AudioChannel(), 1);
    // The device thread takes a second of sound at a time; play on until two
    // have gone out (bounded: a device that gets nothing fails below).
    for (int i = 0; i < 500; ++i) {
        std::error_code ignored;
        if (std::filesystem::file_size(out, ignored) >= 2 * kPcmBytesPerAudioChunk)
            break;
        // Each round fires the play timer once and waits 10 ms so the device thread can take the
        // produced sound.
        Ticks(1);
        QTest::qWait(10);
    }
    Click(CPlayPanel::kStop);   // drops the device, which flushes the file
    const std::vector<std::uint8_t> played = test::ReadBytes(out);
    ASSERT_GE(played.size(), kPcmBytesPerAudioChunk);
    // Only the first whole chunk is analysed.
    const std::vector<double> first = test::PcmSamples({played.data(), kPcmBytesPerAudioChunk});
    // An RMS over 1000 rules out silence.
    EXPECT_GT(test::Rms(first), 1000) << "sound, not silence";
    // The dominant frequency must lie within 10 Hz of 500, the tone recorded for this channel.
    EXPECT_NEAR(test::DominantHz(first, 16000, 200, 2000, 10), 500, 10) << "channel 2's tone";
    // The view mode is set back to 2 before the test ends.
    m_frame->SetViewMode(2);
}

} // namespace
} // namespace orvel
