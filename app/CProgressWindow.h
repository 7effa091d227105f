#pragma once
// A small window with a text progress bar ("Make File Index...  40%") shown
// over the main window while a long step runs on another thread.

#include <QWidget>

namespace orvel {

class CTextProgress;

class CProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit CProgressWindow(QWidget* owner);

    // Shows the window with the title on the bar and a range of steps.
    void Begin(const QString& title, int range);
    void Step();
    void End();

    CTextProgress& Bar() { return *m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTextProgress* m_bar;
};

} // namespace orvel
