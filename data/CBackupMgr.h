#pragma once
// The opened backup: camera names, file index, MinMap file, file list, the day
// lists and the minute map. Opening runs the whole sequence up to the minute
// map of the earliest day; the viewer then seeks its playback engine to 00:00
// of that day and redraws its calendar.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "data/CAutoResetEvent.h"
#include "data/CCameraNames.h"
#include "data/CDayLists.h"
#include "data/CDecoderSlot.h"
#include "data/CFileIndex.h"
#include "data/CFileList.h"
#include "data/CMinMapFile.h"
#include "data/CMinMapReader.h"
#include "data/CMinuteMap.h"
#include "data/CSearchSource.h"
#include "data/OpenError.h"
#include "data/ProgressSink.h"

namespace orvel {

enum class ViewMode { Start = 1, Browse = 2, Picture = 3 };

// Which day lists a load fills: the playback lists in every view mode but
// picture mode, picture mode's own in picture mode.
enum class DayListsOf { Playback, Search };

class CBackupMgr {
public:
    // workFolder: this instance's private folder (CInstanceDir) that holds
    // the MinMap file.
    explicit CBackupMgr(const std::string& workFolder);
    ~CBackupMgr();
    CBackupMgr(const CBackupMgr&) = delete;
    CBackupMgr& operator=(const CBackupMgr&) = delete;

    // Opens the backup folder; on failure the opened flag is cleared and
    // Error() tells why.
    bool Open(const std::string& folder, ProgressSink& progress);
    bool IsOpen() const { return m_opened; }
    const OpenError& Error() const { return m_error; }

    const std::string& Folder() const { return m_folder; }
    const CFileIndex& FileIndex() const { return m_fileIndex; }
    const CFileList& FileList() const { return m_fileList; }
    const CCameraNames& CameraNames() const { return m_cameraNames; }
    const CMinMapReader& MinMapReader() const { return m_minMapReader; }
    const std::string& MinMapPath() const { return m_minMapFile.Path(); }

    // Current date and time of interest; the open sets them to the earliest
    // recording.
    std::int32_t CurrentTime() const { return m_currentTime; }
    const CivilDate& CurrentDate() const { return m_currentDate; }

    void SetViewMode(ViewMode mode) { m_viewMode = mode; }
    ViewMode GetViewMode() const { return m_viewMode; }

    // Day lists are owned here and change only whole: a load builds a new
    // set aside and publishes it once it is complete; a published set is
    // never changed again. A reader keeps the set it took for as long as it
    // reads it (the playback engine from one seek to the next), so no reader
    // ever sees lists being rebuilt; until a load ends, the set before it is
    // the current one. Any thread may take the current set.
    std::shared_ptr<const CDayLists> PlaybackDayLists() const;
    std::shared_ptr<const CDayLists> SearchDayLists() const;
    // The playback lists of the date: the current set when it is of that
    // date, else one loaded at once (after a running load has ended).
    std::shared_ptr<const CDayLists> PlaybackDayListsOf(const CivilDate& date);
    // A new set of the date's records, read at once and published nowhere
    // (the search source keeps its own).
    std::shared_ptr<const CDayLists> ReadDayLists(const CivilDate& date) const;

    // Loads the records of the date into the day lists of the current view
    // mode. Returns 0, doing nothing, while a background load runs;
    // otherwise 1. A date whose run of files starts that day loads in the
    // background (the event is signalled at its end); any other date with
    // data loads at once.
    int LoadDayLists(const CivilDate& date);
    // The same into the given lists, whatever the view mode.
    int LoadDayLists(const CivilDate& date, DayListsOf which);
    bool LoadBusy() const { return m_loadBusy.load(); }
    // The last load could not read its records (memory ran out): its
    // date's lists were published empty.
    bool LoadFailed() const { return m_loadFailed.load(); }
    // Waits until a background load has ended.
    void WaitDayLists();
    CAutoResetEvent& LoadEvent() { return m_loadEvent; }

    // Decoder slot 1 (playback) or 2 (search source and export). The slots'
    // pictures are working buffers, not part of the opened backup's state.
    CDecoderSlot& DecoderSlot(int slot) const { return slot == 1 ? *m_slot1 : *m_slot2; }

    // Finds the start of a channel's clip for the export, with readers of its own.
    CSearchSource& SearchSource() { return *m_searchSource; }

    bool DateHasData(const CivilDate& date) const;
    // Flags for days 1..31 of the month; days the month lacks are false.
    std::array<bool, 31> MonthAvailability(int year, int month) const;

    // Builds the minute map (and time-bar bytes) from the playback day lists.
    void BuildMinuteMap();
    void BuildMinuteMapDaylight(int pass);
    const CMinuteMap& MinuteMap() const { return m_minuteMap; }

private:
    DayListsOf ListsForViewMode() const;
    bool Fail(OpenError error);
    void Publish(DayListsOf which, std::shared_ptr<const CDayLists> lists);
    // Joins a finished background load; the caller holds m_loaderMutex.
    void JoinLoader();

    std::string m_folder;
    bool m_opened = false;
    OpenError m_error;
    CCameraNames m_cameraNames;
    CFileIndex m_fileIndex;
    CFileList m_fileList;
    CMinMapFile m_minMapFile;
    CMinMapReader m_minMapReader;
    mutable std::mutex m_daysMutex;   // guards the two pointers, not the sets
    std::shared_ptr<const CDayLists> m_playbackDays = std::make_shared<const CDayLists>();
    std::shared_ptr<const CDayLists> m_searchDays = std::make_shared<const CDayLists>();
    CMinuteMap m_minuteMap;
    ViewMode m_viewMode = ViewMode::Browse;
    std::int32_t m_currentTime = 0;
    CivilDate m_currentDate;

    std::unique_ptr<CDecoderSlot> m_slot1 = std::make_unique<CDecoderSlot>(1);
    std::unique_ptr<CDecoderSlot> m_slot2 = std::make_unique<CDecoderSlot>(2);
    std::unique_ptr<CSearchSource> m_searchSource = std::make_unique<CSearchSource>(*this);

    std::mutex m_loaderMutex;   // starting and joining the loader
    std::atomic<bool> m_loadBusy{false};
    std::atomic<bool> m_loadFailed{false};
    std::thread m_loader;
    CAutoResetEvent m_loadEvent;
};

} // namespace orvel
