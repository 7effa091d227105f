#pragma once
// A private working folder of one running viewer or command, for "midx.dmx".
// Two instances never share one: each makes its own folder (mode 0700) under
// the user's runtime or cache folder and holds a lock on it while it lives.
// The folder is removed at exit; folders left by instances that died (their
// lock is free) are removed at the next start.

#include <string>

namespace orvel {

class CInstanceDir {
public:
    CInstanceDir() = default;
    ~CInstanceDir();
    CInstanceDir(const CInstanceDir&) = delete;
    CInstanceDir& operator=(const CInstanceDir&) = delete;

    // Creates the folder under base (empty: $XDG_RUNTIME_DIR, else
    // $XDG_CACHE_HOME or ~/.cache, else /tmp, each + "/orvel-backup-view").
    // False with a reason in error when it cannot be made.
    bool Create(std::string& error, const std::string& base = {});
    const std::string& Path() const { return m_path; }
    // Removes the folder now (also done by the destructor).
    void Remove();

    static std::string DefaultBase();

private:
    static void RemoveDeadSiblings(const std::string& base);

    std::string m_path;
    int m_lockFd = -1;
};

} // namespace orvel
