#pragma once
// The exit panel (item 8 of the main window, skin set Data04): one "Exit"
// button, command 130, that asks the main window to run its exit command.

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

class CExitPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item { kBackground = 0, kExit = 1 };
    static constexpr int kExitCommand = 130;

    explicit CExitPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* ExitButton() const { return m_exit; }

signals:
    void ExitCommand();

private:
    CSkinButton* m_exit = nullptr;
};

} // namespace orvel
