// Ini files as the program finds them on disk: the input is the language file
// of the data directory, read through every text the program looks up (with
// the cut to whole UTF-8 characters), and the backup folder's Backup.ini,
// read for the camera count and names.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "data/CCameraNames.h"
#include "skin/CLanguage.h"
#include "skin/CResourceDir.h"
#include "skin/LanguageKeys.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

const std::string& Folder()
{
    static const std::string& folder = []() -> const std::string& {
        const std::string& f = orvel::fuzz::ProcessFolder("fuzz-ini-");
        // The default language file, whatever the machine's locale, and no other.
        ::setenv("LC_ALL", "C", 1);
        ::setenv("XDG_DATA_HOME", (f + "/none").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (f + "/none").c_str(), 1);
        orvel::CResourceDir::Set(f);
        return f;
    }();
    return folder;
}

// The language file is read again only when its time or size changed, and
// file times move in clock ticks: each input gets a time of its own.
void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    orvel::fuzz::WriteInput(path, data, size);
    static std::time_t stamp = 1000000000;
    const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = Folder();
    Write(folder + "/" + orvel::CLanguage::FileName(2), data, size);
    volatile std::size_t sink = 0;
    for (const orvel::LanguageKey& key : orvel::kAllLanguageKeys)
        sink = sink + orvel::CLanguage::Text(key).size();

    Write(folder + "/Backup.ini", data, size);
    orvel::CCameraNames names;
    names.Read(folder);
    for (int c = 0; c < names.Count(); ++c)
        sink = sink + names.Name(c).size();
    return 0;
}
