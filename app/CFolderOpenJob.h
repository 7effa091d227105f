#pragma once
// Opens a backup folder on a thread of its own with a manager of its own, so
// that the window stays responsive and the backup open before stays as it
// was until the new one has opened. Its steps ("Make File Index...", "Make
// MinMap File...") show in a progress window; Finished(ok) arrives on the
// GUI thread.

#include <QObject>
#include <memory>
#include <string>
#include <thread>

#include "data/CBackupMgr.h"

namespace orvel {

class CProgressWindow;

class CFolderOpenJob : public QObject {
    Q_OBJECT
public:
    CFolderOpenJob(std::unique_ptr<CBackupMgr> mgr, std::string folder, CProgressWindow& progress);
    // Waits for the thread: the manager must not be destroyed under it.
    ~CFolderOpenJob() override;

    void Start();
    const std::string& Folder() const { return m_folder; }
    // The manager, once Finished has arrived.
    std::unique_ptr<CBackupMgr> TakeManager();

signals:
    void Finished(bool ok);

private:
    class Progress;

    std::unique_ptr<CBackupMgr> m_mgr;
    std::string m_folder;
    CProgressWindow& m_window;
    std::unique_ptr<Progress> m_progress;
    std::thread m_thread;
};

} // namespace orvel
