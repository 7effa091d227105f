#pragma once
// The frames of one channel from a local time on, decoded in recording order
// as the viewer plays them: the first frame at or after the time is found
// through the MinMap, decoding starts at the key frame before it, and every
// frame of the channel after that is decoded (delta frames need their
// predecessors). Shared by the "frames" and "snapshot" commands.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "data/CBackupMgr.h"
#include "data/CDataReader.h"

namespace orvel::cli {

// "CH-01" for channel 0.
std::string ChannelName(int channel);

class CBlockWalk;

class ChannelFrameCursor {
public:
    // Positions on the channel's first frame at or after time (seconds);
    // CliError when the channel has none. With reads, every payload read (the
    // key frame's on) is noted there; the log must outlive the cursor's reads.
    ChannelFrameCursor(CBackupMgr& mgr, int channel, std::int64_t time, int outputFormat,
                       CSourceReadLog* reads = nullptr);
    ~ChannelFrameCursor();

    // Decodes the next frame; false at the end of the backup. CliError when a
    // frame cannot be decoded.
    bool Next(FrameEntry& entry, DecodedPicture& picture);

private:
    std::unique_ptr<CBlockWalk> m_walk;
    int m_channel;
    int m_outputFormat;
    std::tuple<int, int, int> m_start;   // file, block, index of the first frame
    int m_next = 0;
};

} // namespace orvel::cli
