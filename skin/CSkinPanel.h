#pragma once
// The base of every panel: a child window that loads its own skin set when it
// is made, draws the set's background picture and keeps a tool tip for its
// controls. The main window tells each panel the view mode.

#include <QString>
#include <QWidget>

#include "skin/LanguageKeys.h"

#include "skin/CSkin.h"
#include "skin/CSkinToolTip.h"

namespace orvel {

class CPanelHost;
class CSkinButton;

class CSkinPanel : public QWidget {
    Q_OBJECT
public:
    // Loads setName; the picture of backgroundId is the background.
    CSkinPanel(const QString& setName, CPanelHost& host, QWidget* parent = nullptr, int backgroundId = 0);

    CSkin& Skin() { return m_skin; }
    const CSkin& Skin() const { return m_skin; }
    CPanelHost& Host() const { return m_host; }
    CSkinToolTip& ToolTip() { return *m_toolTip; }
    const SkinPicture& Background() const { return m_background; }

    // The view mode the main window gave the panel last (0 before the first).
    int ViewMode() const { return m_viewMode; }
    virtual void OnViewMode(int mode) { m_viewMode = mode; }

    // A language text (a tool tip or a label).
    static QString Text(const LanguageKey& key);

protected:
    // Creates a button from its item with the tool tip text (none when empty).
    CSkinButton* AddButton(int itemId, int controlId, const QString& caption, const QString& tip, bool toggle = false,
                           bool repeat = false);

    void paintEvent(QPaintEvent* event) override;

private:
    CPanelHost& m_host;
    CSkin m_skin;
    SkinPicture m_background;
    CSkinToolTip* m_toolTip;
    int m_viewMode = 0;
};

} // namespace orvel
