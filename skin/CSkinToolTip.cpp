/*
 * Custom tool tip for a panel. The constructor filters the owner's events, and AddTool records
 * each control with its text and rectangle and filters that control's events too. Every filtered
 * event goes to RelayEvent. A move onto a new tool arms it and starts the show timer. When that
 * timer fires, the tip shows if the armed tool is still under the cursor. The poll timer then
 * hides it once the cursor leaves or the visible time runs out. Presses and keys hide it at once.
 */
#include "skin/CSkinToolTip.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace orvel {

namespace {

constexpr int kMargin = 5;
constexpr int kMaxTextWidth = 320;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

} // namespace

CSkinToolTip::CSkinToolTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    // Showing the tip must not take focus away from the owner's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Mouse events over the tip go to the window beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::ArrowCursor);
    if (owner)
        owner->installEventFilter(this);
}

void CSkinToolTip::AddTool(QWidget* control, const QString& text, const QRect& rect, int id)
{
    if (!control)
        return;
    m_tools.push_back(Tool{control, text, rect, id});
    // The owner is already filtered from the constructor; installing the filter again is skipped.
    if (control != m_owner)
        control->installEventFilter(this);
    // Mouse tracking lets MouseMove arrive without a button held, which arming depends on.
    control->setMouseTracking(true);
    if (m_owner)
        m_owner->setMouseTracking(true);
}

void CSkinToolTip::SetToolText(QWidget* control, const QString& text)
{
    for (Tool& tool : m_tools)
        if (tool.control == control)
            tool.text = text;
}

QString CSkinToolTip::ToolText(QWidget* control) const
{
    for (const Tool& tool : m_tools)
        if (tool.control == control)
            return tool.text;
    return {};
}

QRect CSkinToolTip::ToolRect(const Tool& tool) const
{
    // An explicit rect is returned as given. A null one is replaced by the control's geometry
    // mapped into owner coordinates.
    if (!tool.rect.isNull() || !tool.control || !m_owner)
        return tool.rect;
    QWidget* control = tool.control;
    return QRect(control->mapTo(m_owner, QPoint(0, 0)), control->size());
}

// The first matching tool, in the order added, wins where tools overlap.
const CSkinToolTip::Tool* CSkinToolTip::ToolAt(const QPoint& global) const
{
    if (!m_owner)
        return nullptr;
    const QPoint local = m_owner->mapFromGlobal(global);
    for (const Tool& tool : m_tools)
        if (tool.control && tool.control->isVisible() && ToolRect(tool).contains(local))
            return &tool;
    return nullptr;
}

bool CSkinToolTip::eventFilter(QObject* watched, QEvent* event)
{
    RelayEvent(watched, event);
    // Returning false lets every event go on to its target as usual.
    return false;
}

void CSkinToolTip::RelayEvent(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const Tool* tool = ToolAt(global);
        // Moving within the tool already armed or shown does not restart the delay.
        if (tool && tool->control != m_shown && tool->control != m_armed) {
            HideTip();
            m_armed = tool->control;
            m_showTimer.start(kShowDelayMs, this);
        } else if (!tool && isHidden()) {
            m_armed = nullptr;
            m_showTimer.stop();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
        // The tool stays armed, so the tip comes back only after the mouse
        // has left it and come back.
        HideTip();
        break;
    default:
        break;
    }
}

void CSkinToolTip::HideTip()
{
    m_showTimer.stop();
    m_pollTimer.stop();
    m_shown = nullptr;
    m_text.clear();
    hide();
}

QPoint CSkinToolTip::Placement(QPoint cursor, QSize size, const QRect& screen, const QRect& control)
{
    // Example: cursor (1000, 700) with a 100x30 tip on a screen from 0 to 1023 by 0 to 767 starts
    // at (1000, 720); 1100 passes 1024, so x becomes 924, and 750 fits, so y stays.
    QPoint at = cursor + kCursorOffset;
    if (at.x() + size.width() > screen.right() + 1)
        at.setX(screen.right() + 1 - size.width());
    if (at.x() < screen.left())
        at.setX(screen.left());
    if (at.y() + size.height() > screen.bottom() + 1)
        at.setY(control.top() - size.height());
    return at;
}

void CSkinToolTip::ShowTip(const Tool& tool)
{
    m_text = tool.text;
    m_shown = tool.control;
    m_shownMs = 0;
    const QFontMetrics metrics(font());
    // Width is capped at kMaxTextWidth so long texts wrap; 1000 is only an upper bound on the
    // height.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 1000), kTextFlags, m_text);
    const QSize size(textRect.width() + 2 * kMargin, textRect.height() + 2 * kMargin);
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a 1024x768 area is assumed.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect control = m_owner ? QRect(m_owner->mapToGlobal(ToolRect(tool).topLeft()), ToolRect(tool).size())
                                  : QRect();
    resize(size);
    move(Placement(cursor, size, screenRect, control));
    show();
    update();
    // Starting the poll here ties how long the tip stays to the moment it was shown.
    m_pollTimer.start(kPollMs, this);
}

void CSkinToolTip::timerEvent(QTimerEvent* event)
{
    // QBasicTimer repeats, so stopping it makes the show delay fire once.
    if (event->timerId() == m_showTimer.timerId()) {
        m_showTimer.stop();
        const Tool* tool = ToolAt(QCursor::pos());
        // The armed tool must still be under the cursor, and a tool with empty text never shows.
        if (tool && tool->control == m_armed && !tool->text.isEmpty())
            ShowTip(*tool);
        return;
    }
    if (event->timerId() == m_pollTimer.timerId()) {
        // With 500 ms polls and a 3000 ms limit, the tip hides on the sixth poll at the latest.
        m_shownMs += kPollMs;
        const Tool* tool = ToolAt(QCursor::pos());
        if (!tool || tool->control != m_shown || m_shownMs >= kVisibleMs)
            HideTip();
        return;
    }
    // Timers of other sources go to QWidget.
    QWidget::timerEvent(event);
}

void CSkinToolTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), kTextFlags, m_text);
}

} // namespace orvel
