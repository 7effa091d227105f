#include "playback/ui/CLayoutPanel.h"

#include "skin/CPanelHost.h"

namespace orvel {

namespace {

struct ButtonSpec {
    const char* name;
    const LanguageKey* tip;   // none for the sequence and full-screen buttons
};

constexpr ButtonSpec kButtons[CLayoutPanel::kButtonCount] = {
    {"1X1", &texts::kLayout1X1},   {"2X2", &texts::kLayout2X2},   {"3X3", &texts::kLayout3X3},
    {"4X4", &texts::kLayout4X4},   {"Popup", &texts::kPopup},     {"1P5", &texts::kLayout1P5},
    {"1P7", &texts::kLayout1P7},   {"1P9", &texts::kLayout1P9},   {"1P12", &texts::kLayout1P12},
    {"1P16", &texts::kLayout1P16}, {"Sequence", nullptr},         {"Full", nullptr},
    {"2X2A", &texts::kLayout2X2A}, {"2X2B", &texts::kLayout2X2B}, {"2X2C", &texts::kLayout2X2C},
    {"2X2D", &texts::kLayout2X2D}, {"3X3A", &texts::kLayout3X3A}, {"3X3B", &texts::kLayout3X3B},
};

} // namespace

CLayoutPanel::CLayoutPanel(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data06"), host, parent)
{
    for (int k = 0; k < kButtonCount; ++k) {
        const int command = kFirstCommand + k;
        if (command >= kVendorButtonsFrom && Host().VendorCode() != 3)
            continue;
        const ButtonSpec& spec = kButtons[k];
        const QString tip = spec.tip ? Text(*spec.tip) : QString();
        m_buttons[static_cast<std::size_t>(k)] = AddButton(k + 1, command, QString::fromLatin1(spec.name), tip);
    }
}

CSkinButton* CLayoutPanel::Button(int command) const
{
    const int k = command - kFirstCommand;
    return k >= 0 && k < kButtonCount ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

int CLayoutPanel::ButtonCount() const
{
    int n = 0;
    for (CSkinButton* button : m_buttons)
        n += button != nullptr;
    return n;
}

} // namespace orvel
