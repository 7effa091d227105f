#include "playback/ui/CVideoArea.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvel {

CVideoArea::CVideoArea(CPanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("VideoArea"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVideoArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

} // namespace orvel
