#include "playback/ui/COnScreenText.h"

#include <QFontMetrics>
#include <QPainter>

#include "data/BackupTypes.h"
#include "data/LocalTime.h"

namespace orvel {

QColor EventLabelColour(std::uint8_t eventFlags)
{
    switch (eventFlags) {
    case 1: return {183, 219, 11};
    case 2:
    case 3: return {11, 219, 60};
    case 4:
    case 5:
    case 6:
    case 7: return {4, 201, 190};
    case 8: return {181, 157, 225};
    case 16: return {227, 136, 7};
    default: return {};
    }
}

QString TimeStampText(std::int32_t time, std::uint16_t milliseconds)
{
    const std::optional<LocalFields> t = TryLocalFields(time);
    if (!t)
        return {};
    const int hundredths = std::min<int>(milliseconds, 999) / 10;
    return QString::asprintf("%d/%02d/%02d, %02d:%02d:%02d.%02d", t->year, t->month, t->day, t->hour, t->minute,
                             t->second, hundredths);
}

namespace {

// Arial bold of a pixel height, without smoothing: the black outline stays
// closed around every pixel.
QFont BoldFace(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

constexpr int kFullStampWidth = 320;

QFont COnScreenText::LabelFont() { return BoldFace(12); }

// A cell height of 16 pixels (ascent and descent), as the face was asked for.
QFont COnScreenText::TimeStampFont() { return BoldFace(14); }

void COnScreenText::DrawOutlined(QPainter& painter, int x, int y, bool alignRight, const QString& text,
                                 const QColor& colour)
{
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    const int left = alignRight ? x - width : x;
    // The black shape is drawn once and stamped at the eight neighbours:
    // text is the costly part of a window's paint, every frame in play.
    QImage shape(width + 2, metrics.height() + 2, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter black(&shape);
        black.setFont(painter.font());
        black.setPen(Qt::black);
        black.drawText(1, 1 + metrics.ascent(), text);
    }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                painter.drawImage(left - 1 + dx, y - 1 + dy, shape);
    painter.setPen(colour);
    painter.drawText(left, y + metrics.ascent(), text);
}

void COnScreenText::Draw(QPainter& painter, const QSize& client, const OnScreenText& text, int timeStampGap)
{
    const int right = client.width();
    const int bottom = client.height();
    painter.save();
    if (text.visible) {
        const QColor border = text.border == 0 ? QColor(255, 255, 0)
                              : text.border == 1 ? QColor(0, 255, 255)
                                                 : QColor(255, 255, 255);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        const QPoint corners[] = {{1, 1}, {right - 1, 1}, {right - 1, bottom - 1}, {1, bottom - 1}, {1, 1}};
        painter.drawPolyline(corners, 5);
    }
    if (text.textOn) {
        painter.setFont(LabelFont());
        if (!text.cameraName.isEmpty())
            DrawOutlined(painter, 2, 2, false, text.cameraName, QColor(250, 250, 250));
        const std::string_view label = EventLabel(text.eventFlags);
        if (!label.empty())
            DrawOutlined(painter, right - 3, 1, true, QString::fromLatin1(label.data(), qsizetype(label.size())),
                         EventLabelColour(text.eventFlags));
    }
    if (text.visible && text.textOn && text.timeStampOn && text.hasPicture && text.time != 0) {
        // Windows narrower than a 320-pixel picture take a smaller face, so
        // that the stamp leaves the camera's own caption readable.
        painter.setFont(right >= kFullStampWidth ? TimeStampFont() : BoldFace(11));
        DrawOutlined(painter, right - 3, bottom - timeStampGap, true, TimeStampText(text.time, text.milliseconds),
                     QColor(255, 255, 0));
    }
    painter.restore();
}

} // namespace orvel
