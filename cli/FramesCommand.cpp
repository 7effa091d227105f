#include "cli/FramesCommand.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "cli/CliError.h"
#include "cli/OpenedBackup.h"
#include "cli/PngFile.h"
#include "cli/ChannelFrameCursor.h"
#include "cli/CommandArgs.h"
#include "cli/TimeText.h"

namespace orvel::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxCount = 100'000;

struct FramesOptions {
    std::string folder, from, out;
    int channel = -1;   // 0-based
    int count = 0;
};

FramesOptions ParseOptions(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--channel", "--from", "--count", "--out"});
    FramesOptions o;
    o.folder = a.Folder();
    o.channel = a.Channel("--channel").value_or(-1);
    o.count = a.Int("--count", 1, kMaxCount).value_or(0);
    o.from = a.Value("--from").value_or("");
    o.out = a.Value("--out").value_or("");
    if (o.channel < 0 || o.from.empty() || o.count == 0 || o.out.empty())
        throw UsageError("frames needs --channel, --from, --count and --out");
    return o;
}

} // namespace

int RunFrames(const std::vector<std::string>& args)
{
    const FramesOptions o = ParseOptions(args);
    const std::int64_t from = ParseLocalTime(o.from);
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (!fs::is_directory(o.out, ec))
        throw CliError("cannot create the folder " + o.out);

    OpenedBackup backup(o.folder);
    ChannelFrameCursor cursor(backup.Mgr(), o.channel, from, VideoDecoder::kOutputRgb24);
    std::set<std::string> names;
    int written = 0;
    FrameEntry e;
    DecodedPicture picture;
    while (written < o.count && cursor.Next(e, picture)) {
        std::string name = LocalTimeText(e.time, e.milliseconds, TimeTextStyle::FileStem);
        for (int n = 2; names.count(name); ++n)   // the repeated hour of a daylight change
            name = LocalTimeText(e.time, e.milliseconds, TimeTextStyle::FileStem) + "_" + std::to_string(n);
        names.insert(name);
        std::string shown = "(no picture)";
        if (picture.pixels != nullptr) {
            const std::string path = (fs::path(o.out) / (name + ".png")).string();
            if (!WritePngFile(path, picture.width, picture.height, TopDownRgb(picture.pixels, picture.width, picture.height)))
                throw CliError("cannot write " + path);
            shown = std::to_string(picture.width) + "x" + std::to_string(picture.height) + "  " + name + ".png";
        }
        const std::uint32_t bytes = FrameTypes::IsRepeat(e.frameType) ? 0 : e.size;
        std::printf("%s  type %-2u  %7u bytes  %s\n", LocalTimeText(e.time, e.milliseconds).c_str(), unsigned{e.frameType},
                    bytes, shown.c_str());
        ++written;
    }
    std::fflush(stdout);
    if (written < o.count)
        std::fprintf(stderr, "orvel-backup: the backup ends after %d frame%s of %s at or after %s\n", written,
                     written == 1 ? "" : "s", ChannelName(o.channel).c_str(), o.from.c_str());
    return 0;
}

} // namespace orvel::cli
