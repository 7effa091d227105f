/*
 * Links a vertical skin slider and 16 audio buttons to the audio manager. The slider turns a mouse
 * height into a level from 0 to 100 and back into a knob position; the audio manager's volume is
 * one tenth of that level. The buttons choose the audio channel, and every AudioChanged from the
 * manager relights and re-enables them.
 */
#include "playback/ui/CVolumePanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "playback/ui/CAudioMgr.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

int CVolumeSlider::Travel() const
{
    // The knob's top moves from the track's top inset to its bottom inset.
    return std::max(1, height() - High() - Low() - SecondImage().height());
}

int CVolumeSlider::LevelAt(int y) const
{
    // top is the knob's centre at level 100; with the sizes above top is 20 and y = 100 gives 100
    // - 80 * 100 / 160 = 50.
    const int top = High() + SecondImage().height() / 2;
    return std::clamp(100 - (y - top) * 100 / Travel(), 0, 100);
}

void CVolumeSlider::SetLevel(int level)
{
    m_level = std::clamp(level, 0, 100);
    update();
}

void CVolumeSlider::Change(int level)
{
    if (level == m_level)
        return;
    SetLevel(level);
    emit LevelChanged(m_level);
}

void CVolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, FirstImage());
    // Level 100 puts the knob's top at the top inset and level 0 puts it one travel lower; level
    // 50 above gives 10 + 80 = 90.
    const int y = High() + (100 - m_level) * Travel() / 100;
    painter.drawPixmap((width() - SecondImage().width()) / 2, y, SecondImage());
}

void CVolumeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    const int level = LevelAt(event->position().toPoint().y());
    // A click on level 43 gives (43 + 9) / 10 * 10 = 50, and 0 stays 0.
    Change(std::min(100, (level + 9) / 10 * 10));
}

void CVolumeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        Change(LevelAt(event->position().toPoint().y()));
}

void CVolumeSlider::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

CVolumePanel::CVolumePanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data07"), host, parent, kBackground)
{
    for (int c = 0; c < 16; ++c) {
        // Button c is item c with command kFirstAudioCommand + c and label c + 1.
        CSkinButton* button = AddButton(c, kFirstAudioCommand + c, QString::number(c + 1), {});
        m_audio[static_cast<std::size_t>(c)] = button;
        connect(button, &CSkinButton::Command, this, [this, c] { Host().Audio().ChooseAudioChannel(c); });
    }
    m_slider = new CVolumeSlider(this);
    Skin().TwoImage(kTrack, kKnob, m_slider, kSliderId);
    ToolTip().AddTool(m_slider, Text(texts::kVolume), {}, kSliderId);
    m_slider->SetLevel(Host().Audio().GetVolume() * 10);
    // Integer division drops the last digit, so a drag to 47 sets volume 4 while the slider stays
    // at 47.
    connect(m_slider, &CVolumeSlider::LevelChanged, this, [this](int level) { Host().Audio().SetVolume(level / 10); });
    connect(&Host().Audio(), &CAudioMgr::AudioChanged, this, &CVolumePanel::UpdateButtons);
}

void CVolumePanel::OnViewMode(int mode)
{
    CSkinPanel::OnViewMode(mode);
    UpdateButtons();
}

void CVolumePanel::UpdateButtons()
{
    // Sound plays in picture mode only: the buttons choose it there.
    const int marked = Host().Audio().MarkedChannel();
    for (int c = 0; c < 16; ++c) {
        CSkinButton* button = AudioButton(c);
        // The lit button follows the marked channel in every mode, but buttons are enabled only in
        // view mode 3 for channels with recordings.
        button->SetLit(c == marked);
        button->setEnabled(ViewMode() == 3 && ChannelHasRecordings(Host(), c));
    }
}

} // namespace orvel
