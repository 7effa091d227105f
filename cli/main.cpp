// orvel-backup: the viewer's core on the command line.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/BackupCommands.h"
#include "cli/CliError.h"
#include "cli/ExportCommand.h"
#include "cli/FramesCommand.h"
#include "cli/ManifestCommands.h"
#include "cli/PlayCommand.h"
#include "cli/SimulatorCommands.h"
#include "cli/SnapshotCommand.h"
#include "cli/VerifyCommand.h"

namespace {

constexpr char kUsage[] =
    "usage: orvel-backup COMMAND ...\n"
    "Channels are numbered 1 to 16, as on screen (CH-01 to CH-16), in every\n"
    "option and every output.\n"
    "  info FOLDER [--json]                 data files, cameras and days with data\n"
    "  minutes FOLDER --date YYYY-MM-DD [--json] [--daylight-pass N]\n"
    "                                       per channel and minute, what was recorded\n"
    "  frames FOLDER --channel C --from \"YYYY-MM-DD HH:MM:SS\" --count N --out DIR\n"
    "                                       decode N frames of channel C from that local\n"
    "                                       time on into DIR as PNG files\n"
    "  play FOLDER --date YYYY-MM-DD --time HH:MM[:SS] --channels 1,2,3,4\n"
    "       [--mode play|fast|back] [--speed 1..10] [--ticks N | --steps N --step next|prev]\n"
    "       [--out DIR] [--json] [--audio FILE.wav]\n"
    "                                       seek like the viewer, then run N timer ticks\n"
    "                                       or N single steps; one line per presented\n"
    "                                       frame (tick 0: the seek)\n"
    "  export FOLDER --channel C --start \"YYYY-MM-DD HH:MM:SS\" --duration SECONDS --fps F\n"
    "       [--audio] --out DIR [--date-order ymd|mdy|dmy]\n"
    "                                       write an AVI clip of channel C into DIR and\n"
    "                                       print its path and its manifest's\n"
    "  snapshot FOLDER --channel C --at \"YYYY-MM-DD HH:MM:SS\" --format bmp|jpg|jpeg --out PATH\n"
    "                                       save channel C's picture at that time as the\n"
    "                                       viewer does (PATH ending in \"default\": named\n"
    "                                       from the camera and time)\n"
    "  make-backup SCENARIO OUTDIR          write a backup folder from a scenario file\n"
    "  demo OUTDIR                          write the demo backup\n"
    "  verify FILE [--mark OUT.png|OUT.bmp] [--key K]\n"
    "                                       check the watermark of a BMP or JPEG still;\n"
    "                                       exit 0 intact, 1 altered or unmarked, 2 error\n"
    "  verify FILE.manifest.json [--backup FOLDER]\n"
    "                                       check an export against its manifest: the\n"
    "                                       output's SHA-256 and the backup blocks read;\n"
    "                                       INTACT (exit 0), OUTPUT ALTERED or SOURCE\n"
    "                                       DIFFERS (1), SOURCE MISSING (3), error (2)\n"
    "  report FILE.manifest.json [--pdf OUT.pdf]\n"
    "                                       print a manifest for people, or write it as\n"
    "                                       a one-page PDF\n"
    "  watermark IN OUT [--quality Q] [--key K]\n"
    "                                       (test helper) watermark a BMP or JPEG picture\n"
    "                                       into OUT.bmp or OUT.jpg\n";

int Dispatch(const std::string& command, const std::vector<std::string>& args)
{
    using namespace orvel::cli;
    if (command == "info")
        return RunInfo(args);
    if (command == "minutes")
        return RunMinutes(args);
    if (command == "frames")
        return RunFrames(args);
    if (command == "export")
        return RunExport(args);
    if (command == "play")
        return RunPlay(args);
    if (command == "snapshot")
        return RunSnapshot(args);
    if (command == "make-backup")
        return RunMakeBackup(args);
    if (command == "demo")
        return RunDemo(args);
    if (command == "verify")
        return !args.empty() && IsManifestName(args.front()) ? RunManifestVerify(args) : RunVerify(args);
    if (command == "report")
        return RunReport(args);
    if (command == "watermark")
        return RunWatermark(args);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    throw UsageError("unknown command '" + command + "' (orvel-backup help lists them)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        return Dispatch(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    } catch (const orvel::cli::CliError& e) {
        // One line, also for a wrong command line: "orvel-backup help" shows the usage.
        std::fprintf(stderr, "orvel-backup: %s\n", e.what());
        return e.ExitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvel-backup: %s\n", e.what());
        return 1;
    }
}
