#pragma once
// The channel selection panel (item 3 of the main window, skin set Data08):
// channel buttons 1 to 16 (items 1 to 16, commands 1011 to 1026) and the
// previous and next group buttons (items 17 and 18, commands 1027 and 1028).
// A channel button shows its channel alone (layout 1); the group buttons
// move the windows to the channels before or after those on screen.

#include <array>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CChannelPanel : public CSkinPanel {
    Q_OBJECT
public:
    static constexpr int kFirstChannelCommand = 1011;
    static constexpr int kPreviousItem = 17;
    static constexpr int kNextItem = 18;
    static constexpr int kPreviousCommand = 1027;
    static constexpr int kNextCommand = 1028;

    explicit CChannelPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* ChannelButton(int channel) const { return m_channels.at(static_cast<std::size_t>(channel)); }
    CSkinButton* PreviousButton() const { return m_previous; }
    CSkinButton* NextButton() const { return m_next; }

    void OnViewMode(int mode) override;

    // The channel alone in layout 1 (a channel button or a window click);
    // nothing for a channel without recordings.
    void ChooseChannel(int channel);
    void PreviousGroup();
    void NextGroup();
    // Pressed: the channels on screen; Previous and Next by what lies beyond.
    void UpdateButtons();
    // Some channels of the backup are not on screen.
    bool CanMoveGroup() const;

private:
    void AfterGroupMove();

    std::array<CSkinButton*, 16> m_channels{};
    CSkinButton* m_previous = nullptr;
    CSkinButton* m_next = nullptr;
};

} // namespace orvel
