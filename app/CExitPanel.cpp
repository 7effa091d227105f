/*
 * Places the one exit button from skin set Data04 and relays its Command signal as the panel's own
 * ExitCommand signal.
 */
#include "app/CExitPanel.h"

#include "skin/CSkinButton.h"

namespace orvel {

CExitPanel::CExitPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data04"), host, parent)
{
    m_exit = AddButton(kExit, kExitCommand, QStringLiteral("Exit"), Text(texts::kExit));
    connect(m_exit, &CSkinButton::Command, this, &CExitPanel::ExitCommand);
}

} // namespace orvel
