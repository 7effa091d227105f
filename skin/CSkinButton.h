#pragma once
// The skinned push button of every panel. Its picture holds three states side
// by side, each as large as the button: normal (x = 0), lit or pressed
// (x = width) and disabled (x = 2 x width); without a picture the caption is
// drawn on a plain face.
//
// A toggle button flips its lit state on every press (and back when the press
// is released outside it). A repeat button, held, sends its command every
// 200 ms (first 200 ms after the press) and once more on release: a 100 ms
// repeat timer clicks on every second tick, and a watchdog timer ends the
// repetition when the repeat ticks stop coming. The command goes out as
// Command(controlId) when a press is released inside the button.

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

namespace orvel {

class CSkinButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = 100;
    static constexpr int kRepeatTicksPerClick = 2;
    static constexpr int kWatchdogTicks = 5;

    explicit CSkinButton(QWidget* parent = nullptr);

    // The state the skin gives the button when it creates it.
    void Setup(const QString& caption, int controlId, bool toggle, bool repeat, const QPixmap& bitmap);

    void SetLit(bool lit);
    bool IsLit() const { return m_lit; }
    // Draws the picture for the current state at once.
    void Redraw();

    bool HasBitmap() const { return !m_bitmap.isNull(); }
    const QString& Caption() const { return m_caption; }
    int ControlId() const { return m_controlId; }
    bool IsToggle() const { return m_toggle; }
    bool IsRepeat() const { return m_repeat; }
    bool IsRepeating() const { return m_repeating; }
    // 0 normal, 1 lit or pressed, 2 disabled: the picture painted now.
    int ShownState() const;

    // The two timers, for whoever drives time (the event loop; tests send
    // QTimerEvents with these ids instead of waiting).
    int RepeatTimerId() const { return m_repeatTimer.timerId(); }
    int WatchdogTimerId() const { return m_watchdogTimer.timerId(); }

    QSize sizeHint() const override;

signals:
    void Command(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Press();
    void Release(bool inside);
    void SyntheticClick();

    QPixmap m_bitmap;
    QString m_caption;
    int m_controlId = 0;
    bool m_toggle = false;
    bool m_repeat = false;
    bool m_lit = false;
    bool m_down = false;            // pressed and not yet released: a release inside clicks
    bool m_pressedShown = false;    // the pressed picture is up
    bool m_repeating = false;
    bool m_synthetic = false;
    int m_repeatTicks = 0;
    int m_watchdogTicks = 0;
    QBasicTimer m_repeatTimer;
    QBasicTimer m_watchdogTimer;
};

} // namespace orvel
