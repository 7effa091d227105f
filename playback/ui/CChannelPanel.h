#pragma once
// The channel selection panel (item 3 of the main window, skin set Data08):
// channel buttons 1 to 16 (items 1 to 16, commands 1011 to 1026) and the
// previous and next group buttons (items 17 and 18, commands 1027 and 1028).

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

private:
    std::array<CSkinButton*, 16> m_channels{};
    CSkinButton* m_previous = nullptr;
    CSkinButton* m_next = nullptr;
};

} // namespace orvel
