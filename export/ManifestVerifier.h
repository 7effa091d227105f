#pragma once
// Checks an export against its manifest: the output's size and SHA-256 and,
// when the backup folder is there, the SHA-256 of every block the export
// read. One line per check and a verdict, for the command line and the
// viewer alike.

#include <string>
#include <vector>

#include "export/ExportManifest.h"

namespace orvel {

enum class ManifestCheckState {
    Pass,
    Fail,      // present and different
    Missing,   // could not be checked: the file or folder is not there
};

enum class ManifestCheckKind { Output, Source };

struct ManifestCheck {
    ManifestCheckKind kind = ManifestCheckKind::Output;
    ManifestCheckState state = ManifestCheckState::Pass;
    std::string line;   // "output clip.avi: SHA-256 matches", "0001.ddf block 3: SHA-256 differs"
};

enum class ManifestVerdict {
    Intact,          // every check passed
    OutputAltered,   // the output is not the file the export wrote
    SourceDiffers,   // a listed block or data file of the backup is not what the export read
    SourceMissing,   // the output is intact; the backup (or a data file) was not there to check
};

struct ManifestVerification {
    std::vector<ManifestCheck> checks;
    ManifestVerdict verdict = ManifestVerdict::Intact;
    std::string backupFolder;   // the folder checked (given, else the recorded one)
};

// "INTACT", "OUTPUT ALTERED", "SOURCE DIFFERS", "SOURCE MISSING".
const char* VerdictText(ManifestVerdict verdict);

// One check as the verifier prints it: "ok       output clip.avi: ...",
// "FAILED   ...", "MISSING  ..." (the command line and the viewer alike).
std::string CheckLineText(const ManifestCheck& check);

// The output is looked for beside the manifest file; the backup in
// backupFolder, or at the recorded path when that is empty.
ManifestVerification VerifyManifest(const ExportManifest& manifest, const std::string& manifestPath,
                                    const std::string& backupFolder = {});

} // namespace orvel
