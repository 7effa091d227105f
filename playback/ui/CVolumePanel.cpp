#include "playback/ui/CVolumePanel.h"

#include "skin/CSkinButton.h"
#include "skin/CSkinImageControls.h"

namespace orvel {

CVolumePanel::CVolumePanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data07"), host, parent, kBackground)
{
    for (int c = 0; c < 16; ++c)
        m_audio[static_cast<std::size_t>(c)] = AddButton(c, kFirstAudioCommand + c, QString::number(c + 1), {});
    m_slider = new CSkinTwoImageControl(this);
    Skin().TwoImage(kTrack, kKnob, m_slider, kSliderId);
    ToolTip().AddTool(m_slider, Text(texts::kVolume), {}, kSliderId);
}

} // namespace orvel
