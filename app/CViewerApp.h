#pragma once
// The application object: the opened backup and its playback engine, the
// view mode, the date and time of interest, the folder last chosen, and the
// private working folder of this running program (the MinMap file lives
// there). One exists per program; the main window reaches it.

#include <ctime>
#include <memory>
#include <string>

#include "app/CSettings.h"
#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CPresentedFrames.h"
#include "skin/CPanelHost.h"

namespace orvel {

struct ViewerOptions {
    std::string settingsFile;   // empty: the machine's settings file
    std::string workBase;       // empty: the user's runtime or cache folder
};

class CViewerApp {
public:
    explicit CViewerApp(ViewerOptions options = {});
    ~CViewerApp();
    CViewerApp(const CViewerApp&) = delete;
    CViewerApp& operator=(const CViewerApp&) = delete;

    // Makes the working folder and an empty (not opened) backup manager;
    // false with a reason.
    bool Init(std::string& error);

    CBackupMgr& Backup() { return *m_backup; }
    PlaybackEngine& Engine() { return *m_engine; }
    CPresentedFrames& Frames() { return m_frames; }
    const CSettings& Settings() const { return m_settings; }

    // A manager of its own working folder, for opening another folder while
    // the current backup stays as it is.
    std::unique_ptr<CBackupMgr> NewBackupMgr(std::string& error);
    // Takes over a manager that opened its folder: the old one and its
    // working folder go, the engine is made anew on the new one. Playback
    // must be stopped (no tick may run on the old engine).
    void Adopt(std::unique_ptr<CBackupMgr> mgr);
    // Drops a manager that did not open its folder, with its working folder.
    void Discard(std::unique_ptr<CBackupMgr> mgr);

    DateTimeOfInterest& Current() { return m_current; }
    std::time_t StartTime() const { return m_startTime; }
    int ViewMode() const { return m_viewMode; }
    void SetViewModeValue(int mode);

    // The folder dialog's result (empty after a cancel) and its first byte.
    const std::string& BackupFolder() const { return m_backupFolder; }
    char BackupDrive() const { return m_backupDrive; }
    void SetBackupFolder(const std::string& folder);
    // The folder last opened successfully: where the next dialog starts.
    const std::string& LastFolder() const { return m_lastFolder; }
    void SetLastFolder(const std::string& folder) { m_lastFolder = folder; }

private:
    std::string NewWorkFolder(std::string& error);

    ViewerOptions m_options;
    CSettings m_settings;
    CInstanceDir m_work;   // outlives every manager, which delete their MinMap files first
    int m_workFolders = 0;
    std::string m_backupWork;
    std::unique_ptr<CBackupMgr> m_backup;
    CPresentedFrames m_frames;
    std::unique_ptr<PlaybackEngine> m_engine;
    DateTimeOfInterest m_current;
    std::time_t m_startTime = 0;
    int m_viewMode = 1;
    std::string m_backupFolder;
    char m_backupDrive = 0;
    std::string m_lastFolder;
};

} // namespace orvel
