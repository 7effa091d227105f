/*
 * Keeps the data directory in one shared static string, which Set writes and Get and FindDataFile
 * read, and looks up files in it and then in the XDG data folders. Locate chooses the directory at
 * start. Set must store it before FindDataFile can search there.
 */
#include "skin/CResourceDir.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orvel {

namespace fs = std::filesystem;

namespace {

// A function-local static is built on its first call, so the string exists whenever Set or Get is
// first called.
std::string& Current()
{
    static std::string dir;
    return dir;
}

bool HoldsSkin(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "rsc", ec);
}

// Gives $XDG_DATA_HOME, or $HOME/.local/share when that is unset or empty, then each entry of
// $XDG_DATA_DIRS in order, with /usr/local/share:/usr/share as the default.
std::vector<std::string> XdgDataFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        folders.emplace_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        folders.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Splits the list on ':' and drops empty entries. For "a::b" it keeps "a", skips the empty
    // piece and keeps "b"; a missing ':' is clamped to the size, which ends the loop.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

} // namespace

void CResourceDir::Set(std::string dir) { Current() = std::move(dir); }

const std::string& CResourceDir::Get() { return Current(); }

std::string CResourceDir::Locate(const std::string& exeDir, const std::string& installDir)
{
    const fs::path exe(exeDir);
    if (HoldsSkin(exe))
        return exe.string();
    // lexically_normal resolves the ".." in the text, so "/opt/x/bin/../share/orvel-backup-view"
    // becomes "/opt/x/share/orvel-backup-view".
    const fs::path relative = (exe / ".." / "share" / kDataDirName).lexically_normal();
    if (HoldsSkin(relative))
        return relative.string();
    return installDir;
}

std::string CResourceDir::FindDataFile(const std::string& name)
{
    // Missing or unreadable paths count as not found rather than throwing.
    std::error_code ec;
    // An unset data directory is skipped, so a bare name is never resolved against the current
    // folder.
    if (!Current().empty()) {
        const fs::path own = fs::path(Current()) / name;
        if (fs::is_regular_file(own, ec))
            return own.string();
    }
    for (const std::string& folder : XdgDataFolders()) {
        const fs::path candidate = fs::path(folder) / kDataDirName / name;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}

} // namespace orvel
