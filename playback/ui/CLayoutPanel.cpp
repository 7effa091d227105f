/*
 * Builds the layout panel's buttons from kButtons, whose entry k serves command kFirstCommand + k;
 * the page buttons from kVendorButtonsFrom on exist only for vendor code 3. Execute toggles the
 * popup and sequence timers, goes full screen, or, for a layout button, notes its page start and
 * calls ApplyLayout. ApplyLayout lights the buttons, changes the video area's layout, fills the
 * pages for vendor code 3, updates the channel panel, and asks for sound in layout 1 or stops it.
 * Both timers arrive at timerEvent: the sequence timer steps the windows to the next channels.
 */
#include "playback/ui/CLayoutPanel.h"

#include <QTimerEvent>

#include "data/CBackupMgr.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ScreenLayout.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

namespace {

struct ButtonEntry {
    const char* name;
    const LanguageKey* tip;   // none for the sequence and full-screen buttons
    int layout;               // 0: not a layout button
    int pageStart;            // vendor code 3's pages: the first channel shown; -1 otherwise
};

// In command order; entry k is also skin item k + 1. The 2X2 and 3X3 page entries reuse those
// layouts with the first channel of their page.
constexpr ButtonEntry kButtons[CLayoutPanel::kButtonCount] = {
    {"1X1", &texts::kLayout1X1, kLayout1X1, -1},   {"2X2", &texts::kLayout2X2, kLayout2X2, -1},
    {"3X3", &texts::kLayout3X3, kLayout3X3, -1},   {"4X4", &texts::kLayout4X4, kLayout4X4, -1},
    {"Popup", &texts::kPopup, 0, -1},              {"1P5", &texts::kLayout1P5, kLayout1P5, -1},
    {"1P7", &texts::kLayout1P7, kLayout1P7, -1},   {"1P9", &texts::kLayout1P9, kLayout1P9, -1},
    {"1P12", &texts::kLayout1P12, kLayout1P12, -1}, {"1P16", &texts::kLayout1P16, kLayout1P16, -1},
    {"Sequence", nullptr, 0, -1},                  {"Full", nullptr, 0, -1},
    {"2X2A", &texts::kLayout2X2A, kLayout2X2, 0},  {"2X2B", &texts::kLayout2X2B, kLayout2X2, 4},
    {"2X2C", &texts::kLayout2X2C, kLayout2X2, 8},  {"2X2D", &texts::kLayout2X2D, kLayout2X2, 12},
    {"3X3A", &texts::kLayout3X3A, kLayout3X3, 0},  {"3X3B", &texts::kLayout3X3B, kLayout3X3, 9},
};

const ButtonEntry* EntryOf(int command)
{
    const int k = command - CLayoutPanel::kFirstCommand;
    // Commands outside the table give null.
    return k >= 0 && k < CLayoutPanel::kButtonCount ? &kButtons[k] : nullptr;
}

} // namespace

CLayoutPanel::CLayoutPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data06"), host, parent)
{
    for (int k = 0; k < kButtonCount; ++k) {
        const int command = kFirstCommand + k;
        if (command >= kVendorButtonsFrom && Host().VendorCode() != 3)
            continue;
        const ButtonEntry& entry = kButtons[k];
        const QString tip = entry.tip ? Text(*entry.tip) : QString();
        CSkinButton* button = AddButton(k + 1, command, QString::fromLatin1(entry.name), tip);
        m_buttons[static_cast<std::size_t>(k)] = button;
        connect(button, &CSkinButton::Command, this, &CLayoutPanel::Execute);
    }
    // Layout 4X4 is lit at start.
    PressLayoutButton(kLayout4X4);
}

CSkinButton* CLayoutPanel::Button(int command) const
{
    const int k = command - kFirstCommand;
    return k >= 0 && k < kButtonCount ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

int CLayoutPanel::ButtonCount() const
{
    int n = 0;
    for (CSkinButton* button : m_buttons)
        n += button != nullptr;
    return n;
}

int CLayoutPanel::ButtonLayout(int command) const
{
    const ButtonEntry* entry = EntryOf(command);
    return entry ? entry->layout : 0;
}

void CLayoutPanel::OnViewMode(int mode)
{
    CSkinPanel::OnViewMode(mode);
    const int channels = BackupChannelCount(Host());
    for (int k = 0; k < kButtonCount; ++k) {
        CSkinButton* button = m_buttons[static_cast<std::size_t>(k)];
        if (!button)
            continue;
        const int command = kFirstCommand + k;
        // Buttons are enabled only in view mode 2; popup, sequence and full screen stay enabled
        // there whatever the channel count.
        bool enabled = mode == 2;
        // Few cameras: only the layouts that fit them.
        if (enabled && channels < 5 && kButtons[k].layout != 0)
            enabled = command == kFirstCommand ||
                      command == (Host().VendorCode() == 3 ? kVendorButtonsFrom + 1 : kFirstCommand + 1);
        // With fewer than 5 channels, the layout buttons left on are 1X1 and either 2X2 or, for
        // vendor code 3, command kVendorButtonsFrom + 1.
        button->setEnabled(enabled);
    }
    UpdateSequenceButton();
}

void CLayoutPanel::PressLayoutButton(int code)
{
    // Popup and sequence keep their light, which shows whether their timer runs.
    for (int k = 0; k < kButtonCount; ++k)
        if (CSkinButton* button = m_buttons[static_cast<std::size_t>(k)]; button && kFirstCommand + k != kPopupCommand &&
                                                                          kFirstCommand + k != kSequenceCommand)
            button->SetLit(false);
    // Vendor code 3 presses the page of the square layouts.
    for (int k = 0; k < kButtonCount; ++k) {
        CSkinButton* button = m_buttons[static_cast<std::size_t>(k)];
        if (!button || kButtons[k].layout != code)
            continue;
        // Plain layout buttons always light; page buttons only for the current page. Layout 2X2
        // with page start 4 lights 2X2 and 2X2B.
        if (kButtons[k].pageStart < 0 || kButtons[k].pageStart == m_pageStart)
            button->SetLit(true);
    }
}

void CLayoutPanel::Execute(int command)
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    switch (command) {
    case kPopupCommand:
        // The popup toggles: countdown -1 when off, 0 when started.
        if (m_popup.isActive()) {
            m_popup.stop();
            m_popupCountdown = -1;
        } else {
            m_popup.start(1000, this);
            m_popupCountdown = 0;
        }
        Button(command)->SetLit(m_popup.isActive());
        return;
    case kSequenceCommand:
        if (m_sequence.isActive())
            m_sequence.stop();
        else
            m_sequence.start(kSequenceDwellSeconds * 1000, this);
        Button(command)->SetLit(m_sequence.isActive());
        return;
    case kFullScreenCommand:
        area->SetFullScreen();
        return;
    default: break;
    }
    const ButtonEntry* entry = EntryOf(command);
    if (!entry || entry->layout == 0)
        return;
    CSkinButton* button = Button(command);
    // A lit layout button clicked again does nothing; another page of the same layout still goes
    // on.
    if (button && button->IsLit())
        return;
    if (entry->pageStart >= 0)
        m_pageStart = entry->pageStart;
    // Layout 1X1 first goes through ChooseChannel, which stops play and puts the selected channel
    // in window 0.
    if (entry->layout == kLayout1X1) {
        if (CChannelPanel* channels = ChannelPanelOf(Host()))
            channels->ChooseChannel(area->SelectedChannel());
    }
    ApplyLayout(entry->layout);
}

void CLayoutPanel::ApplyLayout(int code)
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    PressLayoutButton(code);
    // Only layout 1X1 names a channel, the selected one; other layouts pass -1.
    area->ChangeLayout(code == kLayout1X1 ? area->SelectedChannel() : -1, code);
    if (Host().VendorCode() == 3) {
        // Codes from kLayout4X4 up fill 16 windows. With page start 9, window i gets 9 + i up to
        // 15 and -1 past it.
        const int n = code >= kLayout4X4 ? 16 : LayoutWindowCount(code);
        for (int i = 0; i < n; ++i)
            area->AssignChannel(m_pageStart + i < 16 ? m_pageStart + i : -1, i);
    }
    if (CChannelPanel* channels = ChannelPanelOf(Host()))
        channels->UpdateButtons();
    if (code == kLayout1X1)
        Host().Audio().RequestChannel(area->SelectedChannel());
    else
        Host().Audio().StopAudio();
    UpdateSequenceButton();
    if (CPlayPanel* play = PlayPanelOf(Host()))
        play->UpdateTimeDisplays();
}

void CLayoutPanel::ApplyInitialLayout()
{
    CVideoArea* area = VideoAreaOf(Host());
    if (!area)
        return;
    int highest = -1;
    CBackupMgr& backup = Host().Backup();
    if (backup.IsOpen()) {
        // The highest bit of the day lists' channel mask: 0x00F0 gives 7; with no backup open it
        // stays -1.
        const std::uint16_t mask = backup.PlaybackDayLists()->ChannelMask();
        for (int c = 0; c < 16; ++c)
            if ((mask >> c) & 1u)
                highest = c;
    }
    const int code = CVideoArea::InitialLayout(highest);
    // The first page returns with each new initial layout.
    m_pageStart = 0;
    area->ForceLayout(code);
    ApplyLayout(code);
}

void CLayoutPanel::UpdateSequenceButton()
{
    CSkinButton* button = Button(kSequenceCommand);
    const CChannelPanel* channels = ChannelPanelOf(Host());
    // A running sequence stops once a group move is no longer possible or the mode is not 2.
    const bool possible = ViewMode() == 2 && channels && channels->CanMoveGroup();
    if (button)
        button->setEnabled(possible);
    if (!possible && m_sequence.isActive()) {
        m_sequence.stop();
        if (button)
            button->SetLit(false);
    }
}

void CLayoutPanel::SequenceStep()
{
    CVideoArea* area = VideoAreaOf(Host());
    CChannelPanel* channels = ChannelPanelOf(Host());
    if (!area || !channels || !channels->CanMoveGroup())
        return;
    const int count = BackupChannelCount(Host());
    const int highest = area->HighestShown();
    const int n = area->WindowCount();
    for (int i = 0; i < n; ++i) {
        // When the last channel is already shown the windows wrap to channel 0: with 10 channels
        // and 4 windows, highest 9 gives 0 to 3, highest 7 gives 8, 9, -1, -1.
        const int channel = highest < count - 1 ? highest + 1 + i : i;
        area->AssignChannel(channel < count ? channel : -1, i);
    }
    const int first = area->WindowChannel(0);
    // As in the channel panel's group moves, window 0's channel is assigned again with window -1.
    if (first >= 0)
        area->AssignChannel(first, -1);
    channels->UpdateButtons();
}

void CLayoutPanel::timerEvent(QTimerEvent* event)
{
    // Both timers report here, told apart by their ids; the popup countdown only falls while above
    // zero.
    if (event->timerId() == m_sequence.timerId())
        SequenceStep();
    else if (event->timerId() == m_popup.timerId() && m_popupCountdown > 0)
        --m_popupCountdown;
}

} // namespace orvel
