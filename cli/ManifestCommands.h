#pragma once
// "verify FILE.manifest.json": checks an export against its manifest.
// "report FILE.manifest.json": prints the manifest for people, or writes it
// as a PDF.

#include <string>
#include <vector>

namespace orvel::cli {

// Whether verify's FILE is a manifest rather than a still.
bool IsManifestName(const std::string& path);

// Exit 0 INTACT; 1 OUTPUT ALTERED or SOURCE DIFFERS; 3 SOURCE MISSING (the
// output is intact, the backup was not there to check); 2 a wrong command
// line or a manifest that cannot be read.
int RunManifestVerify(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);

} // namespace orvel::cli
