#include "cli/CommandArgs.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "cli/CliError.h"
#include "data/BackupTypes.h"

namespace orvel::cli {

CommandArgs::CommandArgs(const std::vector<std::string>& args, std::initializer_list<std::string_view> valueOptions,
                         std::initializer_list<std::string_view> flags)
{
    auto has = [](std::initializer_list<std::string_view> names, const std::string& a) {
        for (std::string_view n : names)
            if (n == a)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (has(valueOptions, a)) {
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            m_values[a] = args[++i];
        } else if (has(flags, a)) {
            m_flags.insert(a);
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            m_positional.push_back(a);
        }
    }
}

std::string CommandArgs::Folder() const
{
    if (m_positional.empty())
        throw UsageError("no backup folder given");
    if (m_positional.size() > 1)
        throw UsageError("unexpected argument " + m_positional[1]);
    return m_positional[0];
}

std::optional<std::string> CommandArgs::Value(std::string_view option) const
{
    const auto it = m_values.find(std::string(option));
    return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<int> CommandArgs::Int(std::string_view option, int lo, int hi) const
{
    const std::optional<std::string> v = Value(option);
    return v ? std::optional<int>(IntOption(std::string(option), *v, lo, hi)) : std::nullopt;
}

std::optional<int> CommandArgs::Channel(std::string_view option) const
{
    const std::optional<int> channel = Int(option, 1, kChannelCount);
    return channel ? std::optional<int>(*channel - 1) : std::nullopt;
}

std::optional<std::uint16_t> CommandArgs::Channels(std::string_view option) const
{
    const std::optional<std::string> v = Value(option);
    if (!v)
        return std::nullopt;
    std::uint16_t mask = 0;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type comma = v->find(',', from);
        const int channel = IntOption(std::string(option), v->substr(from, comma - from), 1, kChannelCount);
        mask = static_cast<std::uint16_t>(mask | (1u << (channel - 1)));
        if (comma == std::string::npos)
            return mask;
        from = comma + 1;
    }
}

int IntOption(const std::string& name, const std::string& value, int lo, int hi)
{
    try {
        std::size_t used = 0;
        const int v = std::stoi(value, &used);
        if (used == value.size() && v >= lo && v <= hi)
            return v;
    } catch (const std::exception&) {
    }
    throw UsageError(name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                     value + "'");
}

// Strict YYYY-MM-DD; anything else is refused rather than guessed.
CivilDate ParseDate(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || !IsValidDate(y, m, d))
        throw CliError("not a date (YYYY-MM-DD): '" + text + "'");
    return {y, m, d};
}

// Strict "YYYY-MM-DD HH:MM:SS" in the local time zone.
std::int64_t ParseLocalTime(const std::string& text)
{
    int f[6] = {};
    char tail = 0;
    const bool shape = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
                       text[16] == ':';
    if (!shape || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                              &tail) != 6 ||
        !IsValidDate(f[0], f[1], f[2]) || f[3] < 0 || f[3] > 23 || f[4] < 0 || f[4] > 59 || f[5] < 0 || f[5] > 59)
        throw CliError("not a time (YYYY-MM-DD HH:MM:SS): '" + text + "'");
    try {
        const std::int64_t t = MakeLocalTime(f[0], f[1], f[2], f[3], f[4], f[5]);
        if (t > 0 && t <= INT32_MAX)
            return t;
    } catch (const std::invalid_argument&) {
    }
    throw CliError("not a time this computer can convert: '" + text + "'");
}

} // namespace orvel::cli
