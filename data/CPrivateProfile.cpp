#include "data/CPrivateProfile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvel {

namespace {

constexpr std::string_view kSpace = " \t\r\n\v\f";

std::string_view Trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// ASCII only: names from recorders in other code pages keep their high bytes as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// A value written as "text" or 'text' reads as text.
std::string_view StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

CPrivateProfile CPrivateProfile::Load(const std::string& path)
{
    // Only regular files: a folder, pipe or device of that name reads as an empty profile.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    std::string text;
    try {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};   // read errors surface as exceptions from the stream buffer
    }
    return FromText(text);
}

CPrivateProfile CPrivateProfile::FromText(std::string_view text)
{
    CPrivateProfile profile;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    while (!text.empty()) {
        // CR, LF and CRLF all end a line; the empty lines between CR and LF are skipped.
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            // "[name]" up to the last ']'; a '[' line without one is read as a key line.
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                profile.m_sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
                continue;
            }
        }

        // Lines without '=' and keys before the first section cannot be looked up.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || profile.m_sections.empty())
            continue;
        profile.m_sections.back().entries.push_back(
            {std::string(Trim(line.substr(0, eq))), std::string(StripQuotes(Trim(line.substr(eq + 1))))});
    }
    return profile;
}

const std::string* CPrivateProfile::Find(std::string_view section, std::string_view key) const
{
    section = Trim(section);
    key = Trim(key);
    // Only the first section of a name is searched, and its first entry of the key wins.
    for (const Section& s : m_sections) {
        if (!EqualNoCase(s.name, section))
            continue;
        for (const Entry& e : s.entries)
            if (EqualNoCase(e.key, key))
                return &e.value;
        return nullptr;
    }
    return nullptr;
}

std::string CPrivateProfile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                       std::size_t bufferSize) const
{
    if (bufferSize == 0)
        return {};
    const std::string* value = Find(section, key);
    std::string_view out = value ? std::string_view(*value) : def;
    if (!value) {
        // Trailing blanks of the default are dropped, as for a value read from the file.
        const std::size_t last = out.find_last_not_of(' ');
        out = last == std::string_view::npos ? std::string_view{} : out.substr(0, last + 1);
    }
    return std::string(out.substr(0, bufferSize - 1));
}

int CPrivateProfile::GetInt(std::string_view section, std::string_view key, int def) const
{
    const std::string* value = Find(section, key);
    // An empty value reads like a missing key.
    if (!value || value->empty())
        return def;

    std::string_view s = *value;
    while (!s.empty() && kSpace.find(s.front()) != std::string_view::npos)
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Unsigned 32-bit arithmetic: an overlong number wraps instead of overflowing.
    std::uint32_t result = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        result = result * 10u + static_cast<std::uint32_t>(c - '0');
    }
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

} // namespace orvel
