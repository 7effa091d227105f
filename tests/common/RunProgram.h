#pragma once
// Runs another program as a user would, without a shell, and reads back what
// it printed: our command line, and the clients that read our files (djpeg,
// Python with Pillow).

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/common/TempDir.h"

extern char** environ;

namespace orvel::test {

struct RunResult {
    int exitCode = -1;   // -1: did not start, or ended by a signal
    std::string out;
    std::string err;
};

// args[0] is looked up on PATH; stdout and stderr go to files in dir.
inline RunResult RunProgram(std::vector<std::string> args, const std::filesystem::path& dir)
{
    const std::filesystem::path outPath = dir / "stdout", errPath = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

inline RunResult RunProgram(std::vector<std::string> args, const TempDir& dir)
{
    return RunProgram(std::move(args), dir.Path());
}

} // namespace orvel::test
