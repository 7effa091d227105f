#include "export/ui/PictureReads.h"

#include <stdexcept>

#include "cli/ChannelFrameCursor.h"
#include "data/CSourceReadLog.h"

namespace orvel {

bool NotePictureReads(CBackupMgr& mgr, int channel, std::int64_t positionMs, CSourceReadLog& reads)
{
    try {
        cli::ChannelFrameCursor cursor(mgr, channel, positionMs / 1000, VideoDecoder::kOutputRgb24, &reads);
        FrameEntry e;
        DecodedPicture picture;
        while (cursor.Next(e, picture))
            if (e.PositionMs() >= positionMs)
                return true;
    } catch (const std::exception&) {
        // Damaged data after the picture was shown: nothing more to name.
    }
    return false;
}

} // namespace orvel
