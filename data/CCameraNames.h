#pragma once
// Camera names of a backup, from "Backup.ini" in the backup folder:
// [Camera] Number (default 16, at most 16) and [CamName] Cam00..Cam15
// (default "Camera01".."Camera16").

#include <array>
#include <string>

#include "data/BackupTypes.h"

namespace orvel {

class CPrivateProfile;

class CCameraNames {
public:
    static constexpr std::size_t kMaxNameLength = 254;

    CCameraNames();

    // Reads folder + "/Backup.ini"; a missing file gives the 16 default names.
    void Read(const std::string& backupFolder);

    int Count() const { return m_count; }
    bool HasName(int channel) const;
    // The channel's name, or an empty string for a channel without one.
    const std::string& Name(int channel) const;

private:
    void Apply(const CPrivateProfile& ini);

    struct CameraName {
        bool present = false;
        std::string name;
    };
    int m_count = kChannelCount;
    std::array<CameraName, kChannelCount> m_names;
};

} // namespace orvel
