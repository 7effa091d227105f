#pragma once
// The logo panel (item 1 of the main window, skin set Data05): the logo
// picture; a click on a clickable logo shows the version box.

#include "skin/CSkinPanel.h"

namespace orvel {

class CPictureBox;
class CSettings;

class CLogoPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item { kBackground = 0, kLogo = 1 };
    static constexpr char kLogoFile[] = "logo.bmp";

    CLogoPanel(CPanelHost& host, const CSettings& settings, QWidget* parent = nullptr);

    // Null when the skin has no visible logo item.
    CPictureBox* Logo() const { return m_logo; }
    // " Zeduzo Zirozo Version " and the version text of the settings.
    static QString VersionText(const CSettings& settings);
    // The version box (a message box with an OK button).
    void ShowVersionBox();

private:
    const CSettings& m_settings;
    CPictureBox* m_logo = nullptr;
};

} // namespace orvel
