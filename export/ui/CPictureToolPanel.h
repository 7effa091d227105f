#pragma once
// The picture tool panel (item 7 of the main window, shown in picture mode,
// skin set Data02): brightness and contrast steps with their levels, zoom,
// pan, filter, thumbnails, preview, print, save and AVI.

#include "skin/CSkinPanel.h"

namespace orvel {

class CSkinButton;
class CSkinLabel;

class CPictureToolPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item {
        kBackground = 0,
        kBrightnessUp = 1,
        kBrightnessDown = 2,
        kContrastUp = 3,
        kContrastDown = 4,
        kZoom = 5,
        kPan = 6,
        kFilter = 7,
        kPreview = 8,
        kPrint = 9,
        kThumbnail = 10,
        kSave = 12,
        kAvi = 13,
        kBrightnessLevel = 14,
        kContrastLevel = 15,
    };
    // The command of a button item is kFirstCommand + item - 1 (1031 to 1043).
    static constexpr int kFirstCommand = 1031;

    explicit CPictureToolPanel(CPanelHost& host, QWidget* parent = nullptr);

    CSkinButton* Button(int item) const;
    CSkinLabel* BrightnessLevel() const { return m_brightness; }
    CSkinLabel* ContrastLevel() const { return m_contrast; }

private:
    CSkinButton* m_buttons[kAvi + 1] = {};
    CSkinLabel* m_brightness = nullptr;
    CSkinLabel* m_contrast = nullptr;
};

} // namespace orvel
