// The manifest reader on arbitrary text: manifests travel with exports and
// may come back damaged or edited by hand. What it accepts must write back
// and read again to the same manifest.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/ExportManifest.h"
#include "export/ManifestReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvel::ExportManifest manifest;
    std::string error;
    if (!orvel::ParseManifest(text, manifest, error)) {
        if (error.empty())
            std::abort();   // a refusal always says why
        return 0;
    }
    static_cast<void>(orvel::ManifestReportText(manifest));
    const std::string written = orvel::ManifestJson(manifest);
    orvel::ExportManifest again;
    if (!orvel::ParseManifest(written, again, error) || orvel::ManifestJson(again) != written)
        std::abort();
    return 0;
}
