/*
 * Base panel that loads its named skin set at construction, takes the picture of the chosen item
 * as its background and paints it. Buttons added through AddButton are built from skin items and
 * registered with the panel's own tool tip.
 */
#include "skin/CSkinPanel.h"

#include <QPainter>

#include "skin/CLanguage.h"
#include "skin/CSkinButton.h"

namespace orvel {

CSkinPanel::CSkinPanel(const QString& setName, CPanelHost& host, QWidget* parent, int backgroundId)
    : QWidget(parent), m_host(host)
{
    setObjectName(setName);
    // The set must be loaded before the background picture can be looked up in it.
    m_skin.Load(setName, this);
    m_background = m_skin.Picture(backgroundId);
    // The tool tip is parented to the panel, so Qt deletes it along with the panel.
    m_toolTip = new CSkinToolTip(this);
}

QString CSkinPanel::Text(const LanguageKey& key) { return QString::fromStdString(CLanguage::Text(key)); }

CSkinButton* CSkinPanel::AddButton(int itemId, int controlId, const QString& caption, const QString& tip, bool toggle,
                                   bool repeat)
{
    auto* button = new CSkinButton(this);
    m_skin.Button(itemId, caption, toggle, repeat, button, controlId);
    // A button with an empty tip text gets no tool, so no tip ever shows for it.
    if (!tip.isEmpty())
        m_toolTip->AddTool(button, tip, {}, controlId);
    return button;
}

void CSkinPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Draw(painter);
}

} // namespace orvel
