#pragma once
// Saving the picture of a channel as an evidence still: a BMP carrying the
// Stampel watermark or a JPEG carrying the coefficient watermark, both with
// the camera name and the picture's local date and time burnt in. Failures
// come back as values with the text the viewer shows; nothing is shown here.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"
#include "export/SnapshotNames.h"

namespace orvel {

// The reader's output formats (CDataReader::DecodeEntry).
enum class SnapshotPixelFormat {
    Yuy2 = 1,            // width x 2 bytes a row, top row first
    Bgr24BottomUp = 2,   // width x 3 bytes a row (blue, green, red), bottom row first
};

class CSourceReadLog;

// Where a still's picture came from. Given with the picture, the saved still
// gets its manifest beside it (ExportManifest.h).
struct SnapshotSource {
    std::string program = "OrvelBackupView";
    std::string backupFolder;
    int channel = 0;                        // 0..15
    std::int64_t requestedTime = 0;         // the time the user asked for
    const CSourceReadLog* reads = nullptr;  // the payloads read to decode the picture, from its key frame on
};

struct SnapshotInput {
    std::span<const std::uint8_t> pixels;   // unpadded rows
    SnapshotPixelFormat format = SnapshotPixelFormat::Bgr24BottomUp;
    int width = 0;
    int height = 0;
    std::string cameraName;                 // as read from the backup (bytes)
    std::int64_t time = 0;                  // seconds since 1970, shown in local time
    std::uint16_t milliseconds = 0;
    const SnapshotSource* source = nullptr; // none: no manifest
};

// A 24-bit picture: rows of width x 3 bytes (blue, green, red), no padding.
struct SnapshotPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool bottomUp = true;
};

enum class SnapshotError {
    None,
    BadPicture,           // empty, too large, short buffer, odd YUY2 width (nothing shown)
    NoTextRendering,      // no QGuiApplication could be had (nothing shown)
    CannotCreateBitmap,   // "Can't create a bitmap file"
    CannotWriteBitmap,    // "Can't write a bitmap file"
    CannotCloseBitmap,    // "Can't close a bitmap file"
    CannotReloadBitmap,   // the first pass did not read back (nothing shown)
    CannotWriteJpeg,      // "Can't write a JPG file"
    JpegWatermarkFailed,  // the watermark pass could not read or rewrite the file (nothing shown)
    ManifestFailed,       // the still is saved, its manifest could not be written (detail says why)
};

struct SnapshotResult {
    SnapshotError error = SnapshotError::None;
    std::string message;     // for a message box; empty where the viewer shows none
    std::string detail;      // the cause in words, for logs and the command line
    std::string path;        // the file written, or partly written (it stays)
    int stampelResult = 0;   // BMP: DVRWMEmbed's answer (1 embedded, -1 already marked)
    std::string manifestPath;   // beside the still, when a source was given

    bool Ok() const { return error == SnapshotError::None; }
};

class CSnapshotSave {
public:
    // The picture as the printing and picture-selection code asks for it: the
    // source as 24 bits, bottom row first, and a field picture (twice its
    // height below its width, e.g. 704 x 240) with every row written twice.
    // Nothing when the input is unusable.
    static bool PreparePicture(const SnapshotInput& in, SnapshotPicture& out);

    // Prepares the picture, flips it top row first, burns in the texts and
    // writes the file that SnapshotPath names for targetPath.
    SnapshotResult Save(const SnapshotInput& in, const std::string& targetPath, SnapshotFormat format);

    // Headless callers may call this once from the main thread at start-up
    // (see CSnapshotText::EnsureGuiApplication); Save does it otherwise.
    static bool PrepareTextRendering();

private:
    SnapshotResult WriteBmp(const SnapshotPicture& topDown, const std::string& path);
    SnapshotResult WriteJpeg(const SnapshotPicture& topDown, const std::string& path);
    static void WriteStillManifest(const SnapshotInput& in, SnapshotFormat format, SnapshotResult& result);

    // Kept between saves as the viewer keeps them; each save replaces the picture.
    CoefficientWatermark m_watermark;
    JpegImage m_jpeg;
};

// One save with a fresh CSnapshotSave.
SnapshotResult SaveSnapshot(const SnapshotInput& in, const std::string& targetPath, SnapshotFormat format);

} // namespace orvel
