// The ini reader on arbitrary text: Backup.ini comes with the evidence.

#include <cstdint>
#include <string_view>

#include "data/CPrivateProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const orvel::CPrivateProfile profile = orvel::CPrivateProfile::FromText(text);
    static_cast<void>(profile.GetString("CamName", "Cam00", "Camera01", 255));
    static_cast<void>(profile.GetString("camera", "number", "", 3));
    static_cast<void>(profile.GetInt("Camera", "Number", 16));
    return 0;
}
