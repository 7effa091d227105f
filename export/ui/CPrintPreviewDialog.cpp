/*
 * Previews the print job as paper sheets and prints it. CPageView draws one page of the current
 * layout on a sheet fitted to its area, zoomed from 1.0 to 2.0 in tenths and panned by dragging; a
 * click at the smallest zoom asks the dialog to zoom in. The frameless dialog lays a skinned
 * toolbar panel under the page view, wires its buttons to paging, zoom, layout, setup and
 * printing, and keeps their enabled and lit states in step. Print picks a printer or a PDF file,
 * repeats pages or whole runs for copies, and after a PDF taken from an open backup writes a
 * manifest for it.
 */
#include "export/ui/CPrintPreviewDialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWindow>

#include "data/CBackupMgr.h"
#include "data/CSourceReadLog.h"
#include "export/ExportManifest.h"
#include "export/ui/PictureReads.h"
#include "export/ui/PrintPreviewSkin.h"
#include "skin/CLanguage.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"

namespace orvel {

namespace pp = print_preview_skin;

namespace {

QString Text(const LanguageKey& key) { return QString::fromStdString(CLanguage::Text(key)); }

// Page view zoom in tenths: 10, 12, 14, 16, 18 or 20, one step per zoom click.
constexpr int kZoomMin = 10;
constexpr int kZoomMax = 20;
constexpr int kZoomStep = 2;

} // namespace

bool DefaultPaper(QSize& paperMm)
{
    // The 210 x 297 mm sheet stays when there is no default printer, and the false result greys
    // the preview sheet. A printer's size is truncated to whole millimetres and used only when
    // both sides reach 1 mm.
    paperMm = QSize(210, 297);
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return false;
    const QSizeF mm = printer.defaultPageSize().size(QPageSize::Millimeter);
    if (mm.width() >= 1 && mm.height() >= 1)
        paperMm = QSize(static_cast<int>(mm.width()), static_cast<int>(mm.height()));
    return true;
}

// ---- the page view ----

CPageView::CPageView(const PrintJob& job, QWidget* parent) : QWidget(parent), m_job(job)
{
    setObjectName(QStringLiteral("PageView"));
    setCursor(Qt::PointingHandCursor);
}

void CPageView::SetLayout(const PrintLayout& layout, int page)
{
    m_layout = layout;
    m_page = page;
    update();
}

void CPageView::SetZoom(int zoom)
{
    m_zoom = zoom;
    m_pan = QPoint();
    setCursor(zoom == kZoomMin ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    update();
}

QRect CPageView::FitSheet() const
{
    // The sheet keeps the paper's aspect inside a 4-pixel margin, compared in hundredths. A 400 x
    // 300 view leaves 392 x 292; for 210 x 297 mm paper the aspect 70 is below 134, so the height
    // limits and the sheet is 206 x 292.
    const int w = width() - 8, h = height() - 8;
    const int pw = m_job.paperMm.width(), ph = m_job.paperMm.height();
    if (w <= 0 || h <= 0)
        return {};
    const int aspect = pw * 100 / ph;
    if (w * 100 / h < aspect)
        return QRect(0, 0, w, ph * w / pw);
    return QRect(0, 0, pw * h / ph, h);
}

QRect CPageView::Sheet() const
{
    QRect sheet = FitSheet();
    const int w = width() - 8, h = height() - 8;
    // At zoom 10 the sheet is centred and the pan ignored.
    if (m_zoom == kZoomMin) {
        sheet.moveTo((w - sheet.width()) / 2 + 4, (h - sheet.height()) / 2 + 4);
        return sheet;
    }
    // On each axis where the scaled sheet still fits it is centred; otherwise it starts at the
    // margin plus the pan. At zoom 20 a 206 x 292 sheet becomes 412 x 584, so in a 392 x 292 area
    // both axes follow the pan.
    sheet.setSize(sheet.size() * m_zoom / 10);
    const int x = sheet.width() < w ? (w - sheet.width()) / 2 + 4 : 4 + m_pan.x();
    const int y = sheet.height() < h ? (h - sheet.height()) / 2 + 4 : 4 + m_pan.y();
    sheet.moveTo(x, y);
    return sheet;
}

void CPageView::ClampPan()
{
    const QRect sheet = Sheet();
    // The sheet may move left or up until its far edge reaches the view's.
    const int minX = std::min(0, width() - sheet.width() - 8);
    const int minY = std::min(0, height() - sheet.height() - 8);
    m_pan.setX(std::clamp(m_pan.x(), minX, 0));
    m_pan.setY(std::clamp(m_pan.y(), minY, 0));
}

void CPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x3a, 0x3f, 0x47));
    const QRect sheet = Sheet();
    painter.fillRect(sheet, m_sheetEnabled ? Qt::white : QColor(0xc8, 0xc8, 0xc8));
    painter.setPen(Qt::black);
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawPrintPage(painter, sheet, m_job, m_layout, m_page);
}

void CPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The dialog's ZoomIn answers this, so the zoom buttons update just as for a button click.
    if (m_zoom == kZoomMin) {
        emit ZoomInRequested();
        return;
    }
    m_dragging = true;
    m_last = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void CPageView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button alone is held, and the pan is clamped after every step.
    if (!m_dragging || event->buttons() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pan += pos - m_last;
    m_last = pos;
    ClampPan();
    update();
}

void CPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

// ---- the dialog ----

class CPrintPreviewDialog::Toolbar : public CSkinPanel {
public:
    Toolbar(CPanelHost& host, QWidget* parent) : CSkinPanel(QStringLiteral("Data21"), host, parent)
    {
        const struct {
            int item;
            int command;
            const LanguageKey& tip;
        } kButtons[] = {
            {pp::kPrint, 1108, texts::kPreviewPrint},       {pp::kPrintSetup, 1190, texts::kPreviewPrintSetup},
            {pp::kPrevious, 1127, texts::kPreviewPrevious}, {pp::kNext, 1139, texts::kPreviewNext},
            {pp::kZoomIn, 1172, texts::kPreviewZoomIn},     {pp::kZoomOut, 1181, texts::kPreviewZoomOut},
            {pp::kLayout1X2, 1002, texts::kPreview1X2},     {pp::kLayout2X4, 1006, texts::kPreview2X4},
            {pp::kLayout4X8, 1010, texts::kPreview4X8},     {pp::kClose, 1189, texts::kPreviewClose},
        };
        for (const auto& b : kButtons) {
            const bool layout = b.item >= pp::kLayout1X2 && b.item <= pp::kLayout4X8;
            buttons[b.item] = AddButton(b.item, b.command, Text(b.tip), Text(b.tip), layout);
        }
    }
    CSkinButton* buttons[pp::kClose + 1] = {};

protected:
    // The top strip moves the dialog.
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only presses in the top 54 pixels drag. The platform's own window move is tried first;
        // when it is refused the move is tracked by hand in global coordinates, which stay valid
        // while the window itself moves.
        if (event->button() != Qt::LeftButton || event->position().y() >= kDragStrip)
            return;
        QWidget* dialog = window();
        if (dialog->windowHandle() && dialog->windowHandle()->startSystemMove())
            return;
        m_dragging = true;
        m_last = event->globalPosition().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging || event->buttons() != Qt::LeftButton)
            return;
        const QPoint cursor = event->globalPosition().toPoint();
        window()->move(window()->pos() + cursor - m_last);
        m_last = cursor;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
    }

private:
    static constexpr int kDragStrip = 54;
    bool m_dragging = false;
    QPoint m_last;
};

CPrintPreviewDialog::CPrintPreviewDialog(PrintJob job, CPanelHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_host(host), m_job(std::move(job))
{
    setWindowTitle(QStringLiteral("Print preview"));
    resize(799, 600);
    // DefaultPaper overwrites the job's paper size before the page view is made, so preview and
    // printing use the same size.
    const bool printer = DefaultPaper(m_job.paperMm);
    m_toolbar = new Toolbar(host, this);
    // The toolbar panel covers the whole dialog as its background; the page view sits over it, 7
    // pixels in from the sides and bottom and 60 from the top, below the 54-pixel drag strip.
    m_toolbar->setGeometry(0, 0, 799, 600);
    m_view = new CPageView(m_job, this);
    m_view->SetSheetEnabled(printer);
    m_view->setGeometry(7, 60, width() - 14, height() - 67);
    connect(m_view, &CPageView::ZoomInRequested, this, &CPrintPreviewDialog::ZoomIn);
    auto connectButton = [this](int item, auto slot) {
        connect(m_toolbar->buttons[item], &CSkinButton::Command, this, slot);
    };
    connectButton(pp::kPrint, [this] { Print(); });
    connectButton(pp::kPrintSetup, [this] { PrintSetup(); });
    connectButton(pp::kPrevious, [this] { PreviousPage(); });
    connectButton(pp::kNext, [this] { NextPage(); });
    connectButton(pp::kZoomIn, [this] { ZoomIn(); });
    connectButton(pp::kZoomOut, [this] { ZoomOut(); });
    connectButton(pp::kLayout1X2, [this] { SetLayout(kLayout1X2); });
    connectButton(pp::kLayout2X4, [this] { SetLayout(kLayout2X4); });
    connectButton(pp::kLayout4X8, [this] { SetLayout(kLayout4X8); });
    connectButton(pp::kClose, [this] { reject(); });
    Button(pp::kZoomIn)->setEnabled(true);
    Button(pp::kZoomOut)->setEnabled(false);
    // Runs last: it lights a layout button and calls Redraw, which needs the view and every button
    // in place.
    SetLayout(kLayout1X2);
}

CPrintPreviewDialog::~CPrintPreviewDialog() = default;

CSkinButton* CPrintPreviewDialog::Button(int item) const
{
    return item >= 0 && item <= pp::kClose ? m_toolbar->buttons[item] : nullptr;
}

void CPrintPreviewDialog::resizeEvent(QResizeEvent*)
{
    m_toolbar->setGeometry(0, 0, width(), height());
    m_view->setGeometry(7, 60, width() - 14, height() - 67);
}

void CPrintPreviewDialog::SetLayout(const PrintLayout& layout)
{
    m_layout = layout;
    // Layouts are compared by pictures per page, so whichever preset matches is lit.
    Button(pp::kLayout1X2)->SetLit(layout.PerPage() == kLayout1X2.PerPage());
    Button(pp::kLayout2X4)->SetLit(layout.PerPage() == kLayout2X4.PerPage());
    Button(pp::kLayout4X8)->SetLit(layout.PerPage() == kLayout4X8.PerPage());
    // The page count depends on the layout, so the view returns to page 1.
    m_page = 1;
    Redraw();
}

void CPrintPreviewDialog::UpdatePageButtons()
{
    Button(pp::kPrevious)->setEnabled(m_page > 1);
    Button(pp::kNext)->setEnabled(m_page < PageCount());
}

void CPrintPreviewDialog::Redraw()
{
    UpdatePageButtons();
    m_view->SetLayout(m_layout, m_page);
}

void CPrintPreviewDialog::NextPage()
{
    if (m_page < PageCount()) {
        ++m_page;
        Redraw();
    }
}

void CPrintPreviewDialog::PreviousPage()
{
    if (m_page > 1) {
        --m_page;
        Redraw();
    }
}

void CPrintPreviewDialog::ZoomIn()
{
    if (m_view->ZoomValue() >= kZoomMax)
        return;
    // From 18 a click reaches 20, after which zoom in stays disabled until zoom out is used.
    m_view->SetZoom(m_view->ZoomValue() + kZoomStep);
    Button(pp::kZoomOut)->setEnabled(true);
    Button(pp::kZoomIn)->setEnabled(m_view->ZoomValue() < kZoomMax);
}

void CPrintPreviewDialog::ZoomOut()
{
    if (m_view->ZoomValue() <= kZoomMin)
        return;
    m_view->SetZoom(m_view->ZoomValue() - kZoomStep);
    Button(pp::kZoomIn)->setEnabled(true);
    Button(pp::kZoomOut)->setEnabled(m_view->ZoomValue() > kZoomMin);
}

void CPrintPreviewDialog::PrintSetup()
{
    // A fresh printer starts from the current copy count; cancelling the dialog keeps the printer
    // chosen before.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCopyCount(m_copies);
    QPrintDialog dialog(printer.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // Printing to a PDF file stays offered: many users have no printer.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Copies and collation are read here because UsePrinter resets the printer's own count to 1.
    const int copies = printer->copyCount();
    const bool collate = printer->collateCopies();
    UsePrinter(std::move(printer), copies, collate);
}

void CPrintPreviewDialog::UsePrinter(std::unique_ptr<QPrinter> printer, int copies, bool collate)
{
    m_printer = std::move(printer);
    m_copies = std::max(1, copies);
    m_collate = collate;
    // The document's copies are ours: one printed page each.
    m_printer->setCopyCount(1);
}

bool CPrintPreviewDialog::PrintDocument(QPrinter& printer, int copiesInRow)
{
    printer.setDocName(QStringLiteral("DVR : Printing"));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Drawing uses the device area bounded by the full paper rectangle. With 600 dpi and 210 mm
    // paper the width is 600 x 2100 / 270 = 4666.
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // Device area: dots per inch x tenths of a millimetre / 270.
    const QSize device(printer.logicalDpiX() * m_job.paperMm.width() * 10 / 270,
                       printer.logicalDpiY() * m_job.paperMm.height() * 10 / 270);
    const QSize area = device.boundedTo(paper.size());
    bool first = true;
    // Each page is repeated copiesInRow times before the next: 2 copies of 3 pages go 1, 1, 2, 2,
    // 3, 3. A new page starts before every sheet but the first, and a failure there returns false.
    for (int page = 1; page <= PageCount(); ++page) {
        for (int copy = 0; copy < copiesInRow; ++copy) {
            if (!first && !printer.newPage())
                return false;
            first = false;
            DrawPrintPage(painter, QRect(QPoint(0, 0), area), m_job, m_layout, page);
        }
    }
    return painter.end();
}

bool CPrintPreviewDialog::Print()
{
    // A one-page job has nothing to page through, so both page buttons go off.
    if (PageCount() == 1) {
        Button(pp::kNext)->setEnabled(false);
        Button(pp::kPrevious)->setEnabled(false);
    }
    // A printer from Print Setup is used as chosen; otherwise the default printer, and without one
    // a warning and a PDF file named by the user. Cancelling that file choice returns false with
    // the dialog still open.
    if (!m_printer) {
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        } else {
            QMessageBox::warning(this, QStringLiteral("Print"), Text(texts::kPrinterError));
            // No printer: a PDF file instead of nothing.
            const QString pdf = QFileDialog::getSaveFileName(this, QStringLiteral("Print to PDF file"),
                                                             QStringLiteral("pictures.pdf"),
                                                             QStringLiteral("PDF Files (*.pdf)"));
            if (pdf.isEmpty())
                return false;
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(pdf);
        }
    }
    // The job's paper size is set on whichever printer or PDF is used.
    m_printer->setPageSize(QPageSize(QSizeF(m_job.paperMm), QPageSize::Millimeter));
    // Collated copies print the whole document once per copy; uncollated copies print it once with
    // each page repeated. For 3 copies of pages 1 and 2: collated gives 1, 2 three times,
    // uncollated gives 1, 1, 1, 2, 2, 2.
    const int runs = m_collate ? m_copies : 1;
    const int inRow = m_collate ? 1 : m_copies;
    const std::string pdf = m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName().toStdString()
                                                                                : std::string();
    // A manifest of the file being replaced must not outlive it.
    if (!pdf.empty())
        RemoveManifest(pdf);
    bool ok = true;
    // One message follows each run, and the first failed run stops the rest.
    for (int run = 0; run < runs && ok; ++run) {
        ok = PrintDocument(*m_printer, inRow);
        QMessageBox::information(this, QStringLiteral("Print"),
                                 ok ? Text(texts::kCompletePrint) : Text(texts::kPrinterError));
    }
    // The manifest is written only when every run succeeded and the output is a PDF file.
    std::string error;
    // Pictures come from an open backup; a job without one has no source to name.
    if (ok && !pdf.empty() && !m_host.Backup().Folder().empty() && !WritePrintManifest(pdf, error))
        QMessageBox::warning(this, QStringLiteral("Print"),
                             QStringLiteral("The PDF file is written, but its manifest could not be: ") +
                                 QString::fromStdString(error));
    // The dialog closes after any attempt that reached a printer, whether or not printing
    // succeeded; the result goes to the caller.
    accept();
    return ok;
}

// What was printed (the marked pictures of one channel), the blocks of the
// backup they were decoded from, and the PDF's SHA-256.
bool CPrintPreviewDialog::WritePrintManifest(const std::string& pdf, std::string& error)
{
    CBackupMgr& mgr = m_host.Backup();
    CSourceReadLog reads;
    std::int64_t first = 0, last = 0;
    for (const PrintPicture& p : m_job.pictures) {
        // Picture times become milliseconds: 1000 s and 250 ms give 1000250. Each picture's reads
        // of backup blocks are logged for the job's channel.
        const std::int64_t ms = p.time * 1000 + p.milliseconds;
        NotePictureReads(mgr, m_job.channel, ms, reads);
        // first is 0 until a time is seen, then the smallest time; last is the largest.
        first = first == 0 ? ms : std::min(first, ms);
        last = std::max(last, ms);
    }
    ManifestRequest request;
    request.kind = "print";
    request.format = "pdf";
    request.channel = m_job.channel;
    request.cameraName = mgr.CameraNames().Name(m_job.channel);
    request.startTime = first / 1000;
    ExportManifest manifest;
    // WriteManifest runs only when BeginManifest succeeds; either step reports its failure through
    // error.
    return BeginManifest(manifest, "OrvelBackupView", mgr.Folder(), request, reads, first, last, error) &&
           WriteManifest(manifest, pdf, error);
}

} // namespace orvel
