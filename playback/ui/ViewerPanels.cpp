/*
 * Looks up the playback panels on the host by item id and casts each to its class, and answers two
 * questions about the open backup. Each lookup gives null when the host has no panel at that id or
 * holds a panel of another class, as qobject_cast returns null on a mismatch.
 */
#include "playback/ui/ViewerPanels.h"

#include "data/CBackupMgr.h"
#include "playback/ui/CChannelPanel.h"
#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/CVolumePanel.h"

namespace orvel {

CVideoArea* VideoAreaOf(const CPanelHost& host) { return qobject_cast<CVideoArea*>(host.Panel(kVideoAreaItem)); }
CVolumePanel* VolumePanelOf(const CPanelHost& host)
{
    return qobject_cast<CVolumePanel*>(host.Panel(kVolumePanelItem));
}
CChannelPanel* ChannelPanelOf(const CPanelHost& host)
{
    return qobject_cast<CChannelPanel*>(host.Panel(kChannelPanelItem));
}
CLayoutPanel* LayoutPanelOf(const CPanelHost& host)
{
    return qobject_cast<CLayoutPanel*>(host.Panel(kLayoutPanelItem));
}
CPlayPanel* PlayPanelOf(const CPanelHost& host) { return qobject_cast<CPlayPanel*>(host.Panel(kPlayPanelItem)); }

int BackupChannelCount(CPanelHost& host)
{
    CBackupMgr& backup = host.Backup();
    // The number of camera names stands for the channel count; with no backup open the camera list
    // is never read.
    return backup.IsOpen() ? backup.CameraNames().Count() : 0;
}

bool ChannelHasRecordings(CPanelHost& host, int channel)
{
    CBackupMgr& backup = host.Backup();
    // Channels outside 0 to kChannelCount - 1 are refused before the day lists are read, so Empty
    // is only asked about a valid channel.
    if (!backup.IsOpen() || channel < 0 || channel >= kChannelCount)
        return false;
    return !backup.PlaybackDayLists()->Empty(channel);
}

} // namespace orvel
