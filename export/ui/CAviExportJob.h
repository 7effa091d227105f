#pragma once
// One AVI export on a worker thread of its own with the "Make AVI File"
// progress window. The main window stays responsive and playback may go on;
// closing the progress window ends the clip and keeps it, ending the job
// (the program quits) ends it and deletes the unfinished clip. Every failure,
// an exhausted memory included, comes back as the result's message.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "export/AviExport.h"

class QDialog;
class QPushButton;

namespace orvel {

class CBackupMgr;
class CTextProgress;

class CExportProgressWindow;

class CAviExportJob : public QObject {
    Q_OBJECT
public:
    CAviExportJob(CBackupMgr& mgr, const AviExportRequest& request, std::string path, QWidget* owner);
    // Quits a running export (its clip is deleted) and waits for the thread.
    ~CAviExportJob() override;

    void Start();
    bool Running() const { return m_running; }
    const AviExportResult& Result() const { return m_result; }
    const std::string& Path() const { return m_path; }
    // The window as the user sees it; null once the job ended.
    QWidget* ProgressWindow() const;
    CTextProgress* ProgressBar() const;
    // As the user closing the progress window.
    void CloseProgress();

signals:
    // On the GUI thread, once, when the export has ended.
    void Finished();

private:
    class Progress;
    void Run();
    void OnThreadEnded();

    CBackupMgr& m_mgr;
    AviExportRequest m_request;
    std::string m_path;
    QPointer<CExportProgressWindow> m_window;
    std::unique_ptr<Progress> m_progress;
    std::thread m_thread;
    bool m_running = false;
    AviExportResult m_result;
};

} // namespace orvel
