#pragma once
// An export manifest as a short text for people: what was exported, when,
// from where, and which hashes prove it. The command line prints it; the
// same lines make the one-page PDF.

#include <string>
#include <vector>

#include "export/ExportManifest.h"

namespace orvel {

struct ManifestReportLine {
    enum class Style { Title, Heading, Text, Hash } style = Style::Text;
    std::string text;
};

std::vector<ManifestReportLine> ManifestReport(const ExportManifest& manifest);
// The lines joined with new lines, headings underlined.
std::string ManifestReportText(const ExportManifest& manifest);

} // namespace orvel
