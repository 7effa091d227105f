#pragma once
// What a panel of the main window may ask of the window that hosts it: the
// settings read at start, the view mode, the opened backup and its playback
// engine, the date and time of interest, and the other panels (by their item
// id in the main window's skin set). The main window implements it.
//
// Opening another backup folder replaces the backup manager and the engine:
// panels ask for them whenever they need them and keep no reference.

class QWidget;

namespace orvel {

class CAudioMgr;
class CBackupMgr;
class CPresentedFrames;
class PlaybackEngine;

// The date and time the user is looking at; search panels, calendars and the
// playback engine read and change it.
struct DateTimeOfInterest {
    int year = 0;     // in full, 0 when the clock could not be read
    int month = 0;    // 1 to 12
    int day = 0;      // 1 to 31
    int hour = -1;    // -1 when the clock could not be read
    int minute = -1;
    int second = -1;
    int timeFlag = 0;
};

class CPanelHost {
public:
    virtual ~CPanelHost() = default;

    virtual int VendorCode() const = 0;
    // 1 start, 2 browse, 3 picture.
    virtual int ViewMode() const = 0;
    virtual void SetViewMode(int request) = 0;
    virtual void EnableAllPanels(bool enable) = 0;
    // The folder dialog and the opening of the chosen backup.
    virtual void OpenBackupFolder() = 0;

    virtual CBackupMgr& Backup() = 0;
    virtual PlaybackEngine& Engine() = 0;
    virtual DateTimeOfInterest& Current() = 0;

    // A panel of the main window by its item id; null when it was not made.
    virtual QWidget* Panel(int itemId) const = 0;

    // The window's audio output.
    virtual CAudioMgr& Audio() = 0;
    // The newest picture the engine presented per channel.
    virtual CPresentedFrames& Frames() = 0;
};

} // namespace orvel
