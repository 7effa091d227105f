/*
 * Writes, reads and checks JSON manifests that vouch for an exported file: the backup data blocks
 * read to make it, with their SHA-256 hashes, and the output's size and hash. BeginManifest fills
 * an ExportManifest from a CSourceReadLog by stat-ing each source file and hashing each listed
 * block. WriteManifest then hashes the finished output, stamps the export time and moves
 * ManifestJson's text into place through a temporary file beside the output. ParseManifest and
 * ReadManifestFile go the other way: size-capped JSON parsing, then FromJson's field readers,
 * which throw Refusal with a message naming the field, such as "sources[2].blocks[0].sha256".
 * RemoveManifest deletes the manifest that sits beside an output.
 */
#include "export/ExportManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/Digest.h"
#include "base/FileWrite.h"
#include "data/BackupTypes.h"
#include "data/CReadOnlyFile.h"
#include "data/CSourceReadLog.h"
#include "data/LocalTime.h"

namespace orvel {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Caps both read paths and, divided by 64, the total block count FromJson accepts: 64 MiB / 64
// gives 1,048,576 blocks.
constexpr std::size_t kMaxManifestBytes = 64u << 20;   // far above any real manifest (a block is ~100 bytes)
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 50;
// HashFile reads the output a mebibyte at a time instead of loading it whole.
constexpr std::size_t kHashChunk = 1u << 20;
// Recorded and export times: 1970 to the end of year 9999.
constexpr std::int64_t kMaxSeconds = 253402300799;

// Text of seconds since 1970 as "YYYY-MM-DDThh:mm:ss", with "Z" for UTC or a ±hh:mm offset from
// tm_gmtoff for local time; empty where the conversion fails. Example: an offset of -16200 seconds
// gives 270 minutes, written "-04:30".
std::string IsoTime(std::int64_t time, bool local)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm {};
    if (local ? !localtime_r(&t, &tm) : !gmtime_r(&t, &tm))
        return {};
    char text[48];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out = text;
    if (!local)
        return out + "Z";
    const long offset = tm.tm_gmtoff;
    // The sign is printed separately and the magnitude divided, so a negative offset never yields
    // negative minute fields.
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return out + text;
}

// "2024-03-05 08:00:07.040" in local time, for people reading the file.
std::string RecordedText(std::int64_t ms)
{
    // With a flooring division the millisecond field stays within 0..999 also before 1970: -1 ms
    // gives second -1 and field 999.
    const std::int64_t seconds = FloorDiv(ms, 1000);
    const std::optional<LocalFields> f = TryLocalFields(seconds);
    if (!f)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f->year, f->month, f->day, f->hour,
                  f->minute, f->second, static_cast<int>(ms - seconds * 1000));
    return text;
}

std::string Cause(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// True when path, resolved through existing links, lies at or below folder. The comparison goes by
// whole components, so "/a/bc" is not inside "/a/b". An empty resolved folder counts as containing
// nothing.
bool Inside(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (f.empty())
        return false;
    const auto [end, unused] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end();
}

// A name below a folder that stays below it: relative, without "..".
bool StaysInside(const std::string& name)
{
    // Rejects empty, absolute and NUL-bearing names and any "." or ".." component, so "a/../b" and
    // "./a" both fail although both end inside.
    const fs::path p(name);
    if (name.empty() || p.is_absolute() || name.find('\0') != std::string::npos)
        return false;
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".." || part == "."; });
}

// Only lower-case digits pass; the same hash in upper case is refused.
bool IsSha256Text(const std::string& text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Field readers that name what is wrong; each throws Refusal.
struct Refusal {
    // A message naming the field by its place in the JSON, e.g. "request.channel is out of range";
    // ParseManifest returns it as the error.
    std::string what;
};

// Returns a reference into the parsed tree, valid only while that tree lives.
const Json& Field(const Json& object, const char* key, const std::string& where)
{
    if (!object.is_object())
        throw Refusal{where + " is not an object"};
    const auto it = object.find(key);
    if (it == object.end())
        throw Refusal{where + "." + key + " is missing"};
    return *it;
}

// maxLength counts bytes of the stored UTF-8, not characters.
std::string Text(const Json& object, const char* key, const std::string& where, std::size_t maxLength = 4096)
{
    const Json& v = Field(object, key, where);
    if (!v.is_string())
        throw Refusal{where + "." + key + " is not a text"};
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > maxLength)
        throw Refusal{where + "." + key + " is too long"};
    return s;
}

// The JSON library keeps non-negative integers as unsigned, so they take the first branch. There
// hi is compared unsigned, and lo only when positive, since any unsigned value already meets a lo
// of zero or below. Example: 2^63 exceeds every hi here and is refused instead of wrapping
// negative. Values such as 3.0 are not integers and are refused.
std::int64_t Integer(const Json& object, const char* key, const std::string& where, std::int64_t lo, std::int64_t hi)
{
    const Json& v = Field(object, key, where);
    if (!v.is_number_integer())
        throw Refusal{where + "." + key + " is not a whole number"};
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi) || (lo > 0 && u < static_cast<std::uint64_t>(lo)))
            throw Refusal{where + "." + key + " is out of range"};
        return static_cast<std::int64_t>(u);
    }
    const auto n = v.get<std::int64_t>();
    if (n < lo || n > hi)
        throw Refusal{where + "." + key + " is out of range"};
    return n;
}

bool Boolean(const Json& object, const char* key, const std::string& where)
{
    const Json& v = Field(object, key, where);
    if (!v.is_boolean())
        throw Refusal{where + "." + key + " is not true or false"};
    return v.get<bool>();
}

std::string Sha256Field(const Json& object, const char* key, const std::string& where)
{
    std::string s = Text(object, key, where, 64);
    if (!IsSha256Text(s))
        throw Refusal{where + "." + key + " is not a SHA-256 (64 lower-case hexadecimal digits)"};
    return s;
}

const Json& Array(const Json& object, const char* key, const std::string& where)
{
    const Json& v = Field(object, key, where);
    if (!v.is_array())
        throw Refusal{where + "." + key + " is not a list"};
    return v;
}

// Format name and version come first, so a manifest of another version is refused before any other
// field is read.
ExportManifest FromJson(const Json& root)
{
    ExportManifest m;
    if (Text(root, "format", "manifest") != kManifestFormatName)
        throw Refusal{"manifest.format is not \"" + std::string(kManifestFormatName) + "\""};
    m.formatVersion = static_cast<int>(Integer(root, "format_version", "manifest", 0, 1'000'000));
    if (m.formatVersion != kManifestFormatVersion)
        throw Refusal{"manifest format version " + std::to_string(m.formatVersion) + " is not known (this program reads " +
                      std::to_string(kManifestFormatVersion) + ")"};
    const Json& program = Field(root, "program", "manifest");
    m.program = Text(program, "name", "program", 256);
    m.programVersion = Text(program, "version", "program", 256);

    const Json& exported = Field(root, "exported", "manifest");
    m.exportedAt = Integer(exported, "epoch_seconds", "exported", 0, kMaxSeconds);
    m.exportedUtc = Text(exported, "utc", "exported", 64);
    m.exportedLocal = Text(exported, "local", "exported", 64);

    const Json& r = Field(root, "request", "manifest");
    m.request.kind = Text(r, "kind", "request", 16);
    if (m.request.kind != "clip" && m.request.kind != "still" && m.request.kind != "print")
        throw Refusal{"request.kind is none of \"clip\", \"still\" and \"print\""};
    m.request.format = Text(r, "format", "request", 16);
    // The file counts channels from 1; memory counts from 0, matching the + 1 in ManifestJson.
    m.request.channel = static_cast<int>(Integer(r, "channel", "request", 1, kChannelCount)) - 1;
    m.request.cameraName = Text(r, "camera", "request", 256);
    m.request.startTime = Integer(r, "start_epoch_seconds", "request", 0, kMaxSeconds);
    m.request.durationSeconds = static_cast<int>(Integer(r, "duration_seconds", "request", 0, 366 * 86400));
    m.request.frameRate = static_cast<int>(Integer(r, "frame_rate", "request", 0, 1000));
    m.request.audio = Boolean(r, "audio", "request");

    m.backupFolder = Text(Field(root, "backup", "manifest"), "folder", "backup");

    const Json& sources = Array(root, "sources", "manifest");
    std::size_t blockCount = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string where = "sources[" + std::to_string(i) + "]";
        const Json& s = sources[i];
        ManifestSource source;
        source.name = Text(s, "name", where);
        if (!StaysInside(source.name))
            throw Refusal{where + ".name leaves the backup folder"};
        source.size = static_cast<std::uint64_t>(Integer(s, "size", where, 0, kMaxFileSize));
        source.mtime = Integer(s, "mtime_epoch_seconds", where, std::numeric_limits<std::int32_t>::min(), kMaxSeconds);
        const Json& blocks = Array(s, "blocks", where);
        // Counted across all sources before this list's entries are read, so an oversized list is
        // refused without parsing its blocks.
        blockCount += blocks.size();
        if (blockCount > kMaxManifestBytes / 64)
            throw Refusal{"the manifest lists more blocks than any export reads"};
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            const std::string at = where + ".blocks[" + std::to_string(j) + "]";
            ManifestBlock b;
            b.number = static_cast<std::uint32_t>(Integer(blocks[j], "block", at, 0, kMaxBlocksPerFile - 1));
            b.bytes = static_cast<std::uint64_t>(Integer(blocks[j], "bytes", at, 1, kBlockSize));
            b.sha256 = Sha256Field(blocks[j], "sha256", at);
            // A block must end within its file. Example: block 2 with 100 bytes needs a size of at
            // least 2 * kBlockSize + 100; the product is taken in 64 bits.
            if (std::uint64_t{b.number} * kBlockSize + b.bytes > source.size)
                throw Refusal{at + " lies beyond the end of its data file"};
            source.blocks.push_back(std::move(b));
        }
        m.sources.push_back(std::move(source));
    }

    const Json& recorded = Field(root, "recorded", "manifest");
    m.firstFrameMs = Integer(recorded, "first_frame_epoch_ms", "recorded", 0, kMaxSeconds * 1000);
    m.lastFrameMs = Integer(recorded, "last_frame_epoch_ms", "recorded", 0, kMaxSeconds * 1000);
    if (m.lastFrameMs < m.firstFrameMs)
        throw Refusal{"recorded.last_frame_epoch_ms lies before the first frame"};

    const Json& output = Field(root, "output", "manifest");
    m.outputName = Text(output, "name", "output", 1024);
    // StaysInside still allows "dir/file"; has_parent_path refuses it, so the name is a bare file
    // name like the one WriteManifest stores.
    if (!StaysInside(m.outputName) || fs::path(m.outputName).has_parent_path())
        throw Refusal{"output.name is not a plain file name"};
    m.outputSize = static_cast<std::uint64_t>(Integer(output, "size", "output", 0, kMaxFileSize));
    m.outputSha256 = Sha256Field(output, "sha256", "output");
    return m;
}

// Removes a temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Clearing the path disarms the destructor; called once the rename has moved the file, when
    // the old name no longer exists.
    void Keep() { m_path.clear(); }

private:
    std::string m_path;
};

} // namespace

const char* ProgramVersion() { return ORVEL_VERSION; }

// The manifest goes beside its output, with kManifestSuffix appended to the full path.
std::string ManifestPath(const std::string& outputPath) { return outputPath + std::string(kManifestSuffix); }

// O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG check then refuses. The size
// is the count of bytes actually hashed, not st_size, so the two always describe the same bytes.
// Reads interrupted by a signal are retried.
bool HashFile(const std::string& path, std::uint64_t& size, std::string& sha256)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    Digest sha("SHA256");
    std::vector<std::uint8_t> chunk(kHashChunk);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        sha.Update(chunk.data(), static_cast<std::size_t>(n));
        total += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    size = total;
    sha256 = HexText(sha.Final());
    return true;
}

// Hashes block number of a data file: kBlockSize bytes from number * kBlockSize, or fewer for a
// short last block. A block starting at or past the end fails.
bool HashDataBlock(const std::string& path, std::uint32_t number, ManifestBlock& block)
{
    const CReadOnlyFile file(path);
    const std::uint64_t start = std::uint64_t{number} * kBlockSize;
    const std::uint64_t size = file.Size();
    if (!file.IsOpen() || start >= size)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size - start)));
    if (!file.ReadExact(start, bytes))
        return false;
    block.number = number;
    block.bytes = bytes.size();
    block.sha256 = Sha256Hex(bytes);
    return true;
}

// On failure the manifest keeps the sources done so far and error names the file or block that
// could not be read.
bool BeginManifest(ExportManifest& manifest, const std::string& program, const std::string& backupFolder,
                   const ManifestRequest& request, const CSourceReadLog& reads, std::int64_t firstFrameMs,
                   std::int64_t lastFrameMs, std::string& error)
{
    // Reset first, so nothing from an earlier use of the same object is left behind.
    manifest = ExportManifest{};
    manifest.program = program;
    manifest.programVersion = ProgramVersion();
    std::error_code ec;
    const fs::path folder = fs::absolute(backupFolder, ec).lexically_normal();
    manifest.backupFolder = folder.string();
    manifest.request = request;
    manifest.firstFrameMs = firstFrameMs;
    manifest.lastFrameMs = lastFrameMs;
    for (const auto& [path, blocks] : reads.Blocks()) {
        ManifestSource source;
        // Source names are stored relative to the absolute, normalised backup folder, which
        // FromJson requires them to be.
        source.name = fs::absolute(path, ec).lexically_normal().lexically_relative(folder).string();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = Cause("cannot read", path);
            return false;
        }
        source.size = static_cast<std::uint64_t>(st.st_size);
        // Size and modification time are taken at this moment, from the file as it stands.
        source.mtime = st.st_mtime;
        for (const std::uint32_t number : blocks) {
            ManifestBlock b;
            if (!HashDataBlock(path, number, b)) {
                error = "cannot read block " + std::to_string(number) + " of " + path;
                return false;
            }
            source.blocks.push_back(std::move(b));
        }
        manifest.sources.push_back(std::move(source));
    }
    return true;
}

// Refuses a target inside the backup folder, so exporting adds nothing there. The output must be
// complete, since its size and hash are taken here.
bool WriteManifest(ExportManifest& manifest, const std::string& outputPath, std::string& error)
{
    const fs::path output(outputPath);
    const std::string target = ManifestPath(outputPath);
    if (!manifest.backupFolder.empty() && Inside(target, manifest.backupFolder)) {
        error = "the manifest is not written into the backup folder (" + manifest.backupFolder + ")";
        return false;
    }
    if (!HashFile(outputPath, manifest.outputSize, manifest.outputSha256)) {
        error = Cause("cannot read the output", outputPath);
        return false;
    }
    manifest.outputName = output.filename().string();
    manifest.exportedAt = static_cast<std::int64_t>(std::time(nullptr));
    manifest.exportedUtc = IsoTime(manifest.exportedAt, false);
    manifest.exportedLocal = IsoTime(manifest.exportedAt, true);

    const std::string text = ManifestJson(manifest) + "\n";
    // The temporary file sits in the output's own folder, so the rename below replaces the target
    // in one step, and a reader sees either the old manifest or the whole new one.
    std::string temporary = (output.parent_path() / ("." + output.filename().string() + ".manifest-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Cause("cannot create", temporary);
        return false;
    }
    // Set up right after mkstemp, so every return below removes the temporary file until Keep is
    // called.
    TemporaryFile cleanup(temporary);
    // mkstemp creates the file readable only by its owner; fchmod widens it to 0644. fsync comes
    // before the rename so the renamed file already holds its text.
    const bool written = WriteAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) &&
                         ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // Taken now because close may change errno.
    const std::string writeCause = written ? std::string() : Cause("cannot write", temporary);
    // A failed close is reported only when the write succeeded; otherwise the earlier cause
    // stands.
    if (::close(fd) != 0 && written) {
        error = Cause("cannot write", temporary);
        return false;
    }
    if (!written) {
        error = writeCause;
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = Cause("cannot rename the manifest into", target);
        return false;
    }
    cleanup.Keep();
    return true;
}

// The error-code overload keeps a missing manifest or a failed removal silent.
void RemoveManifest(const std::string& outputPath)
{
    std::error_code ec;
    fs::remove(ManifestPath(outputPath), ec);
}

// Ordered JSON keeps the keys in the order set here. Fields meant for people (mtime_utc, start,
// first_frame, last_frame, the utc and local texts) are written but never read back by FromJson.
std::string ManifestJson(const ExportManifest& m)
{
    Json sources = Json::array();
    for (const ManifestSource& s : m.sources) {
        Json blocks = Json::array();
        for (const ManifestBlock& b : s.blocks)
            blocks.push_back({{"block", b.number}, {"bytes", b.bytes}, {"sha256", b.sha256}});
        sources.push_back({{"name", s.name},
                           {"size", s.size},
                           {"mtime_epoch_seconds", s.mtime},
                           {"mtime_utc", IsoTime(s.mtime, false)},
                           {"blocks", std::move(blocks)}});
    }
    const ManifestRequest& r = m.request;
    Json root;
    root["format"] = kManifestFormatName;
    root["format_version"] = m.formatVersion;
    root["program"] = {{"name", m.program}, {"version", m.programVersion}};
    root["exported"] = {{"utc", m.exportedUtc}, {"local", m.exportedLocal}, {"epoch_seconds", m.exportedAt}};
    // "start" is RecordedText cut to 19 characters, dropping the ".000" milliseconds.
    root["request"] = {{"kind", r.kind},
                       {"format", r.format},
                       {"channel", r.channel + 1},
                       {"camera", r.cameraName},
                       {"start", RecordedText(r.startTime * 1000).substr(0, 19)},
                       {"start_epoch_seconds", r.startTime},
                       {"duration_seconds", r.durationSeconds},
                       {"frame_rate", r.frameRate},
                       {"audio", r.audio}};
    root["backup"] = {{"folder", m.backupFolder}};
    root["sources"] = std::move(sources);
    root["recorded"] = {{"first_frame", RecordedText(m.firstFrameMs)},
                        {"last_frame", RecordedText(m.lastFrameMs)},
                        {"first_frame_epoch_ms", m.firstFrameMs},
                        {"last_frame_epoch_ms", m.lastFrameMs}};
    root["output"] = {{"name", m.outputName}, {"size", m.outputSize}, {"sha256", m.outputSha256}};
    // Invalid UTF-8, e.g. in a camera name taken byte for byte, is replaced instead of making dump
    // throw.
    return root.dump(2, ' ', false, Json::error_handler_t::replace);
}

bool ParseManifest(std::string_view text, ExportManifest& manifest, std::string& error)
{
    // Checked before parsing, so oversized text is never parsed.
    if (text.size() > kMaxManifestBytes) {
        error = "the manifest is larger than any export writes";
        return false;
    }
    // With exceptions off, a syntax error yields a discarded value instead of throwing.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return false;
    }
    try {
        manifest = FromJson(root);
    } catch (const Refusal& r) {
        error = r.what;
        return false;
    }
    return true;
}

// file_size also fails for a folder, reported as "cannot be read".
bool ReadManifestFile(const std::string& path, ExportManifest& manifest, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!in || ec) {
        error = "cannot be read";
        return false;
    }
    if (size > kMaxManifestBytes) {
        error = "the manifest is larger than any export writes";
        return false;
    }
    // The size only shapes the buffer: gcount trims it when the file has shrunk meanwhile, and a
    // file that has grown is read only up to the first size.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseManifest(text, manifest, error);
}

} // namespace orvel
