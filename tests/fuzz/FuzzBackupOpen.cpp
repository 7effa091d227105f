// Opens a backup folder whose one data file is made from the fuzzer's bytes:
// the folder scan, the MinMap build and read-back, the day lists of every
// date found and the minute maps.

#include "tests/fuzz/FuzzDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvel;
    CBackupMgr mgr(fuzz::WorkPath());
    if (!fuzz::OpenFuzzedBackup(data, size, mgr))
        return 0;
    int dates = 0;
    for (const CivilDate& date : mgr.MinMapReader().DatesWithData()) {
        if (++dates > 20)
            break;
        mgr.LoadDayLists(date);
        mgr.WaitDayLists();
        mgr.BuildMinuteMap();
        mgr.BuildMinuteMapDaylight(0);
        static_cast<void>(mgr.MonthAvailability(date.year, date.month));
        static_cast<void>(mgr.FileList().FindByDate(date));
    }
    return 0;
}
