#pragma once
// The screen layout panel (item 4 of the main window, skin set Data06). Item
// k (1 to 18) is the button of command 1799 + k: 1X1, 2X2, 3X3, 4X4, Popup,
// 1P5, 1P7, 1P9, 1P12, 1P16, sequence, full screen, and with vendor code 3
// only the channel pages 2X2A to 2X2D, 3X3A and 3X3B. Besides the layouts it
// runs the automatic sequence (the windows step through the channels) and
// the popup countdown.

#include <QBasicTimer>
#include <array>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CLayoutPanel : public CSkinPanel {
    Q_OBJECT
public:
    static constexpr int kFirstCommand = 1800;
    static constexpr int kButtonCount = 18;
    static constexpr int kPopupCommand = 1804;
    static constexpr int kSequenceCommand = 1810;
    static constexpr int kFullScreenCommand = 1811;
    static constexpr int kVendorButtonsFrom = 1812;   // made with vendor code 3 only
    // Seconds each group of channels stays on screen in the sequence.
    static constexpr int kSequenceDwellSeconds = 5;

    explicit CLayoutPanel(CPanelHost& host, QWidget* parent = nullptr);

    // The button of a command (1800 to 1817); null when it was not made.
    CSkinButton* Button(int command) const;
    int ButtonCount() const;

    void OnViewMode(int mode) override;
    // A button's operation, as if it was clicked.
    void Execute(int command);
    // The layout's button pressed, all others but Popup released.
    void PressLayoutButton(int code);
    // The layout after a backup opened, from its highest recorded channel.
    void ApplyInitialLayout();
    // Applies a layout code as its button does.
    void ApplyLayout(int code);

    bool SequenceRunning() const { return m_sequence.isActive(); }
    int PopupCountdown() const { return m_popupCountdown; }
    // One step of the sequence (its timer's tick).
    void SequenceStep();
    int SequenceTimerId() const { return m_sequence.timerId(); }
    int PopupTimerId() const { return m_popup.timerId(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int ButtonLayout(int command) const;
    void UpdateSequenceButton();

    std::array<CSkinButton*, kButtonCount> m_buttons{};
    QBasicTimer m_sequence;
    QBasicTimer m_popup;
    int m_popupCountdown = -1;
    int m_pageStart = 0;   // vendor code 3: first channel of the page pressed last
};

} // namespace orvel
