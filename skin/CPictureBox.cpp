/*
 * Paints the picture that Setup loaded on a grey fill, or a note when it is missing, and emits
 * Clicked on a left press only when Setup made the box clickable.
 */
#include "skin/CPictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvel {

// paintEvent fills the whole rectangle itself, so Qt need not erase the background before each
// paint.
CPictureBox::CPictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CPictureBox::Setup(const QString& filePath, bool clickable)
{
    m_picture = QImage(filePath);
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void CPictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (m_picture.isNull()) {
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, painter.fontMetrics().ascent()), QStringLiteral("File not found."));
        return;
    }
    painter.drawImage(QPoint(0, 0), m_picture);
}

void CPictureBox::mousePressEvent(QMouseEvent* event)
{
    if (m_clickable && event->button() == Qt::LeftButton)
        emit Clicked();
    QWidget::mousePressEvent(event);
}

} // namespace orvel
