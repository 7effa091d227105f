/*
 * Implements the calendar shared by the search panel and the month calendar panel. The four skin
 * buttons step the host's date of interest, which both calendars read, so each step redraws both.
 * Painting draws the year and month header, then either the grid with green rings taken from Marks
 * or, where DrawsCalendar is false, a hint in the grid's place. Marks keeps the last month
 * availability per backup and month, so repeated paints read the backup once. A left click maps to
 * a day through Cells and asks the subclass's TimeBar to open that day.
 */
#include "search_ui/CCalendarPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include "data/CBackupMgr.h"
#include "search_ui/CTimeBarWindow.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

namespace mc = month_calendar;

namespace {
const QColor kMutedText(0x8b, 0x94, 0x9e);
constexpr int kWeekdayColumn = 28;   // the weekday names' column, left of the grid
} // namespace

CCalendarPanel::CCalendarPanel(const QString& setName, CPanelHost& host, QWidget* parent, int firstCommand)
    : CSkinPanel(setName, host, parent)
{
    // tips is indexed by item - 1, so its order must follow items 1 to 4, kYearDown to kMonthUp.
    const LanguageKey* tips[] = {&texts::kYearDown, &texts::kYearUp, &texts::kMonthDown, &texts::kMonthUp};
    for (int item = kYearDown; item <= kMonthUp; ++item) {
        const QString tip = Text(*tips[item - 1]);
        // Item 1 sends firstCommand and item 4 firstCommand + 3; each button is stored at item -
        // 1, the index Button reads.
        m_buttons[static_cast<std::size_t>(item - 1)] = AddButton(item, firstCommand + item - 1, tip, tip);
    }
    connect(Button(kYearDown), &CSkinButton::Command, this, &CCalendarPanel::YearBack);
    connect(Button(kYearUp), &CSkinButton::Command, this, &CCalendarPanel::YearForward);
    connect(Button(kMonthDown), &CSkinButton::Command, this, &CCalendarPanel::MonthBack);
    connect(Button(kMonthUp), &CSkinButton::Command, this, &CCalendarPanel::MonthForward);
}

CSkinButton* CCalendarPanel::Button(int item) const
{
    // Items outside 1 to 4 give null.
    return item >= kYearDown && item <= kMonthUp ? m_buttons[static_cast<std::size_t>(item - 1)] : nullptr;
}

// Each step starts from the host's current year and month; the month_calendar helper returns the
// target month, which Step writes back.
void CCalendarPanel::YearForward() { Step(mc::YearForward({Host().Current().year, Host().Current().month})); }
void CCalendarPanel::YearBack() { Step(mc::YearBack({Host().Current().year, Host().Current().month})); }
void CCalendarPanel::MonthForward() { Step(mc::MonthForward({Host().Current().year, Host().Current().month})); }
void CCalendarPanel::MonthBack() { Step(mc::MonthBack({Host().Current().year, Host().Current().month})); }

void CCalendarPanel::Step(mc::YearMonth to)
{
    // The month shown starts at its first day; the time of day stays.
    DateTimeOfInterest& c = Host().Current();
    c.year = to.year;
    c.month = to.month;
    c.day = 1;
    c.second = 0;
    // Both calendars show the same date of interest, so both are redrawn, not only this panel.
    RedrawCalendars();
}

void CCalendarPanel::RedrawCalendars() const
{
    // When the host has no panel at one of the two items, only the other is updated.
    for (int item : {kSearchPanelItem, kMonthCalendarItem})
        if (QWidget* panel = Host().Panel(item))
            panel->update();
}

std::array<mc::CellPos, 31> CCalendarPanel::Cells() const
{
    // grid[0] and grid[1] are the first cell's corner; each day's position follows from that
    // corner and the month's layout.
    const SkinRect grid = Skin().Rectangle(kCalendarGrid);
    const DateTimeOfInterest& c = Host().Current();
    return mc::CellPositions(c.year, c.month, grid[0], grid[1]);
}

std::array<bool, 31> CCalendarPanel::Marks() const
{
    CBackupMgr& backup = Host().Backup();
    const DateTimeOfInterest& c = Host().Current();
    // A closed backup or a year before mc::kFirstYear gives all false, the value-initialised
    // array.
    if (!backup.IsOpen() || c.year < mc::kFirstYear)
        return {};
    // Every backup has a MinMap file of its own: its path names the backup.
    const QString key = QStringLiteral("%1|%2-%3").arg(QString::fromStdString(backup.MinMapPath())).arg(c.year).arg(c.month);
    // Moving from month 3 to month 4 of a year changes the key and rereads the backup; repainting
    // month 4 then returns the kept copy. Opening another backup changes the path part and rereads
    // too.
    if (key != m_marksKey) {
        // The members are mutable so that this const method can refresh them.
        m_marks = backup.MonthAvailability(c.year, c.month);
        m_marksKey = key;
    }
    return m_marks;
}

bool CCalendarPanel::DayClick(const QPoint& point)
{
    CBackupMgr& backup = Host().Backup();
    const DateTimeOfInterest& c = Host().Current();
    // Clicks are ignored while the panel draws no calendar, so the hidden grid of the search panel
    // under vendor code 3 never opens a day.
    if (!backup.IsOpen() || !DrawsCalendar() || c.year < mc::kFirstYear)
        return false;
    // DayAt gives 0 for a point that lies in no cell of the month shown.
    const int day = mc::DayAt(Cells(), point.x(), point.y());
    if (day == 0)
        return false;
    CTimeBarWindow* timeBar = TimeBar();
    // A missing time-bar window, or an OpenDay that refuses the day, both report false.
    return timeBar && timeBar->OpenDay({c.year, c.month, day});
}

void CCalendarPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DayClick(event->position().toPoint());
}

void CCalendarPanel::paintEvent(QPaintEvent* event)
{
    CSkinPanel::paintEvent(event);
    // Years before mc::kFirstYear get only the skin background, with no header, grid or hint.
    if (Host().Current().year < mc::kFirstYear)
        return;
    QPainter painter(this);
    DrawHeader(painter);
    if (DrawsCalendar()) {
        DrawCalendar(painter);
        return;
    }
    // The year and month buttons still work here: the calendar's place,
    // weekday column included, points to the calendar that shows their month.
    QFont hint(QStringLiteral("Arial"));
    hint.setPixelSize(11);
    painter.setFont(hint);
    painter.setPen(kMutedText);
    // Widening the rectangle left by the weekday column centres the hint over the whole calendar
    // area, names included.
    painter.drawText(RectOf(kCalendarGrid).adjusted(-kWeekdayColumn, 0, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     Text(texts::kCalendar));
}

QRect CCalendarPanel::RectOf(int item) const
{
    const SkinRect r = Skin().Rectangle(item);
    // Skin rectangles have exclusive right and bottom edges; QRect's two-point form is inclusive,
    // hence the - 1.
    return QRect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1));
}

void CCalendarPanel::DrawHeader(QPainter& painter) const
{
    const DateTimeOfInterest& c = Host().Current();
    QFont header(QStringLiteral("Arial"));
    header.setPixelSize(15);
    header.setBold(true);
    painter.setFont(header);
    painter.setPen(Qt::white);
    // %.4d pads the year to four digits and %.2d the month to two, e.g. 7 becomes 07.
    painter.drawText(RectOf(kYearText), Qt::AlignCenter, QString::asprintf("%.4d", c.year));
    painter.drawText(RectOf(kMonthText), Qt::AlignCenter, QString::asprintf("%.2d", c.month));
}

void CCalendarPanel::DrawCalendar(QPainter& painter) const
{
    // Cells are filled without antialiasing so their edges stay on whole pixels; only the rings
    // switch it on.
    painter.setRenderHint(QPainter::Antialiasing, false);

    QFont number(QStringLiteral("Arial"));
    number.setPixelSize(10);
    painter.setFont(number);
    // Weekday names, Sunday first, beside the rows of the grid.
    const QRect grid = RectOf(kCalendarGrid);
    painter.setPen(kMutedText);
    static constexpr const char* kWeekdays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    // Row r holds weekday r, Sunday first, so each name sits at the grid's top plus r times the
    // row pitch, 24 pixels wide in the 28-pixel column.
    for (int row = 0; row < 7; ++row)
        painter.drawText(QRect(grid.left() - kWeekdayColumn, grid.top() + row * mc::kPitchY, 24, mc::kCellHeight),
                         Qt::AlignCenter, QString::fromLatin1(kWeekdays[row]));
    const std::array<mc::CellPos, 31> cells = Cells();
    const std::array<bool, 31> marks = Marks();
    const QColor cellColour(0x33, 0x33, 0x33);
    for (int day = 1; day <= 31; ++day) {
        const mc::CellPos& p = cells[static_cast<std::size_t>(day - 1)];
        // A negative x marks a day the month lacks, such as day 31 of a 30-day month.
        if (p.x < 0)
            continue;
        const QRect cell(p.x, p.y, mc::kCellWidth, mc::kCellHeight);
        painter.fillRect(cell, cellColour);
        painter.setPen(Qt::white);
        painter.drawText(cell, Qt::AlignCenter, QString::asprintf("%.2d", day));
    }
    // Rings around the days with data, over the cells.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 2));
    // The 2-pixel pen reaches past a cell's edge; drawing rings only after every fill keeps a
    // later cell from covering part of a ring.
    for (int day = 1; day <= 31; ++day) {
        const mc::CellPos& p = cells[static_cast<std::size_t>(day - 1)];
        if (p.x >= 0 && marks[static_cast<std::size_t>(day - 1)])
            painter.drawEllipse(QRect(p.x, p.y, mc::kCellWidth, mc::kCellHeight));
    }
}

} // namespace orvel
