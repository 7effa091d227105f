#pragma once
// What the recorder simulator records: a small ini text, read with the same
// profile reader the viewer uses. Example (every key shown):
//
//   [Backup]
//   ; used blocks per data file before the recorder moves to the next file (1..64)
//   BlocksPerFile=8
//   ; free (all-zero) blocks left at the end of every data file
//   FreeBlocks=2
//   ; bytes of each placeholder frame payload (4 .. 376319)
//   FrameBytes=1500
//
//   ; copied to Backup.ini, only the keys given here
//   [Camera]
//   Number=16
//   [CamName]
//   Cam00=Gate
//   Cam01=Lobby
//
//   [Stretch1]
//   ; local time of the process's time zone
//   Start=2024-03-05 08:00:00
//   ; seconds, or with a unit: 90s, 10m, 2h
//   Duration=10m
//   Channels=0-3,7
//   ; a number, a label (NORMAL MOTION SENSOR AUDIO PRE, or S/A M/A M/S M/S/A) or an OR: MOTION|SENSOR, 4|2
//   Event=NORMAL
//   ; frames per second of every listed channel; 0.2 = one frame every 5 s (at most 30)
//   Rate=1
//   ; channels that also record audio: one chunk every 2 s (a subset of Channels)
//   Audio=0,1
//
//   [Stretch2]
//   ; UTC; "@1730595600" (epoch seconds) works too. Both reach either side of
//   ; the local hour that repeats when daylight time ends.
//   Start=2024-03-05T10:00:00Z
//   ; instead of Duration; recording stops just before this time
//   End=2024-03-05T10:05:00Z
//   Channels=all
//   Event=MOTION|SENSOR
//   Rate=0.5
//   ; close the current data file before this stretch
//   NewFile=1
//
// Stretches are numbered from 1 without holes (the first missing number ends
// the list) and follow each other in time; the time between two is a gap.
// Comments must stand on lines of their own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/BackupTypes.h"

namespace orvel::sim {

// One continuous recording of a set of channels.
struct Stretch {
    std::int64_t start = 0;            // UTC seconds
    std::int64_t end = 0;              // UTC seconds, exclusive
    std::uint16_t channels = 0;        // bit c: channel c records video
    std::uint16_t audioChannels = 0;   // bit c: channel c records audio too
    std::uint8_t eventFlags = EventFlags::Normal;
    double framesPerSecond = 1.0;      // per channel
    bool newFile = false;              // start a new data file here
};

struct Scenario {
    int blocksPerFile = 8;
    int freeBlocks = 0;
    std::uint32_t frameBytes = 2000;

    // Backup.ini; it is written only when one of these is given.
    std::optional<int> cameraNumber;
    std::array<std::optional<std::string>, kChannelCount> cameraNames;

    std::vector<Stretch> stretches;

    bool HasCameraSettings() const;
};

inline constexpr double kMaxFramesPerSecond = 30.0;

// Errors name the section and key: "[Stretch2] Rate: ...".
bool ParseScenario(std::string_view text, Scenario& out, std::string& error);
bool LoadScenario(const std::string& path, Scenario& out, std::string& error);

// The demo backup: two days of local time (2024-03-05 and 2024-03-06) on 16
// channels with every event kind, gaps, audio, named cameras, a stretch over
// midnight and several data files.
std::string_view DemoScenarioText();

} // namespace orvel::sim
