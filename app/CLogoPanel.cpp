/*
 * Builds the logo panel from skin set Data05: a picture box loaded from logo.bmp in the resource
 * folder, whose click opens the version box. The version text is read from the settings anew each
 * time the box opens.
 */
#include "app/CLogoPanel.h"

#include <QMessageBox>

#include "app/CSettings.h"
#include "skin/CPictureBox.h"
#include "skin/CResourceDir.h"

namespace orvel {

CLogoPanel::CLogoPanel(CPanelHost& host, const CSettings& settings, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data05"), host, parent), m_settings(settings)
{
    auto* logo = new CPictureBox(this);
    const QString path = QString::fromStdString(CResourceDir::Get() + "/" + kLogoFile);
    // When the skin does not place the logo, the unused picture box is deleted and m_logo stays
    // null, so no click handler is ever connected.
    if (!Skin().PictureBox(kLogo, logo, path)) {
        delete logo;
        return;
    }
    m_logo = logo;
    connect(m_logo, &CPictureBox::Clicked, this, &CLogoPanel::ShowVersionBox);
}

QString CLogoPanel::VersionText(const CSettings& settings)
{
    return QStringLiteral(" Zeduzo Zirozo Version ") + QString::fromStdString(settings.ReadVersion());
}

void CLogoPanel::ShowVersionBox()
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Version Info"), VersionText(m_settings),
                                QMessageBox::Ok, this);
    // The box deletes itself once closed; open() shows it window-modal and returns at once, so the
    // panel does not block.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace orvel
