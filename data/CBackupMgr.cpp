#include "data/CBackupMgr.h"

namespace orvel {

namespace {

std::shared_ptr<CDayLists> EmptyDayLists(const CivilDate& date)
{
    auto lists = std::make_shared<CDayLists>();
    lists->SetSelectedDay(date);
    return lists;
}

// Fills the lists with the date's records; false, leaving them empty, when
// memory ran out on the way.
bool FillDayLists(const CMinMapReader& reader, const CivilDate& date, CDayLists& lists) noexcept
{
    try {
        reader.ReadRecordsOfDate(date, lists);
        return true;
    } catch (...) {
        lists.Clear();
        return false;
    }
}

} // namespace

CBackupMgr::CBackupMgr(const std::string& workFolder)
    : m_minMapFile(workFolder + "/" + kMinMapFileName)
{
}

CBackupMgr::~CBackupMgr() { WaitDayLists(); }

bool CBackupMgr::Fail(OpenError error)
{
    m_opened = false;
    m_error = std::move(error);
    return false;
}

bool CBackupMgr::Open(const std::string& folder, ProgressSink& progress)
{
    WaitDayLists();
    m_opened = false;
    m_error = {};
    m_folder = folder;
    m_minMapReader.Close();
    m_fileList.Clear();
    Publish(DayListsOf::Playback, std::make_shared<const CDayLists>());
    Publish(DayListsOf::Search, std::make_shared<const CDayLists>());
    m_searchSource->Reset();
    BuildMinuteMap();

    m_cameraNames.Read(folder);
    if (!m_fileIndex.Build(folder, progress))
        return Fail(m_fileIndex.Error());
    if (!m_minMapFile.Build(m_fileIndex.Records(), progress) || !m_minMapReader.Open(m_minMapFile.Path()))
        return Fail(OpenError{OpenErrorCode::MinMapFailed, m_minMapFile.Path()});

    m_fileList.Build(m_fileIndex);
    m_opened = true;

    m_currentTime = m_fileList.EarliestTime();
    m_currentDate = CLocalClock().LocalDate(m_currentTime);
    Publish(DayListsOf::Playback, EmptyDayLists(m_currentDate));
    // The minute map is built from complete lists: wait for a background load.
    LoadDayLists(m_currentDate);
    WaitDayLists();
    BuildMinuteMap();
    return true;
}

DayListsOf CBackupMgr::ListsForViewMode() const
{
    return m_viewMode == ViewMode::Picture ? DayListsOf::Search : DayListsOf::Playback;
}

std::shared_ptr<const CDayLists> CBackupMgr::PlaybackDayLists() const
{
    const std::lock_guard lock(m_daysMutex);
    return m_playbackDays;
}

std::shared_ptr<const CDayLists> CBackupMgr::SearchDayLists() const
{
    const std::lock_guard lock(m_daysMutex);
    return m_searchDays;
}

void CBackupMgr::Publish(DayListsOf which, std::shared_ptr<const CDayLists> lists)
{
    const std::lock_guard lock(m_daysMutex);
    (which == DayListsOf::Playback ? m_playbackDays : m_searchDays).swap(lists);
    // The set replaced is released outside the lock, by lists' destructor.
}

std::shared_ptr<const CDayLists> CBackupMgr::ReadDayLists(const CivilDate& date) const
{
    auto lists = EmptyDayLists(date);
    m_minMapReader.ReadRecordsOfDate(date, *lists);
    return lists;
}

std::shared_ptr<const CDayLists> CBackupMgr::PlaybackDayListsOf(const CivilDate& date)
{
    const std::lock_guard loader(m_loaderMutex);
    JoinLoader();
    if (auto current = PlaybackDayLists(); current->SelectedDay() == date)
        return current;
    auto lists = EmptyDayLists(date);
    m_loadFailed = !FillDayLists(m_minMapReader, date, *lists);
    Publish(DayListsOf::Playback, lists);
    return lists;
}

int CBackupMgr::LoadDayLists(const CivilDate& date) { return LoadDayLists(date, ListsForViewMode()); }

int CBackupMgr::LoadDayLists(const CivilDate& date, DayListsOf which)
{
    const std::lock_guard loader(m_loaderMutex);
    if (m_loadBusy.load())
        return 0;
    JoinLoader();
    auto lists = EmptyDayLists(date);
    if (m_minMapReader.DateHasData(date) && m_fileList.FindByDate(date).hit) {
        m_loadBusy = true;
        try {
            m_loader = std::thread([this, date, which, lists] {
                // Nothing leaves this thread: a failed load publishes its date empty.
                m_loadFailed = !FillDayLists(m_minMapReader, date, *lists);
                Publish(which, lists);
                m_loadBusy = false;
                m_loadEvent.Set();
            });
            return 1;
        } catch (...) {
            m_loadBusy = false;   // no thread to be had: the load runs here
        }
    }
    m_loadFailed = !FillDayLists(m_minMapReader, date, *lists);
    Publish(which, std::move(lists));
    return 1;
}

void CBackupMgr::JoinLoader()
{
    if (m_loader.joinable())
        m_loader.join();
}

void CBackupMgr::WaitDayLists()
{
    const std::lock_guard loader(m_loaderMutex);
    JoinLoader();
}

bool CBackupMgr::DateHasData(const CivilDate& date) const { return m_minMapReader.DateHasData(date); }

std::array<bool, 31> CBackupMgr::MonthAvailability(int year, int month) const
{
    std::array<bool, 31> days{};
    const int length = DaysInMonth(year, month);
    for (int d = 1; d <= length; ++d)
        days[static_cast<std::size_t>(d - 1)] = DateHasData(CivilDate{year, month, d});
    return days;
}

void CBackupMgr::BuildMinuteMap() { m_minuteMap.Build(*PlaybackDayLists()); }

void CBackupMgr::BuildMinuteMapDaylight(int pass) { m_minuteMap.BuildDaylightFiltered(*PlaybackDayLists(), pass); }

} // namespace orvel
