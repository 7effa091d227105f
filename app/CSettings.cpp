/*
 * Reads the settings file anew through CPrivateProfile on every call, so the next read sees any
 * change to the file.
 */
#include "app/CSettings.h"

#include <cstdlib>

#include "data/CPrivateProfile.h"

namespace orvel {

namespace {

constexpr char kSection[] = "General";
// 65536 bytes are read, so a version text that is too long comes back long enough for the length
// check to reject it.
constexpr std::size_t kReadAll = 1 << 16;

} // namespace

CSettings::CSettings(std::string path) : m_path(std::move(path))
{
    if (m_path.empty()) {
        const char* own = std::getenv("ORVEL_SETTINGS_FILE");
        // The variable is used only when it is set and not empty; a path passed to the constructor
        // wins over both.
        m_path = own && *own ? own : kDefaultSettingsFile;
    }
}

int CSettings::ReadVendorCode() const { return CPrivateProfile::Load(m_path).GetInt(kSection, "Vender", 0); }

std::string CSettings::ReadVersion() const
{
    const std::string version = CPrivateProfile::Load(m_path).GetString(kSection, "Version", "", kReadAll);
    // Both an empty text and one longer than 255 bytes give "Unkown".
    if (version.empty() || version.size() > kMaxVersionLength)
        return kMissingVersion;
    return version;
}

} // namespace orvel
