#pragma once
// Reads initialisation files of the usual "[section]" / "key=value" form with
// the lookup rules recorders and their tools expect: section and key names are
// compared case-insensitively, missing keys give the caller's default, and a
// value is cut to the caller's buffer size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class CPrivateProfile {
public:
    CPrivateProfile() = default;

    // A missing or unreadable file reads as an empty profile.
    static CPrivateProfile Load(const std::string& path);
    static CPrivateProfile FromText(std::string_view text);

    // The value of key in section, or def when either is missing; at most
    // bufferSize - 1 characters are returned (nothing when bufferSize is 0).
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t bufferSize) const;

    // The leading decimal integer of the value (optional sign), 0 when the value
    // does not start with one, def when the key is missing or its value empty.
    int GetInt(std::string_view section, std::string_view key, int def) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const std::string* Find(std::string_view section, std::string_view key) const;

    std::vector<Section> m_sections;
};

} // namespace orvel
