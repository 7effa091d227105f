#include "search_ui/CSearchPanel.h"

#include <QShortcut>

#include "data/CBackupMgr.h"
#include "playback/PlaybackEngine.h"
#include "search_ui/CTimeBarWindow.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

CSearchPanel::CSearchPanel(CPanelHost& host, QWidget* parent)
    : CCalendarPanel(QStringLiteral("Data03"), host, parent, kFirstCommand)
{
    const QString folderTip = Text(texts::kSelectFolderTip);
    const QString detailTip = Text(texts::kDetailSearch);
    const QString daylightTip = Text(texts::kDaylight);
    m_folder = AddButton(kSelectFolder, kFirstCommand + kSelectFolder - 1, folderTip, folderTip);
    m_detail = AddButton(kDetailSearch, kFirstCommand + kDetailSearch - 1, detailTip, detailTip);
    m_daylight = AddButton(kDaylight, kFirstCommand + kDaylight - 1, daylightTip, daylightTip, true);
    connect(m_folder, &CSkinButton::Command, this, [this] { Host().OpenBackupFolder(); });
    connect(m_detail, &CSkinButton::Command, this, [this] { Host().SetViewMode(3); });

    // The time-bar window lies over the main window, beside the panels it
    // disables while it is shown.
    m_timeBar = new CTimeBarWindow(host, parent ? parent : this);
    // The button shows which occurrence of the repeated hour the chart
    // holds; the chart's own daylight button and this one stay alike.
    connect(m_daylight, &CSkinButton::Command, this, [this] { m_timeBar->SetDaylight(m_daylight->IsLit()); });
    connect(m_timeBar, &CTimeBarWindow::DaylightShown, this, [this](bool daylight) { m_daylight->SetLit(daylight); });
    connect(m_timeBar, &CTimeBarWindow::Confirmed, this, &CCalendarPanel::RedrawCalendars);
    if (parent)
        AddShortcuts(parent);
}

void CSearchPanel::AddShortcuts(QWidget* window)
{
    const auto add = [this, window](Qt::Key key, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // While the time-bar window is up the calendar is out of reach and the
    // jumps move the chart's selection.
    add(Qt::Key_PageUp, [this] {
        if (!m_timeBar->isVisible())
            MonthBack();
    });
    add(Qt::Key_PageDown, [this] {
        if (!m_timeBar->isVisible())
            MonthForward();
    });
    add(Qt::Key_N, [this] { m_timeBar->isVisible() ? m_timeBar->JumpToEvent(true) : JumpToEvent(true); });
    add(Qt::Key_P, [this] { m_timeBar->isVisible() ? m_timeBar->JumpToEvent(false) : JumpToEvent(false); });
}

CSkinButton* CSearchPanel::Button(int item) const
{
    switch (item) {
    case kSelectFolder: return m_folder;
    case kDetailSearch: return m_detail;
    case kDaylight: return m_daylight;
    default: return CCalendarPanel::Button(item);
    }
}

bool CSearchPanel::DrawsCalendar() const { return Host().VendorCode() != 3; }

void CSearchPanel::SetPictureModeEnabled(bool enable) { m_detail->setEnabled(enable); }

bool CSearchPanel::JumpToEvent(bool forward)
{
    if (!Host().Backup().IsOpen() || Host().ViewMode() != 2)
        return false;
    return m_timeBar->JumpFromPlayPosition(forward);
}

} // namespace orvel
