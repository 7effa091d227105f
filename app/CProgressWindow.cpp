/*
 * Shows a frameless tool window holding one CTextProgress bar. Begin resets the bar and shows the
 * window centred on its owner, Step advances the bar by one step, and End hides the window.
 */
#include "app/CProgressWindow.h"

#include <QPainter>

#include "skin/CTextProgress.h"

namespace orvel {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 56;
constexpr int kMargin = 14;

} // namespace

CProgressWindow::CProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_bar(new CTextProgress(this))
{
    setFixedSize(kWidth, kHeight);
    // The bar fills the window minus 14-pixel margins, giving 352 by 28 pixels.
    m_bar->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin);
    hide();
}

void CProgressWindow::Begin(const QString& title, int range)
{
    // With a step of 1, each Step moves one unit, so a range of 5 advances the bar 20% per step.
    m_bar->SetRange(0, range);
    m_bar->SetStep(1);
    m_bar->SetPos(0);
    m_bar->SetWindowText(title);
    setWindowTitle(title);
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        // An owner centred at (512, 384) puts the window at (322, 356).
        move(centre.x() - kWidth / 2, centre.y() - kHeight / 2);
    }
    show();
}

void CProgressWindow::Step() { m_bar->StepIt(); }

void CProgressWindow::End() { hide(); }

void CProgressWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is a lighter shade of the window colour, framed by a 1-pixel border in the
    // mid colour.
    painter.fillRect(rect(), palette().color(QPalette::Window).lighter(130));
    painter.setPen(palette().color(QPalette::Mid));
    // Shrunk by one pixel so the right and bottom edges of the border fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orvel
