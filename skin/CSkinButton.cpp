/*
 * Drives the skinned button's states from the mouse, the keyboard and two timers. Press and
 * Release share m_down, m_lit and m_pressedShown, and a command goes out only when a Release
 * inside follows a Press. For a repeat button, the repeat timer fires SyntheticClick, which clicks
 * but leaves the button pressed. The watchdog forces a Release once repeat ticks stop arriving. A
 * change of enabled state cancels a press in progress.
 */
#include "skin/CSkinButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace orvel {

CSkinButton::CSkinButton(QWidget* parent) : QWidget(parent)
{
    // Strong focus lets Return and Enter reach keyPressEvent after a tab or a click.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinButton::Setup(const QString& caption, int controlId, bool toggle, bool repeat, const QPixmap& bitmap)
{
    m_caption = caption;
    m_controlId = controlId;
    m_toggle = toggle;
    m_repeat = repeat;
    m_bitmap = bitmap;
    setAccessibleName(caption);
    update();
}

void CSkinButton::SetLit(bool lit)
{
    m_lit = lit;
    Redraw();
}

void CSkinButton::Redraw() { repaint(); }

int CSkinButton::ShownState() const
{
    // Disabled takes precedence over lit or pressed.
    if (!isEnabled())
        return 2;
    return m_lit || m_pressedShown ? 1 : 0;
}

QSize CSkinButton::sizeHint() const
{
    // The picture holds three states side by side, so one state is a third of its width.
    return m_bitmap.isNull() ? QSize(60, 24) : QSize(m_bitmap.width() / 3, m_bitmap.height());
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (!m_bitmap.isNull()) {
        // Copies the state's column: for a 40-pixel-wide button in state 1 the source starts at x
        // = 40.
        painter.drawPixmap(0, 0, m_bitmap, ShownState() * w, 0, w, h);
        return;
    }
    // No picture: a plain face with the caption, as a button without a skin.
    painter.fillRect(rect(), QColor(212, 208, 200));
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    const QFontMetrics metrics(painter.font());
    // The caption is placed as if it were 14 pixels high: on a 24-pixel face its top is at y = 5.
    const int top = (h - 14) / 2;
    painter.drawText(QRect(0, top, w, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, m_caption);
}

void CSkinButton::Press()
{
    if (m_toggle)
        m_lit = !m_lit;
    if (m_repeat) {
        m_repeatTimer.start(kTimerPeriodMs, this);
        m_watchdogTimer.start(kTimerPeriodMs, this);
        m_repeatTicks = 0;
        m_watchdogTicks = 0;
        m_repeating = true;
    }
    m_down = true;
    // A lit button already shows column 1, so the pressed flag is only set for an unlit one.
    if (!m_lit)
        m_pressedShown = true;
    repaint();
}

void CSkinButton::Release(bool inside)
{
    // A release outside undoes the flip from Press, so the toggle button keeps its old state.
    if (!inside && m_toggle)
        m_lit = !m_lit;
    // During SyntheticClick the timers keep running and the pressed picture stays up.
    if (!m_synthetic) {
        if (m_repeat) {
            m_repeatTimer.stop();
            m_watchdogTimer.stop();
            m_repeating = false;
        }
        m_pressedShown = false;
        repaint();
    }
    // Needs m_down: a release with no press before it, such as a key release after Enter has
    // already clicked, emits nothing.
    const bool click = m_down && inside;
    m_down = false;
    if (click)
        emit Command(m_controlId);
}

void CSkinButton::SyntheticClick()
{
    // Clicks, then presses again so the button stays down. Press restarts both timers and zeroes
    // the ticks, so the next synthetic click comes two ticks (200 ms) later.
    m_synthetic = true;
    Press();
    Release(true);
    m_synthetic = false;
    Press();
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    Press();
}

void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second press in quick succession is a press like any other.
    mousePressEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Release(rect().contains(event->position().toPoint()));
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated key events are passed on, so holding Enter clicks only once.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter clicks at once on the key press. The pressed picture then stays up until the key is
    // released.
    Press();
    Release(true);
    m_pressedShown = true;
    repaint();
}

void CSkinButton::keyReleaseEvent(QKeyEvent* event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    Release(true);
}

void CSkinButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_repeatTimer.timerId()) {
        // Each repeat tick resets the watchdog count, so the watchdog only counts once repeat
        // ticks stop arriving.
        ++m_repeatTicks;
        m_watchdogTicks = 0;
        if (m_repeatTicks >= kRepeatTicksPerClick && m_repeating)
            SyntheticClick();
        return;
    }
    if (event->timerId() == m_watchdogTimer.timerId()) {
        // More than 500 ms without a repeat tick: the release was lost.
        if (++m_watchdogTicks > kWatchdogTicks)
            Release(rect().contains(mapFromGlobal(QCursor::pos())));
        return;
    }
    QWidget::timerEvent(event);
}

void CSkinButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling stops the repetition. Any enabled change also drops a press in progress, so a
        // later release emits no command.
        if (!isEnabled() && m_repeating) {
            m_repeatTimer.stop();
            m_watchdogTimer.stop();
            m_repeating = false;
        }
        m_down = false;
        m_pressedShown = false;
        repaint();
    }
    QWidget::changeEvent(event);
}

} // namespace orvel
