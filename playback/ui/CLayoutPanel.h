#pragma once
// The screen layout panel (item 4 of the main window, skin set Data06). Item
// k (1 to 18) is the button of command 1799 + k: 1X1, 2X2, 3X3, 4X4, Popup,
// 1P5, 1P7, 1P9, 1P12, 1P16, sequence, full screen, and with vendor code 3
// only the channel pages 2X2A to 2X2D, 3X3A and 3X3B.

#include <array>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CLayoutPanel : public CSkinPanel {
    Q_OBJECT
public:
    static constexpr int kFirstCommand = 1800;
    static constexpr int kButtonCount = 18;
    static constexpr int kVendorButtonsFrom = 1812;   // made with vendor code 3 only

    explicit CLayoutPanel(CPanelHost& host, QWidget* parent = nullptr);

    // The button of a command (1800 to 1817); null when it was not made.
    CSkinButton* Button(int command) const;
    int ButtonCount() const;

private:
    std::array<CSkinButton*, kButtonCount> m_buttons{};
};

} // namespace orvel
