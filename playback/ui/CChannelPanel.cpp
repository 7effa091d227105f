#include "playback/ui/CChannelPanel.h"

namespace orvel {

CChannelPanel::CChannelPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data08"), host, parent)
{
    for (int c = 0; c < 16; ++c)
        m_channels[static_cast<std::size_t>(c)] =
            AddButton(c + 1, kFirstChannelCommand + c, QString::number(c + 1), {});
    m_previous = AddButton(kPreviousItem, kPreviousCommand, QStringLiteral("<"), Text(texts::kPreviousGroup));
    m_next = AddButton(kNextItem, kNextCommand, QStringLiteral(">"), Text(texts::kNextGroup));
}

} // namespace orvel
