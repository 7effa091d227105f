/*
 * Turns the program's arguments into a CommandLine record, stopping at the first wrong argument
 * with its reason in error. Options and the folder may come in any order; option values are the
 * next argument. The --at value goes through ParseOpenAt.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include "data/LocalTime.h"

namespace orvel {

std::optional<OpenAt> ParseOpenAt(const std::string& text)
{
    OpenAt at;
    char tail = 0;
    // Exactly 16 characters, five fields filled, and separators at fixed positions; "2024-03-05
    // 08:00" gives 2024, 3, 5, 8, 0.
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &at.year, &at.month, &at.day, &at.hour, &at.minute, &tail) != 5 ||
        text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return std::nullopt;
    // The date is checked by IsValidDate; hour and minute ranges are checked here.
    if (!IsValidDate(at.year, at.month, at.day) || at.hour < 0 || at.hour > 23 || at.minute < 0 || at.minute > 59)
        return std::nullopt;
    return at;
}

const char* CommandLine::Usage()
{
    return "usage: OrvelBackupView [FOLDER] [--at \"YYYY-MM-DD HH:MM\"] [--screenshot FILE.png]\n"
           "       OrvelBackupView --help | --version\n"
           "\n"
           "  FOLDER             a backup folder to open at start\n"
           "  --at TIME          show this local date and time of FOLDER instead of the start of its first day\n"
           "  --screenshot FILE  open FOLDER, write a picture of the window to FILE and quit\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args)
{
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help and version only set flags; later arguments are still parsed and can still fail.
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--at" || a == "--screenshot") {
            // An option given as the last argument has no value.
            if (i + 1 >= args.size()) {
                c.error = a + " needs a value";
                return c;
            }
            const std::string& value = args[++i];
            if (a == "--screenshot") {
                // A repeated --screenshot keeps the last value.
                c.screenshot = value;
                continue;
            }
            c.at = ParseOpenAt(value);
            if (!c.at) {
                c.error = "--at needs a local date and time \"YYYY-MM-DD HH:MM\": '" + value + "'";
                return c;
            }
        } else if (!a.empty() && a[0] == '-') {
            c.error = "unknown option " + a;
            return c;
        } else if (c.folder.empty()) {
            c.folder = a;
        } else {
            c.error = "one backup folder only";
            return c;
        }
    }
    // Checked after the loop, so "--at TIME FOLDER" works; skipped when only help or version is
    // asked.
    if ((c.at || !c.screenshot.empty()) && c.folder.empty() && !c.help && !c.version)
        c.error = "--at and --screenshot need a backup folder";
    return c;
}

} // namespace orvel
