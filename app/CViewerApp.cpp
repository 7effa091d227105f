/*
 * Keeps the opened backup manager and the playback engine built on it; each manager gets its own
 * numbered working folder inside the program's instance folder. Init makes the instance folder and
 * adopts a first manager from NewBackupMgr. Every later manager from NewBackupMgr must end in
 * Adopt, if it opened its folder, or in Discard, if it did not. The engine holds references to the
 * current manager and to m_frames, so the engine is always dropped before the manager is replaced
 * or destroyed.
 */
#include "app/CViewerApp.h"

#include <filesystem>
#include <sys/stat.h>

#include "data/LocalTime.h"

namespace orvel {

namespace fs = std::filesystem;

CViewerApp::CViewerApp(ViewerOptions options) : m_options(std::move(options)), m_settings(m_options.settingsFile)
{
    // The start time is taken once per run; the date and time of interest begins as its local
    // fields.
    m_startTime = std::time(nullptr);
    const LocalFields now = ToLocalFields(m_startTime);
    m_current = DateTimeOfInterest{now.year, now.month, now.day, now.hour, now.minute, now.second, 0};
}

CViewerApp::~CViewerApp()
{
    // The engine reads through the manager: it goes first.
    m_engine.reset();
    // Ends the manager while m_work still exists, since a manager deletes its MinMap file inside
    // the working folder.
    m_backup.reset();
}

bool CViewerApp::Init(std::string& error)
{
    if (!m_work.Create(error, m_options.workBase))
        return false;
    auto mgr = NewBackupMgr(error);
    if (!mgr)
        return false;
    Adopt(std::move(mgr));
    return true;
}

std::string CViewerApp::NewWorkFolder(std::string& error)
{
    // Pre-increment makes the first folder "open-1", then "open-2"; a number is never reused in a
    // run, so mkdir never meets a folder left by an earlier manager.
    const std::string folder = m_work.Path() + "/open-" + std::to_string(++m_workFolders);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        error = "cannot create working folder " + folder;
        // An empty path is the failure signal that NewBackupMgr checks.
        return {};
    }
    return folder;
}

std::unique_ptr<CBackupMgr> CViewerApp::NewBackupMgr(std::string& error)
{
    const std::string folder = NewWorkFolder(error);
    if (folder.empty())
        return nullptr;
    return std::make_unique<CBackupMgr>(folder);
}

void CViewerApp::Adopt(std::unique_ptr<CBackupMgr> mgr)
{
    // The engine refers to the old manager, so it must go before the move below destroys that
    // manager.
    m_engine.reset();
    const std::string oldWork = m_backupWork;
    m_backup = std::move(mgr);
    // The new manager's working folder is the parent of its MinMap path; the old path was copied
    // first so it can be removed.
    m_backupWork = fs::path(m_backup->MinMapPath()).parent_path().string();
    std::error_code ec;
    // Empty on the first Adopt from Init; removal errors are ignored.
    if (!oldWork.empty())
        fs::remove_all(oldWork, ec);
    // Carries the chosen view mode over to the new manager.
    m_backup->SetViewMode(static_cast<orvel::ViewMode>(m_viewMode));
    // Old pictures would otherwise remain on show with the new backup.
    m_frames.Clear();
    m_engine = std::make_unique<PlaybackEngine>(*m_backup, m_frames);
}

void CViewerApp::Discard(std::unique_ptr<CBackupMgr> mgr)
{
    if (!mgr)
        return;
    // The path is read before the manager is destroyed, and the folder is removed only after.
    const std::string work = fs::path(mgr->MinMapPath()).parent_path().string();
    mgr.reset();
    std::error_code ec;
    fs::remove_all(work, ec);
}

void CViewerApp::SetViewModeValue(int mode)
{
    m_viewMode = mode;
    // Needs a manager, so it may only be called after Init succeeded.
    m_backup->SetViewMode(static_cast<orvel::ViewMode>(mode));
}

void CViewerApp::SetBackupFolder(const std::string& folder)
{
    m_backupFolder = folder;
    m_backupDrive = folder.empty() ? 0 : folder.front();
}

} // namespace orvel
