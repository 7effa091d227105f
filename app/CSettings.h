#pragma once
// The two values an installer sets for the whole machine, read only: the
// vendor code "Vender" (a number; only 3 is told apart, every other value
// acts as 0) and the version text "Version" shown by the logo. They live in
// the section [General] of /etc/xdg/Vantry/ZeduzoZirozo.conf, or of the file
// that ORVEL_SETTINGS_FILE names. The program writes nothing.

#include <string>

namespace orvel {

inline constexpr char kDefaultSettingsFile[] = "/etc/xdg/Vantry/ZeduzoZirozo.conf";
inline constexpr char kMissingVersion[] = "Unkown";
// A version text must fit 256 bytes with its terminator.
inline constexpr std::size_t kMaxVersionLength = 255;

class CSettings {
public:
    // path: the settings file; empty for the default (or ORVEL_SETTINGS_FILE).
    explicit CSettings(std::string path = {});

    const std::string& Path() const { return m_path; }
    // 0 when the file or the value is missing or not a number.
    int ReadVendorCode() const;
    // "Unkown" when missing or longer than 255 characters.
    std::string ReadVersion() const;

private:
    std::string m_path;
};

} // namespace orvel
