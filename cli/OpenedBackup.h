#pragma once
// An opened backup for one command: its private work folder and the manager,
// a failure to open reported as a CliError.

#include <memory>
#include <string>

#include "cli/CliError.h"
#include "cli/TerminalProgress.h"
#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"

namespace orvel::cli {

class OpenedBackup {
public:
    explicit OpenedBackup(const std::string& folder)
    {
        std::string error;
        if (!m_workDir.Create(error))
            throw CliError(error);
        m_mgr = std::make_unique<CBackupMgr>(m_workDir.Path());
        TerminalProgress progress;
        if (!m_mgr->Open(folder, progress))
            throw CliError(m_mgr->Error().Message());
    }
    CBackupMgr& Mgr() { return *m_mgr; }

private:
    CInstanceDir m_workDir;   // outlives the manager, which deletes its MinMap file first
    std::unique_ptr<CBackupMgr> m_mgr;
};

// Loads a date's playback day lists (the minute map is built from them) and
// returns them.
inline std::shared_ptr<const CDayLists> LoadDay(CBackupMgr& mgr, const CivilDate& date)
{
    return mgr.PlaybackDayListsOf(date);
}

} // namespace orvel::cli
