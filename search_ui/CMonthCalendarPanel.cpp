/*
 * Calendar panel of skin set Data16 with no time-bar window of its own: its day clicks open the
 * search panel's, looked up through the host on each call.
 */
#include "search_ui/CMonthCalendarPanel.h"

#include "search_ui/CSearchPanel.h"
#include "skin/CPanelHost.h"

namespace orvel {

CMonthCalendarPanel::CMonthCalendarPanel(CPanelHost& host, QWidget* parent)
    : CCalendarPanel(QStringLiteral("Data16"), host, parent, kFirstCommand)
{
}

CTimeBarWindow* CMonthCalendarPanel::TimeBar() const
{
    const auto* search = qobject_cast<CSearchPanel*>(Host().Panel(kSearchPanelItem));
    return search ? search->TimeBar() : nullptr;
}

} // namespace orvel
