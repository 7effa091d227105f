#pragma once
// The month calendar panel (item 13 of the main window, vendor code 3 only,
// skin set Data16): the same calendar as the search panel's, in the place of
// the layout and channel panels; its day click opens the same time-bar window.

#include "search_ui/CCalendarPanel.h"

namespace orvel {

class CMonthCalendarPanel : public CCalendarPanel {
    Q_OBJECT
public:
    static constexpr int kFirstCommand = 1211;

    explicit CMonthCalendarPanel(CPanelHost& host, QWidget* parent = nullptr);

    CTimeBarWindow* TimeBar() const override;
};

} // namespace orvel
