#pragma once
// The manifest report as a PDF, drawn with Qt's PDF writer (only in builds
// with ORVEL_GUI).

#include <string>
#include <vector>

#include "export/ManifestReport.h"

namespace orvel::cli {

// False with error when the file cannot be written.
bool WriteReportPdf(const std::vector<ManifestReportLine>& lines, const std::string& path, std::string& error);

} // namespace orvel::cli
