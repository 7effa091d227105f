// Export manifests on the command line: every export writes one, other
// programs (Python's json and hashlib, sha256sum, pdftotext) agree with what
// it says, and verify tells an intact export from an altered one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

// Puts the CLI binary in front of args and runs it with dir as its working folder.
RunResult RunCli(const std::vector<std::string>& args, const fs::path& dir)
{
    std::vector<std::string> all = {ORVEL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(all, dir);
}

// Returns only the lines that end in a newline, so text after the last newline is dropped. For
// example "a\nb" gives {"a"}, "a\n\nb\n" gives {"a", "", "b"}, and an empty string gives an empty
// vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    return lines;
}

// Checks a manifest with Python alone: read by its json module, the output's
// SHA-256 and size and every block's SHA-256 recomputed by hashlib from the
// files. Prints "agrees" and the block count, or what differs.
constexpr char kPythonCheck[] = R"(
import hashlib, json, os, sys
manifest_path, backup = sys.argv[1], sys.argv[2]
with open(manifest_path, encoding="utf-8") as f:
    m = json.load(f)
out = os.path.join(os.path.dirname(manifest_path), m["output"]["name"])
data = open(out, "rb").read()
problems = []
if hashlib.sha256(data).hexdigest() != m["output"]["sha256"] or len(data) != m["output"]["size"]:
    problems.append("output")
blocks = 0
for s in m["sources"]:
    path = os.path.join(backup, s["name"])
    if os.path.getsize(path) != s["size"]:
        problems.append(s["name"] + " size")
    with open(path, "rb") as f:
        for b in s["blocks"]:
            f.seek(b["block"] * 2097152)
            chunk = f.read(2097152)
            blocks += 1
            if len(chunk) != b["bytes"] or hashlib.sha256(chunk).hexdigest() != b["sha256"]:
                problems.append("%s block %d" % (s["name"], b["block"]))
print("differs " + ", ".join(problems) if problems else "agrees %d" % blocks)
)";

// Each test gets its own temporary folder holding a simulated backup and an empty out folder.
class ManifestCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Frames of 20,000 bytes: a clip of a few seconds reads several blocks.
        std::ofstream(m_dir / "scenario.ini") << "[Backup]\nBlocksPerFile=16\nFrameBytes=20000\n[CamName]\nCam00=Gate\n"
                                                 "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=12\n"
                                                 "Channels=0-1\nRate=30\nAudio=1\n";
        // If the backup cannot be made, the ASSERT ends the test here.
        const RunResult made = RunCli({"make-backup", (m_dir / "scenario.ini").string(), Backup()}, m_dir.Path());
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // Out starts empty, which lets a test check that a failed export wrote nothing.
        fs::create_directories(Out());
    }
    std::string Backup() const { return (m_dir / "backup").string(); }
    std::string Out() const { return (m_dir / "out").string(); }

    // Runs an export command; returns the output and manifest paths it prints.
    std::pair<std::string, std::string> Exported(const std::vector<std::string>& args)
    {
        // A successful export prints exactly two lines. Any other count gives an empty pair, which
        // callers catch with ASSERT_FALSE on the manifest path.
        const RunResult r = RunCli(args, m_dir.Path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        if (lines.size() != 2)
            return {};
        std::string output = lines[0], manifest = lines[1];
        // The path is taken after the last double space of the first line and after the first
        // double space of the second. For example "manifest  /t/out/a.bmp.manifest.json" yields
        // "/t/out/a.bmp.manifest.json".
        if (args[0] == "snapshot") {   // "CH-01  time  size  path", "manifest  path"
            output = output.substr(output.rfind("  ") + 2);
            manifest = manifest.substr(manifest.find("  ") + 2);
        }
        // The manifest's name is always the output path with ".manifest.json" appended.
        EXPECT_EQ(manifest, output + ".manifest.json");
        return {output, manifest};
    }
    std::pair<std::string, std::string> Clip()
    {
        // Channel 1 from 08:00:01 for 5 seconds at 10 frames a second, with audio, written into
        // Out().
        return Exported({"export", Backup(), "--channel", "1", "--start", "2024-03-05 08:00:01", "--duration", "5",
                         "--fps", "10", "--audio", "--out", Out()});
    }

    std::string PythonCheck(const std::string& manifest, const std::string& backup)
    {
        // python3 -c runs the script with the manifest as sys.argv[1] and the backup as
        // sys.argv[2].
        const RunResult r = test::RunProgram({"python3", "-c", kPythonCheck, manifest, backup}, m_dir.Path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    test::TempDir m_dir;
};

TEST_F(ManifestCliTest, ClipAndStillsCarryManifestsThatOtherProgramsConfirm)
{
    const std::vector<std::pair<std::string, std::string>> exports = {
        Clip(),
        Exported({"snapshot", Backup(), "--channel", "1", "--at", "2024-03-05 08:00:05", "--format", "bmp", "--out",
                  Out() + "/default"}),
        Exported({"snapshot", Backup(), "--channel", "2", "--at", "2024-03-05 08:00:07", "--format", "jpeg", "--out",
                  Out() + "/default.jpeg"}),
    };
    // kinds and formats line up by index with exports: the clip first, then the two stills.
    const std::vector<std::string> kinds = {"clip", "still", "still"}, formats = {"avi", "bmp", "jpeg"};
    for (std::size_t i = 0; i < exports.size(); ++i) {
        const auto& [output, manifestPath] = exports[i];
        ASSERT_FALSE(manifestPath.empty());
        const std::string python = PythonCheck(manifestPath, Backup());
        // The check passes only if Python prints "agrees", followed by the block count.
        EXPECT_EQ(python.rfind("agrees ", 0), 0u) << formats[i] << ": " << python;
        // "agrees 0" would mean the manifest names no block, so nothing in the backup was checked.
        EXPECT_NE(python, "agrees 0\n") << formats[i] << ": a block is named";

        // sha256sum agrees on the output too.
        const RunResult sum = test::RunProgram({"sha256sum", output}, m_dir.Path());
        const nlohmann::json m = nlohmann::json::parse(std::ifstream(manifestPath));
        // sha256sum prints the 64 hex digits of the digest before the file name, so only those are
        // compared.
        EXPECT_EQ(sum.out.substr(0, 64), m["output"]["sha256"]) << formats[i];
        EXPECT_EQ(m["request"]["kind"], kinds[i]);
        EXPECT_EQ(m["request"]["format"], formats[i]);
        EXPECT_EQ(m["program"]["name"], "orvel-backup");
        EXPECT_EQ(m["backup"]["folder"], Backup());
        EXPECT_EQ(m["exported"]["utc"].get<std::string>().back(), 'Z');
        EXPECT_NE(m["exported"]["local"].get<std::string>().find("+00:00"), std::string::npos);   // TZ=UTC

        const RunResult v = RunCli({"verify", manifestPath}, m_dir.Path());
        EXPECT_EQ(v.exitCode, 0) << formats[i] << ": " << v.out << v.err;
        // The last line of verify's output is the verdict.
        EXPECT_EQ(Lines(v.out).back(), "INTACT") << v.out;
    }
    // The still records the picture it shows: 08:00:05 exactly at 30 frames a second.
    const nlohmann::json bmp = nlohmann::json::parse(std::ifstream(exports[1].second));
    // The recorded first frame must be 08:00:05.000 exactly, as asked, with no frame before or
    // after it.
    EXPECT_EQ(bmp["recorded"]["first_frame"], "2024-03-05 08:00:05.000");
    EXPECT_EQ(bmp["request"]["camera"], "Gate");
}

// One changed byte, a changed block of a copy of the backup, a missing
// backup: each verdict, its exit status and the line that says where.
TEST_F(ManifestCliTest, VerifyTellsWhatChanged)
{
    const auto [clip, manifestPath] = Clip();
    ASSERT_FALSE(manifestPath.empty());
    const nlohmann::json m = nlohmann::json::parse(std::ifstream(manifestPath));
    const std::string dataFile = m["sources"][0]["name"];
    // This uses the second block listed for the first data file, so the clip must read at least
    // two blocks.
    const int block = m["sources"][0]["blocks"][1]["block"];
    const std::string blockLine = dataFile + " block " + std::to_string(block) + ": SHA-256 differs";
    const std::string copy = (m_dir / "copy").string();
    // XOR with 0x01 flips the lowest bit, so the byte always changes while the file size stays the
    // same. It is read and rewritten at the same offset.
    auto flipByte = [](const fs::path& file, std::uint64_t at) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(f.get() ^ 0x01);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(c);
    };

    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> extra;
        int exitCode;
        std::string verdict;
        std::string line;   // the start of a line it prints
    };
    // The cases run in order and their changes add up. The copy made in the second case is the one
    // the third alters, and the output altered in the fifth stays altered in the sixth, which
    // changes nothing itself. Exit 0 means intact, 1 means something differs, and 3 means the
    // source is missing.
    const std::vector<Case> cases = {
        {"untouched", [] {}, {}, 0, "INTACT", "ok       output " + fs::path(clip).filename().string() + ": SHA-256 matches"},
        {"a copy of the backup", [&] { fs::copy(Backup(), copy); }, {"--backup", copy}, 0, "INTACT",
         "ok       " + dataFile + " block " + std::to_string(block) + ": SHA-256 matches"},
        {"a byte of a read block changed in the copy",
         [&] { flipByte(fs::path(copy) / dataFile, std::uint64_t(block) * 2097152 + 1000); }, {"--backup", copy}, 1,
         "SOURCE DIFFERS", "FAILED   " + blockLine},
        {"the backup missing", [] {}, {"--backup", (m_dir / "nowhere").string()}, 3, "SOURCE MISSING",
         "MISSING  backup " + (m_dir / "nowhere").string() + ": not found; the 1 data file(s) cannot be checked"},
        {"a byte of the output changed", [&] { flipByte(clip, fs::file_size(clip) / 2); }, {}, 1, "OUTPUT ALTERED",
         "FAILED   output " + fs::path(clip).filename().string() + ": SHA-256 differs"},
        {"the output changed and the backup missing", [] {}, {"--backup", (m_dir / "nowhere").string()}, 1,
         "OUTPUT ALTERED", "ok       output " + fs::path(clip).filename().string() + ": size " +
                               std::to_string(fs::file_size(clip)) + " bytes matches"},
    };
    for (const Case& c : cases) {
        c.change();
        std::vector<std::string> args = {"verify", manifestPath};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = RunCli(args, m_dir.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.back(), c.verdict) << c.name << "\n" << r.out;
        // Passes if any line of the output starts with the expected text.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&c](const std::string& l) { return l.rfind(c.line, 0) == 0; }))
            << c.name << ": no line starts \"" << c.line << "\"\n" << r.out;
    }
}

// Each malformed manifest must be refused by both verify and report with exit 2, nothing on
// stdout, and exactly one line on stderr naming the file and the field.
TEST_F(ManifestCliTest, ABadManifestIsRefusedInOneLine)
{
    const auto [clip, manifestPath] = Clip();
    nlohmann::json valid = nlohmann::json::parse(std::ifstream(manifestPath));
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    nlohmann::json wrongType = valid, absurd = valid, escaping = valid;
    wrongType["request"]["channel"] = "one";
    // 1e300 is written as a floating-point number, which is refused as a size even though its
    // value is whole.
    absurd["sources"][0]["size"] = 1e300;
    // A name with ".." parts would point outside the manifest's folder.
    escaping["output"]["name"] = "../../etc/shadow";
    const std::vector<Case> cases = {
        {"bad JSON", "{\"format\": ", "not JSON"},
        {"a wrong type", wrongType.dump(), "request.channel is not a whole number"},
        {"an absurd size", absurd.dump(), "sources[0].size is not a whole number"},
        {"a name outside its folder", escaping.dump(), "output.name is not a plain file name"},
    };
    const std::string edited = (m_dir / "out" / "edited.manifest.json").string();
    for (const Case& c : cases) {
        // The same file is truncated and rewritten for each case, so no earlier content remains.
        std::ofstream(edited, std::ios::trunc) << c.content;
        for (const char* command : {"verify", "report"}) {
            const RunResult r = RunCli({command, edited}, m_dir.Path());
            EXPECT_EQ(r.exitCode, 2) << c.name << " " << command;
            EXPECT_EQ(r.out, "") << c.name << " " << command;
            EXPECT_EQ(r.err, "orvel-backup: " + edited + ": not a usable export manifest: " + c.message + "\n")
                << c.name << " " << command;
        }
    }
}

TEST_F(ManifestCliTest, TheReportSaysWhatWhenFromWhereAndWhichHashes)
{
    const auto [clip, manifestPath] = Clip();
    const nlohmann::json m = nlohmann::json::parse(std::ifstream(manifestPath));
    const std::string outputHash = m["output"]["sha256"], blockHash = m["sources"][0]["blocks"][0]["sha256"];
    const RunResult text = RunCli({"report", manifestPath}, m_dir.Path());
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The Recorded line is matched only up to "08:00:05.", so the fraction of the last frame's
    // time is not checked.
    for (const std::string& expected :
         {std::string("  Clip (avi) of CH-01 \"Gate\"\n"),
          std::string("  Asked for: 2024-03-05 08:00:01, 5 s at 10 frames a second, with audio\n"),
          std::string("  Recorded: 2024-03-05 08:00:01.000 to 2024-03-05 08:00:05."),
          "  Backup folder " + Backup() + "\n", "    SHA-256 " + outputHash + "\n", blockHash})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;

#ifdef ORVEL_HAVE_PDF
    const std::string pdf = (m_dir / "report.pdf").string();
    const RunResult written = RunCli({"report", manifestPath, "--pdf", pdf}, m_dir.Path());
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const RunResult read = test::RunProgram({"pdftotext", "-layout", pdf, "-"}, m_dir.Path());
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const RunResult info = test::RunProgram({"pdfinfo", pdf}, m_dir.Path());
    // "Pages:" is six characters long, and stoi skips the spaces that follow it.
    const std::size_t pages = info.out.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info.out;
    // The whole report must fit on one page.
    EXPECT_EQ(std::stoi(info.out.substr(pages + 6)), 1) << info.out;
    for (const std::string& expected : {std::string("Clip (avi) of CH-01 \"Gate\""), outputHash, blockHash})
        EXPECT_NE(read.out.find(expected), std::string::npos) << expected << "\n" << read.out;
#endif
}

TEST_F(ManifestCliTest, AnExportThatFailsLeavesNeitherFileNorManifest)
{
    // Channel 5 recorded nothing.
    const RunResult clip = RunCli({"export", Backup(), "--channel", "5", "--start", "2024-03-05 08:00:00", "--duration",
                                   "5", "--fps", "10", "--out", Out()},
                                  m_dir.Path());
    // An export that cannot find any frames must exit with status 1.
    EXPECT_EQ(clip.exitCode, 1);
    const RunResult still = RunCli({"snapshot", Backup(), "--channel", "5", "--at", "2024-03-05 08:00:00", "--format",
                                    "bmp", "--out", Out() + "/default"},
                                   m_dir.Path());
    EXPECT_EQ(still.exitCode, 1);
    // Both failed exports wrote into Out(), which SetUp left empty, so an empty folder shows that
    // neither a partial file nor a manifest remains.
    EXPECT_TRUE(fs::is_empty(Out()));
}

} // namespace
} // namespace orvel
