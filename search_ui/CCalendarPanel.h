#pragma once
// What the search panel and the month calendar panel of vendor code 3 share:
// the year and month buttons (items 1 to 4), the month calendar drawn in the
// grid rectangle (item 10) with the year and month above it (items 11 and
// 12), green rings around the days that hold recordings, and the day click
// that opens the time-bar window on a day with data.

#include <array>

#include "search_ui/MonthCalendar.h"
#include "skin/CSkinPanel.h"

namespace orvel {

class CTimeBarWindow;

class CCalendarPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item {
        kBackground = 0,
        kYearDown = 1,
        kYearUp = 2,
        kMonthDown = 3,
        kMonthUp = 4,
        kCalendarGrid = 10,   // rectangle: the first cell's corner and the grid's extent
        kYearText = 11,
        kMonthText = 12,
    };
    // The main window's items of the two calendars.
    static constexpr int kSearchPanelItem = 6;
    static constexpr int kMonthCalendarItem = 13;

    // Buttons 1 to 4 send firstCommand to firstCommand + 3.
    CCalendarPanel(const QString& setName, CPanelHost& host, QWidget* parent, int firstCommand);

    CSkinButton* Button(int item) const;
    // The time-bar window the day click opens.
    virtual CTimeBarWindow* TimeBar() const = 0;
    // Whether this panel draws its calendar (the search panel of vendor code
    // 3 leaves it to the month calendar panel).
    virtual bool DrawsCalendar() const { return true; }

    // The buttons' actions on the date of interest: the month shown.
    void YearForward();
    void YearBack();
    void MonthForward();
    void MonthBack();
    // A click at a point of the panel: opens the time-bar window when a day
    // with data lies under it and a backup is open; false when nothing happened.
    bool DayClick(const QPoint& point);
    // Cells of the month shown now (index day - 1; (-1, -1) for days it lacks).
    std::array<month_calendar::CellPos, 31> Cells() const;
    // The days of the month shown that hold recordings (none without a backup).
    std::array<bool, 31> Marks() const;
    // Redraws both calendars of the window.
    void RedrawCalendars() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Step(month_calendar::YearMonth to);
    QRect RectOf(int item) const;
    void DrawHeader(QPainter& painter) const;
    void DrawCalendar(QPainter& painter) const;

    std::array<CSkinButton*, 4> m_buttons{};
    // The month availability read last, for the backup and month it was read for.
    mutable QString m_marksKey;
    mutable std::array<bool, 31> m_marks{};
};

} // namespace orvel
