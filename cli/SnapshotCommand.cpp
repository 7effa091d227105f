#include "cli/SnapshotCommand.h"

#include <cstdio>
#include <optional>

#include "cli/ChannelFrameCursor.h"
#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "cli/OpenedBackup.h"
#include "cli/TimeText.h"
#include "data/CSourceReadLog.h"
#include "export/CSnapshotSave.h"

namespace orvel::cli {

namespace {

struct SnapshotOptions {
    std::string folder, at, out;
    int channel = -1;   // 0-based
    SnapshotFormat format = SnapshotFormat::Bmp;
};

SnapshotOptions ParseOptions(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--channel", "--at", "--format", "--out"});
    SnapshotOptions o;
    o.folder = a.Folder();
    o.channel = a.Channel("--channel").value_or(-1);
    o.at = a.Value("--at").value_or("");
    o.out = a.Value("--out").value_or("");
    const std::optional<std::string> format = a.Value("--format");
    if (o.channel < 0 || o.at.empty() || !format || o.out.empty())
        throw UsageError("snapshot needs --channel, --at, --format and --out");
    if (*format == "bmp")
        o.format = SnapshotFormat::Bmp;
    else if (*format == "jpg" || *format == "jpeg")
        o.format = SnapshotFormat::Jpeg;
    else
        throw UsageError("--format is bmp, jpg or jpeg, not '" + *format + "'");
    return o;
}

} // namespace

int RunSnapshot(const std::vector<std::string>& args)
{
    const SnapshotOptions o = ParseOptions(args);
    const std::int64_t at = ParseLocalTime(o.at);
    OpenedBackup backup(o.folder);
    CBackupMgr& mgr = backup.Mgr();
    CSourceReadLog reads;
    ChannelFrameCursor cursor(mgr, o.channel, at, VideoDecoder::kOutputRgb24, &reads);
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
    SnapshotSource source;
    source.program = "orvel-backup";
    source.backupFolder = mgr.Folder();
    source.channel = o.channel;
    source.requestedTime = at;
    source.reads = &reads;
    in.source = &source;
    // The viewer's BMP save appends ".bmp" to the name it is given; a path
    // that already ends in it is passed without, so the file is the one named.
    std::string target = o.out;
    if (o.format == SnapshotFormat::Bmp && target.size() > 4 && target.compare(target.size() - 4, 4, ".bmp") == 0)
        target.resize(target.size() - 4);
    const SnapshotResult result = SaveSnapshot(in, target, o.format);
    if (!result.Ok())
        throw CliError((result.message.empty() ? result.detail : result.message + ": " + result.detail) +
                       (result.path.empty() ? "" : " (" + result.path + ")"));
    std::printf("%s  %s  %dx%d  %s\n", ChannelName(o.channel).c_str(), LocalTimeText(e.time, e.milliseconds).c_str(),
                picture.width, picture.height, result.path.c_str());
    std::printf("manifest  %s\n", result.manifestPath.c_str());
    return 0;
}

} // namespace orvel::cli
