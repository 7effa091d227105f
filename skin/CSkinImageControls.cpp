/*
 * Paints the resting look of the two- and three-picture controls from the pictures the skin gave
 * them.
 */
#include "skin/CSkinImageControls.h"

#include <QPainter>

namespace orvel {

void CSkinTwoImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_first);
    // The second picture is centred across the width at y = m_high: a 20-wide knob on a 100-wide
    // control starts at x = 40.
    painter.drawPixmap((width() - m_second.width()) / 2, m_high, m_second);
}

void CSkinThreeImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_first);
    painter.drawPixmap(0, 0, m_second);
    painter.drawPixmap(0, m_firstSize.height(), m_third);
}

} // namespace orvel
