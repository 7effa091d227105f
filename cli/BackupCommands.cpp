#include "cli/BackupCommands.h"

#include <climits>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "cli/OpenedBackup.h"
#include "cli/TimeText.h"

namespace orvel::cli {

namespace {

using Json = nlohmann::ordered_json;

// Channels 0-based in a mask, as on-screen numbers ("1-4,7").
std::string FormatChannels(std::uint16_t mask)
{
    std::string out;
    for (int c = 0; c < kChannelCount;) {
        if (!(mask & (1u << c))) {
            ++c;
            continue;
        }
        int end = c;
        while (end + 1 < kChannelCount && (mask & (1u << (end + 1))))
            ++end;
        if (!out.empty())
            out += ',';
        out += std::to_string(c + 1);
        if (end > c)
            out += "-" + std::to_string(end + 1);
        c = end + 1;
    }
    return out.empty() ? "none" : out;
}

std::string EventText(std::uint8_t flags)
{
    const std::string_view label = EventLabel(flags);
    return label.empty() ? "flags " + std::to_string(flags) : std::string(label);
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace

int RunInfo(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {}, {"--json"});
    OpenedBackup backup(a.Folder());
    CBackupMgr& mgr = backup.Mgr();

    Json files = Json::array();
    for (const FileIndexRecord& r : mgr.FileIndex().Records())
        files.push_back({{"number", r.fileNumber}, {"path", r.path}, {"first_time", r.firstTime}});
    Json cameras = Json::array();
    for (int c = 0; c < kChannelCount; ++c)
        if (mgr.CameraNames().HasName(c))
            cameras.push_back({{"channel", c + 1}, {"name", mgr.CameraNames().Name(c)}});
    Json days = Json::array();
    std::vector<std::pair<CivilDate, std::uint16_t>> dayMasks;
    for (const CivilDate& date : mgr.MinMapReader().DatesWithData()) {
        const std::uint16_t mask = LoadDay(mgr, date)->ChannelMask();
        dayMasks.emplace_back(date, mask);
        Json channels = Json::array();
        for (int c = 0; c < kChannelCount; ++c)
            if (mask & (1u << c))
                channels.push_back(c + 1);
        days.push_back({{"date", DateText(date)}, {"channels", channels}});
    }

    if (a.Flag("--json")) {
        Json out;
        out["folder"] = mgr.Folder();
        out["files"] = files;
        out["earliest_time"] = mgr.FileList().EarliestTime();
        out["cameras"] = cameras;
        out["days"] = days;
        std::cout << Dump(out) << '\n';
        return 0;
    }
    std::cout << "Backup folder: " << mgr.Folder() << '\n';
    std::cout << "Data files: " << mgr.FileIndex().Count() << '\n';
    for (const FileIndexRecord& r : mgr.FileIndex().Records())
        std::printf("  #%-4u %s  %s\n", r.fileNumber, LocalTimeText(r.firstTime).c_str(), r.path.c_str());
    std::cout << "Cameras: " << mgr.CameraNames().Count() << '\n';
    for (int c = 0; c < kChannelCount; ++c)
        if (mgr.CameraNames().HasName(c))
            std::printf("  CH-%.2d  %s\n", c + 1, mgr.CameraNames().Name(c).c_str());
    std::cout << "Earliest recording: " << LocalTimeText(mgr.FileList().EarliestTime()) << '\n';
    std::cout << "Days with data: " << dayMasks.size() << '\n';
    for (const auto& [date, mask] : dayMasks)
        std::printf("  %s  channels %s\n", DateText(date).c_str(), FormatChannels(mask).c_str());
    return 0;
}

int RunMinutes(const std::vector<std::string>& args)
{
    const CommandArgs a(args, {"--date", "--daylight-pass"}, {"--json"});
    const std::string folder = a.Folder();
    const std::optional<std::string> dateText = a.Value("--date");
    if (!dateText)
        throw UsageError("minutes needs --date YYYY-MM-DD");
    const std::optional<int> daylightPass = a.Int("--daylight-pass", INT_MIN, INT_MAX);
    const CivilDate date = ParseDate(*dateText);
    OpenedBackup backup(folder);
    CBackupMgr& mgr = backup.Mgr();
    LoadDay(mgr, date);
    if (daylightPass)
        mgr.BuildMinuteMapDaylight(*daylightPass);
    else
        mgr.BuildMinuteMap();
    const CMinuteMap& map = mgr.MinuteMap();

    if (a.Flag("--json")) {
        Json rows = Json::array();
        for (int c = 0; c < kChannelCount; ++c) {
            Json row = Json::array();
            for (int m = 0; m < CMinuteMap::kMinutesPerDay; ++m)
                row.push_back(map.At(c, m));
            rows.push_back(std::move(row));
        }
        Json out;
        out["date"] = DateText(date);
        out["map"] = rows;
        std::cout << Dump(out) << '\n';
        return 0;
    }
    std::cout << "Minute map of " << DateText(date) << (mgr.DateHasData(date) ? "" : " (no data)") << '\n';
    for (int c = 0; c < kChannelCount; ++c) {
        std::printf("CH-%.2d ", c + 1);
        bool any = false;
        for (int m = 0; m < CMinuteMap::kMinutesPerDay;) {
            const std::uint8_t flags = map.At(c, m);
            int end = m;
            while (end + 1 < CMinuteMap::kMinutesPerDay && map.At(c, end + 1) == flags)
                ++end;
            if (flags != 0) {
                std::printf("%s %02d:%02d-%02d:%02d %s", any ? "," : "", m / 60, m % 60, end / 60, end % 60,
                            EventText(flags).c_str());
                any = true;
            }
            m = end + 1;
        }
        std::printf("%s\n", any ? "" : " -");
    }
    return 0;
}

} // namespace orvel::cli
