#pragma once
// The volume panel (item 2 of the main window, skin set Data07): the 16 audio
// channel buttons (items 0 to 15, commands 1900 to 1915) and the volume
// slider (track item 16, knob item 17, id 1001) on background item 18. The
// lit audio button is the chosen audio channel.

#include <array>

#include "skin/CSkinImageControls.h"
#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;

// The vertical volume slider: level 0 (bottom) to 100 (top). A click sets
// the level rounded up to the next ten; a drag sets it as it goes.
class CVolumeSlider : public CSkinTwoImageControl {
    Q_OBJECT
public:
    explicit CVolumeSlider(QWidget* parent = nullptr) : CSkinTwoImageControl(parent) {}

    int Level() const { return m_level; }
    void SetLevel(int level);
    // The level at a height in the control, 0 to 100.
    int LevelAt(int y) const;

signals:
    void LevelChanged(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int Travel() const;
    void Change(int level);

    int m_level = 100;
    bool m_dragging = false;
};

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
    CVolumeSlider* Slider() const { return m_slider; }

    void OnViewMode(int mode) override;
    // The buttons show the chosen audio channel.
    void UpdateButtons();

private:
    std::array<CSkinButton*, 16> m_audio{};
    CVolumeSlider* m_slider = nullptr;
};

} // namespace orvel
