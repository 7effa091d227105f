/*
 * A progress bar that paints its own fill and text. The setters store range, position, text or
 * percent mode and schedule a repaint. Fraction turns the position into a share of the range, and
 * DisplayText builds the text. paintEvent fills the bar up to the split point and draws the text
 * twice, each time clipped to one side of the split.
 */
#include "skin/CTextProgress.h"

#include <QPainter>

namespace orvel {

CTextProgress::CTextProgress(QWidget* parent) : QWidget(parent) {}

void CTextProgress::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

void CTextProgress::SetPos(int pos)
{
    m_pos = pos;
    update();
}

void CTextProgress::SetWindowText(const QString& text)
{
    // An unchanged text causes no title change and no repaint.
    if (text == m_text)
        return;
    m_text = text;
    setWindowTitle(text);
    update();
}

void CTextProgress::SetShowPercent(bool on)
{
    m_showPercent = on;
    update();
}

double CTextProgress::Fraction() const
{
    // An empty or reversed range counts as no progress and also blanks the text and the paint.
    if (m_upper <= m_lower)
        return 0.0;
    // Example: range 0 to 300 at position 100 gives 0.333. The result is not limited to 0 to 1.
    return static_cast<double>(m_pos - m_lower) / static_cast<double>(m_upper - m_lower);
}

QString CTextProgress::DisplayText() const
{
    if (m_upper <= m_lower)
        return {};
    if (!m_showPercent)
        return m_text;
    // Truncated, so 33.3 shows as 33.
    const int percent = static_cast<int>(Fraction() * 100.0);
    if (m_text.isEmpty())
        return QString::asprintf("%d%%", percent);
    return m_text + QString::asprintf("  %d%%", percent);
}

void CTextProgress::paintEvent(QPaintEvent*)
{
    if (m_upper <= m_lower)
        return;
    QPainter painter(this);
    const QColor bar = palette().color(QPalette::Highlight);
    const QColor empty = palette().color(QPalette::Base);
    // Example: a share of 0.333 on a 300-pixel bar splits at pixel 100.
    const int split = static_cast<int>(Fraction() * width());
    const QRect filled(0, 0, split, height());
    const QRect rest(split, 0, width() - split, height());
    painter.fillRect(filled, bar);
    painter.fillRect(rest, empty);
    const QString text = DisplayText();
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // The same text is drawn twice, clipped to each part, so every letter takes the colour that
    // contrasts with the fill behind it.
    painter.setClipRect(filled);
    painter.setPen(empty);
    painter.drawText(rect(), flags, text);
    painter.setClipRect(rest);
    painter.setPen(bar);
    painter.drawText(rect(), flags, text);
}

} // namespace orvel
