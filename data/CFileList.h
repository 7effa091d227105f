#pragma once
// The working list of data files: one FileListItem per indexed file, in file
// number order (which is chronological), searched by FileKey and by date.

#include <cstdint>
#include <vector>

#include "data/BackupTypes.h"
#include "data/LocalTime.h"

namespace orvel {

class CFileIndex;

// Result of a date lookup. On a hit, [first, last] is the run of files whose
// first time lies on the date. On a miss, first is the last position before
// the date (0 if none) and last the first position after it (the last
// position if none).
struct DateLookup {
    bool hit = false;
    int first = 0;
    int last = 0;
};

class CFileList {
public:
    void Build(const CFileIndex& index);
    void Clear();

    int Count() const { return static_cast<int>(m_items.size()); }
    const FileListItem& Item(int position) const { return m_items.at(static_cast<std::size_t>(position)); }
    std::int32_t EarliestTime() const { return m_earliest; }

    // Position of the file, or -1. The drive letter is compared first.
    int FindByKey(const FileKey& key) const;
    DateLookup FindByDate(const CivilDate& date) const;

private:
    std::vector<FileListItem> m_items;
    std::vector<int> m_dateKeys;   // DateKey of each item's first time, for the halving search
    std::int32_t m_earliest = 0;
};

} // namespace orvel
