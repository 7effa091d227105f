#pragma once
// Turns a stretch of one channel's recording into an AVI clip: the pictures
// at a chosen frame rate (a slot without a new frame repeats the last
// picture), the recorded audio second by second, and a caption per frame with
// the camera and the time. It reads through the backup's search source, with
// readers and a decoder of its own, so playback goes on meanwhile.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/LocalTime.h"

namespace orvel {

class CBackupMgr;

enum class DateOrder { YearMonthDay, MonthDayYear, DayMonthYear };

struct AviExportRequest {
    int channel = 0;                 // 0..15
    std::int64_t startTime = 0;      // seconds since the epoch
    int durationSeconds = 0;         // at least 1
    int frameRate = 0;               // 1..20
    bool audio = false;
    DateOrder dateOrder = DateOrder::YearMonthDay;
    // Free bytes of the target's file system; the clip stops before it runs
    // out. statvfs on the target folder unless set (tests set it).
    std::function<std::uint64_t(const std::string& folder)> freeBytes;
    // Named in the clip's manifest as the program that made it.
    std::string program = "OrvelBackupView";
};

// The progress window of an export.
class AviExportProgress {
public:
    virtual ~AviExportProgress() = default;
    virtual void Begin(std::string_view title, int range) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void End() = 0;
    // The user closed the window: the export ends and keeps what it wrote.
    virtual bool Closed() const { return false; }
    // The program is being quit: the export ends and deletes its file.
    virtual bool QuitRequested() const { return false; }
};

// How an export ended.
enum class AviExportEnd {
    Complete,        // every second of the duration written
    EndOfRecording,  // the channel's recording in that data file ended first
    SizeChanged,     // a picture of another width ended the clip after its second
    NoRecording,     // nothing recorded at the start: no file
    OutOfSpace,      // the target filled up: the file keeps what was written
    Closed,          // the progress window was closed: the file keeps what was written
    Quit,            // the program quit: the file was deleted
    Corrupted,       // the last writes failed: the file was deleted
    Refused,         // the request or the target was refused before anything was written: no file
};

struct AviExportResult {
    int result = 1;   // 0 when the export ended for lack of space or by a quit
    AviExportEnd end = AviExportEnd::Complete;
    std::string path;
    int framesWritten = 0;
    int audioSecondsWritten = 0;
    // For the user: the reason the clip is missing or short, else empty.
    std::string message;
    // The manifest beside a finished clip (Complete, EndOfRecording,
    // SizeChanged); empty for an export that failed or was stopped. When a
    // finished clip's manifest cannot be written, the clip stays and
    // manifestError says why.
    std::string manifestPath;
    std::string manifestError;
};

// The messages of a request the export refuses: "Invalid duration",
// "Invalid fps", or empty.
std::string CheckAviRequest(const AviExportRequest& request);
// Whether a clip can be written into folder: empty, or "Check target
// drive,Please!!" (it cannot be written) or "Target drive is full. Insert new
// media" (no space left).
std::string CheckAviTarget(const std::string& folder,
                           const std::function<std::uint64_t(const std::string&)>& freeBytes = {});
// The clip's path: folder/YYYYMMDD_ChCC_NNN.avi (channel 1-based) with the
// lowest index 000..998 not taken, or folder/error.avi when all are.
std::string AviFileName(const std::string& folder, const CivilDate& date, int channel);
// The caption of a second: "Camera 2 : 2024/3/5 - 8:0:7" in the date order.
std::string AviCaption(int channel, const LocalFields& when, DateOrder order);

// Writes the clip and, once it is complete, its manifest (ExportManifest.h).
AviExportResult MakeAviFile(CBackupMgr& mgr, const std::string& path, const AviExportRequest& request,
                            AviExportProgress& progress);

} // namespace orvel
