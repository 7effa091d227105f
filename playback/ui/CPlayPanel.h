#pragma once
// The play control panel (item 5 of the main window, skin set Data09): its
// fourteen buttons, the speed list, the four number displays and the day
// bar, made from the skin with their command ids and tool tips.

#include <array>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;
class CSkinComboBox;
class CSkinLabel;
class CSkinThreeImageControl;

class CPlayPanel : public CSkinPanel {
    Q_OBJECT
public:
    // Item k (1 to 14) is the button of command kFirstCommand + k - 1: Play,
    // FPlay, BPlay, First, Prev, Next, Last, stop, HUP, HD, MUP, MD, CUP, CD.
    static constexpr int kButtonCount = 14;
    static constexpr int kFirstCommand = 131;
    enum Item {
        kBackground = 0,
        kSpeedList = 15,
        kChannelDisplay = 16,
        kHourDisplay = 17,
        kMinuteDisplay = 18,
        kSecondsDisplay = 19,
        kDayBarTrack = 20,
        kDayBarThumb = 21,
        kDayBarStrip = 22,
    };
    static constexpr int kSpeedListCommand = 1916;

    explicit CPlayPanel(CPanelHost& host, QWidget* parent = nullptr);

    // Button of command id (131 to 144).
    CSkinButton* Button(int command) const;
    CSkinComboBox* SpeedList() const { return m_speedList; }
    CSkinLabel* ChannelDisplay() const { return m_displays[0]; }
    CSkinLabel* HourDisplay() const { return m_displays[1]; }
    CSkinLabel* MinuteDisplay() const { return m_displays[2]; }
    CSkinLabel* SecondsDisplay() const { return m_displays[3]; }
    CSkinThreeImageControl* DayBar() const { return m_dayBar; }

    // Stops any play mode (the stop button's action).
    void StopPlay() { m_stopped = true; }
    // True while no play mode runs: the picture tools act only then.
    bool IsStopped() const { return m_stopped; }

private:
    std::array<CSkinButton*, kButtonCount> m_buttons{};
    CSkinComboBox* m_speedList = nullptr;
    std::array<CSkinLabel*, 4> m_displays{};
    CSkinThreeImageControl* m_dayBar = nullptr;
    bool m_stopped = true;
};

} // namespace orvel
