// The orvel-backup program run as a user runs it, its output read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <cmath>
#include <ctime>
#include <random>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include "data/BackupTypes.h"
#include "decode/VideoPixel.h"
#include "tests/common/DataFileMaker.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tests/common/ToneMeter.h"
#include "tools/simulator/CTestPicture.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

using test::RunResult;

// Reads the whole file in binary mode, so no newline translation happens. A file that cannot be
// opened gives an empty string rather than an error.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs orvel-backup without a shell.
RunResult RunCli(const std::vector<std::string>& args, const test::TempDir& dir)
{
    // The program path from ORVEL_CLI goes first, so callers pass only the command and its
    // options, exactly as a user would type them after the program name.
    std::vector<std::string> all = {ORVEL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram(all, dir);
}

// Scenario for make-backup. Three cameras, with Cam01 naming the second channel. Stretch1 covers
// three minutes from 08:00 on channels 0 to 2. Stretch2 covers two minutes from 23:59 on channel
// 5, so it runs past midnight into 2024-03-06. The info, minutes and play tests below depend on
// these exact times and channels.
constexpr char kScenario[] = R"(
[Backup]
BlocksPerFile=2
[Camera]
Number=3
[CamName]
Cam01=Door
[Stretch1]
Start=2024-03-05 08:00:00
Duration=3m
Channels=0-2
Event=NORMAL
Rate=2
Audio=0
[Stretch2]
Start=2024-03-05 23:59:00
Duration=2m
Channels=5
Event=MOTION
Rate=1
NewFile=1
)";

// Each test starts from a backup built by make-backup from kScenario inside its own temporary
// folder. An assertion failing in SetUp is fatal, so the test body does not run against a missing
// backup.
class OrvelBackupCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before make-backup reads it.
        std::ofstream(m_dir / "scenario.ini") << kScenario;
        const RunResult made = RunCli({"make-backup", (m_dir / "scenario.ini").string(), Backup()}, m_dir);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // Folder that make-backup fills in SetUp; most commands below read it.
    std::string Backup() const { return (m_dir / "backup").string(); }

    // Every input, output and scratch path in the tests is built under this folder.
    test::TempDir m_dir;
};

TEST_F(OrvelBackupCliTest, InfoJsonDescribesFilesCamerasAndDays)
{
    // --json prints one JSON document on stdout, which is parsed whole.
    const RunResult r = RunCli({"info", Backup(), "--json"}, m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);

    // BlocksPerFile=2 and the scenario's two stretches must yield at least two data files.
    ASSERT_GE(j["files"].size(), 2u);
    // Starting at 0 means the first file only needs a non-negative first_time; each later file
    // must not start before the one listed ahead of it.
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < j["files"].size(); ++k) {
        const auto& f = j["files"][k];
        // Files are numbered from 0 in the order listed.
        EXPECT_EQ(f["number"], k);
        EXPECT_TRUE(fs::exists(f["path"].get<std::string>()));
        EXPECT_GE(f["first_time"].get<std::int64_t>(), previous);
        previous = f["first_time"];
    }
    EXPECT_EQ(j["earliest_time"], 1709625600);   // 2024-03-05 08:00 UTC
    EXPECT_EQ(j["files"][0]["first_time"], 1709625600);

    // Three cameras: channels beyond the count have no name. Channels count
    // 1 to 16 as on screen and in the text (the scenario's 0-2 and 5).
    EXPECT_EQ(j["cameras"], nlohmann::json::parse(R"([{"channel":1,"name":"Camera01"},
        {"channel":2,"name":"Door"},{"channel":3,"name":"Camera03"}])"));
    // Channel 6 appears on both days because Stretch2 starts at 23:59 and lasts two minutes.
    // Channels 1 to 3 come from Stretch1 alone.
    EXPECT_EQ(j["days"], nlohmann::json::parse(R"([{"date":"2024-03-05","channels":[1,2,3,6]},
        {"date":"2024-03-06","channels":[6]}])"));
    // The text form prints the same data for people, joining consecutive channels into ranges, as
    // in "1-3,6".
    const RunResult text = RunCli({"info", Backup()}, m_dir);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("  CH-02  Door\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  2024-03-05  channels 1-3,6\n"), std::string::npos) << text.out;
}

TEST_F(OrvelBackupCliTest, MinutesJsonHoldsTheMinuteMapBytes)
{
    const RunResult r = RunCli({"minutes", Backup(), "--date", "2024-03-05", "--json"}, m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["date"], "2024-03-05");
    // One array per channel, 16 in all, each holding one value per minute of the day (24 × 60 =
    // 1440).
    ASSERT_EQ(j["map"].size(), 16u);
    for (int c = 0; c < 16; ++c) {
        ASSERT_EQ(j["map"][c].size(), 1440u);
        for (int m = 0; m < 1440; ++m) {
            // Minute 480 is 08:00 (8 × 60), so Stretch1's three minutes are 480 to 482 on channels
            // 0 to 2. Minute 1439 is 23:59 on channel 5. In this map, Stretch1's minutes hold 16
            // and Stretch2's minute holds 4.
            int expected = 0;
            if (c <= 2 && m >= 480 && m < 483)
                expected = 16;
            if (c == 5 && m == 1439)
                expected = 4;
            // ASSERT stops at the first wrong minute instead of printing up to 23040 failures.
            ASSERT_EQ(j["map"][c][m], expected) << "channel " << c << " minute " << m;
        }
    }
    const RunResult text = RunCli({"minutes", Backup(), "--date", "2024-03-06"}, m_dir);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // On 2024-03-06 only the 00:00 minute of Stretch2 remains, printed as a one-minute range.
    EXPECT_NE(text.out.find("CH-06  00:00-00:00 MOTION"), std::string::npos) << text.out;

    // The unfiltered map j is the reference the filtered run must equal.
    const RunResult filtered = RunCli({"minutes", Backup(), "--date", "2024-03-05", "--json", "--daylight-pass", "1"}, m_dir);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(nlohmann::json::parse(filtered.out)["map"], j["map"]);   // no change of time under UTC
}

TEST_F(OrvelBackupCliTest, BadInputGetsOneLineAndANonZeroExit)
{
    fs::create_directories(m_dir / "empty");
    fs::create_directories(m_dir / "truncated");
    // A 1 MiB data file filled with one repeated byte, so the folder has a data file but nothing
    // readable in it.
    std::ofstream(m_dir / "truncated" / "a.ddf") << std::string(1 << 20, '\x01');
    // A scenario whose Start cannot be parsed; the error must name the Start key.
    std::ofstream(m_dir / "bad.ini") << "[Stretch1]\nStart=yesterday\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Exit 1 is for values that are well formed but wrong or unreadable (missing folder,
    // impossible date, bad data). Exit 2 is for a malformed command line (unknown command or
    // option, missing value). The last case aims make-backup at the fixture's backup folder, which
    // already holds data files.
    const Case cases[] = {
        {{"info", (m_dir / "missing").string()}, 1, "does not exist"},
        {{"info", (m_dir / "empty").string()}, 1, "no data file"},
        {{"info", (m_dir / "truncated").string()}, 1, "no block in use"},
        {{"minutes", Backup(), "--date", "2024-02-30"}, 1, "not a date"},
        {{"minutes", Backup(), "--date", "5.3.2024"}, 1, "not a date"},
        {{"minutes", Backup()}, 2, "needs --date"},
        {{"info"}, 2, "no backup folder"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"minutes", Backup(), "--date"}, 2, "--date needs a value"},
        {{"minutes", Backup(), "--date", "2024-03-05", "--daylight-pass", "x"}, 2, "--daylight-pass needs a number"},
        {{"info", Backup(), "--verbose"}, 2, "unknown option --verbose"},
        {{"info", Backup(), "other"}, 2, "unexpected argument other"},
        {{"verify", "a.bmp", "b.bmp"}, 2, "verify needs FILE"},
        {{"make-backup", (m_dir / "bad.ini").string(), (m_dir / "out").string()}, 1, "Start"},
        {{"make-backup", (m_dir / "scenario.ini").string(), Backup()}, 1, "ddf"},   // refuses to mix backups
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, m_dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // rfind with position 0 only matches at the start, so this checks that stderr begins with
        // the program prefix.
        EXPECT_EQ(r.err.rfind("orvel-backup: ", 0), 0u) << r.err;
        // Exactly one newline: every refusal is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(OrvelBackupCliTest, GarbageDataFilesNeverCrashTheProgram)
{
    // A fixed seed makes the four rounds of noise the same on every run, so any failure can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        const fs::path folder = m_dir / ("garbage" + std::to_string(round));
        fs::create_directories(folder);
        // 2 << 20 is 2 MiB; doubled, that is 4,194,304 bytes, plus round × 1000. Round 3, for
        // example, writes 4,197,304 bytes, so the sizes are not all a round multiple.
        std::string bytes((2 << 20) * 2 + round * 1000, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng());
        if (round % 2) {   // a used block with a real time span, the rest noise
            const unsigned char head[12] = {1, 0, 0, 0, 0x00, 0x2A, 0xE7, 0x65, 0x00, 0x40, 0xE7, 0x65};
            bytes.replace(0, 12, reinterpret_cast<const char*>(head), 12);
        }
        std::ofstream(folder / "x.ddf", std::ios::binary) << bytes;
        const RunResult r = RunCli({"info", folder.string(), "--json"}, m_dir);
        // Only 0 or 1 pass. A crash, or any other exit code such as the usage code 2, fails the
        // test.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
        if (r.exitCode == 0) {
            // accept only checks that the text parses, and does not throw.
            EXPECT_TRUE(nlohmann::json::accept(r.out)) << r.out;
        }
        // Decoding frames from the same noise must also end with an ordinary exit code.
        const RunResult frames = RunCli({"frames", folder.string(), "--channel", "1", "--from", "2024-01-01 00:00:00",
                                         "--count", "5", "--out", (m_dir / "garbage-frames").string()},
                                        m_dir);
        EXPECT_TRUE(frames.exitCode == 0 || frames.exitCode == 1) << frames.err;
    }
}

// A PNG read back with libpng: width, height and RGB rows top first.
struct Png {
    // Size in pixels as libpng reports it after reading the header.
    int width = 0, height = 0;
    // Three bytes per pixel, R then G then B, with rows packed one after another.
    std::vector<std::uint8_t> rgb;
};

// Uses libpng's simplified API. It returns false if the header cannot be read or decoding fails,
// and out may then be partly filled.
bool ReadPng(const fs::path& path, Png& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The output format is set after the header is read and before finishing, so libpng converts
    // whatever the file stores to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on format, so it must come after format is set: width × height × 3
    // bytes here.
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows are packed with no padding, top row first. No background colour
    // or colormap is used.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// PSNR of a PNG against the simulator's source picture as the viewer shows it.
double PsnrToSource(const Png& png, const sim::PlanarPicture& p)
{
    // Chroma planes are subsampled by d in both directions. With d of 2, pixel x=5, y=3 reads
    // chroma entry 1 × ChromaWidth() + 2.
    const int d = ChromaDivisor(p.chromaFormat);
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t c = static_cast<std::size_t>(y / d) * p.ChromaWidth() + x / d;
            std::uint8_t bgr[3];
            // YuvToRgb writes the three components into a buffer named bgr, which is read back in
            // reverse below.
            video::YuvToRgb(p.luma[static_cast<std::size_t>(y) * p.width + x], p.chroma1[c], p.chroma2[c], bgr);
            // The PNG is indexed with the source's width, so both pictures must have the same
            // size.
            const std::uint8_t* px = &png.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
            for (int i = 0; i < 3; ++i) {
                // PNG bytes R, G, B are paired with bgr[2], bgr[1] and bgr[0].
                const double diff = double(px[i]) - bgr[2 - i];
                sum += diff * diff;
            }
        }
    // PSNR over all three colour components: peak 255² times 3·w·h samples, divided by the summed
    // squared error. For 352×240, a sum of 253,440 means a mean squared error of 1, giving
    // 10·log10(65025) ≈ 48.1 dB. Identical pictures return 99 instead of dividing by zero.
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * 3.0 * p.width * p.height / sum);
}

// frames: every codec path from a time inside a run of delta frames, named by
// the recorded time, the size of the picture, close to the source.
TEST_F(OrvelBackupCliTest, FramesWritesOnePngPerFrameNamedByItsTime)
{
    // Three six-second stretches on channels 0, 1 and 2, ten seconds apart, each with a different
    // Codec setting, size and FrameKinds.
    std::ofstream(m_dir / "codecs.ini") << "[Stretch1]\nStart=2024-03-05 09:00:00\nDuration=6\nChannels=0\nRate=2\n"
                                           "Codec=mp42\n"
                                           "[Stretch2]\nStart=2024-03-05 09:00:10\nDuration=6\nChannels=1\nRate=2\n"
                                           "Codec=field\nPictureSize=640x480\nFrameKinds=IPR\n"
                                           "[Stretch3]\nStart=2024-03-05 09:00:20\nDuration=6\nChannels=2\nRate=2\n"
                                           "Codec=mjpg\nRotated=1\nPictureSize=360x240\nFrameKinds=IP\n";
    const std::string codecs = (m_dir / "codecs").string();
    const RunResult made = RunCli({"make-backup", (m_dir / "codecs.ini").string(), codecs}, m_dir);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    constexpr std::int64_t kNine = 1709629200;   // 2024-03-05 09:00:00 UTC
    // One frames request, the frames it must produce and how to rebuild their source pictures.
    struct Case {
        const char* name;
        std::string folder;
        int channel;               // 1-based, as given
        const char* from;
        int count;
        std::vector<int> ms;       // recorded times of the frames written, from 09:00:00 (own: from 08:00:00)
        std::vector<int> types;
        int width, height;
        // Passed to CTestPicture so the reference is rendered with the same chroma layout as the
        // recording.
        std::uint8_t chromaFormat;
        bool field;
    };
    // The last case asks for 9 frames while only 4 remain from 09:00:24; the program must write
    // those 4, still exit 0, and say on stderr that the backup ended.
    const Case cases[] = {
        {"own inter frames", Backup(), 2, "2024-03-05 08:00:03", 3, {3031, 3531, 4031}, {33, 33, 33}, 352, 240, 9, false},
        {"mp42 delta frames", codecs, 1, "2024-03-05 09:00:02", 3, {2000, 2500, 3000}, {8, 8, 8}, 352, 240, 9, false},
        {"field, change and repeat", codecs, 2, "2024-03-05 09:00:10", 3, {10031, 10531, 11031}, {1, 2, 4}, 640, 480, 0, true},
        {"rotated mjpg, to the end", codecs, 3, "2024-03-05 09:00:24", 9, {24062, 24562, 25062, 25562}, {1, 16, 1, 16},
         360, 240, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // &c - cases is the case's index, so each case writes into its own folder, frames-0 to
        // frames-3.
        const fs::path out = m_dir / ("frames-" + std::to_string(&c - cases));
        const RunResult r = RunCli({"frames", c.folder, "--channel", std::to_string(c.channel), "--from", c.from,
                                    "--count", std::to_string(c.count), "--out", out.string()},
                                   m_dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // short_ is true when fewer frames are expected than were requested; the ending message
        // must appear exactly then.
        const bool short_ = c.ms.size() < std::size_t(c.count);
        EXPECT_EQ(r.err.find("the backup ends after 4 frames") != std::string::npos, short_) << r.err;
        std::istringstream lines(r.out);
        // The fixture's backup starts at 08:00, one hour (3600 s) before kNine.
        const std::int64_t base = c.folder == Backup() ? kNine - 3600 : kNine;
        std::size_t files = 0;
        for (std::size_t i = 0; i < c.ms.size(); ++i) {
            // Absolute time in ms. For the mp42 case's first frame, this is kNine × 1000 + 2000,
            // which names the file 20240305-090002-000.png.
            const std::int64_t ms = base * 1000 + c.ms[i];
            const std::time_t t = static_cast<std::time_t>(ms / 1000);
            std::tm tm{};
            gmtime_r(&t, &tm);
            char stem[32];
            std::strftime(stem, sizeof stem, "%Y%m%d-%H%M%S", &tm);
            // Pads the milliseconds to three digits: 31 becomes "031", 0 becomes "000", and 531 is
            // kept as it is.
            const std::string name = std::string(stem) + "-" + (ms % 1000 < 100 ? ms % 1000 < 10 ? "00" : "0" : "") +
                                     std::to_string(ms % 1000) + ".png";
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            // Each stdout line describes one written frame, in order, with its type and "WxH
            // name".
            EXPECT_NE(line.find("type " + std::to_string(c.types[i]) + " "), std::string::npos) << line;
            EXPECT_NE(line.find(std::to_string(c.width) + "x" + std::to_string(c.height) + "  " + name), std::string::npos)
                << line;
            Png png;
            ASSERT_TRUE(ReadPng(out / name, png)) << name;
            EXPECT_EQ(png.width, c.width);
            EXPECT_EQ(png.height, c.height);
            sim::CTestPicture maker(c.width, c.height, c.chromaFormat);
            // For type 4 frames, the expected picture is the source rendered 1000 ms earlier than
            // the frame's own time.
            sim::PlanarPicture source = maker.Render(c.channel - 1, c.types[i] == 4 ? ms - 1000 : ms);
            if (c.field)   // the two rows the packing has no room for show black
                std::fill(source.luma.end() - 2 * c.width, source.luma.end(), 0);
            // 30 dB is the floor for a frame counting as close to its source after lossy coding.
            EXPECT_GT(PsnrToSource(png, source), 30.0) << name;
            ++files;
        }
        // The folder holds exactly the frames checked above, with no extra or leftover files.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), std::ptrdiff_t(files));
    }
}

TEST_F(OrvelBackupCliTest, FramesRefusesBadInputWithOneLine)
{
    // A copy whose first frame (channel 1's key frame) lost its picture size.
    const fs::path damaged = m_dir / "damaged";
    // The copy is damaged, leaving the fixture's own backup untouched for the other cases.
    fs::create_directories(damaged);
    for (const auto& f : fs::directory_iterator(Backup()))
        fs::copy_file(f.path(), damaged / f.path().filename());
    {
        // The inner scope destroys the fstream, closing it, before any CLI run reads the file.
        std::fstream data(damaged / "BK0001.ddf", std::ios::in | std::ios::out | std::ios::binary);
        std::array<std::uint8_t, kEntrySize> entry{};
        // Reads the first entry of the frame table to find where that frame's data lies in the
        // file.
        data.seekg(kFrameTableOffset);
        data.read(reinterpret_cast<char*>(entry.data()), kEntrySize);
        const FrameEntry e = ParseFrameEntry(entry);
        // The damaged frame must belong to channel 0 (shown as CH-01), since the case below asks
        // for CH-01.
        ASSERT_EQ(e.channel, 0);
        data.seekp(e.offset);
        // Overwrites four bytes at the frame's offset with zeros.
        data.write("\0\0\0\0", 4);
        // A failed write would leave the copy intact; this assertion keeps the damaged case from
        // passing or failing for the wrong reason.
        ASSERT_TRUE(data.flush());
    }
    const std::string out = (m_dir / "out").string();
    // Builds a complete frames command line, varying the folder, channel, start time and count,
    // all writing to one out folder.
    const auto frames = [&](const std::string& folder, const std::string& channel, const std::string& from,
                            const std::string& count) {
        return std::vector<std::string>{"frames", folder, "--channel", channel, "--from", from, "--count", count, "--out", out};
    };
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // "8:00" lacks the seconds and zero padding, and 02-30 is not a calendar day; both give exit
    // 1. Channel 10 and the year 2030 have no recording. The 08:02:59 case only has to succeed, so
    // its message is not checked.
    const Case cases[] = {
        {{"frames", Backup()}, 2, "needs --channel, --from, --count and --out"},
        {frames(Backup(), "17", "2024-03-05 08:00:00", "1"), 2, "--channel needs a number from 1 to 16"},
        {frames(Backup(), "1", "2024-03-05 08:00:00", "0"), 2, "--count needs a number"},
        {frames(Backup(), "1", "2024-03-05 8:00", "1"), 1, "not a time"},
        {frames(Backup(), "1", "2024-02-30 08:00:00", "1"), 1, "not a time"},
        {frames(Backup(), "10", "2024-03-05 08:00:00", "1"), 1, "no recording of CH-10"},
        {frames(Backup(), "1", "2030-01-01 00:00:00", "1"), 1, "no recording of CH-01"},
        {frames(Backup(), "1", "2024-03-05 08:02:59", "1"), 0, ""},
        {frames(damaged.string(), "1", "2024-03-05 08:00:00", "3"), 1, "cannot decode the frame of CH-01 at 2024-03-05 08:00:00.000 (type 32)"},
        {frames((m_dir / "missing").string(), "1", "2024-03-05 08:00:00", "1"), 1, "does not exist"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, m_dir);
        // For these cases args[1] is the folder or the first option, which identifies the failing
        // case.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << r.err;
        if (c.exitCode == 0)
            continue;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("orvel-backup: ", 0), 0u) << r.err;
    }
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST_F(OrvelBackupCliTest, PlayPrintsEachPresentedFrameAndTheStop)
{
    const fs::path out = m_dir / "played";
    // With --json, each presented frame and the final stop become one JSON line. --out saves one
    // PNG per presented frame.
    const RunResult r = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "08:02:58", "--channels", "1,2",
                                "--speed", "10", "--ticks", "100", "--json", "--out", out.string()},
                               m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<nlohmann::json> events;
    // Each stdout line must be a complete JSON object on its own.
    while (std::getline(lines, line))
        events.push_back(nlohmann::json::parse(line));
    // At least the two seek frames, one more event and the stop.
    ASSERT_GE(events.size(), 4u) << r.out;
    // The seek shows both channels at 08:02:58; frame 356 of a channel is a delta frame.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              R"({"tick":0,"channel":1,"time":"2024-03-05 08:02:58.000","type":33,"width":352,"height":240})");
    // The seek presents both channels at tick 0, channel 1 first.
    EXPECT_EQ(events[1]["tick"], 0);
    EXPECT_EQ(events[1]["channel"], 2);
    // The last line is exactly {"tick":N,"stop":true}. N is taken from that line itself, so only
    // its shape and its two keys are checked.
    EXPECT_EQ(events.back(), nlohmann::json::parse(R"({"tick":)" + std::to_string(events.back()["tick"].get<int>()) +
                                                   R"(,"stop":true})"));
    int previousTick = 0;
    std::size_t frames = 0;
    // i + 1 < size leaves out the stop event.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const nlohmann::json& e = events[i];
        // Six keys: tick, channel, time, type, width and height.
        EXPECT_EQ(e.size(), 6u) << e;
        EXPECT_GE(e["tick"].get<int>(), previousTick);
        previousTick = e["tick"];
        // Stretch1 ends at 08:03:00, so no frame reaches it. The time format has fixed width, so
        // string comparison orders times correctly.
        EXPECT_LT(e["time"].get<std::string>(), "2024-03-05 08:03:00");
        // The picture's name counts the channel as the line does.
        std::string stamp = e["time"];
        // "2024-03-05 08:02:58.000" becomes "2024-03-05_08-02-58.000", giving
        // tick00000_ch01_2024-03-05_08-02-58.000.png for the first line.
        stamp[10] = '_';
        stamp[13] = stamp[16] = '-';
        char name[96];
        std::snprintf(name, sizeof name, "tick%05d_ch%02d_%s.png", e["tick"].get<int>(), e["channel"].get<int>(),
                      stamp.c_str());
        EXPECT_TRUE(fs::exists(out / name)) << name;
        ++frames;
    }
    // One PNG per frame event and nothing else in the folder.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())), frames);

    // --time also accepts HH:MM. --steps with --step prev moves one step back per tick, and
    // without --json the output is fixed-width text.
    const RunResult steps = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "08:01", "--channels", "3",
                                    "--steps", "3", "--step", "prev"},
                                   m_dir);
    ASSERT_EQ(steps.exitCode, 0) << steps.err;
    EXPECT_NE(steps.out.find("tick 0      channel 3   2024-03-05 08:01:00"), std::string::npos) << steps.out;
    EXPECT_NE(steps.out.find("tick 3      channel 3   2024-03-05 08:00:58"), std::string::npos) << steps.out;
}

TEST_F(OrvelBackupCliTest, PlayWritesTheSoundBesideOneChannel)
{
    // 100 ticks of 33 ms: the two seconds fetched at the start and three more.
    const fs::path wav = m_dir / "sound.wav";
    const RunResult r = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "08:01", "--channels", "1", "--ticks",
                                "100", "--audio", wav.string()},
                               m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> bytes = test::ReadBytes(wav);
    // A 44-byte header plus 5 seconds of 32000 bytes each; at the 16000 Hz passed to DominantHz,
    // that is two bytes a sample.
    ASSERT_EQ(bytes.size(), 44u + 5 * 32000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    for (int s = 0; s < 5; ++s) {
        const std::vector<double> second =
            test::PcmSamples({bytes.data() + 44 + 32000 * static_cast<std::size_t>(s), 32000});
        // The strongest frequency between 200 and 2000 Hz must be 400 Hz within 10 Hz, checked in
        // every second.
        EXPECT_NEAR(test::DominantHz(second, 16000, 200, 2000, 10), 400, 10) << "second " << s << ": channel 1's tone";
    }
    const RunResult again = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "08:01", "--channels", "1",
                                    "--ticks", "10", "--audio", wav.string()},
                                   m_dir);
    EXPECT_EQ(again.exitCode, 1) << "an existing file is never replaced";
    const RunResult two = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "08:01", "--channels", "1,2",
                                  "--ticks", "10", "--audio", (m_dir / "two.wav").string()},
                                 m_dir);
    // --audio with two channels is a command-line error, so the exit code is 2, not 1.
    EXPECT_EQ(two.exitCode, 2) << "sound goes with one channel";
}

TEST_F(OrvelBackupCliTest, PlayRefusesBadInput)
{
    const std::vector<std::string> base = {"play", Backup(), "--date", "2024-03-05", "--time", "08:00"};
    struct Case {
        std::vector<std::string> extra;
        int exit;
    };
    // An unknown mode, speed 11, ticks together with steps, and no --channels are all command-line
    // errors (2). Channel 8 parses but has no recording, so it gives 1.
    const Case cases[] = {
        {{"--channels", "1", "--mode", "sideways"}, 2},
        {{"--channels", "1", "--speed", "11"}, 2},
        {{"--channels", "1", "--ticks", "5", "--steps", "5"}, 2},
        {{}, 2},
        {{"--channels", "8"}, 1},   // nothing recorded on that channel
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = RunCli(args, m_dir);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_EQ(r.err.rfind("orvel-backup: ", 0), 0u) << r.err;
    }
    // 8:61 is well formed but not a valid time, so it is a value error (exit 1) rather than a
    // usage error.
    const RunResult badTime = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "8:61", "--channels", "1"}, m_dir);
    EXPECT_EQ(badTime.exitCode, 1) << badTime.err;
}

// Previous-frame steps on the command line over a hand-made recording:
// channels 1 to 3 at the same instants, four frames a second, and channel 5
// once a second 100 ms later, 10:00:00 to 10:00:10, in blocks of 17 frames
// and data files of two blocks. Each step moves every channel back by one
// frame of its own, down to the first frames of the day and no further.
TEST_F(OrvelBackupCliTest, PreviousFrameStepsMoveEveryChannelBackByOneFrame)
{
    constexpr std::int64_t kTen = 1709632800'000;   // 2024-03-05 10:00:00 UTC
    const fs::path folder = m_dir / "steps";
    fs::create_directories(folder);
    // Each triple is channel index, first frame time in ms and frame interval in ms. That is 40
    // frames for each of channels 1 to 3 and 10 for channel 5, about 130 frames. This fills more
    // than seven blocks of 17 (119) and no more than eight (136), and at two blocks a file that
    // makes four files.
    const std::vector<test::Blocks> files = test::RecordingFiles(
        {{0, kTen, 250}, {1, kTen, 250}, {2, kTen, 250}, {4, kTen + 100, 1000}}, kTen + 10'000, 17, 2);
    ASSERT_EQ(files.size(), 4u);
    for (std::size_t f = 0; f < files.size(); ++f)
        test::WriteDataFile((folder / ("BK000" + std::to_string(f) + ".ddf")).string(), files[f]);

    // "10:00:SS.mmm" of a time in ms after 10:00:00.
    const auto at = [](std::int64_t ms) {
        char text[32];
        std::snprintf(text, sizeof text, "2024-03-05 10:00:%02d.%03d", int(ms / 1000), int(ms % 1000));
        return std::string(text);
    };
    // seek is the time each channel shows at tick 0; every is its step size. A channel missing
    // from every is shown only at tick 0.
    struct Run {
        const char* name;
        std::string channels;
        std::string time;
        int steps;
        std::map<int, std::int64_t> seek;   // channel -> ms after 10:00:00
        std::map<int, std::int64_t> every;  // how far each channel goes back a step
    };
    // From 8000 ms in 250 ms steps, channels 1 to 3 reach 0 after 32 steps, so steps 33 to 40 must
    // show nothing.
    const Run runs[] = {
        {"same instants, down to the start of the day", "1,2,3", "10:00:08", 40, {{1, 8000}, {2, 8000}, {3, 8000}},
         {{1, 250}, {2, 250}, {3, 250}}},
        {"mixed rates", "1,5", "10:00:08", 40, {{1, 8000}, {5, 8100}}, {{1, 250}, {5, 1000}}},
        {"at the start of the day", "1,2,3,5", "10:00", 3, {{1, 0}, {2, 0}, {3, 0}, {5, 100}}, {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const RunResult r = RunCli({"play", folder.string(), "--date", "2024-03-05", "--time", run.time, "--channels",
                                    run.channels, "--steps", std::to_string(run.steps), "--step", "prev", "--json"},
                                   m_dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Collects the output as tick → channel → time. emplace returns false for a repeated
        // channel within one tick.
        std::map<int, std::map<int, std::string>> ticks;   // tick -> channel -> time
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line);
            // Every line in steps mode names a channel; no stop line is expected here.
            ASSERT_TRUE(e.contains("channel")) << line;
            EXPECT_TRUE(ticks[e["tick"]].emplace(e["channel"], e["time"]).second) << "a channel twice in a step: " << line;
        }
        // shown is changed in place across ticks through the structured-binding reference, so each
        // step starts from the previous step's position.
        std::map<int, std::int64_t> shown = run.seek;
        for (int tick = 0; tick <= run.steps; ++tick) {
            std::map<int, std::string> expected;
            for (auto& [channel, ms] : shown) {
                // Step size: 0 at tick 0, so every channel shows its seek frame. After that it is
                // the channel's own interval, or -1 for a channel that never moves.
                const std::int64_t back = tick == 0 ? 0 : run.every.count(channel) ? run.every.at(channel) : -1;
                // A channel moves only if it stays at or after its first frame: 0 ms for channels
                // 1 to 3 and 100 ms for channel 5. In the mixed run, channel 5 goes 8100, 7100 …
                // 100; on step 9 it would reach -900, so it stays and shows nothing.
                if (back >= 0 && ms - back >= (channel == 5 ? 100 : 0)) {
                    ms -= back;
                    expected[channel] = at(ms);
                }
            }
            // A step in which no channel moves must print no line at all.
            if (expected.empty())
                EXPECT_EQ(ticks.count(tick), 0u) << "step " << tick << " shows nothing";
            else
                EXPECT_EQ(ticks[tick], expected) << "step " << tick;
        }
    }
}

// One channel numbering for every command: 1 to 16, as on screen. Anything
// else is a wrong command line: one line and exit 2.
TEST_F(OrvelBackupCliTest, EveryCommandCountsChannelsOneToSixteen)
{
    const std::string out = (m_dir / "out").string();
    // Four commands, each with the placeholder "C" where the channel value goes.
    const std::vector<std::vector<std::string>> commands = {
        {"frames", Backup(), "--channel", "C", "--from", "2024-03-05 08:00:00", "--count", "1", "--out", out},
        {"snapshot", Backup(), "--channel", "C", "--at", "2024-03-05 08:00:00", "--format", "bmp", "--out", out + "/s.bmp"},
        {"export", Backup(), "--channel", "C", "--start", "2024-03-05 08:00:00", "--duration", "1", "--fps", "1", "--out", out},
        {"play", Backup(), "--date", "2024-03-05", "--time", "08:00", "--channels", "C"},
    };
    // args is taken by value, so the table keeps its placeholder while each call gets a filled
    // copy.
    const auto with = [](std::vector<std::string> args, const std::string& channel) {
        std::replace(args.begin(), args.end(), std::string("C"), channel);
        return args;
    };
    for (const std::vector<std::string>& command : commands) {
        // The out-of-range values 0 and 17, a negative number, a non-number and an empty value.
        // play also takes lists, so it gets lists containing a bad member or an empty item.
        std::vector<std::string> bad = {"0", "17", "-1", "x", ""};
        if (command[0] == "play")
            bad.insert(bad.end(), {"1,0", "2,17", "1,,2", "3,"});
        for (const std::string& channel : bad) {
            const RunResult r = RunCli(with(command, channel), m_dir);
            EXPECT_EQ(r.exitCode, 2) << command[0] << " " << channel << ": " << r.err;
            EXPECT_EQ(r.err.rfind("orvel-backup: ", 0), 0u) << r.err;
            // Every command uses the same wording, which quotes the value given.
            EXPECT_NE(r.err.find("from 1 to 16, not '"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        // Channel 16 is one: nothing was recorded on it.
        const RunResult none = RunCli(with(command, "16"), m_dir);
        EXPECT_EQ(none.exitCode, 1) << command[0] << ": " << none.err;
        // A refused channel must write nothing to stdout.
        EXPECT_TRUE(none.out.empty()) << none.out;
    }
    // None of the refused or empty runs may have created any file in out.
    EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out)) << "nothing was written";

    // Channel 6 (the scenario's sixth, recorded at 23:59) the same way everywhere.
    const RunResult played = RunCli({"play", Backup(), "--date", "2024-03-05", "--time", "23:59", "--channels", "6", "--json"}, m_dir);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The first JSON line names the channel as 6, the number given on the command line.
    EXPECT_EQ(nlohmann::json::parse(played.out.substr(0, played.out.find('\n')))["channel"], 6);
    const RunResult framed = RunCli({"frames", Backup(), "--channel", "6", "--from", "2024-03-05 23:59:00", "--count", "1",
                                     "--out", (m_dir / "six").string()},
                                    m_dir);
    ASSERT_EQ(framed.exitCode, 0) << framed.err;
    const RunResult minutes = RunCli({"minutes", Backup(), "--date", "2024-03-05", "--json"}, m_dir);
    ASSERT_EQ(minutes.exitCode, 0) << minutes.err;
    EXPECT_EQ(nlohmann::json::parse(minutes.out)["map"][5][1439], 4) << "the sixth array is channel 6's";
}

TEST_F(OrvelBackupCliTest, ExportWritesAClipThatFfprobeReads)
{
    const fs::path clips = m_dir / "clips";
    // Three seconds at 4 fps, with sound.
    const RunResult r = RunCli({"export", Backup(), "--channel", "1", "--start", "2024-03-05 08:00:10", "--duration", "3",
                                "--fps", "4", "--audio", "--out", clips.string()},
                               m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The clip name comes from the date, the two-digit channel and an index starting at 000.
    const std::string path = (clips / "20240305_Ch01_000.avi").string();
    // stdout lists the clip and then its manifest, one path per line.
    EXPECT_EQ(r.out, path + "\n" + path + ".manifest.json\n");
    // ffprobe decodes every video frame and prints width, height and the count: 3 s × 4 fps = 12
    // frames.
    const RunResult probe = test::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v",
                                              "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0", path},
                                             m_dir);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out, "352,240,12\n");

    // The next clip of that day and channel gets the next index.
    const RunResult again = RunCli({"export", Backup(), "--channel", "1", "--start", "2024-03-05 08:00:10", "--duration",
                                    "1", "--fps", "1", "--out", clips.string()},
                                   m_dir);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // 000 already exists, so the next index, 001, is used.
    const std::string second = (clips / "20240305_Ch01_001.avi").string();
    EXPECT_EQ(again.out, second + "\n" + second + ".manifest.json\n");
}

TEST_F(OrvelBackupCliTest, ExportRefusesBadRequestsWithTheViewersMessages)
{
    const std::vector<std::string> base = {"export", Backup(), "--start", "2024-03-05 08:00:10", "--out",
                                           (m_dir / "clips").string()};
    struct Case {
        std::vector<std::string> extra;
        int exit;
        const char* message;
    };
    // Duration 0, and fps of both 21 and 0, give exact one-line messages. A null message means
    // only the exit code is checked: channel 9 has no recording (1), channel 17 is out of range
    // (2), and a missing --duration is a usage error (2).
    const Case cases[] = {
        {{"--channel", "1", "--duration", "0", "--fps", "5"}, 1, "orvel-backup: Invalid duration\n"},
        {{"--channel", "1", "--duration", "5", "--fps", "21"}, 1, "orvel-backup: Invalid fps\n"},
        {{"--channel", "1", "--duration", "5", "--fps", "0"}, 1, "orvel-backup: Invalid fps\n"},
        {{"--channel", "9", "--duration", "5", "--fps", "5"}, 1, nullptr},   // nothing recorded there
        {{"--channel", "17", "--duration", "5", "--fps", "5"}, 2, nullptr},
        {{"--channel", "1", "--fps", "5"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = RunCli(args, m_dir);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        if (c.message)
            EXPECT_EQ(r.err, c.message);
        // Every refused export prints nothing on stdout.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The clips folder must be absent or empty after the refusals.
    EXPECT_TRUE(!fs::exists(m_dir / "clips") || fs::is_empty(m_dir / "clips")) << "no clip is left behind";
}

TEST_F(OrvelBackupCliTest, SnapshotSavesAStillThatVerifies)
{
    // JPEG, a given path: the coefficient watermark verifies intact.
    const std::string jpeg = (m_dir / "door.jpg").string();
    const RunResult saved =
        RunCli({"snapshot", Backup(), "--channel", "2", "--at", "2024-03-05 08:01:00", "--format", "jpg", "--out", jpeg},
               m_dir);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // stdout names the channel and the requested time.
    EXPECT_NE(saved.out.find("CH-02  2024-03-05 08:01:00"), std::string::npos) << saved.out;
    // verify inspects the saved file alone and prints a verdict line.
    const RunResult verified = RunCli({"verify", jpeg}, m_dir);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("verdict: INTACT"), std::string::npos) << verified.out;

    // BMP, "default": the name comes from the camera and the frame's time.
    fs::create_directories(m_dir / "stills");
    // An --out whose file name is "default" makes the program choose the name itself, in the
    // folder given.
    const RunResult bmp = RunCli({"snapshot", Backup(), "--channel", "2", "--at", "2024-03-05 08:01:00", "--format",
                                  "bmp", "--out", (m_dir / "stills" / "default").string()},
                                 m_dir);
    ASSERT_EQ(bmp.exitCode, 0) << bmp.err;
    // The frame lies 31 ms into the second: two millisecond characters "03".
    const fs::path expected = m_dir / "stills" / "Door_2024-03-05_08-01-00.03.bmp";
    ASSERT_TRUE(fs::exists(expected)) << bmp.out;
    const std::string bytes = Slurp(expected);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // A 54-byte header plus 352 × 240 × 3 = 253,440 pixel bytes, giving 253,494 in all. Each
    // 1056-byte row is already a multiple of 4, so there is no row padding.
    EXPECT_EQ(fs::file_size(expected), 54u + 352u * 240u * 3u);
    // The picture's label boxes are pure black: the mark must hold there too.
    const RunResult check = RunCli({"verify", expected.string()}, m_dir);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("verdict: INTACT"), std::string::npos) << check.out;

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Format gif and channel 17 are command-line errors (2). Month 13 and the unrecorded channel 9
    // are value errors (1).
    const Case cases[] = {
        {{"snapshot", Backup(), "--channel", "2", "--at", "2024-03-05 08:01:00", "--format", "gif", "--out", jpeg}, 2, "--format"},
        {{"snapshot", Backup(), "--channel", "17", "--at", "2024-03-05 08:01:00", "--format", "bmp", "--out", jpeg}, 2, "--channel"},
        {{"snapshot", Backup(), "--channel", "2", "--at", "2024-13-05 08:01:00", "--format", "bmp", "--out", jpeg}, 1, "not a time"},
        {{"snapshot", Backup(), "--channel", "9", "--at", "2024-03-05 08:01:00", "--format", "bmp", "--out", jpeg}, 1, "no recording"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, m_dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace orvel
