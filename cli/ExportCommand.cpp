#include "cli/ExportCommand.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "cli/OpenedBackup.h"
#include "cli/TerminalProgress.h"
#include "export/AviExport.h"

namespace orvel::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxDuration = 24 * 3600;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// The export's progress on a terminal; Ctrl-C quits the export, which then
// deletes its unfinished clip.
class TerminalExportProgress final : public AviExportProgress {
public:
    TerminalExportProgress() { m_previous = std::signal(SIGINT, OnInterrupt); }
    ~TerminalExportProgress() override { std::signal(SIGINT, m_previous); }
    TerminalExportProgress(const TerminalExportProgress&) = delete;
    TerminalExportProgress& operator=(const TerminalExportProgress&) = delete;

    void Begin(std::string_view title, int range) override { m_terminal.Begin(title, range); }
    void SetPosition(int position) override { m_terminal.SetPosition(position + 1); }
    void End() override { m_terminal.End(); }
    bool QuitRequested() const override { return g_interrupted != 0; }

private:
    TerminalProgress m_terminal;
    void (*m_previous)(int) = SIG_DFL;
};

DateOrder ParseDateOrder(const std::string& text)
{
    if (text == "ymd")
        return DateOrder::YearMonthDay;
    if (text == "mdy")
        return DateOrder::MonthDayYear;
    if (text == "dmy")
        return DateOrder::DayMonthYear;
    throw UsageError("--date-order is ymd, mdy or dmy");
}

} // namespace

int RunExport(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--channel", "--start", "--duration", "--fps", "--out", "--date-order"}, {"--audio"});
    const std::string folder = a.Folder();
    const auto start = a.Value("--start");
    const auto out = a.Value("--out");
    const auto channel = a.Channel("--channel");
    // Out-of-range values reach the export's own checks and their messages.
    const auto duration = a.Int("--duration", -kMaxDuration, kMaxDuration);
    const auto fps = a.Int("--fps", -1000, 1000);
    if (!start || !out || !channel || !duration || !fps)
        throw UsageError("export needs --channel, --start, --duration, --fps and --out");

    AviExportRequest request;
    request.channel = *channel;
    request.startTime = ParseLocalTime(*start);
    request.durationSeconds = *duration;
    request.frameRate = *fps;
    request.audio = a.Flag("--audio");
    request.dateOrder = ParseDateOrder(a.Value("--date-order").value_or("ymd"));
    request.program = "orvel-backup";
    if (const std::string refused = CheckAviRequest(request); !refused.empty())
        throw CliError(refused);

    std::error_code ec;
    fs::create_directories(*out, ec);
    if (!fs::is_directory(*out, ec))
        throw CliError("Check target drive,Please!!");
    if (const std::string refused = CheckAviTarget(*out); !refused.empty())
        throw CliError(refused);

    OpenedBackup backup(folder);
    const std::string path = AviFileName(*out, ToLocalFields(request.startTime).Date(), request.channel);
    TerminalExportProgress progress;
    const AviExportResult result = MakeAviFile(backup.Mgr(), path, request, progress);
    switch (result.end) {
    case AviExportEnd::NoRecording:
    case AviExportEnd::Corrupted:
    case AviExportEnd::Refused:
        throw CliError(result.message);
    case AviExportEnd::Quit:
        throw CliError("export interrupted; the unfinished clip was deleted");
    case AviExportEnd::OutOfSpace:
        std::printf("%s\n", path.c_str());
        throw CliError(result.message + " (the clip holds the first " + std::to_string(result.framesWritten) + " frames)");
    default:
        break;
    }
    std::printf("%s\n", path.c_str());
    if (result.manifestPath.empty())
        throw CliError("the clip is written, its manifest is not: " + result.manifestError);
    std::printf("%s\n", result.manifestPath.c_str());
    if (result.end == AviExportEnd::EndOfRecording || result.end == AviExportEnd::SizeChanged)
        std::fprintf(stderr, "orvel-backup: the clip ends after %d frames: %s\n", result.framesWritten,
                     result.end == AviExportEnd::EndOfRecording ? "the recording ends there"
                                                                : "the picture size changes there");
    return 0;
}

} // namespace orvel::cli
