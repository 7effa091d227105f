/*
 * Implements the day chart window: a 24-hour chart of the minute map's bytes for each channel,
 * opened on one day by OpenDay and closed by Close or Confirm. OpenDay stops play, loads the day
 * lists, builds the minute map, seeks the engine to the day's start and disables the host's panels
 * until Close enables them again. The selection is set by clicks, drags, arrow keys, typed digits
 * or event jumps, and Confirm seeks the engine to it. m_zoom decides which hours show and where
 * each minute lies; ZoomChanged keeps the buttons and scroll bar in step with it, and m_daylight
 * picks which occurrence of a repeated hour the minute map and seeks use.
 */
#include "search_ui/CTimeBarWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "data/CBackupMgr.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CAudioMgr.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "search_ui/TimeBarSkin.h"
#include "skin/CLanguage.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"
#include "skin/CWaitCursor.h"
#include "skin/LanguageKeys.h"

namespace orvel {

namespace tb = time_bar;
namespace item = time_bar_skin;

namespace {

// Items of the main window this window works with.
constexpr int kVideoAreaItem = 0;
constexpr int kPlayPanelItem = 5;
// Where the video area of the main window lies: the window is centred on it.
constexpr int kVideoTop = 32;
// The window is centred vertically on this band of the owner, from kVideoTop down kVideoHeight
// pixels.
constexpr int kVideoHeight = 552;

const QColor kText(0xe6, 0xe9, 0xee);
const QColor kMuted(0x8b, 0x94, 0x9e);
const QColor kAccent(0x2f, 0x8f, 0xf0);
const QColor kTrack(0x20, 0x25, 0x2c);
const QColor kGrid(0x32, 0x38, 0x43);

QFont Arial(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The date and time of interest become the day and minute shown.
void SetCurrent(DateTimeOfInterest& c, const CivilDate& day, tb::HourMinute at)
{
    c.year = day.year;
    c.month = day.month;
    c.day = day.day;
    c.hour = at.hour;
    c.minute = at.minute;
    // Seconds drop to 0: the chart selects whole minutes only.
    c.second = 0;
}

// QColor ignores the alpha byte of a QRgb, so the 0xRRGGBB values of the legend and bands give
// opaque colours.
QColor Rgb(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

} // namespace

CTimeBarWindow::CTimeBarWindow(CPanelHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_layout(tb::ChartLayout::ForVendor(host.VendorCode()))
{
    setObjectName(QStringLiteral("Data20"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_skin.Load(QStringLiteral("Data20"), this);
    m_background = m_skin.Picture(item::kBackground);
    // Without a background picture the window is 830 by 420; the layout's Shift adds height, and
    // every item below the scale strip moves down by that same amount.
    resize(m_background.width > 0 ? m_background.width : 830,
           (m_background.height > 0 ? m_background.height : 420) + m_layout.Shift());

    struct ButtonEntry {
        int item;
        QString caption;
        bool toggle;
    };
    const QString daylight = QString::fromStdString(CLanguage::Text(texts::kDaylight));
    const ButtonEntry entries[] = {{item::kConfirm, QStringLiteral("OK"), false},
                          {item::kClose, QString(), false},
                          {item::kZoomIn, QString(), false},
                          {item::kZoomOut, QString(), false},
                          {item::kVendorFirst, QString(), false},
                          {item::kVendorSecond, QString(), false},
                          {item::kDaylight, daylight, true}};
    for (const ButtonEntry& s : entries) {
        auto* button = new CSkinButton(this);
        // Commands are kFirstCommand + item - 1 and each button is stored at item - 1, the index
        // Button reads, so every item in the table must lie in 1 to 7.
        m_skin.Button(s.item, s.caption, s.toggle, false, button, kFirstCommand + s.item - 1);
        // Buttons below the scale strip move down with the lower part of the background so they
        // stay on it.
        if (button->y() >= tb::kScaleBottom)
            button->move(button->x(), button->y() + m_layout.Shift());
        m_buttons[s.item - 1] = button;
    }
    m_buttons[item::kDaylight - 1]->setToolTip(daylight);
    // The two further buttons are vendor code 3's; the daylight button is
    // for the day the clocks go back only.
    if (host.VendorCode() != 3) {
        Button(item::kVendorFirst)->hide();
        Button(item::kVendorSecond)->hide();
    }
    Button(item::kDaylight)->hide();
    connect(Button(item::kConfirm), &CSkinButton::Command, this, &CTimeBarWindow::Confirm);
    connect(Button(item::kClose), &CSkinButton::Command, this, &CTimeBarWindow::Close);
    connect(Button(item::kZoomIn), &CSkinButton::Command, this, &CTimeBarWindow::ZoomIn);
    connect(Button(item::kZoomOut), &CSkinButton::Command, this, &CTimeBarWindow::ZoomOut);
    // The first vendor button jumps back to the previous event, the second forward to the next.
    connect(Button(item::kVendorFirst), &CSkinButton::Command, this, [this] { JumpToEvent(false); });
    connect(Button(item::kVendorSecond), &CSkinButton::Command, this, [this] { JumpToEvent(true); });
    connect(Button(item::kDaylight), &CSkinButton::Command, this,
            [this] { SetDaylight(Button(item::kDaylight)->IsLit()); });

    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setGeometry(ItemRect(item::kScrollBar));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: #1b1f25; border: 1px solid #323843; border-radius: 4px; height: 14px; }"
        "QScrollBar::handle:horizontal { background: #2f8ff0; border-radius: 3px; min-width: 24px; margin: 2px; }"
        "QScrollBar::handle:horizontal:disabled { background: #323843; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    // Moving the bar sets the first hour shown; ZoomChanged blocks this signal while it sets the
    // value itself, so the two never call each other.
    connect(m_scroll, &QScrollBar::valueChanged, this, &CTimeBarWindow::SetFirstHour);
    // Brings the zoom buttons and scroll bar in step with the starting zoom; the window stays
    // hidden until OpenDay shows it.
    ZoomChanged();
    hide();
}

CSkinButton* CTimeBarWindow::Button(int id) const { return id >= 1 && id <= 7 ? m_buttons[id - 1] : nullptr; }

QRect CTimeBarWindow::ItemRect(int id) const
{
    const SkinRect r = m_skin.Rectangle(id);
    // A rectangle the skin lacks gives an empty QRect, which contains no point, so a click there
    // reaches no item.
    if (r == kNoRect)
        return {};
    QRect rect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1));
    // Items at or below the scale strip's bottom move down by the shift, matching how
    // DrawBackground splits the picture.
    if (rect.top() >= tb::kScaleBottom)
        rect.translate(0, m_layout.Shift());
    return rect;
}

bool CTimeBarWindow::OpenDay(const CivilDate& day)
{
    CBackupMgr& backup = m_host.Backup();
    // Refuses, changing nothing, when no backup is open, the date is invalid or the backup holds
    // no data on that day.
    if (!backup.IsOpen() || !IsValidDate(day.year, day.month, day.day) || !backup.DateHasData(day))
        return false;
    CWaitCursor wait;
    auto* play = qobject_cast<CPlayPanel*>(m_host.Panel(kPlayPanelItem));
    auto* video = qobject_cast<CVideoArea*>(m_host.Panel(kVideoAreaItem));
    if (play)
        play->StopPlay();

    // The date of interest moves to the day at 00:00, and the chart restarts with no typed digits,
    // a reset selection and the starting zoom.
    SetCurrent(m_host.Current(), day, {});
    m_date = day;
    m_typed.clear();
    m_selection = {};
    m_zoom.Reset();
    ZoomChanged();
    Place();

    // A load of another date may still run: it ends first, then this one.
    if (backup.LoadDayLists(day) == 0) {
        backup.WaitDayLists();
        backup.LoadDayLists(day);
    }
    // The minute map, the seek and the audio check below all follow the finished load.
    backup.WaitDayLists();
    if (video)
        video->ResetDisplay();
    backup.BuildMinuteMap();
    // Seeks to 00:00 of the day on every channel so playback and the time displays start at the
    // opened day.
    m_host.Engine().Seek(day.year, day.month, day.day, 0, 0, kAllChannelMask);
    m_host.Audio().RefreshAudioPresence();
    if (play)
        play->UpdateTimeDisplays();

    // The chart: on the day the clocks go back it starts with the second
    // occurrence of the repeated hour, the button unlit.
    m_transition = CTimeZoneRules::TransitionDayTest(day.year, day.month, day.day);
    m_daylight = !m_transition.isTransition;
    // Argument 0 matches m_daylight false: the second occurrence of the repeated hour; SetDaylight
    // passes 1 for the first.
    backup.BuildMinuteMapDaylight(0);
    Button(item::kDaylight)->SetLit(m_daylight);
    Button(item::kDaylight)->setVisible(m_transition.isTransition);
    emit DaylightShown(m_daylight);
    // The panels stay disabled while the chart is up; Close is the call that enables them again.
    m_host.EnableAllPanels(false);
    show();
    raise();
    setFocus();
    update();

    // Bit ch of the mask stands for channel ch, and the lowest channel with recordings becomes the
    // video area's selection: mask 0x0006 selects channel 1.
    const std::uint16_t recorded = backup.PlaybackDayLists()->ChannelMask();
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (recorded & (1u << ch)) {
            if (video)
                video->SetSelectedChannel(ch);
            break;
        }
    return true;
}

void CTimeBarWindow::Place()
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    // Centred on the owner's width and on the video band; a window larger than either is held at
    // 0. An owner 1024 wide and a window 830 by 420 give x 97 and y 32 + 66 = 98.
    const int x = std::max(0, (owner->width() - width()) / 2);
    const int y = std::max(0, kVideoTop + (kVideoHeight - height()) / 2);
    move(x, y);
}

std::int64_t CTimeBarWindow::NotBefore(const CivilDate& day, tb::HourMinute at) const
{
    // Only the second occurrence needs a bound: a seek takes the earliest
    // recording at or after the time, which lies in the first.
    if (day == m_date && m_transition.isTransition && at.hour == m_transition.repeatedHour && !m_daylight)
        return m_transition.changeTime;
    // Any other time gets the smallest int64, which sets no bound.
    return std::numeric_limits<std::int64_t>::min();
}

void CTimeBarWindow::SeekTo(const CivilDate& day, tb::HourMinute at)
{
    // The date of interest and the time displays change before the engine seeks.
    SetCurrent(m_host.Current(), day, at);
    if (auto* play = qobject_cast<CPlayPanel*>(m_host.Panel(kPlayPanelItem)))
        play->UpdateTimeDisplays();
    m_host.Engine().Seek(day.year, day.month, day.day, at.hour, at.minute, kAllChannelMask, NotBefore(day, at));
}

void CTimeBarWindow::Confirm()
{
    // A year of 0 in m_date is taken as no day opened, and then nothing is confirmed.
    if (m_date.year == 0 || !m_host.Backup().IsOpen())
        return;
    // Three or four digits not yet taken become the selection first, so Enter after typing 930
    // confirms 09:30.
    if (m_typed.size() >= 3)
        TypeDigit(-1);
    if (auto* play = qobject_cast<CPlayPanel*>(m_host.Panel(kPlayPanelItem)))
        play->StopPlay();
    // Close enables the panels again before Confirmed lets the search panel redraw the calendars.
    SeekTo(m_date, m_selection);
    Close();
    emit Confirmed();
}

void CTimeBarWindow::Select(tb::HourMinute at)
{
    // Out-of-range values are held to the day: 25:70 becomes 23:59. Typed digits are dropped and
    // the zoom notes the hour.
    m_selection = {std::clamp(at.hour, 0, 23), std::clamp(at.minute, 0, 59)};
    m_typed.clear();
    m_zoom.NoteClickedHour(m_selection.hour);
    // A selection outside the hours shown scrolls them to it.
    if (m_selection.hour < m_zoom.FirstHour() || m_selection.hour >= m_zoom.LastHour()) {
        // Centres the selected hour in the view: with 6 hours shown, hour 15 makes 12 the first
        // hour.
        m_zoom.SetFirstHour(m_selection.hour - m_zoom.HoursShown() / 2);
        ZoomChanged();
    }
    update();
}

void CTimeBarWindow::SelectAt(int x)
{
    // Unlike Select, a click never scrolls the view; the zoom maps the x to an hour and minute.
    const tb::HourMinute at = m_zoom.TimeAt(x);
    m_selection = at;
    m_typed.clear();
    m_zoom.NoteClickedHour(at.hour);
    update();
}

void CTimeBarWindow::ScaleClick(int x)
{
    m_zoom.ScaleClick(x);
    ZoomChanged();
}

void CTimeBarWindow::ZoomIn()
{
    m_zoom.ZoomIn();
    ZoomChanged();
}

void CTimeBarWindow::ZoomOut()
{
    m_zoom.ZoomOut();
    ZoomChanged();
}

void CTimeBarWindow::SetFirstHour(int hour)
{
    // An unchanged hour leaves the zoom alone and skips the redraw.
    if (hour == m_zoom.FirstHour())
        return;
    m_zoom.SetFirstHour(hour);
    ZoomChanged();
}

void CTimeBarWindow::ZoomChanged()
{
    Button(item::kZoomIn)->setEnabled(m_zoom.CanZoomIn());
    Button(item::kZoomOut)->setEnabled(m_zoom.CanZoomOut());
    // The blocker keeps setRange and setValue from emitting valueChanged into SetFirstHour while
    // the bar is being brought in step.
    const QSignalBlocker quiet(m_scroll);
    // The range ends where the last page still fits: with 6 hours shown the first hour runs 0 to
    // 18 and a page is 6 hours. The bar is enabled only above zoom factor 1.
    m_scroll->setRange(0, 24 - m_zoom.HoursShown());
    m_scroll->setPageStep(m_zoom.HoursShown());
    m_scroll->setValue(m_zoom.FirstHour());
    m_scroll->setEnabled(m_zoom.Factor() > 1);
    update();
}

bool CTimeBarWindow::JumpToEvent(bool forward)
{
    if (m_date.year == 0 || !m_host.Backup().IsOpen())
        return false;
    // The bytes hold one value per minute and channel, at (minute of day) * kChannels + channel,
    // as DrawRows reads them.
    const tb::TimeBarBytes& bytes = m_host.Backup().MinuteMap().TimeBar();
    // Searches from the selected minute: 09:30 is minute 570, and a found minute 615 selects 10:15
    // and seeks there.
    const int from = m_selection.hour * 60 + m_selection.minute;
    const int to = forward ? tb::NextEventStart(bytes, from) : tb::PreviousEventStart(bytes, from);
    if (to < 0)
        return false;
    Select({to / 60, to % 60});
    SeekTo(m_date, m_selection);
    return true;
}

bool CTimeBarWindow::JumpFromPlayPosition(bool forward)
{
    CBackupMgr& backup = m_host.Backup();
    PlaybackEngine& engine = m_host.Engine();
    if (!backup.IsOpen() || !engine.PositionValid())
        return false;
    const CivilDate day = engine.SelectedDay();
    // Without a play position on the day played, the search starts at -1 going forward or at
    // kMinutesPerDay going back, so the whole day is searched.
    int from = forward ? -1 : tb::kMinutesPerDay;
    // The position in milliseconds becomes seconds, then local fields; a position that falls on
    // another day keeps the whole-day start.
    if (const auto f = TryLocalFields(engine.PlayPositionMs() / 1000); f && f->Date() == day)
        from = f->hour * 60 + f->minute;
    // The minute map of the day played, with the repeated hour the chart shows.
    backup.PlaybackDayListsOf(day);
    backup.BuildMinuteMapDaylight(day == m_date && m_daylight ? 1 : 0);
    const tb::TimeBarBytes& bytes = backup.MinuteMap().TimeBar();
    const int to = forward ? tb::NextEventStart(bytes, from) : tb::PreviousEventStart(bytes, from);
    if (to < 0)
        return false;
    if (auto* play = qobject_cast<CPlayPanel*>(m_host.Panel(kPlayPanelItem)))
        play->StopPlay();
    SeekTo(day, {to / 60, to % 60});
    return true;
}

void CTimeBarWindow::SetDaylight(bool daylight)
{
    m_daylight = daylight;
    Button(item::kDaylight)->SetLit(daylight);
    // The minute map is rebuilt only when the loaded day lists are the chart's day; otherwise only
    // the flag and the button change.
    if (m_date.year != 0 && m_host.Backup().IsOpen() && m_host.Backup().PlaybackDayLists()->SelectedDay() == m_date)
        m_host.Backup().BuildMinuteMapDaylight(daylight ? 1 : 0);
    emit DaylightShown(daylight);
    update();
}

void CTimeBarWindow::TypeDigit(int digit)
{
    // digit -1: take what was typed (three or four digits) as it stands.
    if (digit >= 0)
        m_typed += QChar(u'0' + digit);
    // Four digits are taken at once, three only when Confirm passes -1. Typing 1 4 0 5 selects
    // 14:05; 2 5 0 0 is cleared and ignored, as hour 25 is out of range.
    if (m_typed.size() == 4 || (digit < 0 && m_typed.size() == 3)) {
        const int value = m_typed.toInt();
        const tb::HourMinute at{value / 100, value % 100};
        m_typed.clear();
        if (at.hour < 24 && at.minute < 60)
            Select(at);
    }
    update();
}

QString CTimeBarWindow::SearchTimeText() const
{
    if (m_typed.isEmpty())
        return QString::asprintf("Search Time : %.2d:%.2d", m_selection.hour, m_selection.minute);
    QString shown = QStringLiteral("__:__");
    // Typed digits fill the pattern around the colon: digits 0 and 1 go to places 0 and 1, digits
    // 2 and 3 to places 3 and 4, so 140 shows 14:0_.
    for (int i = 0; i < m_typed.size(); ++i)
        shown[i < 2 ? i : i + 1] = m_typed[i];
    return QStringLiteral("Search Time : ") + shown;
}

void CTimeBarWindow::Close()
{
    // Not from a hide event: the main window hides its children while it
    // is being destroyed, when it can no longer be asked for anything.
    m_typed.clear();
    // Clearing drag and selection keeps a press in progress from carrying on when the window is
    // shown again.
    m_selecting = m_dragging = false;
    hide();
    m_host.EnableAllPanels(true);
}

void CTimeBarWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    setFocus();
    // The caption drags, the scale strip zooms, and the chart between kLeft and kRight selects
    // minutes; the caption and scale are tested first where they overlap.
    if (ItemRect(item::kCaption).contains(p)) {
        m_dragging = true;
        // m_grab is the cursor's offset from the window's position, held fixed while dragging.
        m_grab = event->globalPosition().toPoint() - pos();
    } else if (ItemRect(item::kScale).contains(p)) {
        ScaleClick(p.x());
    } else if (p.x() >= tb::kLeft && p.x() < tb::kRight && p.y() >= m_layout.chartTop &&
               p.y() <= m_layout.chartBottom) {
        m_selecting = true;
        SelectAt(p.x());
    }
}

void CTimeBarWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragging) {
        // The caption stays within the main window: the window is never lost.
        QPoint to = event->globalPosition().toPoint() - m_grab;
        // At least 80 pixels stay inside the owner on each side: an 830-wide window in a 1024-wide
        // owner keeps x within -750 to 944, and the caption's top stays within the owner's height.
        if (const QWidget* owner = parentWidget())
            to = QPoint(std::clamp(to.x(), -width() + 80, owner->width() - 80),
                        std::clamp(to.y(), 0, owner->height() - ItemRect(item::kCaption).height()));
        move(to);
    } else if (m_selecting) {
        // Dragging across the chart keeps moving the selection with the cursor.
        SelectAt(event->position().toPoint().x());
    }
}

void CTimeBarWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = m_dragging = false;
}

// The main window binds digits, arrows, + and - and Esc to play and layout
// keys; while the chart has the focus its own keys win.
bool CTimeBarWindow::event(QEvent* event)
{
    // Accepting ShortcutOverride makes Qt hand the key to keyPressEvent instead of firing the main
    // window's shortcut; combinations with Ctrl or Alt still reach the shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CTimeBarWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        TypeDigit(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Confirm(); return;
    case Qt::Key_Escape: Close(); return;
    case Qt::Key_Backspace:
        // Removes the last typed digit; with none typed the selection is unchanged.
        m_typed.chop(1);
        update();
        return;
    // A typed colon is swallowed, as the pattern already holds the colon.
    case Qt::Key_Colon: return;
    case Qt::Key_N: JumpToEvent(true); return;
    case Qt::Key_P: JumpToEvent(false); return;
    case Qt::Key_Plus: ZoomIn(); return;
    case Qt::Key_Minus: ZoomOut(); return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Steps one minute across hour edges, held to 00:00 to 23:59: Right at 09:59 gives 10:00,
        // and Select scrolls the view when the new hour is outside it.
        const int minute = std::clamp(m_selection.hour * 60 + m_selection.minute + (key == Qt::Key_Left ? -1 : 1), 0,
                                      tb::kMinutesPerDay - 1);
        Select({minute / 60, minute % 60});
        return;
    }
    default: QWidget::keyPressEvent(event);
    }
}

void CTimeBarWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawBackground(painter);
    painter.setPen(kText);
    painter.setFont(Arial(15, true));
    // The date shows only once a day has been opened.
    if (m_date.year != 0)
        painter.drawText(ItemRect(item::kDateText), Qt::AlignRight | Qt::AlignVCenter,
                         QString::asprintf("%.4d.%.2d.%.2d", m_date.year, m_date.month, m_date.day));
    painter.drawText(ItemRect(item::kSearchTime), Qt::AlignLeft | Qt::AlignVCenter, SearchTimeText());
    DrawLegend(painter);
    DrawScale(painter);
    DrawRows(painter);
}

void CTimeBarWindow::DrawBackground(QPainter& painter) const
{
    const QPixmap& picture = m_background.bitmap;
    if (picture.isNull()) {
        painter.fillRect(rect(), QColor(0x1b, 0x1f, 0x25));
        return;
    }
    const int shift = m_layout.Shift();
    // Without a shift the picture is drawn as it stands.
    if (shift == 0) {
        painter.drawPixmap(0, 0, picture);
        return;
    }
    // The window of layout 3 is taller: the picture opens under the scale
    // strip and its last row above the opening fills the gap.
    const int cut = tb::kScaleBottom;
    painter.drawPixmap(0, 0, picture, 0, 0, picture.width(), cut);
    painter.drawPixmap(QRect(0, cut, picture.width(), shift), picture, QRect(0, cut - 1, picture.width(), 1));
    // The lower part moves down by shift, the same offset ItemRect gives items below the scale.
    painter.drawPixmap(0, cut + shift, picture, 0, cut, picture.width(), picture.height() - cut);
}

void CTimeBarWindow::DrawLegend(QPainter& painter) const
{
    const QRect area = ItemRect(item::kLegend);
    if (area.isEmpty())
        return;
    const tb::EventColours colours = tb::EventColours::ForLayout(m_layout.layout3);
    struct Entry {
        const char* name;
        std::uint32_t rgb;
    };
    // Audio and sensor share a colour outside layout 3: one entry names both.
    std::vector<Entry> entries = {{"Normal", colours.normal}};
    if (colours.audio == colours.sensor)
        entries.push_back({"Audio/Sensor", colours.audio});
    else
        entries.insert(entries.end(), {{"Audio", colours.audio}, {"Sensor", colours.sensor}});
    entries.insert(entries.end(), {{"Motion", colours.motion}, {"Pre", colours.pre}});
    painter.setFont(Arial(11));
    int x = area.left();
    for (const Entry& e : entries) {
        const QString name = QString::fromLatin1(e.name);
        // Each entry is a 10 by 8 swatch, a 4-pixel gap, the name at its measured width, then 12
        // pixels before the next entry.
        painter.fillRect(QRect(x, area.center().y() - 4, 10, 8), Rgb(e.rgb));
        x += 14;
        painter.setPen(kMuted);
        const int w = painter.fontMetrics().horizontalAdvance(name);
        painter.drawText(QRect(x, area.top(), w, area.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += w + 12;
    }
}

void CTimeBarWindow::DrawScale(QPainter& painter) const
{
    const QRect strip = ItemRect(item::kScale);
    painter.fillRect(strip, QColor(0x15, 0x19, 0x1e));
    painter.setFont(Arial(10));
    const int pitch = m_zoom.HourPixels();
    // Runs to LastHour inclusive so the closing tick is drawn; its x is held at kRight - 1 and it
    // gets no label.
    for (int h = m_zoom.FirstHour(); h <= m_zoom.LastHour(); ++h) {
        const int x = std::min(tb::kLeft + (h - m_zoom.FirstHour()) * pitch, tb::kRight - 1);
        painter.setPen(kMuted);
        painter.drawLine(x, strip.bottom() - 8, x, strip.bottom());
        if (h < m_zoom.LastHour()) {
            painter.setPen(kText);
            painter.drawText(QRect(x + 2, strip.top() + 2, pitch - 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::asprintf("%.2d:00", h));
            // From zoom factor 4, each hour also gets a :30 tick and label halfway across its
            // pitch.
            if (m_zoom.Factor() >= 4) {
                const int half = x + pitch / 2;
                painter.setPen(kMuted);
                painter.drawLine(half, strip.bottom() - 4, half, strip.bottom());
                painter.drawText(QRect(half + 2, strip.top() + 2, pitch / 2 - 2, 16),
                                 Qt::AlignLeft | Qt::AlignVCenter, QString::asprintf("%.2d:30", h));
            }
        }
    }
}

void CTimeBarWindow::DrawRows(QPainter& painter) const
{
    const int first = m_zoom.FirstHour();
    const int last = m_zoom.LastHour();
    const int pitch = m_zoom.HourPixels();
    const QRect names = ItemRect(item::kChannelNames);
    painter.setFont(Arial(10, true));
    for (int ch = 0; ch < tb::kChannels; ++ch) {
        // Rows lie kRowPitch apart from m_layout.rowTop; row ch holds channel ch, labelled from
        // CH-01.
        const int y = m_layout.rowTop + ch * tb::kRowPitch;
        painter.fillRect(QRect(tb::kLeft, y, tb::kRight - tb::kLeft, tb::kCellHeight), kTrack);
        painter.setPen(kMuted);
        painter.drawText(QRect(names.left(), y - 4, names.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::asprintf("CH-%.2d", ch + 1));
    }
    painter.setPen(kGrid);
    // Grid lines fall only between the hours shown, not on the chart's two edges.
    for (int h = first + 1; h < last; ++h) {
        const int x = tb::kLeft + (h - first) * pitch;
        painter.drawLine(x, m_layout.chartTop, x, m_layout.chartBottom);
    }

    painter.save();
    // Clipping to the chart keeps cells and the selection line at the view's edges off the scale
    // and the channel names.
    painter.setClipRect(QRect(tb::kLeft, m_layout.chartTop, tb::kRight - tb::kLeft,
                              m_layout.chartBottom - m_layout.chartTop + 1));
    if (m_date.year != 0 && m_host.Backup().IsOpen()) {
        const tb::TimeBarBytes& bytes = m_host.Backup().MinuteMap().TimeBar();
        const int width = m_zoom.CellWidth();
        for (int h = first; h < last; ++h)
            for (int m = 0; m < 60; ++m) {
                // Only the hours shown are walked; XOf places each minute's cell at the current
                // zoom.
                const int x = m_zoom.XOf(h, m);
                for (int ch = 0; ch < tb::kChannels; ++ch) {
                    // A 0 byte means nothing recorded and draws nothing; other values are split by
                    // CellBands into coloured bands within the row.
                    const std::uint8_t value = bytes[static_cast<std::size_t>((h * 60 + m) * tb::kChannels + ch)];
                    if (value == 0)
                        continue;
                    const int y = m_layout.rowTop + ch * tb::kRowPitch;
                    for (const tb::Band& band : tb::CellBands(value, m_layout.layout3))
                        painter.fillRect(QRect(x, y + band.top, width, band.height), Rgb(band.rgb));
                }
            }
    }
    // The selection: a line through every row.
    if (const int x = m_zoom.XOf(m_selection.hour, m_selection.minute); x >= 0) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(x, m_layout.chartTop, x, m_layout.chartBottom);
    }
    painter.restore();
    // The marker is drawn after the clip is restored: it sits on the scale's bottom edge, pointing
    // down at the selected minute.
    if (const int x = m_zoom.XOf(m_selection.hour, m_selection.minute); x >= 0) {
        const int base = ItemRect(item::kScale).bottom();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawPolygon(QPolygon({QPoint(x - 5, base - 7), QPoint(x + 5, base - 7), QPoint(x, base)}));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

} // namespace orvel
