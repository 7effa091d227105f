#pragma once
// The clock panel (item 11 of the main window, skin set Data10): today's date
// and the time of day, read from the local clock every 500 ms.

#include <QBasicTimer>
#include <ctime>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinLabel;

class CClockPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item { kBackground = 0, kDate = 1, kTime = 2 };
    static constexpr int kPeriodMs = 500;

    explicit CClockPanel(CPanelHost& host, QWidget* parent = nullptr);

    // Shows the local date and time of a clock reading.
    void Show(std::time_t now);
    CSkinLabel* DateLabel() const { return m_date; }
    CSkinLabel* TimeLabel() const { return m_time; }
    int TimerId() const { return m_timer.timerId(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CSkinLabel* m_date = nullptr;
    CSkinLabel* m_time = nullptr;
    QBasicTimer m_timer;
};

} // namespace orvel
