#include "cli/ManifestCommands.h"

#include <cstdio>

#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "export/ManifestReport.h"
#include "export/ManifestVerifier.h"
#ifdef ORVEL_HAVE_PDF
#include "cli/ManifestPdf.h"
#endif

namespace orvel::cli {

namespace {

constexpr int kExitSourceMissing = 3;

const std::string& OneFile(const CommandArgs& a, const char* command)
{
    if (a.Positional().size() != 1)
        throw UsageError(std::string(command) + " needs one FILE.manifest.json");
    return a.Positional().front();
}

ExportManifest Load(const std::string& path)
{
    ExportManifest manifest;
    std::string error;
    if (!ReadManifestFile(path, manifest, error))
        throw CliError(path + ": not a usable export manifest: " + error, 2);
    return manifest;
}

} // namespace

bool IsManifestName(const std::string& path)
{
    constexpr std::string_view kJson = ".json";
    return path.size() >= kJson.size() && path.compare(path.size() - kJson.size(), kJson.size(), kJson) == 0;
}

int RunManifestVerify(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--backup"});
    const std::string& path = OneFile(a, "verify");
    const ExportManifest manifest = Load(path);
    const ManifestVerification v = VerifyManifest(manifest, path, a.Value("--backup").value_or(""));
    for (const ManifestCheck& c : v.checks)
        std::printf("%s\n", CheckLineText(c).c_str());
    std::printf("%s\n", VerdictText(v.verdict));
    switch (v.verdict) {
    case ManifestVerdict::Intact: return 0;
    case ManifestVerdict::SourceMissing: return kExitSourceMissing;
    default: return 1;
    }
}

int RunReport(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--pdf"});
    const ExportManifest manifest = Load(OneFile(a, "report"));
    const std::optional<std::string> pdf = a.Value("--pdf");
    if (!pdf) {
        std::fputs(ManifestReportText(manifest).c_str(), stdout);
        return 0;
    }
#ifdef ORVEL_HAVE_PDF
    std::string error;
    if (!WriteReportPdf(ManifestReport(manifest), *pdf, error))
        throw CliError(error);
    std::printf("%s\n", pdf->c_str());
    return 0;
#else
    throw CliError("--pdf needs a build with the GUI (ORVEL_GUI=ON)");
#endif
}

} // namespace orvel::cli
