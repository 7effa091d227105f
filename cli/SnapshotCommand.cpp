#include "cli/SnapshotCommand.h"

#include <cstdio>

#include "cli/ChannelFrameCursor.h"
#include "cli/CliError.h"
#include "cli/OpenedBackup.h"
#include "export/CSnapshotSave.h"

namespace orvel::cli {

namespace {

struct SnapshotOptions {
    std::string folder, at, out;
    int channel = -1;   // 0-based
    SnapshotFormat format = SnapshotFormat::Bmp;
    bool formatGiven = false;
};

SnapshotOptions ParseOptions(const std::vector<std::string>& args)
{
    SnapshotOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool named = a == "--channel" || a == "--at" || a == "--format" || a == "--out";
        if (named && i + 1 >= args.size())
            throw UsageError("option " + a + " needs a value");
        if (a == "--channel")
            o.channel = IntOption(a, args[++i], 1, kChannelCount) - 1;
        else if (a == "--at")
            o.at = args[++i];
        else if (a == "--out")
            o.out = args[++i];
        else if (a == "--format") {
            const std::string& f = args[++i];
            if (f == "bmp")
                o.format = SnapshotFormat::Bmp;
            else if (f == "jpg" || f == "jpeg")
                o.format = SnapshotFormat::Jpeg;
            else
                throw UsageError("--format is bmp, jpg or jpeg, not '" + f + "'");
            o.formatGiven = true;
        } else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option " + a);
        else if (o.folder.empty())
            o.folder = a;
        else
            throw UsageError("unexpected argument " + a);
    }
    if (o.folder.empty())
        throw UsageError("no backup folder given");
    if (o.channel < 0 || o.at.empty() || !o.formatGiven || o.out.empty())
        throw UsageError("snapshot needs --channel, --at, --format and --out");
    return o;
}

} // namespace

int RunSnapshot(const std::vector<std::string>& args)
{
    const SnapshotOptions o = ParseOptions(args);
    const std::int64_t at = ParseLocalTime(o.at);
    OpenedBackup backup(o.folder);
    CBackupMgr& mgr = backup.Mgr();
    ChannelFrameCursor cursor(mgr, o.channel, at, VideoDecoder::kOutputRgb24);
    FrameEntry e;
    DecodedPicture picture;
    // A frame type that shows nothing is passed over, as the display keeps its picture.
    do {
        if (!cursor.Next(e, picture))
            throw CliError("no picture of " + ChannelName(o.channel) + " at or after " + o.at);
    } while (picture.pixels == nullptr);

    SnapshotInput in;
    in.pixels = {picture.pixels, static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3};
    in.format = SnapshotPixelFormat::Bgr24BottomUp;
    in.width = picture.width;
    in.height = picture.height;
    in.cameraName = mgr.CameraNames().Name(o.channel);
    in.time = e.time;
    in.milliseconds = e.milliseconds;
    // The viewer's BMP save appends ".bmp" to the name it is given; a path
    // that already ends in it is passed without, so the file is the one named.
    std::string target = o.out;
    if (o.format == SnapshotFormat::Bmp && target.size() > 4 && target.compare(target.size() - 4, 4, ".bmp") == 0)
        target.resize(target.size() - 4);
    const SnapshotResult result = SaveSnapshot(in, target, o.format);
    if (!result.Ok())
        throw CliError((result.message.empty() ? result.detail : result.message + ": " + result.detail) +
                       (result.path.empty() ? "" : " (" + result.path + ")"));
    std::printf("%s  %s  %dx%d  %s\n", ChannelName(o.channel).c_str(), TimeText(e).c_str(), picture.width,
                picture.height, result.path.c_str());
    return 0;
}

} // namespace orvel::cli
