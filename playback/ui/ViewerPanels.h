#pragma once
// The playback panels reach each other through the main window by their
// item ids in its skin set Data01; any of them may be missing (null).

#include "skin/CPanelHost.h"

namespace orvel {

class CChannelPanel;
class CLayoutPanel;
class CPlayPanel;
class CVideoArea;
class CVolumePanel;

inline constexpr int kVideoAreaItem = 0;
inline constexpr int kVolumePanelItem = 2;
inline constexpr int kChannelPanelItem = 3;
inline constexpr int kLayoutPanelItem = 4;
inline constexpr int kPlayPanelItem = 5;

CVideoArea* VideoAreaOf(const CPanelHost& host);
CVolumePanel* VolumePanelOf(const CPanelHost& host);
CChannelPanel* ChannelPanelOf(const CPanelHost& host);
CLayoutPanel* LayoutPanelOf(const CPanelHost& host);
CPlayPanel* PlayPanelOf(const CPanelHost& host);

// Channels of the opened backup (its camera count), 0 when none is open.
int BackupChannelCount(CPanelHost& host);
// The channel has recordings on the day the engine plays.
bool ChannelHasRecordings(CPanelHost& host, int channel);

} // namespace orvel
