#include "export/ui/CPictureToolPanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <optional>

#include "data/CBackupMgr.h"
#include "data/CSourceReadLog.h"
#include "data/LocalTime.h"
#include "export/ui/CAviExportDialog.h"
#include "export/ui/CAviExportJob.h"
#include "export/ui/CExportProgressWindow.h"
#include "export/ui/CPictureView.h"
#include "export/ui/CPrintPreviewDialog.h"
#include "export/ui/PictureReads.h"
#include "export/ui/StillFileNames.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CPlayPanel.h"
#include "skin/CLanguage.h"
#include "skin/CPanelHost.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CTextProgress.h"
#include "skin/CWaitCursor.h"

namespace orvel {

namespace {

// The main window's item of the play control panel.
constexpr int kPlayPanelItem = 5;

struct ButtonEntry {
    int item;
    const LanguageKey& tip;
    bool toggle;   // two states
};

constexpr ButtonEntry kButtons[] = {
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

QString Language(const LanguageKey& key) { return QString::fromStdString(CLanguage::Text(key)); }

const QString kCaption = QStringLiteral("Zeduzo Zirozo ");

} // namespace

CPictureToolPanel::CPictureToolPanel(CPanelHost& host, QWidget* parent)
    : CSkinPanel(QStringLiteral("Data02"), host, parent)
{
    for (const ButtonEntry& entry : kButtons) {
        const QString tip = Text(entry.tip);
        m_buttons[entry.item] = AddButton(entry.item, kFirstCommand + entry.item - 1, tip, tip, entry.toggle);
        connect(m_buttons[entry.item], &CSkinButton::Command, this, &CPictureToolPanel::OnCommand);
    }
    m_brightnessLabel = new CSkinLabel(this);
    Skin().TextLabel(kBrightnessLevel, m_brightnessLabel);
    m_contrastLabel = new CSkinLabel(this);
    Skin().TextLabel(kContrastLevel, m_contrastLabel);
    // The strip is on when picture mode starts.
    m_buttons[kThumbnail]->SetLit(true);
    ShowLevels();
}

CPictureToolPanel::~CPictureToolPanel() = default;

void CPictureToolPanel::SetPictureView(CPictureView* view)
{
    m_view = view;
    // The thumbnail button shows whether the strip is on.
    connect(view, &CPictureView::StripShown, m_buttons[kThumbnail], &CSkinButton::SetLit);
}

CSkinButton* CPictureToolPanel::Button(int item) const
{
    return item >= 0 && item <= kAvi ? m_buttons[item] : nullptr;
}

int CPictureToolPanel::StepLevel(int level, int step)
{
    level += step;
    if (level > 255)
        return 0;
    if (level < 0)
        return 255;
    return level;
}

bool CPictureToolPanel::Stopped() const
{
    auto* play = qobject_cast<CPlayPanel*>(Host().Panel(kPlayPanelItem));
    return !play || play->IsStopped();
}

bool CPictureToolPanel::BackupOpen() const { return Host().Backup().IsOpen(); }

int CPictureToolPanel::MarkedCount() const
{
    return m_view ? static_cast<int>(m_view->Strip().Marked().size()) : 0;
}

bool CPictureToolPanel::NeedMarked()
{
    if (MarkedCount() > 0)
        return true;
    QMessageBox::information(this, kCaption, Language(texts::kSelectImage));
    return false;
}

void CPictureToolPanel::ShowLevels()
{
    // Vendor 3 shows no levels.
    const bool show = Host().VendorCode() != 3;
    m_brightnessLabel->setVisible(show && !m_brightnessLabel->geometry().isEmpty());
    m_contrastLabel->setVisible(show && !m_contrastLabel->geometry().isEmpty());
    m_brightnessLabel->SetText(show ? QString::asprintf("%.3d", m_brightness) : QString());
    m_contrastLabel->SetText(show ? QString::asprintf("%.3d", m_contrast) : QString());
}

void CPictureToolPanel::Adjust()
{
    ShowLevels();
    if (m_view && Stopped())
        m_view->ApplyAdjustment(m_brightness, m_contrast);
}

void CPictureToolPanel::OnCommand(int controlId)
{
    switch (controlId - kFirstCommand + 1) {
    case kBrightnessUp: m_brightness = StepLevel(m_brightness, kLevelStep); Adjust(); break;
    case kBrightnessDown: m_brightness = StepLevel(m_brightness, -kLevelStep); Adjust(); break;
    case kContrastUp: m_contrast = StepLevel(m_contrast, kLevelStep); Adjust(); break;
    case kContrastDown: m_contrast = StepLevel(m_contrast, -kLevelStep); Adjust(); break;
    case kZoom:
        // The toggle flipped the button already; zoom and pan exclude each other.
        m_buttons[kPan]->SetLit(false);
        if (m_view)
            m_view->SetMouseTool(m_buttons[kZoom]->IsLit() ? CPictureView::kToolZoom : CPictureView::kToolNone);
        break;
    case kPan:
        m_buttons[kZoom]->SetLit(false);
        if (m_view)
            m_view->SetMouseTool(m_buttons[kPan]->IsLit() ? CPictureView::kToolPan : CPictureView::kToolNone);
        break;
    case kFilter:
        if (m_view && Stopped())
            m_view->ApplyFilter();
        break;
    case kThumbnail:
        if (m_view)
            m_view->SetThumbnailStrip(m_buttons[kThumbnail]->IsLit());
        break;
    case kPreview: PreviewCommand(); break;
    case kPrint: PrintCommand(); break;
    case kSave: SaveCommand(); break;
    case kAvi: AviCommand(); break;
    default: break;
    }
}

void CPictureToolPanel::SaveCommand()
{
    if (!Stopped() || !NeedMarked() || !BackupOpen())
        return;
    const std::vector<int> marked = m_view->Strip().Marked();
    const int count = static_cast<int>(marked.size());
    QMessageBox::information(this, kCaption, QStringLiteral("You select %1 images").arg(count));

    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("JPEG Files (*.jpg)")});
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.selectFile(QStringLiteral("default"));
    // A name typed without an extension takes the chosen filter's.
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter.contains(QLatin1String("jpg")) ? QStringLiteral("jpg") : QStringLiteral("bmp"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().front();
    const QString extension = QFileInfo(chosen).suffix();
    const std::optional<SnapshotFormat> format = StillFormat(extension);

    // The wait cursor while the files are written, not over the dialogs a person answers.
    std::optional<CWaitCursor> wait(std::in_place);
    CExportProgressWindow progress(window(), QStringLiteral("Save"));
    progress.Begin(QStringLiteral("Save BMP/JPG File..."), count);
    const std::string camera = Host().Backup().CameraNames().Name(m_view->Channel());
    for (int n : marked) {
        QThread::msleep(10);
        if (!format) {
            progress.hide();
            wait.reset();
            QMessageBox::warning(this, kCaption, QStringLiteral("Unsupported File Format!!"));
            return;
        }
        const StripPicture& picture = m_view->Strip().Picture(n);
        const std::vector<std::uint8_t> pixels = BgrBottomUp(picture.shown);
        SnapshotInput in;
        in.pixels = pixels;
        in.width = picture.shown.width();
        in.height = picture.shown.height();
        in.cameraName = camera;
        in.time = picture.record.time;
        in.milliseconds = picture.record.milliseconds;
        CSourceReadLog reads;
        NotePictureReads(Host().Backup(), m_view->Channel(), picture.record.PositionMs(), reads);
        SnapshotSource source;
        source.backupFolder = Host().Backup().Folder();
        source.channel = m_view->Channel();
        source.requestedTime = picture.record.time;
        source.reads = &reads;
        in.source = &source;
        const QString target = StillTarget(chosen, extension);
        const SnapshotResult result = m_saver.Save(in, target.toStdString(), *format);
        if (!result.Ok()) {
            progress.hide();
            wait.reset();
            // A still saved without its manifest is named, so the user knows it stays.
            const std::string text = result.error == SnapshotError::ManifestFailed
                                         ? QFileInfo(QString::fromStdString(result.path)).fileName().toStdString() +
                                               " is saved, but " + result.detail
                                         : result.message.empty() ? result.detail : result.message;
            QMessageBox::warning(this, kCaption, QString::fromStdString(text));
            return;
        }
        progress.Bar()->StepIt();
        progress.Bar()->repaint();
    }
}

PrintJob CPictureToolPanel::MakePrintJob() const
{
    PrintJob job;
    for (int n : m_view->Strip().Marked())
        job.pictures.push_back(PreparePrintPicture(m_view->Strip().Picture(n)));
    job.channel = m_view->Channel();
    job.cameraName = QString::fromStdString(Host().Backup().CameraNames().Name(m_view->Channel()));
    job.footer = PrintFooter();
    return job;
}

void CPictureToolPanel::PreviewCommand()
{
    if (!NeedMarked() || !Stopped())
        return;
    CPrintPreviewDialog preview(MakePrintJob(), Host(), window());
    preview.exec();
}

void CPictureToolPanel::PrintCommand()
{
    if (!BackupOpen() || !NeedMarked())
        return;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Warnning"),
        QStringLiteral("You select %1 images. Do you really want to print images?").arg(MarkedCount()),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok || !Stopped())
        return;
    CPrintPreviewDialog preview(MakePrintJob(), Host(), window());
    preview.Print();
}

bool CPictureToolPanel::ExportRunning() const { return m_export && m_export->Running(); }

void CPictureToolPanel::AviCommand()
{
    if (!BackupOpen() || ExportRunning() || !m_view)
        return;
    PlaybackEngine& engine = Host().Engine();
    const std::int64_t start = engine.PositionValid() ? engine.PlayPositionMs() / 1000 : 0;
    CAviExportDialog dialog(m_view->Channel(), start, window());
    if (dialog.exec() != QDialog::Accepted) {
        m_buttons[kAvi]->SetLit(false);
        return;
    }
    m_buttons[kAvi]->SetLit(true);
    const std::string folder = dialog.TargetFolder().toStdString();
    // The target again: it may have gone or filled up while the dialog was open.
    if (const std::string refused = CheckAviTarget(folder); !refused.empty()) {
        QMessageBox::warning(this, kCaption, QString::fromStdString(refused));
        m_buttons[kAvi]->SetLit(false);
        return;
    }
    const AviExportRequest request = dialog.Request();
    const std::string path = AviFileName(folder, ToLocalFields(request.startTime).Date(), request.channel);
    m_export = std::make_unique<CAviExportJob>(Host().Backup(), request, path, window());
    connect(m_export.get(), &CAviExportJob::Finished, this, &CPictureToolPanel::OnExportFinished);
    m_export->Start();
}

void CPictureToolPanel::OnExportFinished()
{
    m_buttons[kAvi]->SetLit(false);
    const AviExportResult& result = m_export->Result();
    QString text = QString::fromStdString(result.message);
    // A finished clip without its manifest is not silently left as evidence.
    if (text.isEmpty() && !result.manifestError.empty())
        text = QStringLiteral("The clip is saved, but its manifest could not be written: ") +
               QString::fromStdString(result.manifestError);
    if (!text.isEmpty()) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Make AVI File"), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    emit ExportFinished();
}

} // namespace orvel
