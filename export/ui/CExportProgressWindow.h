#pragma once
// The progress window of saving stills and of an AVI export: the text bar
// ("Save BMP/JPG File...  33%") and, for an export, a button that ends it
// early (closing the window ends the dialog: its finished signal).

#include <QDialog>

namespace orvel {

class CTextProgress;

class CExportProgressWindow : public QDialog {
    Q_OBJECT
public:
    // stopText: the caption of the stop button; none when empty.
    CExportProgressWindow(QWidget* owner, const QString& title, const QString& stopText = {});

    void Begin(const QString& text, int range);
    CTextProgress* Bar() const { return m_bar; }

private:
    CTextProgress* m_bar = nullptr;
};

} // namespace orvel
