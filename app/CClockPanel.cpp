/*
 * Builds the clock panel from skin set Data10, placing its date and time labels by their items. A
 * QBasicTimer on the panel drives timerEvent, which refills both labels through Show from the
 * current clock reading.
 */
#include "app/CClockPanel.h"

#include <QTimerEvent>

#include "data/LocalTime.h"
#include "skin/CSkinLabel.h"

namespace orvel {

CClockPanel::CClockPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data10"), host, parent)
{
    m_date = new CSkinLabel(this);
    Skin().TextLabel(kDate, m_date);
    m_time = new CSkinLabel(this);
    Skin().TextLabel(kTime, m_time);
    m_timer.start(kPeriodMs, this);
    // Fills the labels at once so they are not blank until the first tick arrives.
    Show(std::time(nullptr));
}

void CClockPanel::Show(std::time_t now)
{
    const LocalFields t = ToLocalFields(now);
    // Every field is zero-padded, so a time of 9, 5 and 2 becomes "09:05:02".
    m_date->SetText(QString::asprintf("%.4d. %.2d. %.2d", t.year, t.month, t.day));
    m_time->SetText(QString::asprintf("%.2d:%.2d:%.2d", t.hour, t.minute, t.second));
}

void CClockPanel::timerEvent(QTimerEvent* event)
{
    // Only this panel's own timer refreshes the labels; any other timer event goes on to the base
    // panel.
    if (event->timerId() == m_timer.timerId())
        Show(std::time(nullptr));
    else
        CSkinPanel::timerEvent(event);
}

} // namespace orvel
