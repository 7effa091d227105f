#pragma once
// The tool tip of a panel: a borderless top-most window of its own that shows
// a control's text when the mouse rests on it. Every mouse and key event of
// the owner and its tools passes through RelayEvent (the tip filters them
// itself). A move onto a tool arms it; after the show delay, if the mouse is
// still there, the text shows below the cursor; it stays while the mouse
// stays, at most for the visible time. Any press hides it until the next
// arming.

#include <QBasicTimer>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace orvel {

class CSkinToolTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kPollMs = 500;
    static constexpr int kVisibleMs = 3000;
    static constexpr QPoint kCursorOffset{0, 20};

    explicit CSkinToolTip(QWidget* owner);

    // rect in the owner's client coordinates; a null rect stands for the
    // control's own rectangle.
    void AddTool(QWidget* control, const QString& text, const QRect& rect = {}, int id = 0);
    void SetToolText(QWidget* control, const QString& text);
    QString ToolText(QWidget* control) const;
    int ToolCount() const { return static_cast<int>(m_tools.size()); }

    // Passes one event of the owner or one of its tools through the tip.
    void RelayEvent(QObject* watched, QEvent* event);

    // Where a tip of size shows for the cursor: below it by the offset,
    // shifted left when it would pass the screen's right edge, right when it
    // would start left of the screen, and above the control (its bottom at
    // the control's top) when it would pass the bottom edge.
    static QPoint Placement(QPoint cursor, QSize size, const QRect& screen, const QRect& control);

    int ShowTimerId() const { return m_showTimer.timerId(); }
    int PollTimerId() const { return m_pollTimer.timerId(); }
    QWidget* ArmedTool() const { return m_armed; }
    const QString& ShownText() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> control;
        QString text;
        QRect rect;
        int id = 0;
    };

    // The tool under a point of the owner (global position), visible ones only.
    const Tool* ToolAt(const QPoint& global) const;
    QRect ToolRect(const Tool& tool) const;
    void HideTip();
    void ShowTip(const Tool& tool);

    QWidget* m_owner;
    std::vector<Tool> m_tools;
    QPointer<QWidget> m_armed;
    QPointer<QWidget> m_shown;
    QString m_text;
    int m_shownMs = 0;
    QBasicTimer m_showTimer;
    QBasicTimer m_pollTimer;
};

} // namespace orvel
