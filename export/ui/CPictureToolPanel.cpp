#include "export/ui/CPictureToolPanel.h"

#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"

namespace orvel {

namespace {

struct ButtonSpec {
    int item;
    const LanguageKey& tip;
    bool toggle;   // two states
};

constexpr ButtonSpec kButtons[] = {
    {CPictureToolPanel::kBrightnessUp, texts::kBrightnessUp, false},
    {CPictureToolPanel::kBrightnessDown, texts::kBrightnessDown, false},
    {CPictureToolPanel::kContrastUp, texts::kContrastUp, false},
    {CPictureToolPanel::kContrastDown, texts::kContrastDown, false},
    {CPictureToolPanel::kZoom, texts::kZoom, true},
    {CPictureToolPanel::kPan, texts::kPan, true},
    {CPictureToolPanel::kFilter, texts::kFilter, false},
    {CPictureToolPanel::kPreview, texts::kPreview, false},
    {CPictureToolPanel::kPrint, texts::kPrint, false},
    {CPictureToolPanel::kThumbnail, texts::kThumbnail, true},
    {CPictureToolPanel::kSave, texts::kSave, false},
    {CPictureToolPanel::kAvi, texts::kAvi, false},
};

} // namespace

CPictureToolPanel::CPictureToolPanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data02"), host, parent)
{
    for (const ButtonSpec& spec : kButtons) {
        const QString tip = Text(spec.tip);
        m_buttons[spec.item] = AddButton(spec.item, kFirstCommand + spec.item - 1, tip, tip, spec.toggle);
    }
    m_brightness = new CSkinLabel(this);
    Skin().TextLabel(kBrightnessLevel, m_brightness);
    m_contrast = new CSkinLabel(this);
    Skin().TextLabel(kContrastLevel, m_contrast);
}

CSkinButton* CPictureToolPanel::Button(int item) const
{
    return item >= 0 && item <= kAvi ? m_buttons[item] : nullptr;
}

} // namespace orvel
