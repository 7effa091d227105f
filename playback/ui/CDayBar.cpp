/*
 * Draws the day bar from three skin images and a 1440-byte array of minutes, and turns the mouse
 * into thumb positions. The colour strip lies below the first image, 8 rows high, one pixel column
 * per MinuteColumn, so 7 or 8 minutes share a column and the last non-zero one painted wins. Thumb
 * positions run from 0 to DrawingWidth: SetSliderTime maps a time onto them, and a release emits
 * one for the caller to turn back into a time.
 */
#include "playback/ui/CDayBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace orvel {

namespace {

// The columns' colours by recorded kind (bit values of the minute's byte).
const QColor kNormal(227, 136, 7);    // 16 alone
const QColor kKind1(4, 201, 190);
const QColor kKind2(183, 219, 11);
const QColor kKind4(11, 219, 60);

} // namespace

CDayBar::CDayBar(QWidget* parent) : CSkinThreeImageControl(parent) {}

int CDayBar::DrawingWidth() const { return std::max(0, FirstSize().width() - 1 - kInset); }

int CDayBar::StripTop() const { return FirstSize().height() + 2; }

void CDayBar::SetMinutes(const std::array<std::uint8_t, kMinutes>& minutes)
{
    m_minutes = minutes;
    update();
}

void CDayBar::SetSliderTime(int hour, int minute)
{
    const int w = DrawingWidth();
    // Whole pixels per hour times the minute, plus the hour's start: width 192 at 08:30 gives 30 ×
    // 8 / 60 + 8 × 192 / 24 = 4 + 64 = 68.
    const int position = minute * (w / 24) / 60 + hour * w / 24;
    // Repainting happens only when the thumb really moves.
    if (position != m_thumb) {
        m_thumb = position;
        update();
    }
}

void CDayBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, FirstImage());
    painter.drawPixmap(0, FirstSize().height(), ThirdImage());
    const int top = StripTop();
    const int rows = 8;
    const int upper = rows / 2;   // a combined code: first kind above, second below
    for (int m = 0; m < kMinutes; ++m) {
        const std::uint8_t b = m_minutes[static_cast<std::size_t>(m)];
        if (b == 0)
            continue;
        const int x = kInset + MinuteColumn(m);
        // A byte of exactly 16 is a full column in the normal colour.
        if (b == 16) {
            painter.fillRect(x, top, 1, rows, kNormal);
            continue;
        }
        const auto split = [&](const QColor& first, const QColor& second) {
            painter.fillRect(x, top, 1, upper, first);
            painter.fillRect(x, top + upper, 1, rows - upper, second);
        };
        // Bit 16 is cleared, so 1, 2, 4 and their pairs draw alike with or without it: 19 becomes
        // 3, kind 1 above kind 2. Values such as 7 draw nothing.
        switch (b & ~16) {
        case 1: painter.fillRect(x, top, 1, rows, kKind1); break;
        case 2: painter.fillRect(x, top, 1, rows, kKind2); break;
        case 4: painter.fillRect(x, top, 1, rows, kKind4); break;
        case 3: split(kKind1, kKind2); break;
        case 5: split(kKind1, kKind4); break;
        case 6: split(kKind2, kKind4); break;
        default: break;
        }
    }
    const QPixmap& thumb = SecondImage();
    // The thumb image is centred on m_thumb.
    painter.drawPixmap(kInset + m_thumb - thumb.width() / 2, 0, thumb);
}

// Mouse x becomes a position clamped into the bar: x 3 gives 0, past the right end gives
// DrawingWidth.
int CDayBar::PositionAt(int x) const { return std::clamp(x - kInset, 0, DrawingWidth()); }

void CDayBar::mousePressEvent(QMouseEvent* event)
{
    // With no drawing width there is nowhere to drag.
    if (event->button() != Qt::LeftButton || DrawingWidth() <= 0)
        return;
    m_dragging = true;
    // Pressed goes out before the thumb moves; ThumbMoved only on release, so a drag moves the
    // thumb without telling anyone.
    emit Pressed();
    m_thumb = PositionAt(event->position().toPoint().x());
    update();
}

void CDayBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_thumb = PositionAt(event->position().toPoint().x());
    update();
}

void CDayBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button's release ends the drag.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_thumb = PositionAt(event->position().toPoint().x());
    emit ThumbMoved(m_thumb);
}

} // namespace orvel
