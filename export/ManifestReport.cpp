#include "export/ManifestReport.h"

#include <cstdio>

#include "data/LocalTime.h"

namespace orvel {

namespace {

using Style = ManifestReportLine::Style;

std::string LocalText(std::int64_t ms, bool withMs)
{
    const std::int64_t seconds = FloorDiv(ms, 1000);
    const std::optional<LocalFields> f = TryLocalFields(seconds);
    if (!f)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f->year, f->month, f->day, f->hour, f->minute,
                  f->second);
    std::string out = text;
    if (withMs) {
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(ms - seconds * 1000));
        out += text;
    }
    return out;
}

std::string Channel(int channel)
{
    char text[16];
    std::snprintf(text, sizeof text, "CH-%.2d", channel + 1);
    return text;
}

} // namespace

std::vector<ManifestReportLine> ManifestReport(const ExportManifest& m)
{
    std::vector<ManifestReportLine> lines;
    auto add = [&lines](Style style, std::string text) { lines.push_back({style, std::move(text)}); };
    const ManifestRequest& r = m.request;
    const bool clip = r.kind == "clip";

    add(Style::Title, "Export manifest: " + m.outputName);
    add(Style::Heading, "What");
    const bool print = r.kind == "print";
    std::string what = (clip ? "Clip (" : print ? "Printed pictures (" : "Still (") + r.format + ") of " +
                       Channel(r.channel) + " \"" + r.cameraName + "\"";
    add(Style::Text, what);
    if (print)
        add(Style::Text, "Asked for: the marked pictures, the first at " + LocalText(r.startTime * 1000, false));
    else if (clip)
        add(Style::Text, "Asked for: " + LocalText(r.startTime * 1000, false) + ", " + std::to_string(r.durationSeconds) +
                             " s at " + std::to_string(r.frameRate) + " frames a second, " +
                             (r.audio ? "with audio" : "without audio"));
    else
        add(Style::Text, "Asked for: the picture at or after " + LocalText(r.startTime * 1000, false));
    add(Style::Text, "Recorded: " + LocalText(m.firstFrameMs, true) + " to " + LocalText(m.lastFrameMs, true) +
                         " (local time of this computer)");

    add(Style::Heading, "When");
    add(Style::Text, "Exported " + m.exportedUtc + " (UTC), " + m.exportedLocal + " (local)");
    add(Style::Text, "by " + m.program + " " + m.programVersion);

    add(Style::Heading, "From where");
    add(Style::Text, "Backup folder " + m.backupFolder);
    for (const ManifestSource& s : m.sources) {
        add(Style::Text, s.name + ": " + std::to_string(s.size) + " bytes, modified " + LocalText(s.mtime * 1000, false) +
                             ", " + std::to_string(s.blocks.size()) + " block(s) read");
        for (const ManifestBlock& b : s.blocks)
            add(Style::Hash, "block " + std::to_string(b.number) + " (" + std::to_string(b.bytes) + " bytes) SHA-256 " +
                                 b.sha256);
    }

    add(Style::Heading, "Output");
    add(Style::Text, m.outputName + ": " + std::to_string(m.outputSize) + " bytes");
    add(Style::Hash, "SHA-256 " + m.outputSha256);
    add(Style::Text, "Check with: orvel-backup verify " + m.outputName + std::string(kManifestSuffix));
    return lines;
}

std::string ManifestReportText(const ExportManifest& manifest)
{
    std::string text;
    for (const ManifestReportLine& line : ManifestReport(manifest)) {
        switch (line.style) {
        case Style::Title:
            text += line.text + "\n" + std::string(line.text.size(), '=') + "\n";
            break;
        case Style::Heading:
            text += "\n" + line.text + "\n";
            break;
        case Style::Text:
            text += "  " + line.text + "\n";
            break;
        case Style::Hash:
            text += "    " + line.text + "\n";
            break;
        }
    }
    return text;
}

} // namespace orvel
