#include "search_ui/CCalendarSwitchPanel.h"

#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

CCalendarSwitchPanel::CCalendarSwitchPanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data15"), host, parent)
{
    const QString calendar = Text(texts::kCalendar);
    const QString controls = Text(texts::kControls);
    m_calendar = AddButton(kCalendar, kCalendarCommand, calendar, calendar);
    m_controls = AddButton(kControls, kControlsCommand, controls, controls);
    // View-mode requests 5 and 6 only swap the month calendar panel and the
    // layout and channel panels; the pressed tab shows which is up.
    connect(m_calendar, &CSkinButton::Command, this, [this] { Show(true); });
    connect(m_controls, &CSkinButton::Command, this, [this] { Show(false); });
    m_controls->SetLit(true);
}

void CCalendarSwitchPanel::Show(bool calendar)
{
    Host().SetViewMode(calendar ? 5 : 6);
    m_calendar->SetLit(calendar);
    m_controls->SetLit(!calendar);
}

} // namespace orvel
