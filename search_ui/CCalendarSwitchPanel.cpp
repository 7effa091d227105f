#include "search_ui/CCalendarSwitchPanel.h"

namespace orvel {

CCalendarSwitchPanel::CCalendarSwitchPanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data15"), host, parent)
{
    const QString calendar = Text(texts::kCalendar);
    const QString controls = Text(texts::kControls);
    m_calendar = AddButton(kCalendar, kCalendarCommand, calendar, calendar);
    m_controls = AddButton(kControls, kControlsCommand, controls, controls);
}

} // namespace orvel
