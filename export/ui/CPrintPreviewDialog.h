#pragma once
// The print preview (skin set Data21): the page as a white sheet of the
// default printer's paper (A4 without a printer), zoom 10 to 20 with panning,
// the layouts 1X2, 2X4 and 4X8, previous and next page, print setup and
// printing with copies and collate. A PDF file is a target like any printer:
// print setup offers it, and without any printer Print asks for a PDF name.

#include <QDialog>
#include <QPoint>
#include <memory>
#include <string>

#include "export/ui/PrintPage.h"
#include "skin/CSkinPanel.h"

class QPrinter;

namespace orvel {

class CSkinButton;

// The sheet: fits the view at zoom 10, grows to 2x at 20 and then pans by dragging.
class CPageView : public QWidget {
    Q_OBJECT
public:
    CPageView(const PrintJob& job, QWidget* parent = nullptr);

    void SetLayout(const PrintLayout& layout, int page);
    void SetZoom(int zoom);
    int ZoomValue() const { return m_zoom; }
    QPoint Pan() const { return m_pan; }
    // The sheet's rectangle in the view at the current zoom and pan.
    QRect Sheet() const;
    void SetSheetEnabled(bool on) { m_sheetEnabled = on; update(); }

signals:
    void ZoomInRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect FitSheet() const;
    void ClampPan();

    const PrintJob& m_job;
    PrintLayout m_layout = kLayout1X2;
    int m_page = 1;
    int m_zoom = 10;
    QPoint m_pan;
    bool m_dragging = false;
    QPoint m_last;
    bool m_sheetEnabled = true;
};

class CPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Item ids of Data21 are in PrintPreviewSkin.h.
    CPrintPreviewDialog(PrintJob job, CPanelHost& host, QWidget* parent = nullptr);
    ~CPrintPreviewDialog() override;

    void SetLayout(const PrintLayout& layout);
    void NextPage();
    void PreviousPage();
    void ZoomIn();
    void ZoomOut();
    // The print setup dialog; a printer chosen there is used by Print.
    void PrintSetup();
    // A printer as print setup would have returned it (tests give a PDF printer).
    void UsePrinter(std::unique_ptr<QPrinter> printer, int copies, bool collate);
    // Prints every page and closes the dialog; false when nothing was printed.
    // Printed into a PDF file, the file gets its manifest beside it.
    bool Print();

    int CurrentPage() const { return m_page; }
    int PageCount() const { return m_job.PageCount(m_layout); }
    const PrintLayout& CurrentLayout() const { return m_layout; }
    CSkinButton* Button(int item) const;
    CPageView* PageView() const { return m_view; }
    const PrintJob& Job() const { return m_job; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Toolbar;
    void Redraw();
    void UpdatePageButtons();
    bool PrintDocument(QPrinter& printer, int copiesInRow);
    bool WritePrintManifest(const std::string& pdf, std::string& error);

    CPanelHost& m_host;
    PrintJob m_job;
    PrintLayout m_layout = kLayout1X2;
    int m_page = 1;
    Toolbar* m_toolbar = nullptr;
    CPageView* m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    int m_copies = 1;
    bool m_collate = false;
};

// The default printer's paper in millimetres (A4 without a printer); false without one.
bool DefaultPaper(QSize& paperMm);

} // namespace orvel
