#pragma once
// The time-bar window (skin set Data20): a 24-hour chart of one day's
// recordings, a row per channel and a cell per minute coloured by the kinds
// of recording, where the user picks an hour and minute. A click on the
// scale zooms (1, 2, 4, 8 and back to 1), the scroll bar moves the hours
// shown, a click or drag on the chart selects, typing HH:MM selects too,
// N and P jump to the next and previous motion or sensor event, and the
// confirm button (or Enter) makes the playback engine seek there. It lies
// over the main window, which it disables while it is shown, and moves by
// its caption.
//
// On the day the clocks go back the chart holds one occurrence of the
// repeated hour: the daylight button lit shows the first (daylight time),
// unlit the second (standard time), and a time picked in that hour is
// sought in the occurrence shown.

#include <QWidget>
#include <limits>

#include "data/CTimeZoneRules.h"
#include "data/LocalTime.h"
#include "search_ui/TimeBarChart.h"
#include "skin/CSkin.h"

class QScrollBar;

namespace orvel {

class CPanelHost;
class CSkinButton;

class CTimeBarWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstCommand = 1231;

    CTimeBarWindow(CPanelHost& host, QWidget* parent);

    // The day click: for a day with data of the open backup, stops play,
    // loads the day, seeks every channel to 00:00, selects the first channel
    // that recorded and shows the chart. False, doing nothing, otherwise.
    bool OpenDay(const CivilDate& day);
    // Seeks to the selection on all channels and closes.
    void Confirm();
    // Closes without seeking and gives the other panels back.
    void Close();

    // Selects the hour and minute under x (any y).
    void SelectAt(int x);
    void Select(time_bar::HourMinute at);
    // Zoom by a click on the scale at x, or by the buttons.
    void ScaleClick(int x);
    void ZoomIn();
    void ZoomOut();
    // The first hour shown (the scroll bar).
    void SetFirstHour(int hour);
    // To the next (previous) event of the day from the selection: selects
    // it and seeks there. False when there is none.
    bool JumpToEvent(bool forward);
    // The same from the play position, for the main window (the chart may
    // be hidden): seeks there.
    bool JumpFromPlayPosition(bool forward);
    // Which occurrence of the repeated hour the chart shows (true: the first,
    // in daylight time); rebuilds the chart.
    void SetDaylight(bool daylight);

    const CivilDate& Date() const { return m_date; }
    const time_bar::Zoom& ZoomState() const { return m_zoom; }
    time_bar::HourMinute Selection() const { return m_selection; }
    const time_bar::ChartLayout& Layout() const { return m_layout; }
    const TransitionDay& Transition() const { return m_transition; }
    bool Daylight() const { return m_daylight; }
    QString SearchTimeText() const;
    CSkinButton* Button(int item) const;
    QScrollBar* ScrollBar() const { return m_scroll; }
    // An item's rectangle in this window (moved down in layout 3 when it lies
    // under the scale strip).
    QRect ItemRect(int item) const;
    // The earliest recording time the seek of a selection may take (the
    // second occurrence of the repeated hour starts at the change).
    std::int64_t NotBefore(const CivilDate& day, time_bar::HourMinute at) const;

signals:
    // The chart was confirmed: the calendars show the new date.
    void Confirmed();
    // The daylight choice changed (by a day click or the chart's button).
    void DaylightShown(bool daylight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Place();
    void ZoomChanged();
    void SeekTo(const CivilDate& day, time_bar::HourMinute at);
    void TypeDigit(int digit);
    void DrawBackground(QPainter& painter) const;
    void DrawScale(QPainter& painter) const;
    void DrawRows(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;

    CPanelHost& m_host;
    CSkin m_skin;
    SkinPicture m_background;
    time_bar::ChartLayout m_layout;
    CSkinButton* m_buttons[7] = {};   // items 1 to 7
    QScrollBar* m_scroll = nullptr;

    CivilDate m_date;
    time_bar::Zoom m_zoom;
    time_bar::HourMinute m_selection;
    TransitionDay m_transition;
    bool m_daylight = false;
    QString m_typed;   // digits of a time being typed
    bool m_selecting = false;
    bool m_dragging = false;
    QPoint m_grab;     // the cursor in the parent when the drag started, minus the window's place
};

} // namespace orvel
