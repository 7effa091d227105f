#pragma once
// The search panel (item 6 of the main window, skin set Data03): year and
// month buttons, the month calendar's place, the folder selection, the
// picture mode ("Detail Search") and the daylight buttons. Its folder button
// opens a backup folder through the main window.

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CSearchPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item {
        kBackground = 0,
        kYearDown = 1,
        kYearUp = 2,
        kMonthDown = 3,
        kMonthUp = 4,
        kSelectFolder = 5,
        kDetailSearch = 6,
        kDaylight = 7,
        kCalendarGrid = 10,   // rectangle: the first cell's corner and the grid's extent
        kYearText = 11,       // rectangle of the year
        kMonthText = 12,      // rectangle of the month
    };
    // Commands of the buttons: kFirstCommand + item - 1.
    static constexpr int kFirstCommand = 1201;

    explicit CSearchPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* Button(int item) const;
    // The picture mode button follows the view mode (off until a backup is open).
    void SetPictureModeEnabled(bool enable);

private:
    CSkinButton* m_buttons[kDaylight] = {};
};

} // namespace orvel
