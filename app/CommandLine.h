#pragma once
// The viewer's command line:
//   OrvelBackupView [FOLDER] [--at "YYYY-MM-DD HH:MM"] [--screenshot FILE.png]
//   OrvelBackupView --help | --version

#include <optional>
#include <string>
#include <vector>

#include "app/CMainFrame.h"

namespace orvel {

struct CommandLine {
    std::string folder;
    std::optional<OpenAt> at;
    std::string screenshot;
    bool help = false;
    bool version = false;
    std::string error;   // a wrong command line: the reason

    static CommandLine Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

// "YYYY-MM-DD HH:MM" as a valid local date and time; none otherwise.
std::optional<OpenAt> ParseOpenAt(const std::string& text);

} // namespace orvel
