#include "playback/ui/CVideoArea.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvel {

CVideoArea::CVideoArea(CPanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("VideoArea"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVideoArea::ResetDisplay() { update(); }

void CVideoArea::SetSelectedChannel(int channel)
{
    if (channel >= 0 && channel < 16)
        m_selectedChannel = channel;
}

void CVideoArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

} // namespace orvel
