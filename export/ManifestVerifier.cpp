#include "export/ManifestVerifier.h"

#include <sys/stat.h>

#include <filesystem>

namespace orvel {

namespace {

namespace fs = std::filesystem;

void Add(ManifestVerification& v, ManifestCheckKind kind, ManifestCheckState state, std::string line)
{
    v.checks.push_back({kind, state, std::move(line)});
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CheckOutput(ManifestVerification& v, const ExportManifest& m, const std::string& manifestPath)
{
    const std::string path = (fs::path(manifestPath).parent_path() / m.outputName).string();
    const std::string name = "output " + m.outputName;
    std::uint64_t size = 0;
    std::string sha256;
    if (!HashFile(path, size, sha256)) {
        Add(v, ManifestCheckKind::Output, ManifestCheckState::Fail, name + ": missing or unreadable beside the manifest");
        return;
    }
    if (size != m.outputSize)
        Add(v, ManifestCheckKind::Output, ManifestCheckState::Fail,
            name + ": size " + std::to_string(size) + " bytes, recorded " + std::to_string(m.outputSize));
    else
        Add(v, ManifestCheckKind::Output, ManifestCheckState::Pass, name + ": size " + std::to_string(size) + " bytes matches");
    Add(v, ManifestCheckKind::Output, sha256 == m.outputSha256 ? ManifestCheckState::Pass : ManifestCheckState::Fail,
        name + ": SHA-256 " + (sha256 == m.outputSha256 ? "matches" : "differs (" + sha256 + ")"));
}

void CheckSources(ManifestVerification& v, const ExportManifest& m)
{
    if (!IsFolder(v.backupFolder)) {
        Add(v, ManifestCheckKind::Source, ManifestCheckState::Missing,
            "backup " + v.backupFolder + ": not found; the " + std::to_string(m.sources.size()) +
                " data file(s) cannot be checked");
        return;
    }
    for (const ManifestSource& s : m.sources) {
        const std::string path = (fs::path(v.backupFolder) / s.name).string();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            Add(v, ManifestCheckKind::Source, ManifestCheckState::Missing, s.name + ": not found in the backup");
            continue;
        }
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size != s.size)
            Add(v, ManifestCheckKind::Source, ManifestCheckState::Fail,
                s.name + ": size " + std::to_string(size) + " bytes, recorded " + std::to_string(s.size));
        else
            Add(v, ManifestCheckKind::Source, ManifestCheckState::Pass, s.name + ": size " + std::to_string(size) + " bytes matches");
        for (const ManifestBlock& b : s.blocks) {
            const std::string name = s.name + " block " + std::to_string(b.number);
            ManifestBlock now;
            if (!HashDataBlock(path, b.number, now)) {
                Add(v, ManifestCheckKind::Source, ManifestCheckState::Fail, name + ": cannot be read");
                continue;
            }
            const bool same = now.bytes == b.bytes && now.sha256 == b.sha256;
            Add(v, ManifestCheckKind::Source, same ? ManifestCheckState::Pass : ManifestCheckState::Fail,
                name + ": SHA-256 " + (same ? "matches" : "differs (" + now.sha256 + ")"));
        }
    }
}

} // namespace

const char* VerdictText(ManifestVerdict verdict)
{
    switch (verdict) {
    case ManifestVerdict::Intact: return "INTACT";
    case ManifestVerdict::OutputAltered: return "OUTPUT ALTERED";
    case ManifestVerdict::SourceDiffers: return "SOURCE DIFFERS";
    case ManifestVerdict::SourceMissing: return "SOURCE MISSING";
    }
    return "?";
}

std::string CheckLineText(const ManifestCheck& check)
{
    const char* word = "?";
    switch (check.state) {
    case ManifestCheckState::Pass: word = "ok     "; break;
    case ManifestCheckState::Fail: word = "FAILED "; break;
    case ManifestCheckState::Missing: word = "MISSING"; break;
    }
    return std::string(word) + "  " + check.line;
}

ManifestVerification VerifyManifest(const ExportManifest& manifest, const std::string& manifestPath,
                                    const std::string& backupFolder)
{
    ManifestVerification v;
    v.backupFolder = backupFolder.empty() ? manifest.backupFolder : backupFolder;
    CheckOutput(v, manifest, manifestPath);
    CheckSources(v, manifest);
    // The worst finding names the verdict: an altered output, then a source
    // that differs, then what could not be checked.
    bool outputAltered = false, sourceDiffers = false, sourceMissing = false;
    for (const ManifestCheck& c : v.checks) {
        outputAltered |= c.kind == ManifestCheckKind::Output && c.state != ManifestCheckState::Pass;
        sourceDiffers |= c.kind == ManifestCheckKind::Source && c.state == ManifestCheckState::Fail;
        sourceMissing |= c.kind == ManifestCheckKind::Source && c.state == ManifestCheckState::Missing;
    }
    v.verdict = outputAltered   ? ManifestVerdict::OutputAltered
                : sourceDiffers ? ManifestVerdict::SourceDiffers
                : sourceMissing ? ManifestVerdict::SourceMissing
                                : ManifestVerdict::Intact;
    return v;
}

} // namespace orvel
