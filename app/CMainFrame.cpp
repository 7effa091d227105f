/*
 * Builds the main window and its panels from skin set Data01 and serves as their CPanelHost,
 * handing the backup, engine, current time and frames through to the application object. A folder
 * open runs in a CFolderOpenJob: OpenFolder stops playback and disables the panels, and FinishOpen
 * adopts or discards the new manager, sets the time of interest and seeks the engine. SetViewMode
 * switches the panels among view modes 1, 2 and 3, and requests 5 and 6 toggle the month calendar.
 * The window also moves itself by its top strip, takes dropped folders and stills, and asks before
 * the program ends.
 */
#include "app/CMainFrame.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

#include "app/CClockPanel.h"
#include "app/CExitPanel.h"
#include "app/CFolderOpenJob.h"
#include "app/CLogoPanel.h"
#include "app/CProgressWindow.h"
#include "app/CViewerApp.h"
#include "export/ui/CPictureToolPanel.h"
#include "playback/ui/CAudioMgr.h"
#include "export/ui/CPictureView.h"
#include "export/ui/CStillVerifyDialog.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/CVolumePanel.h"
#include "playback/ui/PlaybackKeys.h"
#include "search_ui/CCalendarSwitchPanel.h"
#include "search_ui/CMonthCalendarPanel.h"
#include "search_ui/CSearchPanel.h"
#include "skin/CLanguage.h"
#include "skin/CWaitCursor.h"

namespace orvel {

namespace {

const QString kMessageCaption = QStringLiteral("Zeduzo Zirozo ");

QString LanguageText(const LanguageKey& key) { return QString::fromStdString(CLanguage::Text(key)); }

// Wayland clients cannot place their own windows: the compositor moves them.
bool CompositorMovesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace

CMainFrame::CMainFrame(CViewerApp& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_app(app)
{
    setWindowTitle(QStringLiteral("ZOV Ivivad Erizod"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    // Needed for dragEnterEvent and dropEvent to receive folder and still drops.
    setAcceptDrops(true);
    m_skin.Load(QStringLiteral("Data01"), this);
    // Read before CreatePanels, which adds the two calendar panels only for vendor code 3.
    m_vendorCode = m_app.Settings().ReadVendorCode();
    m_audio = std::make_unique<CAudioMgr>(*this);
    CreatePanels();
    m_background1 = m_skin.Picture(kBackground1);
    m_background2 = m_skin.Picture(kBackground2);
    // Called only after CreatePanels, because it dereferences the search, tools, picture view and
    // other panels.
    SetViewMode(1);
    // The drag strip is the top 24 pixels across the full width; presses outside it never start a
    // move.
    m_dragStrip = QRect(0, 0, width(), kDragStripHeight);
    // m_windowPos follows the window through manual drags by translation, so it must start where
    // move(0, 0) puts the window.
    m_windowPos = QRect(0, 0, kWidth, kHeight);
    move(0, 0);
    // Owned by the frame, so Begin can centre the progress window on it.
    m_progress = new CProgressWindow(this);
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, &CMainFrame::OpenBackupFolder);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &CMainFrame::ExitCommand);
    InstallPlaybackKeys(*this, *this);
    auto* verify = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    connect(verify, &QShortcut::activated, this, [this] {
        const QString still = QFileDialog::getOpenFileName(this, QStringLiteral("Verify still"), DialogStartFolder(),
                                                           QStringLiteral("Stills and export manifests (*.bmp *.jpg *.jpeg *.manifest.json)"));
        // An empty name means the file dialog was cancelled, and then nothing is verified.
        if (!still.isEmpty())
            VerifyStill(still);
    });
}

CMainFrame::~CMainFrame()
{
    // An open still running ends first: its manager must not outlive the thread.
    m_job.reset();
    // No tick and no sound outlive the window.
    m_play->StopPlay();
    m_audio->StopAudio();
}

void CMainFrame::CreatePanels()
{
    // In the order of their items; the vendor-3 panels last.
    m_videoArea = new CVideoArea(*this, this);
    // Each panel is positioned by its item in Data01 straight after it is created.
    m_skin.ChildWindow(kVideoArea, m_videoArea);
    m_logo = new CLogoPanel(*this, m_app.Settings(), this);
    m_skin.ChildWindow(kLogo, m_logo);
    m_volume = new CVolumePanel(*this, this);
    m_skin.ChildWindow(kVolume, m_volume);
    m_channel = new CChannelPanel(*this, this);
    m_skin.ChildWindow(kChannel, m_channel);
    m_layout = new CLayoutPanel(*this, this);
    m_skin.ChildWindow(kLayout, m_layout);
    m_play = new CPlayPanel(*this, this);
    m_skin.ChildWindow(kPlay, m_play);
    m_search = new CSearchPanel(*this, this);
    m_skin.ChildWindow(kSearch, m_search);
    m_tools = new CPictureToolPanel(*this, this);
    m_skin.ChildWindow(kPictureTools, m_tools);
    // The picture view is a child of the video area rather than of the frame and has no item, so
    // Panel never returns it.
    m_pictureView = new CPictureView(*this, m_app.Frames(), m_videoArea);
    m_tools->SetPictureView(m_pictureView);
    m_exit = new CExitPanel(*this, this);
    m_skin.ChildWindow(kExit, m_exit);
    connect(m_exit, &CExitPanel::ExitCommand, this, &CMainFrame::ExitCommand);
    m_clock = new CClockPanel(*this, this);
    m_skin.ChildWindow(kClock, m_clock);
    // For any other vendor code m_switch and m_monthCalendar stay null; SetViewMode, Panel and
    // EnableAllPanels all allow for that.
    if (m_vendorCode == 3) {
        m_switch = new CCalendarSwitchPanel(*this, this);
        m_skin.ChildWindow(kCalendarSwitch, m_switch);
        m_monthCalendar = new CMonthCalendarPanel(*this, this);
        m_skin.ChildWindow(kMonthCalendar, m_monthCalendar);
        // Starts hidden; request 5 shows it.
        m_monthCalendar->hide();
    }
}

int CMainFrame::ViewMode() const { return m_app.ViewMode(); }
CBackupMgr& CMainFrame::Backup() { return m_app.Backup(); }
PlaybackEngine& CMainFrame::Engine() { return m_app.Engine(); }
DateTimeOfInterest& CMainFrame::Current() { return m_app.Current(); }
CPresentedFrames& CMainFrame::Frames() { return m_app.Frames(); }

void CMainFrame::RefreshBackup()
{
    // The video area is reset first, then each panel follows the current view mode, and the layout
    // applies its initial layout before the time displays update.
    m_videoArea->ResetDisplay();
    m_channel->OnViewMode(ViewMode());
    m_layout->OnViewMode(ViewMode());
    m_layout->ApplyInitialLayout();
    m_volume->OnViewMode(ViewMode());
    m_play->UpdateTimeDisplays();
}

QWidget* CMainFrame::Panel(int itemId) const
{
    // Returns null for the two background items 9 and 10, for 12 and 13 when the vendor code is
    // not 3, and for any unknown id.
    switch (itemId) {
    case kVideoArea: return m_videoArea;
    case kLogo: return m_logo;
    case kVolume: return m_volume;
    case kChannel: return m_channel;
    case kLayout: return m_layout;
    case kPlay: return m_play;
    case kSearch: return m_search;
    case kPictureTools: return m_tools;
    case kExit: return m_exit;
    case kClock: return m_clock;
    case kCalendarSwitch: return m_switch;
    case kMonthCalendar: return m_monthCalendar;
    default: return nullptr;
    }
}

void CMainFrame::SetViewMode(int request)
{
    switch (request) {
    case 1:
    case 2:
        // Only requests 1, 2 and 3 change the stored view mode.
        m_app.SetViewModeValue(request);
        m_search->show();
        // Picture mode can be entered from the search panel only in view mode 2.
        m_search->SetPictureModeEnabled(request == 2);
        m_tools->hide();
        m_pictureView->SetPictureMode(false, 0);
        // Request 1 hides the month calendar; request 2 leaves it as it was.
        if (request == 1 && m_monthCalendar)
            m_monthCalendar->hide();
        break;
    case 3:
        m_app.SetViewModeValue(3);
        m_tools->show();
        m_search->hide();
        // Picture mode opens on the channel currently selected in the video area.
        m_pictureView->SetPictureMode(true, m_videoArea->SelectedChannel());
        break;
    // Requests 5 and 6 only swap the layout and channel panels against the month calendar; they
    // return early, leave the view mode unchanged and notify no panel.
    case 5:
        m_layout->hide();
        m_channel->hide();
        if (m_monthCalendar)
            m_monthCalendar->show();
        return;
    case 6:
        m_layout->show();
        m_channel->show();
        if (m_monthCalendar)
            m_monthCalendar->hide();
        return;
    default:
        return;
    }
    // The panels that follow the view mode.
    m_videoArea->OnViewMode(request);
    m_layout->OnViewMode(request);
    m_play->OnViewMode(request);
    m_volume->OnViewMode(request);
    m_channel->OnViewMode(request);
}

void CMainFrame::EnableAllPanels(bool enable)
{
    // The video area, picture tools and clock are not in the list and keep their state; the null
    // vendor-3 panels are skipped.
    for (QWidget* panel : {static_cast<QWidget*>(m_logo), static_cast<QWidget*>(m_volume),
                           static_cast<QWidget*>(m_channel), static_cast<QWidget*>(m_layout),
                           static_cast<QWidget*>(m_play), static_cast<QWidget*>(m_search),
                           static_cast<QWidget*>(m_exit), static_cast<QWidget*>(m_switch),
                           static_cast<QWidget*>(m_monthCalendar)})
        if (panel)
            panel->setEnabled(enable);
    // The frame itself is enabled again here but never disabled by this method.
    if (enable)
        setEnabled(true);
}

QMessageBox* CMainFrame::OpenMessage() const
{
    // The search is recursive, so a visible version box owned by the logo panel also counts.
    for (QMessageBox* box : findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

void CMainFrame::ShowMessage(const QString& text)
{
    // A warning box that is window-modal and deletes itself once closed.
    auto* box = new QMessageBox(QMessageBox::Warning, kMessageCaption, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CMainFrame::ExitCommand()
{
    // While any message box is visible the command is ignored, so repeated presses never stack
    // exit questions.
    if (OpenMessage())
        return;
    {
        // The wait cursor covers only this block and is released before the exit question appears.
        CWaitCursor wait;
        if (ViewMode() == 3) {
            // In picture mode the button leaves it instead of ending the program.
            SetViewMode(2);
            const DateTimeOfInterest& c = Current();
            // The engine is sought only when a backup is open, to the current time on every
            // channel.
            if (Backup().IsOpen())
                Engine().Seek(c.year, c.month, c.day, c.hour, c.minute, kAllChannelMask);
            m_audio->RefreshAudioPresence();
            return;
        }
    }
    // Playback stops before the question is asked and is not restarted when the answer is No.
    m_play->StopPlay();
    // The question comes with the normal cursor: the long part is over.
    auto* box = new QMessageBox(QMessageBox::NoIcon, kMessageCaption,
                                QStringLiteral("Do you really want to exit program?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Yes)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    box->open();
}

QString CMainFrame::DialogStartFolder() const
{
    const QString last = QString::fromStdString(m_app.LastFolder());
    // The last folder is used only while it still exists as a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString user = qEnvironmentVariable("USER");
    // With USER=viewer the candidates are /media/viewer and then /run/media/viewer; an empty USER
    // skips both and falls back to the home folder.
    for (const QString& media : {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user})
        if (!user.isEmpty() && QFileInfo(media).isDir())
            return media;
    return QDir::homePath();
}

void CMainFrame::OpenBackupFolder()
{
    // Ignored while an open is already running, so there is never a second job.
    if (IsOpening())
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        this, LanguageText(texts::kSelectFolderTitle), DialogStartFolder(),
        QFileDialog::ShowDirsOnly);
    // The dialog's result is the backup folder: empty after a cancel.
    m_app.SetBackupFolder(folder.toStdString());
    if (!folder.isEmpty())
        OpenFolder(folder);
}

void CMainFrame::OpenFolder(const QString& folder, std::optional<OpenAt> at)
{
    if (IsOpening())
        return;
    // A running export reads the open backup: another one may replace it only afterwards.
    if (m_tools->ExportRunning()) {
        ShowMessage(QStringLiteral("An AVI export is running. Open the folder when it has ended."));
        // Emitted on every early failure, so callers waiting for FolderOpened also learn of a
        // refused open.
        emit FolderOpened(false);
        return;
    }
    // The backup folder is set before the new manager is created.
    m_app.SetBackupFolder(folder.toStdString());
    std::string error;
    std::unique_ptr<CBackupMgr> mgr = m_app.NewBackupMgr(error);
    if (!mgr) {
        // When no manager could be created, error carries the message shown to the user.
        ShowMessage(QString::fromStdString(error));
        emit FolderOpened(false);
        return;
    }
    // Kept for FinishOpen, which uses it to choose the time to show.
    m_openAt = at;
    // The engine and the backup are replaced at the end of the open.
    m_play->StopPlay();
    m_audio->StopAudio();
    // The panels stay disabled until FinishOpen enables them again, on success or failure.
    EnableAllPanels(false);
    // The job owns the new manager while it opens; the backup that was open stays in place until
    // Adopt.
    m_job = std::make_unique<CFolderOpenJob>(std::move(mgr), folder.toStdString(), *m_progress);
    connect(m_job.get(), &CFolderOpenJob::Finished, this, &CMainFrame::FinishOpen);
    m_job->Start();
}

void CMainFrame::FinishOpen(bool ok)
{
    // The job sent this signal: it is deleted once the signal has returned.
    CFolderOpenJob* job = m_job.release();
    // From here the frame owns the job through Qt parenting rather than m_job, so IsOpening is
    // already false.
    job->setParent(this);
    job->deleteLater();
    // Still valid after deleteLater, because the deletion waits for the event loop.
    std::unique_ptr<CBackupMgr> mgr = job->TakeManager();
    // The panels are enabled before either branch, so a failed open leaves the window usable.
    EnableAllPanels(true);
    if (!ok) {
        // The reason is read before the manager is passed to Discard.
        const QString reason = QString::fromStdString(mgr->Error().Message());
        m_app.Discard(std::move(mgr));
        ShowMessage(LanguageText(texts::kNotBackup) +
                    QStringLiteral("\n\n") + reason);
        emit FolderOpened(false);
        return;
    }
    CWaitCursor wait;
    m_app.Adopt(std::move(mgr));
    m_app.SetLastFolder(job->Folder());
    SetViewMode(2);
    DateTimeOfInterest& c = Current();
    // A requested OpenAt wins; otherwise the view starts at 00:00 of the backup's current date.
    if (m_openAt) {
        c.year = m_openAt->year;
        c.month = m_openAt->month;
        c.day = m_openAt->day;
        c.hour = m_openAt->hour;
        c.minute = m_openAt->minute;
    } else {
        const CivilDate& earliest = Backup().CurrentDate();
        c.year = earliest.year;
        c.month = earliest.month;
        c.day = earliest.day;
        c.hour = 0;
        c.minute = 0;
    }
    // Seconds are zeroed in both cases, since Seek takes minutes only.
    c.second = 0;
    // The panels read the new backup first, then the engine seeks, then audio presence and the
    // calendars follow.
    RefreshBackup();
    Engine().Seek(c.year, c.month, c.day, c.hour, c.minute, kAllChannelMask);
    m_audio->RefreshAudioPresence();
    m_search->RedrawCalendars();
    emit FolderOpened(true);
}

void CMainFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn in item order, so the second background is painted over the first.
    m_background1.Draw(painter);
    m_background2.Draw(painter);
}

void CMainFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragStrip.contains(event->position().toPoint()))
        return;
    // On Wayland the compositor moves the window; if the system move cannot start, the manual drag
    // below is used instead.
    if (CompositorMovesWindows() && windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_lastCursor = event->globalPosition().toPoint();
}

void CMainFrame::mouseMoveEvent(QMouseEvent* event)
{
    // Only with the left button alone, and neither Shift nor Control held.
    if (!m_dragging || event->buttons() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    const QPoint cursor = event->globalPosition().toPoint();
    // The window moves by the cursor's change: a cursor going from (100, 10) to (130, 25) shifts a
    // window at (0, 0) to (30, 15).
    m_windowPos.translate(cursor - m_lastCursor);
    move(m_windowPos.topLeft());
    m_lastCursor = cursor;
}

void CMainFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag; releasing any other button leaves it running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

QString CMainFrame::DroppedFolder(const QMimeData* mime)
{
    // Exactly one local URL is accepted, so a drop of two items yields an empty string.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    const QString path = mime->urls().front().toLocalFile();
    return QFileInfo(path).isDir() ? path : QString();
}

QString CMainFrame::DroppedStill(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    const QString path = mime->urls().front().toLocalFile();
    // Accepts a still picture or an export manifest and nothing else.
    return IsStillFile(path) || IsManifestFile(path) ? path : QString();
}

CStillVerifyDialog* CMainFrame::VerifyStill(const QString& still)
{
    CWaitCursor wait;
    auto* dialog = new CStillVerifyDialog(still, StillVerifierProgram(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The check runs before the dialog is shown, under the wait cursor.
    dialog->Run();
    dialog->open();
    return dialog;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // A still is accepted even while an open runs; a folder is accepted only when no open is
    // running.
    if ((!IsOpening() && !DroppedFolder(event->mimeData()).isEmpty()) || !DroppedStill(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // A still takes precedence over a folder in the same drop.
    if (const QString still = DroppedStill(event->mimeData()); !still.isEmpty()) {
        event->acceptProposedAction();
        VerifyStill(still);
        return;
    }
    const QString folder = DroppedFolder(event->mimeData());
    if (folder.isEmpty())
        return;
    event->acceptProposedAction();
    // No OpenAt is passed, so the view starts at the backup's earliest day.
    OpenFolder(folder);
}

} // namespace orvel
