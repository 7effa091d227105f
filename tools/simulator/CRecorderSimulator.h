#pragma once
// Records a scenario the way the recorder does and writes the backup folder:
// frames of all active channels interleaved in time order (each channel at its
// own millisecond phase), audio chunks in time order among them, packed into
// 2 MiB blocks that close when a table or the payload area is full, data files
// that close after the scenario's number of used blocks (or before a stretch
// marked NewFile) and end with its free blocks. Files are named BK0001.ddf,
// BK0002.ddf, ... in recording order; "Backup.ini" is written when the
// scenario gives camera settings.
//
// Frame types: every channel starts each stretch with an intra frame (32) and
// sends one every 10th frame, inter frames (33) between.
//
// PAYLOADS ARE PLACEHOLDERS: a frame payload is the 16-bit width (352) and
// height (240) the reader inspects, then deterministic filler up to the
// scenario's FrameBytes; an audio payload is 3,250 filler bytes (the size of
// one GSM chunk). They carry no picture or sound yet: decoders cannot read them.
//
// A block is closed only when the next entry does not fit, so when audio is
// denser than video a last block may hold audio chunks and no frame.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/simulator/CScenario.h"

namespace orvel::sim {

inline constexpr std::uint16_t kPlaceholderWidth = 352;
inline constexpr std::uint16_t kPlaceholderHeight = 240;
inline constexpr std::uint32_t kAudioChunkBytes = 3250;
inline constexpr int kIntraInterval = 10;         // frames per channel from one intra frame to the next
inline constexpr int kAudioIntervalSeconds = 2;   // one chunk per audio channel

struct BackupSummary {
    std::vector<std::string> files;   // paths of the data files, in recording order
    std::uint64_t frames = 0;
    std::uint64_t audioChunks = 0;
    int usedBlocks = 0;
    bool wroteBackupIni = false;
};

class CRecorderSimulator {
public:
    // Creates outDir when missing and refuses one that already holds a data
    // file (a name ending in "ddf"). On failure error says why; files written
    // before the failure stay.
    bool MakeBackup(const Scenario& scenario, const std::string& outDir, std::string& error);

    // What the last MakeBackup wrote.
    const BackupSummary& Summary() const { return m_summary; }

private:
    BackupSummary m_summary;
};

} // namespace orvel::sim
