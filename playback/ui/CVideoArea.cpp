/*
 * Decides which channel each of the 16 small windows and the single large window (index -1) shows,
 * places them for the current layout code and repaints them as the frame sink reports new
 * pictures. m_map holds the channel meant for each small window, while UpdateScreenMask builds its
 * bitmask from the channels the windows actually show and signals only when that mask changes.
 * Going to layout 1X1 from another layout saves the layout, map and large channel; a later click
 * on the single window sets m_restore and ChangeLayout brings them back. m_changing blocks
 * re-entry into ChangeLayout and holds back channel-panel updates while a change runs.
 */
#include "playback/ui/CVideoArea.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <numeric>
#include <vector>

#include "data/BackupTypes.h"
#include "data/CBackupMgr.h"
#include "data/LocalTime.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CPresentedFrames.h"
#include "playback/ui/CVideoWindow.h"
#include "playback/ui/ScreenLayout.h"
#include "playback/ui/ViewerPanels.h"

namespace orvel {

CVideoArea::CVideoArea(CPanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("VideoArea"));
    // paintEvent fills its whole rectangle black, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Index -1 is what Window() and WindowClicked use for the large window.
    m_large = new CVideoWindow(-1, CVideoWindow::kLarge, this);
    connect(m_large, &CVideoWindow::Clicked, this, &CVideoArea::WindowClicked);
    for (int i = 0; i < 16; ++i) {
        auto* window = new CVideoWindow(i, CVideoWindow::kSmall, this);
        connect(window, &CVideoWindow::Clicked, this, &CVideoArea::WindowClicked);
        m_windows[static_cast<std::size_t>(i)] = window;
    }
    std::iota(m_map.begin(), m_map.end(), 0);
    // Seeding the saved map means a restore before any 1X1 change still finds channels 0 to 15.
    m_savedMap = m_map;
    SetLayout(kLayout4X4);
    connect(&m_host.Frames(), &CPresentedFrames::FramesPresented, this, &CVideoArea::ShowPresentedFrames);
}

int CVideoArea::WindowCount() const { return LayoutWindowCount(m_layout); }

CVideoWindow* CVideoArea::Window(int index) const
{
    if (index == -1)
        return m_large;
    // Indexes outside -1 to 15 give nullptr, which WindowChannel turns into -1.
    return index >= 0 && index < 16 ? m_windows[static_cast<std::size_t>(index)] : nullptr;
}

int CVideoArea::WindowChannel(int index) const
{
    const CVideoWindow* window = Window(index);
    return window ? window->Channel() : -1;
}

void CVideoArea::Place()
{
    const LayoutGeometry g = LayOut(m_layout, size());
    for (int i = 0; i < 16; ++i) {
        CVideoWindow* window = m_windows[static_cast<std::size_t>(i)];
        const bool used = i < g.windows;
        if (used)
            window->setGeometry(g.small[static_cast<std::size_t>(i)]);
        // Windows beyond the layout's count are only hidden and keep their channel; nothing here
        // clears them.
        window->SetLaidOut(used);
    }
    if (!g.large.isNull())
        m_large->setGeometry(g.large);
    // A null large rectangle means the layout has no large window, so it is hidden.
    m_large->SetLaidOut(!g.large.isNull());
}

void CVideoArea::SetLayout(int code)
{
    m_layout = code;
    Place();
    m_selected = 0;
    m_largeChannel = 0;
    // Only the first N entries are reset, so 2X2 sets entries 0 to 3 and leaves 4 to 15 as they
    // were; no window is given a channel here, callers such as ChangeLayout do that.
    for (int i = 0; i < WindowCount(); ++i)
        m_map[static_cast<std::size_t>(i)] = i;
    // The mask comes from what the windows show now, not from m_map.
    UpdateScreenMask();
}

void CVideoArea::ForceLayout(int code)
{
    m_restore = false;
    // 0 is no layout code (it has zero windows), so ChangeLayout never sees the code as current
    // and takes its plain branch; with m_restore false the map stays at channels 0 to N - 1.
    m_layout = 0;
    ChangeLayout(0, code);
}

void CVideoArea::ChangeLayout(int channel, int code)
{
    // A request for the current layout, or one made while a change is running, does nothing.
    if (m_changing || code == m_layout)
        return;
    m_changing = true;
    // State is saved before SetLayout overwrites layout, map and large channel; only a move into
    // 1X1 from a layout with a higher code saves it.
    if (m_layout > kLayout1X1 && code == kLayout1X1) {
        m_previousLayout = m_layout;
        m_previousLarge = m_largeChannel;
        m_savedMap = m_map;
        SetLayout(kLayout1X1);
        m_map[0] = channel;
        m_largeChannel = channel;
        m_selected = channel;
    } else {
        SetLayout(code);
        // Back from layout 1 the windows show what they showed before it.
        if (m_restore) {
            m_map = m_savedMap;
            m_largeChannel = m_previousLarge;
        }
    }
    // The flag is used by one change only.
    m_restore = false;
    if (LayoutHasLarge(m_layout)) {
        // Clearing first makes AssignChannel's same-channel check fail, so the large window always
        // gets its picture drawn anew.
        m_large->Clear();
        AssignChannel(m_largeChannel, -1);
    }
    // Only windows whose channel differs from the map are reassigned; each assignment may clear
    // another window that held the same channel.
    for (int i = 0; i < WindowCount(); ++i)
        if (WindowChannel(i) != m_map[static_cast<std::size_t>(i)])
            AssignChannel(m_map[static_cast<std::size_t>(i)], i);
    m_changing = false;
    UpdateScreenMask();
}

QString CVideoArea::CameraName(int channel) const
{
    CBackupMgr& backup = m_host.Backup();
    if (!backup.IsOpen())
        return QString::asprintf("CH-%.2d", channel + 1);
    return QString::fromStdString(backup.CameraNames().Name(channel));
}

void CVideoArea::ShowChannel(CVideoWindow* window, int channel)
{
    // Latest may hold no picture yet; the window then shows the idle picture with the name.
    window->ShowPicture(channel, m_host.Frames().Latest(channel), CameraName(channel));
}

void CVideoArea::AssignChannel(int channel, int index)
{
    CVideoWindow* window = Window(index);
    // Nothing changes, the mask included, when the index names no window or the window already
    // shows the channel.
    if (!window || window->Channel() == channel)
        return;
    // An out-of-range channel such as -1 clears the window; for the large window m_largeChannel
    // keeps its old value.
    if (channel < 0 || channel >= 16) {
        window->Clear();
        if (index >= 0)
            m_map[static_cast<std::size_t>(index)] = -1;
    } else if (index >= 0) {
        // All 16 windows are scanned, hidden ones too, so the channel ends up in only the target
        // small window; the target itself cannot match, having been checked above.
        for (int i = 0; i < 16; ++i)
            if (m_windows[static_cast<std::size_t>(i)]->Channel() == channel) {
                m_windows[static_cast<std::size_t>(i)]->Clear();
                m_map[static_cast<std::size_t>(i)] = -1;
            }
        m_map[static_cast<std::size_t>(index)] = channel;
        ShowChannel(window, channel);
    } else {
        // The large channel is remembered even in layouts without a large window and is shown only
        // when the layout has one.
        m_largeChannel = channel;
        if (LayoutHasLarge(m_layout))
            ShowChannel(window, channel);
    }
    UpdateScreenMask();
    // Only a change of the large channel refreshes the channel buttons, and not during a layout
    // change.
    if (index == -1 && !m_changing)
        if (CChannelPanel* panel = ChannelPanelOf(m_host))
            panel->UpdateButtons();
}

void CVideoArea::UpdateScreenMask()
{
    std::uint16_t mask = 0;
    for (int i = 0; i < WindowCount(); ++i) {
        const int c = WindowChannel(i);
        // Each shown channel sets its bit, e.g. windows on channels 0 and 2 give mask 5.
        if (c >= 0 && c < 16)
            mask = static_cast<std::uint16_t>(mask | (1u << c));
    }
    if (LayoutHasLarge(m_layout) && m_largeChannel >= 0 && m_largeChannel < 16)
        mask = static_cast<std::uint16_t>(mask | (1u << m_largeChannel));
    // exchange returns the old mask, so the signal fires only on a real change; the 0xFFFF start
    // value makes the first call signal unless all 16 channels are on screen.
    if (mask != m_screenMask.exchange(mask))
        emit ChannelsChanged();
}

int CVideoArea::LowestShown() const
{
    int lowest = -1;
    for (int i = 0; i < WindowCount(); ++i) {
        const int c = WindowChannel(i);
        // Empty windows (-1) are skipped so they cannot become the lowest.
        if (c >= 0 && (lowest < 0 || c < lowest))
            lowest = c;
    }
    return lowest;
}

int CVideoArea::HighestShown() const
{
    int highest = -1;
    for (int i = 0; i < WindowCount(); ++i)
        highest = std::max(highest, WindowChannel(i));
    return highest;
}

void CVideoArea::ShowPresentedFrames()
{
    // Oldest first, so that the time displays end on the newest frame.
    std::vector<std::pair<int, PresentedFrame>> fresh;
    for (int c = 0; c < 16; ++c) {
        PresentedFrame frame = m_host.Frames().Latest(c);
        // Only frames with a serial above the last one shown count; ShowFrame records a serial
        // only in view modes 2 and up, so in lower modes the same frames stay fresh on every call.
        if (frame.serial > m_shownSerial[static_cast<std::size_t>(c)])
            fresh.emplace_back(c, std::move(frame));
    }
    // Serials 7 on channel 3 and 5 on channel 1 show channel 1 first, so the host's current time
    // ends on channel 3's frame.
    std::sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.second.serial < b.second.serial; });
    for (const auto& [channel, frame] : fresh)
        ShowFrame(channel, frame);
}

void CVideoArea::ShowFrame(int channel, const PresentedFrame& frame)
{
    // Below view mode 2 frames are dropped without recording their serial.
    if (channel < 0 || channel >= 16 || m_viewMode < 2)
        return;
    m_shownSerial[static_cast<std::size_t>(channel)] = frame.serial;
    // A time that does not convert leaves the current time and the play panel untouched.
    if (const std::optional<LocalFields> t = TryLocalFields(frame.record.time)) {
        DateTimeOfInterest& current = m_host.Current();
        current.year = t->year;
        current.month = t->month;
        current.day = t->day;
        current.hour = t->hour;
        current.minute = t->minute;
        current.second = t->second;
        // Minute of the day, e.g. 13:05 gives 785; since m_lastMinute starts at -1 the first frame
        // always counts as a new minute.
        const int minute = t->hour * 60 + t->minute;
        if (CPlayPanel* play = PlayPanelOf(m_host))
            play->OnFrameShown(t->second + frame.record.milliseconds * 0.001, minute != m_lastMinute);
        m_lastMinute = minute;
    }
    // Picture mode: the recording of the current camera turned to one with
    // sound, which starts playing.
    const std::uint8_t flags = frame.record.eventFlags;
    if (m_viewMode == 3 && channel == m_selected) {
        // Sound starts only when the selected camera's flags change to a set holding the audio
        // flag; later frames with the same flags do not restart it.
        if (flags != m_lastFlags && (flags & EventFlags::Audio))
            m_host.Audio().StartAudio();
        m_lastFlags = flags;
    }
    // ShowChannel draws the channel's newest frame from the sink, which may be newer than the one
    // passed in.
    if (LayoutHasLarge(m_layout) && channel == m_largeChannel)
        ShowChannel(m_large, channel);
    for (int i = 0; i < WindowCount(); ++i)
        if (WindowChannel(i) == channel)
            ShowChannel(m_windows[static_cast<std::size_t>(i)], channel);
}

void CVideoArea::ResetDisplay()
{
    // With the sink cleared, Latest gives frames without picture, so every window shows the idle
    // picture; the zeroed serials make any new frame fresh.
    m_host.Frames().Clear();
    m_shownSerial = {};
    m_lastMinute = -1;
    std::iota(m_map.begin(), m_map.end(), 0);
    m_large->Clear();
    for (CVideoWindow* window : m_windows)
        window->Clear();
    // The windows keep their channels: their cameras' names over the idle picture.
    for (int i = 0; i < WindowCount(); ++i)
        ShowChannel(m_windows[static_cast<std::size_t>(i)], m_map[static_cast<std::size_t>(i)]);
    if (LayoutHasLarge(m_layout))
        ShowChannel(m_large, m_largeChannel);
    UpdateScreenMask();
}

void CVideoArea::SetSelectedChannel(int channel)
{
    // Out-of-range channels are ignored and send no signal.
    if (channel < 0 || channel >= 16)
        return;
    m_selected = channel;
    // Also when a layout change chose it already: the listeners compare.
    emit ChannelSelected(channel);
}

void CVideoArea::SetFullScreen()
{
    QWidget* frame = parentWidget();
    // Without a parent, or in view mode 3, nothing happens and the state is not toggled.
    if (!frame || m_viewMode == 3)
        return;
    m_fullScreen = !m_fullScreen;
    if (m_fullScreen) {
        m_normalGeometry = geometry();
        m_hiddenPanels.clear();
        // Only visible direct children that are not separate windows are hidden and remembered, so
        // going back shows exactly those again.
        for (QWidget* panel : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (panel != this && panel->isVisible() && !panel->isWindow()) {
                panel->hide();
                m_hiddenPanels.append(panel);
            }
        // The area covers the parent, sits above its siblings and takes keyboard focus.
        setGeometry(frame->rect());
        raise();
        setFocus();
    } else {
        for (QWidget* panel : m_hiddenPanels)
            panel->show();
        m_hiddenPanels.clear();
        // The geometry saved when full screen began is put back.
        setGeometry(m_normalGeometry);
    }
}

void CVideoArea::SetPlaying(bool playing)
{
    // Hidden windows are set too, so a window laid out later already matches.
    m_large->SetSmooth(!playing);
    for (CVideoWindow* window : m_windows)
        window->SetSmooth(!playing);
}

int CVideoArea::InitialLayout(int highestChannel)
{
    // Highest channel 6 gives n = 7 and layout 3X3; -1 gives n = 0, which like any n above 9 falls
    // through to 4X4.
    const int n = highestChannel + 1;
    if (n == 1)
        return kLayout1X1;
    if (n >= 2 && n <= 4)
        return kLayout2X2;
    if (n >= 5 && n <= 9)
        return kLayout3X3;
    return kLayout4X4;
}

void CVideoArea::WindowClicked(int index)
{
    CVideoWindow* window = Window(index);
    // Windows without a channel ignore clicks.
    if (!window || window->Channel() < 0)
        return;
    if (m_layout == kLayout1X1 && index == 0) {
        // In view mode 2 only the window of the selected channel leads back.
        if (m_viewMode == 2 && window->Channel() != m_selected)
            return;
        const int back = m_previousLayout;
        m_restore = true;
        // The channel argument is not used on the way back, since the target layout is never 1X1;
        // the restore flag makes ChangeLayout bring back the saved map and large channel.
        ChangeLayout(-1, back);
        if (CLayoutPanel* layouts = LayoutPanelOf(m_host))
            layouts->PressLayoutButton(back);
        // ChangeLayout held back the channel-button refresh while m_changing was set, so it is
        // done here.
        if (CChannelPanel* channels = ChannelPanelOf(m_host))
            channels->UpdateButtons();
    } else if (LayoutHasLarge(m_layout) && index >= 0) {
        // In layouts with a large window, a click on a small window moves its channel into the
        // large one.
        AssignChannel(window->Channel(), -1);
    } else if (m_layout >= kLayout2X2 && m_layout <= kLayout4X4 && window->Channel() < BackupChannelCount(m_host)) {
        if (CChannelPanel* channels = ChannelPanelOf(m_host))
            channels->ChooseChannel(window->Channel());
    }
}

void CVideoArea::resizeEvent(QResizeEvent*) { Place(); }

void CVideoArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the gaps between windows stay visible, so black is all this needs to draw.
    painter.fillRect(event->rect(), Qt::black);
}

} // namespace orvel
