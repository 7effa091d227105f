// The orvel-backup program run as a user runs it, its output read back.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/TempDir.h"

extern char** environ;

namespace orvel {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;   // -1: ended by a signal
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program without a shell, stdout and stderr to files.
RunResult RunCli(const std::vector<std::string>& args, const test::TempDir& dir)
{
    const fs::path outPath = dir / "stdout", errPath = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all = {ORVEL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, ORVEL_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
}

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

class OrvelBackupCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(m_dir / "scenario.ini") << kScenario;
        const RunResult made = RunCli({"make-backup", (m_dir / "scenario.ini").string(), Backup()}, m_dir);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::string Backup() const { return (m_dir / "backup").string(); }

    test::TempDir m_dir;
};

TEST_F(OrvelBackupCliTest, InfoJsonDescribesFilesCamerasAndDays)
{
    const RunResult r = RunCli({"info", Backup(), "--json"}, m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);

    ASSERT_GE(j["files"].size(), 2u);
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < j["files"].size(); ++k) {
        const auto& f = j["files"][k];
        EXPECT_EQ(f["number"], k);
        EXPECT_TRUE(fs::exists(f["path"].get<std::string>()));
        EXPECT_GE(f["first_time"].get<std::int64_t>(), previous);
        previous = f["first_time"];
    }
    EXPECT_EQ(j["earliest_time"], 1709625600);   // 2024-03-05 08:00 UTC
    EXPECT_EQ(j["files"][0]["first_time"], 1709625600);

    // Three cameras: channels beyond the count have no name.
    EXPECT_EQ(j["cameras"], nlohmann::json::parse(R"([{"channel":0,"name":"Camera01"},
        {"channel":1,"name":"Door"},{"channel":2,"name":"Camera03"}])"));
    EXPECT_EQ(j["days"], nlohmann::json::parse(R"([{"date":"2024-03-05","channels":[0,1,2,5]},
        {"date":"2024-03-06","channels":[5]}])"));
}

TEST_F(OrvelBackupCliTest, MinutesJsonHoldsTheMinuteMapBytes)
{
    const RunResult r = RunCli({"minutes", Backup(), "--date", "2024-03-05", "--json"}, m_dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["date"], "2024-03-05");
    ASSERT_EQ(j["map"].size(), 16u);
    for (int c = 0; c < 16; ++c) {
        ASSERT_EQ(j["map"][c].size(), 1440u);
        for (int m = 0; m < 1440; ++m) {
            int expected = 0;
            if (c <= 2 && m >= 480 && m < 483)
                expected = 16;
            if (c == 5 && m == 1439)
                expected = 4;
            ASSERT_EQ(j["map"][c][m], expected) << "channel " << c << " minute " << m;
        }
    }
    const RunResult text = RunCli({"minutes", Backup(), "--date", "2024-03-06"}, m_dir);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("CH-06  00:00-00:00 MOTION"), std::string::npos) << text.out;

    const RunResult filtered = RunCli({"minutes", Backup(), "--date", "2024-03-05", "--json", "--daylight-pass", "1"}, m_dir);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(nlohmann::json::parse(filtered.out)["map"], j["map"]);   // no change of time under UTC
}

TEST_F(OrvelBackupCliTest, BadInputGetsOneLineAndANonZeroExit)
{
    fs::create_directories(m_dir / "empty");
    fs::create_directories(m_dir / "truncated");
    std::ofstream(m_dir / "truncated" / "a.ddf") << std::string(1 << 20, '\x01');
    std::ofstream(m_dir / "bad.ini") << "[Stretch1]\nStart=yesterday\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"info", (m_dir / "missing").string()}, 1, "does not exist"},
        {{"info", (m_dir / "empty").string()}, 1, "no data file"},
        {{"info", (m_dir / "truncated").string()}, 1, "no block in use"},
        {{"minutes", Backup(), "--date", "2024-02-30"}, 1, "not a date"},
        {{"minutes", Backup(), "--date", "5.3.2024"}, 1, "not a date"},
        {{"minutes", Backup()}, 2, "needs --date"},
        {{"info"}, 2, "no backup folder"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"make-backup", (m_dir / "bad.ini").string(), (m_dir / "out").string()}, 1, "Start"},
        {{"make-backup", (m_dir / "scenario.ini").string(), Backup()}, 1, "ddf"},   // refuses to mix backups
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, m_dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("orvel-backup: ", 0), 0u) << r.err;
    }
}

TEST_F(OrvelBackupCliTest, GarbageDataFilesNeverCrashTheProgram)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        const fs::path folder = m_dir / ("garbage" + std::to_string(round));
        fs::create_directories(folder);
        std::string bytes((2 << 20) * 2 + round * 1000, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng());
        if (round % 2) {   // a used block with a real time span, the rest noise
            const unsigned char head[12] = {1, 0, 0, 0, 0x00, 0x2A, 0xE7, 0x65, 0x00, 0x40, 0xE7, 0x65};
            bytes.replace(0, 12, reinterpret_cast<const char*>(head), 12);
        }
        std::ofstream(folder / "x.ddf", std::ios::binary) << bytes;
        const RunResult r = RunCli({"info", folder.string(), "--json"}, m_dir);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
        if (r.exitCode == 0) {
            EXPECT_TRUE(nlohmann::json::accept(r.out)) << r.out;
        }
    }
}

} // namespace
} // namespace orvel
