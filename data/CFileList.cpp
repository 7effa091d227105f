/*
 * Mirrors the file index into a compact list with a precomputed date key per file, and answers
 * lookups by drive and number or by calendar date. Build copies the index's records in their
 * numbered order and tracks the earliest first time; FindByDate relies on that order being
 * chronological for its halving search.
 */
#include "data/CFileList.h"

#include <algorithm>

#include "data/CFileIndex.h"

namespace orvel {

void CFileList::Clear()
{
    m_items.clear();
    m_dateKeys.clear();
    m_earliest = 0;
}

void CFileList::Build(const CFileIndex& index)
{
    Clear();
    CLocalClock clock;
    for (const FileIndexRecord& r : index.Records()) {
        m_items.push_back(FileListItem{r.driveLetter, r.present, r.fileNumber, r.firstTime});
        m_dateKeys.push_back(clock.DateKeyOf(r.firstTime));
        if (m_earliest == 0 || r.firstTime < m_earliest)
            m_earliest = r.firstTime;
    }
}

int CFileList::FindByKey(const FileKey& key) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].driveLetter == key.driveLetter && m_items[i].fileNumber == key.fileNumber)
            return static_cast<int>(i);
    return -1;
}

DateLookup CFileList::FindByDate(const CivilDate& date) const
{
    DateLookup result;
    const int count = Count();
    if (count == 0)
        return result;
    // Items that are no file sort after every present item.
    auto sortKey = [this](int i) {
        return m_items[static_cast<std::size_t>(i)].present == 0 ? INT32_MAX : m_dateKeys[static_cast<std::size_t>(i)];
    };
    const int key = DateKey(date);
    // This is a lower-bound search; with keys 10, 12, 12, 15 and date 12, it ends at lo 1, then
    // end reaches 3, giving first 1 and last 2.
    int lo = 0, hi = count;   // first position whose key is >= the date
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (sortKey(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    int end = lo;   // one past the run of the date
    while (end < count && sortKey(end) == key)
        ++end;
    if (end > lo) {
        result.hit = true;
        result.first = lo;
        result.last = end - 1;
    } else {
        // On a miss with date 13, lo is 3, so first is 2 and last 3; for a date before every file,
        // both are 0.
        result.first = std::max(lo - 1, 0);
        result.last = std::min(lo, count - 1);
    }
    return result;
}

} // namespace orvel
