#include "playback/ui/CPlayPanel.h"

#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinImageControls.h"
#include "skin/CSkinLabel.h"

namespace orvel {

namespace {

struct ButtonSpec {
    const LanguageKey& tip;
    bool repeat;   // held, it repeats
};

constexpr ButtonSpec kButtons[CPlayPanel::kButtonCount] = {
    {texts::kPlay, false},         {texts::kFastPlay, false},  {texts::kBackPlay, false},
    {texts::kFirst, false},        {texts::kPreviousFrame, true}, {texts::kNextFrame, true},
    {texts::kLast, false},         {texts::kStop, false},      {texts::kHourUp, true},
    {texts::kHourDown, true},      {texts::kMinuteUp, true},   {texts::kMinuteDown, true},
    {texts::kChannelUp, true},     {texts::kChannelDown, true},
};

} // namespace

CPlayPanel::CPlayPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data09"), host, parent)
{
    for (int k = 0; k < kButtonCount; ++k) {
        const ButtonSpec& spec = kButtons[k];
        const QString tip = Text(spec.tip);
        m_buttons[static_cast<std::size_t>(k)] = AddButton(k + 1, kFirstCommand + k, tip, tip, false, spec.repeat);
    }
    m_speedList = new CSkinComboBox(this);
    Skin().ComboBox(kSpeedList, m_speedList, kSpeedListCommand, 0);
    for (int s = 1; s <= 10; ++s)
        m_speedList->addItem(Host().VendorCode() == 3 ? Text(texts::kSpeeds[static_cast<std::size_t>(s - 1)])
                                                      : QString::asprintf(s < 10 ? "x %d" : "x%d", s));
    m_speedList->setCurrentIndex(0);
    const int displays[] = {kChannelDisplay, kHourDisplay, kMinuteDisplay, kSecondsDisplay};
    for (std::size_t d = 0; d < m_displays.size(); ++d) {
        m_displays[d] = new CSkinLabel(this);
        Skin().TextLabel(displays[d], m_displays[d]);
    }
    m_dayBar = new CSkinThreeImageControl(this);
    Skin().ThreeImage(kDayBarTrack, kDayBarThumb, kDayBarStrip, m_dayBar);
}

CSkinButton* CPlayPanel::Button(int command) const
{
    const int k = command - kFirstCommand;
    return k >= 0 && k < kButtonCount ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

// Nothing plays continuously yet: there is no play mode to end.
void CPlayPanel::StopPlay() {}

void CPlayPanel::UpdateTimeDisplays() { update(); }

} // namespace orvel
