#include "export/AviExport.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "data/CBackupMgr.h"
#include "data/CSearchSource.h"
#include "data/CSourceReadLog.h"
#include "decode/VideoDecoder.h"
#include "export/AviWriter.h"
#include "export/ExportManifest.h"

namespace orvel {

namespace {

constexpr int kLastIndex = 998;
constexpr int kFramesPerSlot = 40;   // frames looked at for one slot at most
constexpr int kAudioSkipLimit = 40;  // chunks skipped forward to reach a second
constexpr int kVideoSelector = 0;

constexpr char kCheckTarget[] = "Check target drive,Please!!";

// A folder whose space cannot be asked for (a missing one) sets no limit:
// writing there fails and says so.
std::uint64_t StatvfsFreeBytes(const std::string& folder)
{
    struct statvfs s {};
    if (::statvfs(folder.c_str(), &s) != 0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t{s.f_bavail} * s.f_frsize;
}

// Progress units (frame slots) as the window's int, for durations of any length.
int ProgressUnits(std::int64_t slots) { return static_cast<int>(std::min<std::int64_t>(slots, INT_MAX)); }

AviExportResult Refused(AviExportResult result, std::string message)
{
    result.end = AviExportEnd::Refused;
    result.result = 0;
    result.message = std::move(message);
    return result;
}

std::uint64_t FreeBytes(const AviExportRequest& request, const std::string& folder)
{
    return request.freeBytes ? request.freeBytes(folder) : StatvfsFreeBytes(folder);
}

// The clip's picture: 24-bit rows bottom first; a picture less than half as
// high as it is wide (a single field) has each row written twice.
class ClipPicture {
public:
    // False when the picture has another width than the clip's first one.
    bool Take(const DecodedPicture& p)
    {
        if (!p.pixels || p.width <= 0 || p.height <= 0)
            return true;
        if (m_width >= 0 && p.width != m_width)
            return false;
        const bool doubled = p.height < p.width / 2;
        const std::size_t row = static_cast<std::size_t>(p.width) * 3;
        m_width = p.width;
        m_height = doubled ? p.height * 2 : p.height;
        m_pixels.resize(row * static_cast<std::size_t>(m_height));
        for (int y = 0; y < p.height; ++y) {
            const std::uint8_t* from = p.pixels + row * static_cast<std::size_t>(y);
            if (doubled) {
                std::copy_n(from, row, m_pixels.data() + row * static_cast<std::size_t>(2 * y));
                std::copy_n(from, row, m_pixels.data() + row * static_cast<std::size_t>(2 * y + 1));
            } else {
                std::copy_n(from, row, m_pixels.data() + row * static_cast<std::size_t>(y));
            }
        }
        return true;
    }
    bool Known() const { return m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::uint8_t* Pixels() const { return m_pixels.data(); }

private:
    int m_width = -1;
    int m_height = -1;
    std::vector<std::uint8_t> m_pixels;
};

class ProgressWindow {
public:
    ProgressWindow(AviExportProgress& progress, int range) : m_progress(progress) { m_progress.Begin("Make AVI File", range); }
    ~ProgressWindow() { m_progress.End(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

private:
    AviExportProgress& m_progress;
};

// Notes every payload the export's readers read, for the manifest, and
// detaches the logs again on every way out. Each reader has a log of its own:
// the frames are read on another thread than the sound.
class ReadLogging {
public:
    ReadLogging(CSourceReadLog& frameLog, CSourceReadLog& audioLog, CDataReader& frames, CDataReader& audio)
        : m_frames(frames), m_audio(audio)
    {
        m_frames.SetReadLog(&frameLog);
        m_audio.SetReadLog(&audioLog);
    }
    ~ReadLogging()
    {
        m_frames.SetReadLog(nullptr);
        m_audio.SetReadLog(nullptr);
    }
    ReadLogging(const ReadLogging&) = delete;
    ReadLogging& operator=(const ReadLogging&) = delete;

private:
    CDataReader& m_frames;
    CDataReader& m_audio;
};

// The recorded times of the first and last frame decoded into the clip.
struct RecordedRange {
    std::int64_t firstMs = -1;
    std::int64_t lastMs = -1;
    void Note(std::int64_t ms)
    {
        if (firstMs < 0 || ms < firstMs)
            firstMs = ms;
        lastMs = std::max(lastMs, ms);
    }
};

// One frame slot of the clip as the reading thread chose it.
struct ClipSlot {
    std::shared_ptr<const ClipPicture> picture;  // null while no picture is known
    bool sizeChanged = false;  // a picture of another width ended the second's decoding
    bool endOfList = false;    // every frame of the channel has been examined
};

// The slots between the reading thread and the compressor: a few pictures
// ahead at most, so that memory stays bounded.
class SlotQueue {
public:
    static constexpr std::size_t kCapacity = 4;

    // False when a stop was requested while the queue was full.
    bool Push(ClipSlot slot, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        if (!m_space.wait(lock, stop, [&] { return m_slots.size() < kCapacity; }))
            return false;
        m_slots.push_back(std::move(slot));
        m_ready.notify_one();
        return true;
    }
    ClipSlot Pop()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_slots.empty(); });
        ClipSlot slot = std::move(m_slots.front());
        m_slots.pop_front();
        m_space.notify_one();
        return slot;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_space;
    std::condition_variable m_ready;
    std::deque<ClipSlot> m_slots;
};

// Reads and decodes the channel's frames and picks each slot's picture, on a
// thread of its own while the compressor works: fps slots a second, up to and
// including the second in which the pictures changed size or the frames ran
// out. Only this thread uses the frame reader while it runs.
class SlotChooser {
public:
    SlotChooser(CDataReader& frames, std::span<const FrameEntry> list, std::size_t cursor, std::int64_t lastDecodedMs,
                ClipPicture first, RecordedRange range, const AviExportRequest& request)
        : m_frames(frames), m_list(list), m_cursor(cursor), m_lastDecodedMs(lastDecodedMs),
          m_picture(std::move(first)), m_request(request), m_range(range)
    {
    }

    void Run(std::stop_token stop, SlotQueue& queue)
    {
        const int fps = m_request.frameRate;
        const int slotMs = 1000 / fps;
        std::shared_ptr<const ClipPicture> shown =
            m_picture.Known() ? std::make_shared<const ClipPicture>(m_picture) : nullptr;
        for (int s = 0; s < m_request.durationSeconds; ++s) {
            const std::int64_t second = m_request.startTime + s;
            bool sizeChanged = false;
            for (int w = 0; w < fps; ++w) {
                const std::int64_t slotStart = second * 1000 + std::int64_t{w} * slotMs;
                const std::int64_t slotEnd = slotStart + slotMs;
                bool changed = false;
                // A frame decoded at or after the slot's start already is its
                // picture (the key frame may lie a little after the clip's
                // start). After a size change the second is finished with the
                // last picture.
                for (int examined = 0; examined < kFramesPerSlot && m_cursor < m_list.size() && !sizeChanged &&
                                       m_lastDecodedMs < slotStart;
                     ++examined) {
                    const FrameEntry& e = m_list[m_cursor];
                    const std::int64_t t = e.PositionMs();
                    if (t >= slotEnd)
                        break;   // waits for its slot
                    ++m_cursor;
                    m_lastDecodedMs = t;
                    if (m_frames.DecodeEntry(e, VideoDecoder::kOutputRgb24, m_decoded)) {
                        if (m_picture.Take(m_decoded)) {
                            m_range.Note(t);
                            changed = changed || m_decoded.pixels;
                        } else {
                            sizeChanged = true;
                        }
                    }
                    if (t >= slotStart)
                        break;   // the slot's picture (frames before it only kept the references current)
                }
                if (changed)
                    shown = std::make_shared<const ClipPicture>(m_picture);
                if (!queue.Push({shown, sizeChanged, m_cursor >= m_list.size()}, stop))
                    return;
            }
            if (sizeChanged || m_cursor >= m_list.size())
                return;
        }
    }

    // Read once the thread has finished.
    const RecordedRange& Range() const { return m_range; }

private:
    CDataReader& m_frames;
    std::span<const FrameEntry> m_list;
    std::size_t m_cursor;
    std::int64_t m_lastDecodedMs;
    ClipPicture m_picture;
    DecodedPicture m_decoded;
    const AviExportRequest& m_request;
    RecordedRange m_range;
};

bool FinishedClip(AviExportEnd end)
{
    return end == AviExportEnd::Complete || end == AviExportEnd::EndOfRecording || end == AviExportEnd::SizeChanged;
}

void WriteClipManifest(CBackupMgr& mgr, const AviExportRequest& request, const CSourceReadLog& reads,
                       const RecordedRange& range, AviExportResult& result)
{
    ManifestRequest what;
    what.kind = "clip";
    what.format = "avi";
    what.channel = request.channel;
    what.cameraName = mgr.CameraNames().Name(request.channel);
    what.startTime = request.startTime;
    what.durationSeconds = request.durationSeconds;
    what.frameRate = request.frameRate;
    what.audio = request.audio;
    ExportManifest manifest;
    if (BeginManifest(manifest, request.program, mgr.Folder(), what, reads, range.firstMs, range.lastMs,
                      result.manifestError) &&
        WriteManifest(manifest, result.path, result.manifestError))
        result.manifestPath = ManifestPath(result.path);
}

} // namespace

std::string CheckAviRequest(const AviExportRequest& request)
{
    if (request.durationSeconds <= 0)
        return "Invalid duration";
    if (request.frameRate < AviWriter::kMinFrameRate || request.frameRate > AviWriter::kMaxFrameRate)
        return "Invalid fps";
    return {};
}

std::string CheckAviTarget(const std::string& folder, const std::function<std::uint64_t(const std::string&)>& freeBytes)
{
    // A test file of our own name: a file the user keeps there is never touched.
    std::string probe = (std::filesystem::path(folder) / ".orvel-write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }
    const std::uint64_t free = freeBytes ? freeBytes(folder) : StatvfsFreeBytes(folder);
    return free > 0 ? kCheckTarget : "Target drive is full. Insert new media";
}

std::string AviFileName(const std::string& folder, const CivilDate& date, int channel)
{
    for (int index = 0; index <= kLastIndex; ++index) {
        char name[64];
        std::snprintf(name, sizeof name, "%d%.2d%.2d_Ch%.2d_%.3d.avi", date.year, date.month, date.day, channel + 1, index);
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return path;
    }
    return (std::filesystem::path(folder) / "error.avi").string();
}

std::string AviCaption(int channel, const LocalFields& when, DateOrder order)
{
    int a = when.year, b = when.month, c = when.day;
    if (order == DateOrder::MonthDayYear) {
        a = when.month;
        b = when.day;
        c = when.year;
    } else if (order == DateOrder::DayMonthYear) {
        a = when.day;
        b = when.month;
        c = when.year;
    }
    // Built as text, never used as a format of its own.
    return "Camera " + std::to_string(channel + 1) + " : " + std::to_string(a) + "/" + std::to_string(b) + "/" +
           std::to_string(c) + " - " + std::to_string(when.hour) + ":" + std::to_string(when.minute) + ":" +
           std::to_string(when.second);
}

AviExportResult MakeAviFile(CBackupMgr& mgr, const std::string& path, const AviExportRequest& request,
                            AviExportProgress& progress)
{
    AviExportResult result;
    result.path = path;
    if (std::string refused = CheckAviRequest(request); !refused.empty())
        return Refused(std::move(result), std::move(refused));
    const std::optional<LocalFields> startFields = TryLocalFields(request.startTime);
    if (!startFields || !TryLocalFields(request.startTime + request.durationSeconds))
        return Refused(std::move(result), "Invalid start time");
    const int fps = request.frameRate;
    AviWriter writer;
    if (!writer.Open(path, request.audio, fps))
        return Refused(std::move(result), kCheckTarget);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::uint64_t neededKiB = std::uint64_t(fps) * 30 + (request.audio ? 50 : 0);
    const ProgressWindow window(progress, ProgressUnits(std::int64_t{fps} * request.durationSeconds));

    const LocalFields& start = *startFields;
    CSearchSource& source = mgr.SearchSource();
    const std::unique_lock holding = source.Hold();
    int audioIndex = 0;
    const int first = source.ExportStart(start.year, start.month, start.day, start.hour, start.minute, start.second,
                                         request.channel, audioIndex);
    if (first < 0) {
        result.end = AviExportEnd::NoRecording;
        result.message = "No recording of that channel at that time";
        return result;
    }
    CDataReader& frames = source.FrameReader();
    CDataReader& audio = source.AudioReader();
    CSourceReadLog reads, frameReads;
    const ReadLogging logging(frameReads, reads, frames, audio);
    RecordedRange range;
    const std::span<const FrameEntry> list = frames.Frames(FrameList::Channel);

    // Walk back to the frame a decode can start from and decode it: the
    // clip's first picture, and the references of the frames after it.
    int keyFrame = first;
    while (keyFrame > 0 && !FrameTypes::StartsDecoding(list[static_cast<std::size_t>(keyFrame)].frameType))
        --keyFrame;
    ClipPicture picture;
    DecodedPicture decoded;
    const FrameEntry& key = list[static_cast<std::size_t>(keyFrame)];
    if (frames.DecodeEntry(key, VideoDecoder::kOutputRgb24, decoded)) {
        picture.Take(decoded);
        range.Note(key.PositionMs());
    }
    const bool withAudio = request.audio && audio.AudioCount() > 0;

    SlotChooser chooser(frames, list, static_cast<std::size_t>(keyFrame) + 1, key.PositionMs(), std::move(picture),
                        range, request);
    SlotQueue queue;
    // Declared last: stopped and joined on every way out before what it uses goes.
    std::jthread reading([&](std::stop_token stop) { chooser.Run(stop, queue); });

    std::vector<std::uint8_t> pcm(AviWriter::kAudioSecondBytes);
    bool writeFailed = false;   // the writer refused a frame or a second: it writes nothing more
    for (int s = 0; s < request.durationSeconds; ++s) {
        const std::int64_t second = request.startTime + s;
        if (FreeBytes(request, folder) / 1024 < neededKiB) {
            result.end = AviExportEnd::OutOfSpace;
            result.result = 0;
            result.message = "Target drive is full. Insert new media";
            break;
        }
        if (progress.Closed()) {
            result.end = AviExportEnd::Closed;
            break;
        }
        const std::string caption = AviCaption(request.channel, ToLocalFields(second), request.dateOrder);
        ClipSlot slot;
        for (int w = 0; w < fps; ++w) {
            if (progress.QuitRequested()) {
                reading.request_stop();
                reading.join();
                const bool created = writer.FileCreated();
                writer.Close();
                std::error_code ec;
                if (created)
                    std::filesystem::remove(path, ec);
                result.end = AviExportEnd::Quit;
                result.result = 0;
                result.framesWritten = 0;
                result.audioSecondsWritten = 0;
                return result;
            }
            slot = queue.Pop();
            if (slot.picture) {
                const ClipPicture& shown = *slot.picture;
                writeFailed = !writer.WriteFrame(shown.Pixels(), shown.Width(), shown.Height(), kVideoSelector, caption);
                if (writeFailed)
                    break;
                ++result.framesWritten;
            }
            progress.SetPosition(ProgressUnits(w + std::int64_t{fps} * s));
        }
        if (writeFailed)
            break;
        if (withAudio) {
            std::fill(pcm.begin(), pcm.end(), std::uint8_t{0});
            for (int skipped = 0; skipped < kAudioSkipLimit && audioIndex < audio.AudioCount() &&
                                  audio.GetAudio(audioIndex).time < second;
                 ++skipped)
                ++audioIndex;
            if (audioIndex < audio.AudioCount() && audio.GetAudio(audioIndex).time == second) {
                const AudioEntry a = audio.GetAudio(audioIndex);
                audio.ReadAudio(a.FilePosition(), a.size, pcm.data());   // silence when it cannot be read
                ++audioIndex;
            }
            writeFailed = !writer.WriteAudio(pcm.data());
            if (writeFailed)
                break;
            ++result.audioSecondsWritten;
        }
        if (slot.sizeChanged) {
            result.end = AviExportEnd::SizeChanged;
            break;
        }
        if (slot.endOfList) {
            result.end = AviExportEnd::EndOfRecording;
            break;
        }
    }
    reading.request_stop();
    reading.join();
    range = chooser.Range();
    reads.Merge(frameReads);

    // Only a file this export created is ever removed: the path may name a
    // file of the user's, which the writer does not replace.
    const bool created = writer.FileCreated();
    const bool closed = writer.Close();
    if (!created) {
        if (writeFailed)
            return Refused(std::move(result), kCheckTarget);   // the file could not be made
        result.end = AviExportEnd::NoRecording;
        result.message = "No picture could be decoded at that time";
        return result;
    }
    if (!closed || writeFailed) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        result.end = AviExportEnd::Corrupted;
        result.message = "AVI file is corrupted, it will be deleted.";
        return result;
    }
    // Only a clip that ended as it should gets a manifest: one the user
    // stopped or that ran out of space is not what was asked for.
    if (FinishedClip(result.end))
        WriteClipManifest(mgr, request, reads, range, result);
    return result;
}

} // namespace orvel
