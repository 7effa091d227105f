/*
 * Builds the play panel from the skin: the fourteen buttons, the speed list, the four number
 * displays and the day bar, with every button routed through Execute. Play, FastPlay and BackPlay
 * go through StartTimer, which stores the mode, the engine and the played file in atomics before
 * starting the timer. The timer's callback reads those atomics, ticks the engine for the channels
 * on screen and packs the reader's file key for PlayedFile. Every other button, the day bar and
 * the frames' StopRequested go through StopPlay, which kills the timer before the engine is moved
 * on the GUI thread. UpdateTimeDisplays refreshes the displays and the day bar after each change,
 * and paintEvent draws fallback boxes for the displays the skin did not place.
 */
#include "playback/ui/CPlayPanel.h"

#include <QPainter>
#include <tuple>

#include "data/CBackupMgr.h"
#include "playback/PlaybackTimer.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CDayBar.h"
#include "playback/ui/CPresentedFrames.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ScreenLayout.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinLabel.h"

namespace orvel {

namespace {

// One row per button, indexed like m_buttons; the tip serves as both texts AddButton takes.
struct ButtonEntry {
    const LanguageKey& tip;
    bool repeat;   // held, it repeats
};

// The order must follow the Command enum: entry k becomes command kFirstCommand + k, so kPlay is
// entry 0 and kChannelDown is entry 13.
constexpr ButtonEntry kButtons[CPlayPanel::kButtonCount] = {
    {texts::kPlay, false},         {texts::kFastPlay, false},  {texts::kBackPlay, false},
    {texts::kFirst, false},        {texts::kPreviousFrame, true}, {texts::kNextFrame, true},
    {texts::kLast, false},         {texts::kStop, false},      {texts::kHourUp, true},
    {texts::kHourDown, true},      {texts::kMinuteUp, true},   {texts::kMinuteDown, true},
    {texts::kChannelUp, true},     {texts::kChannelDown, true},
};

// Where a display is drawn when the skin has no label for it: its box (left,
// top, right, bottom) and the top centre of its text; vendor code 3 has its
// own places.
constexpr int kBoxes[2][4][6] = {
    {{184, 40, 221, 59, 204, 42}, {25, 40, 57, 59, 42, 42}, {71, 40, 100, 59, 86, 42}, {119, 40, 166, 59, 144, 42}},
    {{74, 42, 102, 61, 92, 44}, {30, 18, 59, 37, 45, 20}, {74, 18, 102, 37, 92, 20}, {30, 42, 70, 61, 52, 44}},
};

// Fits a file key in one 32-bit atomic word, so the GUI thread can read what the timer thread
// wrote without a lock; drive letter 3 with file number 0x0102 packs to 0x00030102, and PlayedFile
// splits it back.
std::uint32_t PackFileKey(const FileKey& key) { return std::uint32_t{key.driveLetter} << 16 | key.fileNumber; }

} // namespace

CPlayPanel::CPlayPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data09"), host, parent)
{
    for (int k = 0; k < kButtonCount; ++k) {
        const ButtonEntry& entry = kButtons[k];
        const QString tip = Text(entry.tip);
        // Skin item k + 1 carries command 131 + k, so item 1 is Play and item 14 is ChannelDown.
        CSkinButton* button = AddButton(k + 1, kFirstCommand + k, tip, tip, false, entry.repeat);
        m_buttons[static_cast<std::size_t>(k)] = button;
        connect(button, &CSkinButton::Command, this, &CPlayPanel::Execute);
    }
    m_speedList = new CSkinComboBox(this);
    Skin().ComboBox(kSpeedList, m_speedList, kSpeedListCommand, 0);
    // Index 0 is speed 1, so Speed() and the slot add one; without vendor code 3 the items read "x
    // 1" to "x 9" and then "x10", keeping one width.
    for (int s = 1; s <= 10; ++s)
        m_speedList->addItem(Host().VendorCode() == 3 ? Text(texts::kSpeeds[static_cast<std::size_t>(s - 1)])
                                                      : QString::asprintf(s < 10 ? "x %d" : "x%d", s));
    m_speedList->setCurrentIndex(0);
    // The next tick takes the new speed.
    connect(m_speedList, &QComboBox::currentIndexChanged, this,
            [this](int index) { Host().Frames().SetSelectedSpeed(index + 1); });
    // The signal was connected after the index was set, so the frames get speed 1 here to match
    // the list's first item.
    Host().Frames().SetSelectedSpeed(1);
    // The order fixes m_displays' indexes, which the accessors in the header and the rows of
    // kBoxes both rely on.
    const int displays[] = {kChannelDisplay, kHourDisplay, kMinuteDisplay, kSecondsDisplay};
    for (std::size_t d = 0; d < m_displays.size(); ++d) {
        m_displays[d] = new CSkinLabel(this);
        Skin().TextLabel(displays[d], m_displays[d]);
    }
    m_dayBar = new CDayBar(this);
    Skin().ThreeImage(kDayBarTrack, kDayBarThumb, kDayBarStrip, m_dayBar);
    connect(m_dayBar, &CDayBar::Pressed, this, &CPlayPanel::StopPlay);
    connect(m_dayBar, &CDayBar::ThumbMoved, this, &CPlayPanel::JumpToBarPosition);
    // Runs on the timer's thread; with no engine set (after StopTimer) or no video area, a tick
    // does nothing.
    m_timer = std::make_unique<PlaybackTimer>([this] {
        // The timer's thread: the engine, the mode and the mask are set
        // before the timer starts or are atomic.
        PlaybackEngine* engine = m_tickEngine.load();
        const CVideoArea* area = VideoAreaOf(Host());
        if (engine && area) {
            engine->Tick(m_mode.load(), area->ScreenMask());
            // Saved after each tick, because the reader may only be asked on the timer's thread
            // while play runs.
            m_playedFile = PackFileKey(engine->Reader().Key());
        }
    });
    // The engine's own end of play arrives here on the GUI thread and is handled like the stop
    // button.
    connect(&Host().Frames(), &CPresentedFrames::StopRequested, this, &CPlayPanel::StopPlay);
    UpdateTimeDisplays();
}

CPlayPanel::~CPlayPanel()
{
    // No tick may run once the panel is gone.
    m_timer->Kill();
}

CSkinButton* CPlayPanel::Button(int command) const
{
    const int k = command - kFirstCommand;
    // Commands outside 131 to 144 give null, which Press silently ignores.
    return k >= 0 && k < kButtonCount ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

int CPlayPanel::Speed() const { return m_speedList->currentIndex() + 1; }

// View mode 1 greys out every button and the day bar; Execute also refuses commands in that mode.
void CPlayPanel::OnViewMode(int mode)
{
    CSkinPanel::OnViewMode(mode);
    for (CSkinButton* button : m_buttons)
        button->setEnabled(mode != 1);
    m_dayBar->setEnabled(mode != 1);
}

// Only the four mode buttons are unlit; the repeating step buttons are left as they are.
void CPlayPanel::ReleaseAll()
{
    for (int command : {kPlay, kFastPlay, kBackPlay, kStop})
        Press(command, false);
}

void CPlayPanel::Press(int command, bool pressed)
{
    if (CSkinButton* button = Button(command))
        button->SetLit(pressed);
}

// While stopped, the engine is read directly on this thread; while running, the value comes from
// the last tick.
FileKey CPlayPanel::PlayedFile() const
{
    if (!TimerRunning())
        return Host().Engine().Reader().Key();
    const std::uint32_t packed = m_playedFile.load();
    return FileKey{static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint16_t>(packed & 0xFFFF)};
}

bool CPlayPanel::TimerRunning() const { return m_timer->Running(); }

bool CPlayPanel::FireTimer() { return m_timer->Fire(); }

void CPlayPanel::StartTimer(PlayMode mode)
{
    // The old timer is killed first, so no tick of the previous mode runs with the new one's
    // settings.
    StopTimer();
    m_mode = mode;
    Host().Frames().SetSelectedSpeed(Speed());
    m_tickEngine = &Host().Engine();
    // Seeded here, so PlayedFile is valid before the first tick has run.
    m_playedFile = PackFileKey(Host().Engine().Reader().Key());
    if (CVideoArea* area = VideoAreaOf(Host()))
        area->SetPlaying(true);
    if (m_manualTimer)
        m_timer->StartManual();
    else
        m_timer->Start();
}

void CPlayPanel::StopTimer()
{
    // Killed before the engine pointer is cleared, so no running tick sees the engine vanish under
    // it.
    m_timer->Kill();
    m_tickEngine = nullptr;
    if (CVideoArea* area = VideoAreaOf(Host()))
        area->SetPlaying(false);
}

std::uint16_t CPlayPanel::StepMask() const
{
    // The channels on screen: a step moves what the user sees.
    const CVideoArea* area = VideoAreaOf(Host());
    return area ? area->ScreenMask() : kAllChannelMask;
}

void CPlayPanel::StopAudio() { Host().Audio().StopAudio(); }

// Sound plays only in the 1X1 layout, for its selected channel; any other layout stops sound and
// unmarks every channel.
void CPlayPanel::RequestSingleChannelAudio()
{
    CVideoArea* area = VideoAreaOf(Host());
    if (area && area->Layout() == kLayout1X1)
        Host().Audio().RequestChannel(area->SelectedChannel());
    else {
        Host().Audio().StopAudio();
        Host().Audio().UnmarkAll();
    }
}

void CPlayPanel::Execute(int command)
{
    if (Host().ViewMode() == 1)
        return;
    PlaybackEngine& engine = Host().Engine();
    const bool open = Host().Backup().IsOpen();
    const DateTimeOfInterest& c = Host().Current();
    switch (command) {
    case kPlay:
        // Pressing the running mode's button again changes nothing, so the timer is not restarted.
        if (Mode() == PlayMode::Play && TimerRunning())
            return;
        ReleaseAll();
        Press(kPlay);
        StartTimer(PlayMode::Play);
        RequestSingleChannelAudio();   // after the start: sound needs the stop button released
        return;
    case kFastPlay:
        if (Mode() == PlayMode::FastPlay && TimerRunning())
            return;
        // Fast play stops sound; back play neither stops nor requests it, leaving audio as it was.
        StopAudio();
        ReleaseAll();
        Press(kFastPlay);
        StartTimer(PlayMode::FastPlay);
        return;
    case kBackPlay:
        if (Mode() == PlayMode::BackPlay && TimerRunning())
            return;
        ReleaseAll();
        Press(kBackPlay);
        StartTimer(PlayMode::BackPlay);
        return;
    case kFirst:
        StopPlay();
        StopAudio();
        // First seeks to 00:00 of the current day, over the channels on screen.
        if (open)
            engine.Seek(c.year, c.month, c.day, 0, 0, StepMask());
        return;
    case kPrevious:
        StopPlay();
        StopAudio();
        if (open)
            engine.StepBackward(StepMask());
        return;
    case kNext:
        StopPlay();
        StopAudio();
        if (open)
            engine.StepForward(StepMask());
        return;
    case kLast:
        StopPlay();
        StopAudio();
        if (open)
            engine.GoToLast(StepMask());
        return;
    case kStop:
        StopPlay();
        return;
    case kHourUp: MoveTime(60); return;
    case kHourDown: MoveTime(-60); return;
    case kMinuteUp: MoveTime(1); return;
    case kMinuteDown: MoveTime(-1); return;
    case kChannelUp: MoveChannel(1); return;
    case kChannelDown: MoveChannel(-1); return;
    default: return;
    }
}

void CPlayPanel::StopPlay()
{
    m_mode = PlayMode::Stop;
    ReleaseAll();
    Press(kStop);
    StopTimer();
    // In view mode 3 a playing audio channel is stopped as well; in other modes sound keeps
    // running.
    if (Host().ViewMode() == 3 && Host().Audio().AudioChannel() >= 0)
        StopAudio();
}

std::pair<int, int> CPlayPanel::MovedTime(int hour, int minute, int deltaMinutes)
{
    // An hour step keeps the minute: 05:17 with +60 gives 06:17.
    if (deltaMinutes == 60 || deltaMinutes == -60) {
        hour += deltaMinutes / 60;
    } else {
        minute += deltaMinutes;
        // A minute step wraps into the neighbouring hour: 10:59 with +1 gives 11:00, and 11:00
        // with -1 gives 10:59.
        if (minute > 59) {
            minute = 0;
            ++hour;
        } else if (minute < 0) {
            minute = 59;
            --hour;
        }
    }
    // Steps past either end of the day clamp: 23:30 with +60 gives 23:59, and 00:00 with -1 gives
    // 00:00.
    if (hour > 23)
        return {23, 59};
    if (hour < 0)
        return {0, 0};
    return {hour, minute};
}

void CPlayPanel::MoveTime(int deltaMinutes)
{
    StopPlay();
    DateTimeOfInterest& c = Host().Current();
    // Negative hour or minute values are taken as 0 before the step.
    std::tie(c.hour, c.minute) = MovedTime(std::max(c.hour, 0), std::max(c.minute, 0), deltaMinutes);
    UpdateTimeDisplays();
    if (Host().Backup().IsOpen())
        SeekCurrent(kAllChannelMask);
}

void CPlayPanel::SeekCurrent(std::uint16_t mask)
{
    const DateTimeOfInterest& c = Host().Current();
    Host().Engine().Seek(c.year, c.month, c.day, c.hour, c.minute, mask);
    SetSliderTime(c.hour, c.minute);
}

void CPlayPanel::MoveChannel(int delta)
{
    CVideoArea* area = VideoAreaOf(Host());
    const int count = BackupChannelCount(Host());
    if (!area || count <= 0)
        return;
    StopPlay();
    // Adding count keeps the left operand non-negative: with 4 channels, channel 3 with +1 gives
    // 0, and channel 0 with -1 gives 3.
    const int channel = (area->SelectedChannel() + delta + count) % count;
    // In view mode 2 with a large window, only that window is reassigned and no seek is made.
    if (Host().ViewMode() == 2 && LayoutHasLarge(area->Layout())) {
        // The large window takes the channel; the position stays.
        area->AssignChannel(channel, -1);
        area->SetSelectedChannel(channel);
        if (CChannelPanel* channels = ChannelPanelOf(Host()))
            channels->UpdateButtons();
        UpdateTimeDisplays();
        return;
    }
    if (CChannelPanel* channels = ChannelPanelOf(Host()))
        channels->ChooseChannel(channel);
    area->SetSelectedChannel(channel);
    UpdateTimeDisplays();
    if (Host().Backup().IsOpen())
        SeekCurrent(kAllChannelMask);
}

void CPlayPanel::JumpToBarPosition(int position)
{
    StopPlay();
    const int width = m_dayBar->DrawingWidth();
    if (width <= 0)
        return;
    // Maps the thumb to a minute of the day: at width 480, position 240 gives 720, which is 12:00;
    // position 480 gives 1440, clamped to 1439 (23:59).
    const int minutes = std::min(position * 1440 / width, 1439);
    DateTimeOfInterest& c = Host().Current();
    c.hour = minutes / 60;
    c.minute = minutes % 60;
    UpdateTimeDisplays();
    if (Host().Backup().IsOpen())
        SeekCurrent(StepMask());
}

void CPlayPanel::SetSliderTime(int hour, int minute) { m_dayBar->SetSliderTime(hour, minute); }

void CPlayPanel::OnFrameShown(double seconds, bool minuteChanged)
{
    // The seconds feed only the seconds display; the day bar's thumb moves only when the minute
    // changes.
    m_seconds = seconds;
    UpdateTimeDisplays();
    if (minuteChanged) {
        const DateTimeOfInterest& c = Host().Current();
        SetSliderTime(c.hour, c.minute);
    }
}

void CPlayPanel::UpdateTimeDisplays()
{
    const CVideoArea* area = VideoAreaOf(Host());
    // With no video area the displays and the day bar use channel 0.
    const int channel = area ? area->SelectedChannel() : 0;
    const DateTimeOfInterest& c = Host().Current();
    // Every shown frame comes here: a display is redrawn only when its text changes.
    const QString texts[] = {QString::asprintf("%.2d", channel + 1), QString::asprintf("%.2d", std::max(c.hour, 0)),
                             QString::asprintf("%.2d", std::max(c.minute, 0)), QString::asprintf("%.2f", m_seconds)};
    // Set only when a changed display has no skin geometry, since those boxes are painted by this
    // panel itself.
    bool boxesChanged = false;
    for (std::size_t d = 0; d < m_displays.size(); ++d) {
        if (m_displays[d]->Text() == texts[d])
            continue;
        m_displays[d]->SetText(texts[d]);
        boxesChanged = boxesChanged || m_displays[d]->geometry().isEmpty();
    }
    // The day bar shows the current channel's recorded minutes.
    std::array<std::uint8_t, CDayBar::kMinutes> minutes{};
    // With no backup open, the day bar gets all zeros; SetMinutes is called only when its minutes
    // differ.
    CBackupMgr& backup = Host().Backup();
    if (backup.IsOpen())
        for (int m = 0; m < CDayBar::kMinutes; ++m)
            minutes[static_cast<std::size_t>(m)] = backup.MinuteMap().At(channel, m);
    if (minutes != m_dayBar->Minutes())
        m_dayBar->SetMinutes(minutes);
    if (boxesChanged)
        update();
}

void CPlayPanel::paintEvent(QPaintEvent* event)
{
    CSkinPanel::paintEvent(event);
    QPainter painter(this);
    DrawNumberBoxes(painter);
}

void CPlayPanel::DrawNumberBoxes(QPainter& painter)
{
    // Only for the displays the skin gives no label.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    // Row 1 of kBoxes holds vendor code 3's places, row 0 all others.
    const auto& boxes = kBoxes[Host().VendorCode() == 3 ? 1 : 0];
    for (std::size_t d = 0; d < m_displays.size(); ++d) {
        const CSkinLabel* label = m_displays[d];
        if (!label->geometry().isEmpty())
            continue;
        const int* b = boxes[d];
        // The table's right and bottom are exclusive: box {184, 40, 221, 59} fills 184 to 220 and
        // 40 to 58.
        painter.fillRect(QRect(QPoint(b[0], b[1]), QPoint(b[2] - 1, b[3] - 1)), Qt::black);
        painter.setPen(Qt::white);
        const QFontMetrics metrics(font);
        const QString& text = label->Text();
        // The text is centred on the box's x of b[4], with its top at b[5].
        painter.drawText(b[4] - metrics.horizontalAdvance(text) / 2, b[5] + metrics.ascent(), text);
    }
}

} // namespace orvel
