/*
 * Builds the channel panel's sixteen channel buttons and two group buttons, and drives the video
 * area, engine and audio manager from them. ChooseChannel stops play, shows the channel alone in
 * layout 1, seeks the engine again in view mode 3 and asks for or stops the sound. The group moves
 * reassign every window to the channels just before or after those shown. UpdateButtons runs after
 * each change: it lights the channels on screen and enables Previous and Next only where channels
 * lie beyond.
 */
#include "playback/ui/CChannelPanel.h"

#include "data/CBackupMgr.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ScreenLayout.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CSkinButton.h"
#include "skin/CWaitCursor.h"

namespace orvel {

CChannelPanel::CChannelPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data08"), host, parent)
{
    for (int c = 0; c < 16; ++c) {
        // Button c has item c + 1 and command kFirstChannelCommand + c; the lambda captures c by
        // value, so each button passes its own zero-based channel.
        CSkinButton* button = AddButton(c + 1, kFirstChannelCommand + c, QString::number(c + 1), {});
        m_channels[static_cast<std::size_t>(c)] = button;
        connect(button, &CSkinButton::Command, this, [this, c] { ChooseChannel(c); });
    }
    m_previous = AddButton(kPreviousItem, kPreviousCommand, QStringLiteral("<"), Text(texts::kPreviousGroup));
    m_next = AddButton(kNextItem, kNextCommand, QStringLiteral(">"), Text(texts::kNextGroup));
    connect(m_previous, &CSkinButton::Command, this, &CChannelPanel::PreviousGroup);
    connect(m_next, &CSkinButton::Command, this, &CChannelPanel::NextGroup);
}

void CChannelPanel::OnViewMode(int mode)
{
    CSkinPanel::OnViewMode(mode);
    // View mode 1 disables every channel button; otherwise only channels with recordings are
    // enabled.
    for (int c = 0; c < 16; ++c)
        ChannelButton(c)->setEnabled(mode != 1 && ChannelHasRecordings(Host(), c));
    UpdateButtons();
}

void CChannelPanel::ChooseChannel(int channel)
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area || !ChannelHasRecordings(Host(), channel))
        return;
    // The wait cursor lasts until return, covering the layout change and the seek.
    CWaitCursor wait;
    if (CPlayPanel* play = PlayPanelOf(Host()))
        play->StopPlay();
    if (area->Layout() != kLayout1X1)
        area->ChangeLayout(channel, kLayout1X1);
    area->SetSelectedChannel(channel);
    // The chosen channel goes into window 0.
    area->AssignChannel(channel, 0);
    if (Host().ViewMode() == 3) {
        const DateTimeOfInterest& c = Host().Current();
        // In view mode 3 the engine seeks again at the current minute over all channels, so the
        // new window has picture.
        Host().Engine().Seek(c.year, c.month, c.day, c.hour, c.minute, kAllChannelMask);
    }
    // In mode 2 this only marks the channel: StartAudio plays only in mode 3.
    if (Host().ViewMode() == 2 && area->Layout() == kLayout1X1)
        Host().Audio().RequestChannel(channel);
    else
        Host().Audio().StopAudio();
    if (CLayoutPanel* layouts = LayoutPanelOf(Host()))
        layouts->PressLayoutButton(kLayout1X1);
    UpdateButtons();
    if (CPlayPanel* play = PlayPanelOf(Host()))
        play->UpdateTimeDisplays();
}

void CChannelPanel::PreviousGroup()
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    const int lowest = area->LowestShown();
    // Nothing lies before channel 0.
    if (lowest <= 0)
        return;
    const int n = area->WindowCount();
    // Windows are filled from the last down: 4 windows with lowest 8 get 4, 5, 6 and 7.
    for (int i = n - 1; i >= 0; --i)
        area->AssignChannel(lowest - (n - i), i);
    AfterGroupMove();
}

void CChannelPanel::NextGroup()
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    const int count = BackupChannelCount(Host());
    // The highest shown channel is capped at the backup's last channel.
    const int highest = std::min(area->HighestShown(), count - 1);
    if (highest + 1 >= count)
        return;
    const int n = area->WindowCount();
    for (int i = 0; i < n; ++i) {
        // With 10 channels, highest 7 and 4 windows, the windows get 8, 9, -1 and -1 (empty).
        const int channel = highest + 1 + i;
        area->AssignChannel(channel < count ? channel : -1, i);
    }
    AfterGroupMove();
}

void CChannelPanel::AfterGroupMove()
{
    CVideoArea* area = VideoAreaOf(Host());
    const int first = area->WindowChannel(0);
    if (first >= 0)
        area->AssignChannel(first, -1);
    // As in ChooseChannel, view mode 3 seeks again so the new windows have picture.
    if (Host().ViewMode() == 3) {
        const DateTimeOfInterest& c = Host().Current();
        Host().Engine().Seek(c.year, c.month, c.day, c.hour, c.minute, kAllChannelMask);
    }
    UpdateButtons();
}

bool CChannelPanel::CanMoveGroup() const
{
    const CVideoArea* area = VideoAreaOf(Host());
    const int count = BackupChannelCount(Host());
    // False with no channels, or when the windows already hold all of them.
    return area && count > 0 && area->WindowCount() < count;
}

void CChannelPanel::UpdateButtons()
{
    const CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    std::uint16_t shown = 0;
    for (int i = 0; i < area->WindowCount(); ++i) {
        const int c = area->WindowChannel(i);
        // Empty windows (-1) and channels past 15 are left out of the mask.
        if (c >= 0 && c < 16)
            shown = static_cast<std::uint16_t>(shown | (1u << c));
    }
    for (int c = 0; c < 16; ++c)
        ChannelButton(c)->SetLit((shown >> c) & 1u);
    const int count = BackupChannelCount(Host());
    const bool active = ViewMode() != 1 && CanMoveGroup();
    // Previous needs a channel below the lowest shown, Next one above the highest shown.
    m_previous->setEnabled(active && area->LowestShown() > 0);
    m_next->setEnabled(active && area->HighestShown() < count - 1);
}

} // namespace orvel
