#pragma once
// The words after a command: options that take a value, flags, and the
// positional arguments in order, with the checks every command shares (an
// option without its value, an unknown option, numbers, channels and times in
// range). Errors are UsageError (exit 2) or, for a bad date or time, CliError.
//
// Users count channels 1 to 16, as the screen does ("CH-01".."CH-16"); the
// core counts them 0 to 15. Channel options are read here and nowhere else.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/LocalTime.h"

namespace orvel::cli {

class CommandArgs {
public:
    CommandArgs(const std::vector<std::string>& args, std::initializer_list<std::string_view> valueOptions,
                std::initializer_list<std::string_view> flags = {});

    const std::vector<std::string>& Positional() const { return m_positional; }
    // The one backup folder of a command that opens one.
    std::string Folder() const;
    std::optional<std::string> Value(std::string_view option) const;
    bool Flag(std::string_view option) const { return m_flags.count(std::string(option)) != 0; }
    // A whole-number option in [lo, hi], if given.
    std::optional<int> Int(std::string_view option, int lo, int hi) const;
    // A channel option (1 to 16), if given, as the core counts it (0 to 15).
    std::optional<int> Channel(std::string_view option) const;
    // A list option of channels (1 to 16, separated by commas), if given, as a
    // channel mask (bit 0: channel 1).
    std::optional<std::uint16_t> Channels(std::string_view option) const;

private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
};

// A whole number in [lo, hi]; UsageError naming the option otherwise.
int IntOption(const std::string& name, const std::string& value, int lo, int hi);
// Strict "YYYY-MM-DD".
CivilDate ParseDate(const std::string& text);
// Strict "YYYY-MM-DD HH:MM:SS" in the local time zone.
std::int64_t ParseLocalTime(const std::string& text);

} // namespace orvel::cli
