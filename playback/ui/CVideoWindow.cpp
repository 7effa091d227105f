/*
 * Holds one window's picture and on-screen text state; ShowPicture and Clear change them and
 * schedule a repaint, paintEvent stretches the picture over the whole widget and draws the text on
 * top, and a left press on a window showing a channel emits Clicked with the window's index.
 */
#include "playback/ui/CVideoWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "playback/ui/CPresentedFrames.h"
#include "skin/CResourceDir.h"

namespace orvel {

CVideoWindow::CVideoWindow(int index, Kind kind, QWidget* parent)
    : QWidget(parent), m_index(index), m_kind(kind), m_picture(IdlePicture())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& CVideoWindow::IdlePicture()
{
    // Only read: a missing file leaves idle windows black.
    static const QImage idle = [] {
        QImage image(QString::fromStdString(CResourceDir::Get() + "/ZivuRuza.bmp"));
        if (image.isNull()) {
            // If the file does not load, a 320 by 240 black image stands in.
            image = QImage(320, 240, QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        // Converting once means every paint draws the same RGB32 image.
        return image.convertToFormat(QImage::Format_RGB32);
    }();
    return idle;
}

void CVideoWindow::ShowPicture(int channel, const PresentedFrame& frame, const QString& cameraName)
{
    m_channel = channel;
    m_text.cameraName = cameraName;
    // A frame without picture resets the time stamp and event flags to zero.
    if (frame.picture.isNull()) {
        m_picture = IdlePicture();
        m_text.eventFlags = 0;
        m_text.time = 0;
        m_text.milliseconds = 0;
    } else {
        // QImage shares its pixel data on copy, so keeping the frame's picture costs no pixel
        // copy.
        m_picture = frame.picture;
        m_text.eventFlags = frame.record.eventFlags;
        m_text.time = frame.record.time;
        m_text.milliseconds = frame.record.milliseconds;
        m_text.hasPicture = true;
    }
    update();
}

void CVideoWindow::Clear()
{
    m_channel = -1;
    m_picture = IdlePicture();
    m_text.cameraName.clear();
    m_text.eventFlags = 0;
    m_text.time = 0;
    m_text.milliseconds = 0;
    m_text.border = -1;
    update();
}

void CVideoWindow::SetLaidOut(bool laidOut)
{
    // Hiding keeps the channel; only Clear drops it.
    m_text.visible = laidOut;
    setVisible(laidOut);
}

void CVideoWindow::SetTextOn(bool on)
{
    m_text.textOn = on;
    update();
}

void CVideoWindow::SetTimeStampOn(bool on)
{
    m_text.timeStampOn = on;
    update();
}

void CVideoWindow::SetSmooth(bool smooth)
{
    // An unchanged setting schedules no repaint.
    if (m_smooth == smooth)
        return;
    m_smooth = smooth;
    update();
}

void CVideoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    painter.drawImage(rect(), m_picture);
    COnScreenText::Draw(painter, size(), m_text);
}

void CVideoWindow::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and windows with no channel, emit nothing.
    if (event->button() == Qt::LeftButton && m_channel >= 0)
        emit Clicked(m_index);
}

} // namespace orvel
