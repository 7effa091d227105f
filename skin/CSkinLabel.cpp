/*
 * Draws a skin label: each paint composes a fresh copy of the background, or a transparent image
 * of the widget's size when there is none, with the text centred on it in bold, and stretches the
 * result over the widget. Setup stores the picture, colour and font height and schedules a redraw.
 * SetText stores the text and repaints at once.
 */
#include "skin/CSkinLabel.h"

#include <QPainter>

namespace orvel {

CSkinLabel::CSkinLabel(QWidget* parent) : QWidget(parent) {}

void CSkinLabel::Setup(const QImage& background, const QColor& textColour, int fontHeight)
{
    m_background = background;
    m_colour = textColour;
    m_fontHeight = fontHeight;
    // With a background the stretched image covers the whole widget, so Qt need not clear it
    // first; without one the composed image is transparent and whatever lies beneath must show
    // through.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_background.isNull());
    update();
}

void CSkinLabel::SetText(const QString& text)
{
    m_text = text;
    // repaint draws before returning, unlike update, which only queues a paint.
    repaint();
}

QImage CSkinLabel::Compose() const
{
    // A fresh copy of the background for every drawing.
    QImage image = m_background.isNull() ? QImage(size(), QImage::Format_ARGB32_Premultiplied)
                                         : m_background.convertToFormat(QImage::Format_RGB32);
    if (m_background.isNull())
        image.fill(Qt::transparent);
    // Without a background the image takes the widget's size, which is null while the widget has
    // no area; nothing is drawn then.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    QFont font(kLabelFontFamily);
    // QFont needs a positive pixel size, so a font height of zero or less is drawn at one pixel.
    font.setPixelSize(std::max(1, m_fontHeight));
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(m_colour);
    const QFontMetrics metrics(font);
    // Example: image height 40 and font height 12 give top 14; with ascent 10 and descent 2 the
    // baseline falls at 14 + (12 + 10 - 2) / 2 = 24.
    const int top = image.height() / 2 - m_fontHeight / 2;
    const int textWidth = metrics.horizontalAdvance(m_text);
    // The text box is one font height tall: its ascent part starts at top.
    painter.drawText(QPoint(image.width() / 2 - textWidth / 2, top + (m_fontHeight + metrics.ascent() - metrics.descent()) / 2),
                     m_text);
    return image;
}

void CSkinLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), Compose());
}

} // namespace orvel
