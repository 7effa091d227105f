#include "search_ui/CMonthCalendarPanel.h"

namespace orvel {

CMonthCalendarPanel::CMonthCalendarPanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data16"), host, parent)
{
    const LanguageKey* tips[] = {&texts::kYearDown, &texts::kYearUp, &texts::kMonthDown, &texts::kMonthUp};
    for (int item = kYearDown; item <= kMonthUp; ++item) {
        const QString tip = Text(*tips[item - 1]);
        m_buttons[item - 1] = AddButton(item, kFirstCommand + item - 1, tip, tip);
    }
}

CSkinButton* CMonthCalendarPanel::Button(int item) const
{
    return item >= kYearDown && item <= kMonthUp ? m_buttons[item - 1] : nullptr;
}

} // namespace orvel
