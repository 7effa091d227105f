#pragma once
// The play panel's day bar: 24 hours at 8 pixels an hour below the skin's
// track, one column per 7 or 8 minutes coloured by the kind of recording of
// the current channel, and a thumb at the current time. A press stops play;
// letting the thumb go (after a click or a drag) asks for a jump there.

#include <array>
#include <cstdint>

#include "skin/CSkinImageControls.h"

namespace orvel {

class CDayBar : public CSkinThreeImageControl {
    Q_OBJECT
public:
    static constexpr int kMinutes = 1440;

    explicit CDayBar(QWidget* parent = nullptr);

    // The drawing width in pixels (192 on the shipped skin).
    int DrawingWidth() const;
    int BarLeft() const { return kInset; }
    // The recorded minutes of one channel (0 for none), minute of the day.
    void SetMinutes(const std::array<std::uint8_t, kMinutes>& minutes);
    const std::array<std::uint8_t, kMinutes>& Minutes() const { return m_minutes; }
    // The column of minute m of the day, relative to the bar's left.
    static int MinuteColumn(int minuteOfDay) { return (minuteOfDay % 60) / 8 + (minuteOfDay / 60) * 8; }
    // The rows of the colour strip, in the control.
    int StripTop() const;
    int StripBottom() const { return StripTop() + 7; }

    void SetSliderTime(int hour, int minute);
    int ThumbPosition() const { return m_thumb; }

signals:
    void Pressed();              // play stops
    void ThumbMoved(int position);   // 0 to the drawing width

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kInset = 6;
    int PositionAt(int x) const;

    std::array<std::uint8_t, kMinutes> m_minutes{};
    int m_thumb = 0;
    bool m_dragging = false;
};

} // namespace orvel
