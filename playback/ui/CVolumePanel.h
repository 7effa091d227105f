#pragma once
// The volume panel (item 2 of the main window, skin set Data07): the 16 audio
// channel buttons (items 0 to 15, commands 1900 to 1915) and the volume
// slider (track item 16, knob item 17, id 1001) on background item 18.

#include <array>

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;
class CSkinTwoImageControl;

class CVolumePanel : public CSkinPanel {
    Q_OBJECT
public:
    static constexpr int kBackground = 18;
    static constexpr int kTrack = 16;
    static constexpr int kKnob = 17;
    static constexpr int kFirstAudioCommand = 1900;
    static constexpr int kSliderId = 1001;

    explicit CVolumePanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* AudioButton(int channel) const { return m_audio.at(static_cast<std::size_t>(channel)); }
    CSkinTwoImageControl* Slider() const { return m_slider; }

private:
    std::array<CSkinButton*, 16> m_audio{};
    CSkinTwoImageControl* m_slider = nullptr;
};

} // namespace orvel
