#include "search_ui/CSearchPanel.h"

#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

namespace {

struct ButtonSpec {
    const LanguageKey& tip;
    bool toggle;
};

constexpr ButtonSpec kButtons[CSearchPanel::kDaylight] = {
    {texts::kYearDown, false},  {texts::kYearUp, false},          {texts::kMonthDown, false},
    {texts::kMonthUp, false},   {texts::kSelectFolderTip, false}, {texts::kDetailSearch, false},
    {texts::kDaylight, true},
};

} // namespace

CSearchPanel::CSearchPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data03"), host, parent)
{
    for (int item = kYearDown; item <= kDaylight; ++item) {
        const ButtonSpec& spec = kButtons[item - 1];
        const QString tip = Text(spec.tip);
        m_buttons[item - 1] = AddButton(item, kFirstCommand + item - 1, tip, tip, spec.toggle);
    }
    connect(Button(kSelectFolder), &CSkinButton::Command, this, [this] { Host().OpenBackupFolder(); });
}

CSkinButton* CSearchPanel::Button(int item) const
{
    return item >= kYearDown && item <= kDaylight ? m_buttons[item - 1] : nullptr;
}

void CSearchPanel::SetPictureModeEnabled(bool enable) { Button(kDetailSearch)->setEnabled(enable); }

} // namespace orvel
