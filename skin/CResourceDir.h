#pragma once
// The program's data directory: the skin ("rsc/"), the language files, the
// logo and the idle picture. It is found from the executable's folder, never
// from the current folder, so a program started from a menu, a file manager
// or a shell elsewhere finds the same files: beside the executable in the
// build tree, else "<prefix>/share/orvel-backup-view" relative to it, else
// the folder the program was installed for.

#include <string>

namespace orvel {

inline constexpr char kDataDirName[] = "orvel-backup-view";

class CResourceDir {
public:
    // The folder every skin load and text lookup uses; set once at start,
    // before any window is made.
    static void Set(std::string dir);
    static const std::string& Get();

    // The first of exeDir, exeDir/../share/orvel-backup-view and installDir
    // that holds a "rsc" folder; installDir when none does.
    static std::string Locate(const std::string& exeDir, const std::string& installDir);

    // A file of the data directory, then of the XDG data folders
    // ($XDG_DATA_HOME, then each of $XDG_DATA_DIRS, each + "/orvel-backup-view");
    // empty when none holds it.
    static std::string FindDataFile(const std::string& name);
};

} // namespace orvel
