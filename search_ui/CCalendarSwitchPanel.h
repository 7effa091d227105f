#pragma once
// The calendar/controls switch (item 12 of the main window, vendor code 3
// only, skin set Data15): two buttons that show the month calendar panel in
// place of the layout and channel panels, or those panels again.

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CCalendarSwitchPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item { kBackground = 0, kCalendar = 1, kControls = 2 };
    static constexpr int kCalendarCommand = 1221;
    static constexpr int kControlsCommand = 1222;

    explicit CCalendarSwitchPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* CalendarButton() const { return m_calendar; }
    CSkinButton* ControlsButton() const { return m_controls; }
    // The month calendar (true) or the layout and channel panels.
    void Show(bool calendar);

private:
    CSkinButton* m_calendar = nullptr;
    CSkinButton* m_controls = nullptr;
};

} // namespace orvel
