// Export manifests: written whole beside finished exports only, read back
// strictly, and checked against the output and the backup.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "data/CSourceReadLog.h"
#include "export/AviExport.h"
#include "export/ExportManifest.h"
#include "export/ManifestVerifier.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
constexpr std::int64_t k0800 = 1709625600;   // 2024-03-05 08:00:00 (tests run with TZ=UTC)

// Stands in for the progress dialog and counts SetPosition calls; Closed and QuitRequested turn
// true once that count reaches closeAfter or quitAfter. With quitAfter 7, the seventh SetPosition
// call makes QuitRequested true, and it stays true.
class NoProgress : public AviExportProgress {
public:
    void Begin(std::string_view, int) override {}
    void SetPosition(int) override { ++calls; }
    void End() override {}
    bool Closed() const override { return closeAfter >= 0 && calls >= closeAfter; }
    bool QuitRequested() const override { return quitAfter >= 0 && calls >= quitAfter; }
    int calls = 0;
    // -1 leaves that stop off. A 0 would stop at once, because calls starts at 0 and 0 >= 0.
    int closeAfter = -1;
    int quitAfter = -1;
};

// Each test gets a scenario backup that it can read, plus an empty clips folder for the exports.
class ExportManifestTest : public test::ScenarioBackup {
protected:
    void SetUp() override
    {
        // Frames of 20,000 bytes: a block holds less than two seconds of the
        // two channels, so a clip reads several blocks.
        Make("[Backup]\nBlocksPerFile=16\nFrameBytes=20000\n"
             "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=20\nChannels=0-1\nRate=30\nAudio=1\n");
        fs::create_directories(m_dir / "clips");
    }

    // Every call asks for channel 0 from 08:00:02 at 10 frames per second. All calls write the
    // same file name, so a test removes one result before it makes the next.
    AviExportResult Export(int seconds, NoProgress& progress, bool audio = true)
    {
        AviExportRequest r;
        r.channel = 0;
        r.startTime = k0800 + 2;
        r.durationSeconds = seconds;
        r.frameRate = 10;
        r.audio = audio;
        // Tests that leave m_freeBytes unset hand over an empty function.
        r.freeBytes = m_freeBytes;
        // The file name comes from the date of k0800 and channel 0, and the tests expect
        // 20240305_Ch01_000.avi.
        const std::string path = AviFileName((m_dir / "clips").string(), ToLocalFields(k0800).Date(), 0);
        return MakeAviFile(*m_mgr, path, r, progress);
    }

    // Files of the clips folder, manifests and temporaries included.
    std::vector<std::string> ClipFolder() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir / "clips"))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are compared
        // with an expected list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lets a test decide how much free space the export sees on each query.
    std::function<std::uint64_t(const std::string&)> m_freeBytes;
};

// A complete 4-second clip must leave exactly two files: the clip and a manifest whose request,
// time range, output and source blocks match what was read.
TEST_F(ExportManifestTest, AFinishedClipGetsAManifestOfWhatItRead)
{
    NoProgress progress;
    const AviExportResult r = Export(4, progress);
    ASSERT_EQ(r.end, AviExportEnd::Complete) << r.message;
    ASSERT_EQ(r.manifestError, "");
    EXPECT_EQ(r.manifestPath, r.path + ".manifest.json");
    EXPECT_EQ(ClipFolder(), (std::vector<std::string>{"20240305_Ch01_000.avi", "20240305_Ch01_000.avi.manifest.json"}))
        << "no temporary file is left behind";

    ExportManifest m;
    std::string error;
    ASSERT_TRUE(ReadManifestFile(r.manifestPath, m, error)) << error;
    EXPECT_EQ(m.program, "OrvelBackupView");
    EXPECT_EQ(m.request.kind, "clip");
    EXPECT_EQ(m.request.channel, 0);
    EXPECT_EQ(m.request.startTime, k0800 + 2);
    EXPECT_EQ(m.request.durationSeconds, 4);
    EXPECT_EQ(m.request.frameRate, 10);
    EXPECT_TRUE(m.request.audio);
    EXPECT_EQ(m.backupFolder, fs::path(BackupFolder()).lexically_normal().string());
    // The first slot's picture is the frame at 08:00:02; the last slot
    // (5.9 s) takes the first frame after its start.
    EXPECT_EQ(m.firstFrameMs, (k0800 + 2) * 1000);
    // At 10 fps the 40th slot starts 3.9 s after 08:00:02. Frames are 30 per second, so the first
    // frame at or after 08:00:05.900 comes before 08:00:06.
    EXPECT_GE(m.lastFrameMs, (k0800 + 5) * 1000 + 900);
    EXPECT_LT(m.lastFrameMs, (k0800 + 6) * 1000);
    EXPECT_EQ(m.outputName, "20240305_Ch01_000.avi");
    EXPECT_EQ(m.outputSize, fs::file_size(r.path));

    // The blocks named are exactly those holding the channel's frames and
    // sound of the clip's seconds, each hashed whole.
    ASSERT_EQ(m.sources.size(), 1u);
    // Rebuilds the expected block set on its own: the blocks of channel 0's frames from 08:00:02
    // up to the manifest's last frame, plus the blocks of the sound for seconds 2 through 5.
    std::set<std::uint32_t> expected;
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Export);
    reader.LoadChannel(0);
    for (const FrameEntry& e : reader.Frames(FrameList::Channel))
        if (e.PositionMs() >= (k0800 + 2) * 1000 && e.PositionMs() <= m.lastFrameMs)
            expected.insert(e.block);
    reader.LoadAudio(0);
    for (int i = 0; i < reader.AudioCount(); ++i)
        if (reader.GetAudio(i).time >= k0800 + 2 && reader.GetAudio(i).time < k0800 + 6)
            expected.insert(reader.GetAudio(i).block);
    std::set<std::uint32_t> named;
    for (const ManifestBlock& b : m.sources[0].blocks) {
        named.insert(b.number);
        // Each named block is hashed whole, so its byte count is the full block size.
        EXPECT_EQ(b.bytes, kBlockSize);
    }
    EXPECT_GE(expected.size(), 2u) << "the scenario spreads the clip over blocks";
    EXPECT_EQ(named, expected);

    const ManifestVerification v = VerifyManifest(m, r.manifestPath);
    EXPECT_EQ(v.verdict, ManifestVerdict::Intact);
    // One source means one file-size check. The two extra checks cover the output's size and hash,
    // and each block adds one more.
    EXPECT_EQ(v.checks.size(), 2 + 1 + expected.size());   // output size and hash, file size, blocks
}

// A quit removes everything. A close or a lack of space keeps the partial clip but writes no
// manifest, and the test deletes each such clip itself.
TEST_F(ExportManifestTest, StoppedFailedAndShortenedExportsLeaveNoManifest)
{
    NoProgress quitting;
    quitting.quitAfter = 7;
    EXPECT_EQ(Export(4, quitting).end, AviExportEnd::Quit);
    EXPECT_EQ(ClipFolder(), std::vector<std::string>{}) << "neither clip nor manifest";

    NoProgress closing;
    closing.closeAfter = 10;
    const AviExportResult closed = Export(4, closing);
    EXPECT_EQ(closed.end, AviExportEnd::Closed);
    EXPECT_EQ(closed.manifestPath, "");
    EXPECT_FALSE(fs::exists(ManifestPath(closed.path))) << "a clip the user stopped is not what was asked for";
    fs::remove(closed.path);

    int calls = 0;
    // The first free-space query sees 1 GiB and every later one sees 1 KiB, so the export starts
    // and then runs out of space partway through.
    m_freeBytes = [&calls](const std::string&) { return ++calls <= 1 ? std::uint64_t{1} << 30 : std::uint64_t{1} << 10; };
    NoProgress full;
    const AviExportResult outOfSpace = Export(4, full);
    EXPECT_EQ(outOfSpace.end, AviExportEnd::OutOfSpace);
    EXPECT_FALSE(fs::exists(ManifestPath(outOfSpace.path)));
    fs::remove(outOfSpace.path);
    EXPECT_EQ(ClipFolder(), std::vector<std::string>{});
}

TEST_F(ExportManifestTest, AManifestIsNeverWrittenIntoTheBackupFolder)
{
    const fs::path inside = fs::path(BackupFolder()) / "clip.avi";
    std::ofstream(inside) << "not a clip";
    CSourceReadLog reads;
    ExportManifest m;
    std::string error;
    ManifestRequest request;
    request.kind = "clip";
    request.format = "avi";
    // Begins a manifest from an empty read log. Only the output path given to WriteManifest
    // matters in this test.
    ASSERT_TRUE(BeginManifest(m, "test", BackupFolder(), request, reads, 0, 0, error)) << error;
    // Writing must fail for an output inside the backup folder, with an error that says so and no
    // file left behind.
    EXPECT_FALSE(WriteManifest(m, inside.string(), error));
    EXPECT_NE(error.find("backup folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(ManifestPath(inside.string())));
    fs::remove(inside);

    // A missing output gets no manifest either.
    const std::string missing = (m_dir / "clips" / "none.avi").string();
    // The output does not exist, so WriteManifest fails and the clips folder stays empty.
    EXPECT_FALSE(WriteManifest(m, missing, error));
    EXPECT_EQ(ClipFolder(), std::vector<std::string>{});
}

// A valid manifest as JSON, for the malformed cases to spoil.
nlohmann::json ValidManifest()
{
    ExportManifest m;
    m.program = "orvel-backup";
    m.programVersion = "0.1.0";
    // The time fields are fixed so that the JSON is the same on every call and equality
    // comparisons hold.
    m.exportedAt = 1797153768;
    m.exportedUtc = "2026-12-13T09:22:48Z";
    m.exportedLocal = "2026-12-13T09:22:48+00:00";
    m.request = {"clip", "avi", 0, "Gate", k0800, 5, 5, true};
    m.backupFolder = "/media/backup";
    // Block 2 fits inside this source size. The "block beyond file" case shrinks the size to 4096
    // to push the block past the end.
    m.sources.push_back({"BK0001.ddf", 16777216, 1797153762, {{2, kBlockSize, std::string(64, 'a')}}});
    m.firstFrameMs = k0800 * 1000;
    m.lastFrameMs = k0800 * 1000 + 4000;
    m.outputName = "clip.avi";
    m.outputSize = 218200;
    // 64 lower-case hex letters pass the SHA-256 shape check, while the same length in upper case
    // is refused below.
    m.outputSha256 = std::string(64, 'b');
    // Goes through ManifestJson, so each malformed case spoils exactly what the writer produces.
    return nlohmann::json::parse(ManifestJson(m));
}

TEST(ManifestReaderTest, AWrittenManifestReadsBackWhole)
{
    ExportManifest m;
    std::string error;
    ASSERT_TRUE(ParseManifest(ValidManifest().dump(), m, error)) << error;
    EXPECT_EQ(m.request.cameraName, "Gate");
    EXPECT_EQ(m.request.channel, 0);
    ASSERT_EQ(m.sources.size(), 1u);
    EXPECT_EQ(m.sources[0].blocks[0].number, 2u);
    EXPECT_EQ(m.outputSize, 218200u);
    EXPECT_EQ(m.lastFrameMs - m.firstFrameMs, 4000);
    // Compares parsed JSON rather than text, so formatting cannot make the round trip fail while
    // every value survives.
    EXPECT_EQ(nlohmann::json::parse(ManifestJson(m)), ValidManifest()) << "what is read writes back the same";
}

TEST(ManifestReaderTest, EveryExportKindReadsBackAndOthersAreRefused)
{
    for (const char* kind : {"clip", "still", "print", "movie"}) {
        nlohmann::json j = ValidManifest();
        j["request"]["kind"] = kind;
        ExportManifest m;
        std::string error;
        // Of the four kinds tried here, only "movie" must be refused, and its error must name
        // request.kind.
        const bool known = std::string_view(kind) != "movie";
        EXPECT_EQ(ParseManifest(j.dump(), m, error), known) << kind << ": " << error;
        if (known)
            EXPECT_EQ(m.request.kind, kind);
        else
            EXPECT_NE(error.find("request.kind"), std::string::npos) << error;
    }
}

TEST(ManifestReaderTest, DamagedOrHandEditedManifestsAreRefusedWithTheReason)
{
    using Json = nlohmann::json;
    struct Case {
        const char* name;
        std::function<std::string()> text;
        const char* reason;
    };
    // Wraps an edit in a generator that starts from a fresh ValidManifest on every call, so no
    // case sees another case's change.
    auto edited = [](std::function<void(Json&)> edit) {
        return [edit] {
            Json j = ValidManifest();
            edit(j);
            return j.dump();
        };
    };
    // Each reason is matched as a substring of the error, so a short reason such as "not a
    // SHA-256" matches the full message.
    const std::vector<Case> cases = {
        {"empty", [] { return std::string(); }, "not JSON"},
        {"cut short", [] { const std::string t = ValidManifest().dump(); return t.substr(0, t.size() / 2); }, "not JSON"},
        {"not UTF-8", [] { return std::string("{\"format\":\"\xff\"}"); }, "not JSON"},
        {"a list", [] { return std::string("[1,2]"); }, "manifest is not an object"},
        {"deep nesting", [] { return std::string(100000, '[') + std::string(100000, ']'); }, "not an object"},
        {"other format", edited([](Json& j) { j["format"] = "zip"; }), "manifest.format"},
        {"newer version", edited([](Json& j) { j["format_version"] = 2; }), "version 2 is not known"},
        {"missing output", edited([](Json& j) { j.erase("output"); }), "manifest.output is missing"},
        {"channel as text", edited([](Json& j) { j["request"]["channel"] = "1"; }), "request.channel is not a whole number"},
        {"channel 17", edited([](Json& j) { j["request"]["channel"] = 17; }), "request.channel is out of range"},
        {"fractional size", edited([](Json& j) { j["output"]["size"] = 1.5; }), "output.size is not a whole number"},
        {"negative size", edited([](Json& j) { j["output"]["size"] = -1; }), "output.size is out of range"},
        {"absurd size", edited([](Json& j) { j["output"]["size"] = 18446744073709551615ull; }), "output.size is out of range"},
        {"huge number", [] { std::string t = ValidManifest().dump(); t.replace(t.find("218200"), 6, "1e400"); return t; }, "not JSON"},
        {"short hash", edited([](Json& j) { j["output"]["sha256"] = "abc"; }), "output.sha256 is not a SHA-256"},
        {"upper-case hash", edited([](Json& j) { j["output"]["sha256"] = std::string(64, 'B'); }), "not a SHA-256"},
        {"output elsewhere", edited([](Json& j) { j["output"]["name"] = "../../etc/passwd"; }), "output.name is not a plain file name"},
        {"output in a folder", edited([](Json& j) { j["output"]["name"] = "sub/clip.avi"; }), "not a plain file name"},
        {"absolute source", edited([](Json& j) { j["sources"][0]["name"] = "/etc/passwd"; }), "sources[0].name leaves the backup folder"},
        {"source upwards", edited([](Json& j) { j["sources"][0]["name"] = "a/../../b.ddf"; }), "leaves the backup folder"},
        {"block beyond file", edited([](Json& j) { j["sources"][0]["size"] = 4096; }), "sources[0].blocks[0] lies beyond the end"},
        {"block number 2^40", edited([](Json& j) { j["sources"][0]["blocks"][0]["block"] = 1ull << 40; }), "block is out of range"},
        {"block of 0 bytes", edited([](Json& j) { j["sources"][0]["blocks"][0]["bytes"] = 0; }), "bytes is out of range"},
        {"blocks not a list", edited([](Json& j) { j["sources"][0]["blocks"] = 3; }), "blocks is not a list"},
        {"audio as number", edited([](Json& j) { j["request"]["audio"] = 1; }), "request.audio is not true or false"},
        {"range reversed", edited([](Json& j) { j["recorded"]["last_frame_epoch_ms"] = 0; }), "lies before the first frame"},
        {"unknown kind", edited([](Json& j) { j["request"]["kind"] = "movie"; }), "request.kind"},
    };
    for (const Case& c : cases) {
        ExportManifest m;
        std::string error;
        EXPECT_FALSE(ParseManifest(c.text(), m, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Each refusal must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": one line";
    }
}

} // namespace
} // namespace orvel
