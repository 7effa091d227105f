#pragma once
// The month calendar panel (item 13 of the main window, vendor code 3 only,
// skin set Data16): year and month buttons and the month calendar's place.

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CMonthCalendarPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item {
        kBackground = 0,
        kYearDown = 1,
        kYearUp = 2,
        kMonthDown = 3,
        kMonthUp = 4,
        kCalendarGrid = 10,
        kYearText = 11,
        kMonthText = 12,
    };
    static constexpr int kFirstCommand = 1211;

    explicit CMonthCalendarPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* Button(int item) const;

private:
    CSkinButton* m_buttons[kMonthUp] = {};
};

} // namespace orvel
