#pragma once
// The search panel (item 6 of the main window, skin set Data03): the month
// calendar with its year and month buttons, the folder selection, the
// picture mode ("Detail Search") and the daylight buttons. It owns the
// time-bar window its calendar (and the month calendar panel's) opens, and
// the window's keys: PageUp and PageDown move the calendar by a month, N and
// P jump to the next and previous motion or sensor event of the day played.

#include "search_ui/CCalendarPanel.h"

namespace orvel {

class CSkinButton;

class CSearchPanel : public CCalendarPanel {
    Q_OBJECT
public:
    enum ButtonItem {
        kSelectFolder = 5,
        kDetailSearch = 6,
        kDaylight = 7,
    };
    // Commands of the buttons: kFirstCommand + item - 1.
    static constexpr int kFirstCommand = 1201;

    explicit CSearchPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* Button(int item) const;
    // The picture mode button follows the view mode (off until a backup is open).
    void SetPictureModeEnabled(bool enable);
    CTimeBarWindow* TimeBar() const override { return m_timeBar; }
    bool DrawsCalendar() const override;

    // N and P of the main window: from the play position to the start of the
    // next (previous) event of the day it lies in; false when there is none.
    bool JumpToEvent(bool forward);

private:
    void AddShortcuts(QWidget* window);

    CSkinButton* m_folder = nullptr;
    CSkinButton* m_detail = nullptr;
    CSkinButton* m_daylight = nullptr;
    CTimeBarWindow* m_timeBar = nullptr;
};

} // namespace orvel
