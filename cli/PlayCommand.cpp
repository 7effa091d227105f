#include "cli/PlayCommand.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/ChannelFrameCursor.h"
#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "cli/OpenedBackup.h"
#include "cli/PngFile.h"
#include "cli/TimeText.h"
#include "export/WaveFile.h"
#include "playback/AudioChunkReader.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackTimer.h"
#include "playback/RecordingSink.h"

namespace orvel::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxRuns = 1'000'000;

struct PlayOptions {
    std::string folder, out, audio;
    CivilDate date;
    int hour = 0, minute = 0, second = -1;
    std::uint16_t mask = 0;
    PlayMode mode = PlayMode::Play;
    int speed = 1;
    int ticks = 0;
    int steps = 0;
    bool stepBack = false;
    bool json = false;
};

void ParseTime(const std::string& text, PlayOptions& o)
{
    int fields[3] = {0, 0, -1};
    char tail = 0;
    const int n = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &fields[0], &fields[1], &fields[2], &tail);
    const bool shape = (n == 2 && text.size() == 5) || (n == 3 && text.size() == 8);
    if (!shape || fields[0] < 0 || fields[0] > 23 || fields[1] < 0 || fields[1] > 59 || (n == 3 && (fields[2] < 0 || fields[2] > 59)))
        throw CliError("not a time of day (HH:MM or HH:MM:SS): '" + text + "'");
    o.hour = fields[0];
    o.minute = fields[1];
    o.second = n == 3 ? fields[2] : -1;
}

PlayOptions ParseOptions(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--date", "--time", "--channels", "--mode", "--speed", "--ticks", "--steps", "--step", "--out", "--audio"},
                        {"--json"});
    PlayOptions o;
    o.folder = a.Folder();
    const auto date = a.Value("--date");
    const auto time = a.Value("--time");
    const auto channels = a.Channels("--channels");
    if (!date || !time || !channels)
        throw UsageError("play needs --date, --time and --channels");
    o.date = ParseDate(*date);
    ParseTime(*time, o);
    o.mask = *channels;
    const std::string mode = a.Value("--mode").value_or("play");
    if (mode == "play")
        o.mode = PlayMode::Play;
    else if (mode == "fast")
        o.mode = PlayMode::FastPlay;
    else if (mode == "back")
        o.mode = PlayMode::BackPlay;
    else
        throw UsageError("--mode is play, fast or back");
    o.speed = a.Int("--speed", 1, 10).value_or(1);
    o.ticks = a.Int("--ticks", 0, kMaxRuns).value_or(0);
    o.steps = a.Int("--steps", 0, kMaxRuns).value_or(0);
    const std::string step = a.Value("--step").value_or("next");
    if (step != "next" && step != "prev")
        throw UsageError("--step is next or prev");
    o.stepBack = step == "prev";
    if (o.ticks > 0 && o.steps > 0)
        throw UsageError("give either --ticks or --steps");
    o.out = a.Value("--out").value_or("");
    o.audio = a.Value("--audio").value_or("");
    if (!o.audio.empty() && (std::popcount(o.mask) != 1 || o.mode != PlayMode::Play || o.ticks == 0))
        throw UsageError("--audio plays one channel's sound: give one channel, --mode play and --ticks");
    o.json = a.Flag("--json");
    return o;
}

// Prints (and saves) what the sink recorded since the last call.
class EventPrinter {
public:
    EventPrinter(const RecordingSink& sink, const PlayOptions& o) : m_sink(sink), m_options(o) {}

    // Returns true when an end-of-data stop was among the new events.
    bool Print(int tick)
    {
        bool stopped = false;
        const std::vector<RecordingSink::Event> events = m_sink.Events(m_printed);
        m_printed += events.size();
        for (const RecordingSink::Event& e : events) {
            if (e.stop) {
                stopped = true;
                if (m_options.json)
                    std::printf("{\"tick\":%d,\"stop\":true}\n", tick);
                else
                    std::printf("tick %d  stop\n", tick);
                continue;
            }
            const std::string time = LocalTimeText(e.record.time, e.record.milliseconds);
            if (m_options.json)
                std::printf("{\"tick\":%d,\"channel\":%d,\"time\":\"%s\",\"type\":%u,\"width\":%d,\"height\":%d}\n", tick,
                            e.channel + 1, time.c_str(), unsigned{e.record.frameType}, e.width, e.height);
            else
                std::printf("tick %-5d  channel %-2d  %s  type %-2u  %dx%d\n", tick, e.channel + 1, time.c_str(),
                            unsigned{e.record.frameType}, e.width, e.height);
            if (!m_options.out.empty())
                Save(tick, e);
        }
        std::fflush(stdout);
        return stopped;
    }

private:
    void Save(int tick, const RecordingSink::Event& e) const
    {
        const std::string time = LocalTimeText(e.record.time, e.record.milliseconds, TimeTextStyle::FileName);
        char name[96];
        std::snprintf(name, sizeof name, "tick%05d_ch%02d_%s.png", tick, e.channel + 1, time.c_str());
        const std::string path = (fs::path(m_options.out) / name).string();
        if (!WritePngFile(path, e.width, e.height, TopDownRgb(e.pixels.data(), e.width, e.height)))
            throw CliError("cannot write " + path);
    }

    const RecordingSink& m_sink;
    const PlayOptions& m_options;
    std::size_t m_printed = 0;
};

// The sound the viewer plays beside one channel's video, as the wave output
// would fetch it: two seconds when play starts, then one each time a second
// of ticks has passed; a second with nothing to play is silence.
class AudioRecorder {
public:
    AudioRecorder(const std::string& path, CBackupMgr& mgr, const PlaybackEngine& engine, int channel)
        : m_path(path), m_reader(mgr, [&engine] { return engine.PlayPositionMs(); })
    {
        if (m_file.Create(path, 16000) != WaveFileError::None)
            throw CliError("cannot create " + path + " (an existing file is never replaced)");
        m_reader.OpenChannel(channel, engine.Reader().Key());
        m_reader.PositionAt(static_cast<std::int32_t>(engine.PlayPositionMs() / 1000));
        m_reader.StartSync();
        Fetch();
        Fetch();
    }

    // Called after every tick.
    void Tick(int tick)
    {
        while (tick * kPlayPeriod.count() >= (m_fetched - 1) * 1000)
            Fetch();
    }

    void Close()
    {
        m_reader.Reset();
        if (m_file.Close() != WaveFileError::None)
            throw CliError("cannot write " + m_path);
    }

private:
    void Fetch()
    {
        const std::uint8_t* second = m_reader.NextSecond();
        const WaveFileError e = second ? m_file.Append({second, kPcmBytesPerAudioChunk})
                                       : m_file.AppendSilence(kPcmBytesPerAudioChunk);
        if (e != WaveFileError::None)
            throw CliError("cannot write " + m_path);
        ++m_fetched;
    }

    std::string m_path;
    WaveFile m_file;
    AudioChunkReader m_reader;
    std::int64_t m_fetched = 0;
};

} // namespace

int RunPlay(const std::vector<std::string>& args)
{
    const PlayOptions o = ParseOptions(args);
    if (!o.out.empty()) {
        std::error_code ec;
        fs::create_directories(o.out, ec);
        if (!fs::is_directory(o.out, ec))
            throw CliError("cannot create the folder " + o.out);
    }
    OpenedBackup backup(o.folder);
    RecordingSink sink(o.speed, !o.out.empty());
    PlaybackEngine engine(backup.Mgr(), sink);
    EventPrinter printer(sink, o);

    engine.Seek(o.date.year, o.date.month, o.date.day, o.hour, o.minute, o.mask);
    if (!engine.PositionValid())
        throw CliError("no recordings of those channels on " +
                       std::to_string(o.date.year) + "-" + (o.date.month < 10 ? "0" : "") + std::to_string(o.date.month) +
                       "-" + (o.date.day < 10 ? "0" : "") + std::to_string(o.date.day));
    // The viewer seeks by the minute. A second within it is reached by one
    // forward move to just before it, and the frames from there on are shown
    // in place of the minute's.
    if (o.second > 0) {
        const std::int64_t target =
            MakeLocalTime(o.date.year, o.date.month, o.date.day, o.hour, o.minute, o.second) * 1000;
        if (target - 1 > engine.PlayPositionMs()) {
            engine.AdvanceForward(target - 1 - engine.PlayPositionMs(), o.mask);
            sink.Clear();
            engine.PresentAtPosition(o.mask);
        }
    }
    printer.Print(0);

    if (o.ticks > 0) {
        std::unique_ptr<AudioRecorder> audio;
        if (!o.audio.empty())
            audio = std::make_unique<AudioRecorder>(o.audio, backup.Mgr(), engine, std::countr_zero(o.mask));
        PlaybackTimer timer([&] { engine.Tick(o.mode, o.mask); });
        sink.OnEndOfData([&] { timer.Kill(); });
        timer.StartManual();
        for (int tick = 1; tick <= o.ticks && timer.Fire(); ++tick) {
            printer.Print(tick);
            if (audio)
                audio->Tick(tick);
        }
        if (audio)
            audio->Close();
    }
    for (int step = 1; step <= o.steps; ++step) {
        if (o.stepBack)
            engine.StepBackward(o.mask);
        else
            engine.StepForward(o.mask);
        if (printer.Print(step))
            break;
    }
    return 0;
}

} // namespace orvel::cli
