#include "data/CCameraNames.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "data/CPrivateProfile.h"

namespace orvel {

// An empty profile gives the recorder's defaults: 16 cameras "Camera01".."Camera16".
CCameraNames::CCameraNames() { Apply(CPrivateProfile()); }

namespace {

// The recorder writes "Backup.ini"; a backup copied from a drive whose names
// ignore case may carry it as "BACKUP.INI", which the recorder's own system
// would still find.
std::string SettingsPath(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string exact = folder + "/Backup.ini";
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (::strcasecmp(it->path().filename().c_str(), "Backup.ini") == 0)
            return it->path().string();
    return exact;
}

} // namespace

void CCameraNames::Read(const std::string& backupFolder)
{
    Apply(CPrivateProfile::Load(SettingsPath(backupFolder)));
}

void CCameraNames::Apply(const CPrivateProfile& ini)
{
    m_count = ini.GetInt("Camera", "Number", kChannelCount);
    if (m_count > kChannelCount)
        m_count = kChannelCount;
    if (m_count < 0)
        m_count = 0;
    for (int c = 0; c < kChannelCount; ++c) {
        CameraName& entry = m_names[c];
        entry = {};
        if (c >= m_count)
            continue;
        char key[32];
        char def[32];
        std::snprintf(key, sizeof key, "Cam%02d", c);
        std::snprintf(def, sizeof def, "Camera%02d", c + 1);
        entry.name = ini.GetString("CamName", key, def, kMaxNameLength + 1);
        entry.present = true;
    }
}

bool CCameraNames::HasName(int channel) const
{
    return channel >= 0 && channel < kChannelCount && m_names[channel].present;
}

const std::string& CCameraNames::Name(int channel) const
{
    static const std::string kNone;
    return HasName(channel) ? m_names[channel].name : kNone;
}

} // namespace orvel
