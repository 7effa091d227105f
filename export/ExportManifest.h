#pragma once
// The manifest written beside every export (NAME.manifest.json): who made the
// file and when, what the user asked for, which blocks of which data files of
// which backup the export read with the SHA-256 of each whole 2 MiB block,
// the recorded time range the output covers, and the output's size and
// SHA-256. With it anyone can show later that the output is unchanged and
// that it came from those bytes of the backup (ManifestVerifier).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class CSourceReadLog;

inline constexpr int kManifestFormatVersion = 1;
inline constexpr std::string_view kManifestSuffix = ".manifest.json";
inline constexpr std::string_view kManifestFormatName = "orvel-export-manifest";

struct ManifestRequest {
    std::string kind;             // "clip", "still" or "print" (pictures printed into a PDF file)
    std::string format;           // "avi", "bmp", "jpeg", "pdf"
    int channel = 0;              // 0..15 (1-based in the file, as on screen)
    std::string cameraName;
    std::int64_t startTime = 0;   // seconds since the epoch: the clip's start, the still's asked-for time,
                                  // the first printed picture's time
    int durationSeconds = 0;      // clips only
    int frameRate = 0;            // clips only
    bool audio = false;           // clips only
};

struct ManifestBlock {
    std::uint32_t number = 0;     // block number in its data file
    std::uint64_t bytes = 0;      // bytes hashed: 2 MiB, less for a short last block
    std::string sha256;
};

struct ManifestSource {
    std::string name;             // path below the backup folder
    std::uint64_t size = 0;
    std::int64_t mtime = 0;       // seconds since the epoch
    std::vector<ManifestBlock> blocks;
};

struct ExportManifest {
    int formatVersion = kManifestFormatVersion;
    std::string program;
    std::string programVersion;
    std::int64_t exportedAt = 0;  // seconds since the epoch
    std::string exportedUtc;      // 2026-12-13T09:30:00Z
    std::string exportedLocal;    // 2026-12-13T10:30:00+01:00
    ManifestRequest request;
    std::string backupFolder;     // absolute
    std::vector<ManifestSource> sources;
    std::int64_t firstFrameMs = 0;   // recorded time of the first and last frame in the output
    std::int64_t lastFrameMs = 0;
    std::string outputName;       // file name beside the manifest
    std::uint64_t outputSize = 0;
    std::string outputSha256;
};

// This program's version ("0.1.0").
const char* ProgramVersion();

// "clip.avi" -> "clip.avi.manifest.json": the output's whole name is kept, so
// a BMP and a JPEG of the same stem get manifests of their own.
std::string ManifestPath(const std::string& outputPath);

// A manifest for an export from backupFolder: the program, the request, the
// recorded range, and every block the log names hashed (each block read once,
// whole). False with error when a data file cannot be read.
bool BeginManifest(ExportManifest& manifest, const std::string& program, const std::string& backupFolder,
                   const ManifestRequest& request, const CSourceReadLog& reads, std::int64_t firstFrameMs,
                   std::int64_t lastFrameMs, std::string& error);

// Completes the manifest with the finished output's name, size and SHA-256
// and the time of export, and writes it beside the output: a temporary file
// first, renamed into place once whole, so no half manifest is ever seen. It
// is never written into the backup folder. False with error otherwise.
bool WriteManifest(ExportManifest& manifest, const std::string& outputPath, std::string& error);

// Removes the manifest beside outputPath, if any: called before an export
// replaces outputPath, so that a failed export leaves no manifest of the
// file it replaced.
void RemoveManifest(const std::string& outputPath);

// The manifest as JSON text (UTF-8; bytes of a camera name that are not
// UTF-8 become U+FFFD).
std::string ManifestJson(const ExportManifest& manifest);
// Reads manifest text, refusing anything that is not a well-formed manifest
// of a known version: bad JSON, missing or mistyped fields, sizes and
// numbers out of range, names that leave their folder. error says what.
bool ParseManifest(std::string_view text, ExportManifest& manifest, std::string& error);
bool ReadManifestFile(const std::string& path, ExportManifest& manifest, std::string& error);

// SHA-256 and size of a whole file; false when it cannot be read.
bool HashFile(const std::string& path, std::uint64_t& size, std::string& sha256);
// SHA-256 of block number of the data file at path (2 MiB, less at the end of
// the file); false when the file cannot be read or ends before the block.
bool HashDataBlock(const std::string& path, std::uint32_t number, ManifestBlock& block);

} // namespace orvel
