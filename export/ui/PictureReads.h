#pragma once
// What a picture shown by the viewer was decoded from: its payloads read
// again from the key frame before it, as "orvel-backup snapshot" reads them,
// so that a saved still or a printed PDF can name and hash those blocks of
// the backup in its manifest.

#include <cstdint>

namespace orvel {

class CBackupMgr;
class CSourceReadLog;

// Notes in reads the payloads of channel read to decode its frame at
// positionMs (milliseconds since 1970). False when that frame is not found
// again (damaged data); what was read up to then stays noted.
bool NotePictureReads(CBackupMgr& mgr, int channel, std::int64_t positionMs, CSourceReadLog& reads);

} // namespace orvel
