#pragma once
// The one top-level window: frameless and 1024 x 768, every visible part a
// panel placed by its item in skin set Data01, plus the two background
// pictures it draws itself. It moves by its top strip, switches the view
// modes, opens backup folders and asks before the program ends.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

#include "skin/CPanelHost.h"
#include "skin/CSkin.h"

class QMessageBox;
class QMimeData;

namespace orvel {

class CAudioMgr;
class CChannelPanel;
class CClockPanel;
class CCalendarSwitchPanel;
class CExitPanel;
class CFolderOpenJob;
class CLayoutPanel;
class CLogoPanel;
class CMonthCalendarPanel;
class CPictureToolPanel;
class CPictureView;
class CPlayPanel;
class CProgressWindow;
class CSearchPanel;
class CStillVerifyDialog;
class CVideoArea;
class CViewerApp;
class CVolumePanel;

// The time to show once a folder has opened, instead of 00:00 of its
// earliest day.
struct OpenAt {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

class CMainFrame : public QWidget, public CPanelHost {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kDragStripHeight = 24;
    // The items of Data01: the panels and the two background pictures.
    enum Item {
        kVideoArea = 0,
        kLogo = 1,
        kVolume = 2,
        kChannel = 3,
        kLayout = 4,
        kPlay = 5,
        kSearch = 6,
        kPictureTools = 7,
        kExit = 8,
        kBackground1 = 9,
        kBackground2 = 10,
        kClock = 11,
        kCalendarSwitch = 12,
        kMonthCalendar = 13,
    };

    explicit CMainFrame(CViewerApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // CPanelHost
    int VendorCode() const override { return m_vendorCode; }
    int ViewMode() const override;
    void SetViewMode(int request) override;
    void EnableAllPanels(bool enable) override;
    void OpenBackupFolder() override;
    CBackupMgr& Backup() override;
    PlaybackEngine& Engine() override;
    DateTimeOfInterest& Current() override;
    QWidget* Panel(int itemId) const override;
    CAudioMgr& Audio() override { return *m_audio; }
    CPresentedFrames& Frames() override;

    // After a new backup is open: the panels read it anew (layout, channel
    // buttons, displays) and the windows go back to the idle picture.
    void RefreshBackup();

    // The exit button: the exit question in view modes 1 and 2, back to
    // browse mode in view mode 3.
    void ExitCommand();
    // Opens a chosen folder (from the dialog, the command line or a drop).
    void OpenFolder(const QString& folder, std::optional<OpenAt> at = {});
    bool IsOpening() const { return m_job != nullptr; }
    // Checks a still's watermark and shows the result (a dropped still, Ctrl+Shift+V).
    CStillVerifyDialog* VerifyStill(const QString& still);

    CViewerApp& App() const { return m_app; }
    const CSkin& Skin() const { return m_skin; }
    QRect DragStrip() const { return m_dragStrip; }
    bool IsDragging() const { return m_dragging; }
    // The message box open now (the exit question, a failed open), if any.
    QMessageBox* OpenMessage() const;
    // Where the folder dialog starts: the last folder opened, else the
    // user's media mount folder, else the home folder.
    QString DialogStartFolder() const;

    CSearchPanel* SearchPanel() const { return m_search; }
    CPlayPanel* PlayPanel() const { return m_play; }
    CVideoArea* VideoArea() const { return m_videoArea; }
    CPictureToolPanel* PictureTools() const { return m_tools; }
    CPictureView* PictureView() const { return m_pictureView; }

signals:
    // A folder open has ended; ok tells whether the backup is now the new one.
    void FolderOpened(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreatePanels();
    void FinishOpen(bool ok);
    void ShowMessage(const QString& text);
    static QString DroppedFolder(const QMimeData* mime);
    static QString DroppedStill(const QMimeData* mime);

    CViewerApp& m_app;
    std::unique_ptr<CAudioMgr> m_audio;
    CSkin m_skin;
    int m_vendorCode = 0;

    CVideoArea* m_videoArea = nullptr;
    CLogoPanel* m_logo = nullptr;
    CVolumePanel* m_volume = nullptr;
    CChannelPanel* m_channel = nullptr;
    CLayoutPanel* m_layout = nullptr;
    CPlayPanel* m_play = nullptr;
    CSearchPanel* m_search = nullptr;
    CPictureToolPanel* m_tools = nullptr;
    CPictureView* m_pictureView = nullptr;   // picture mode's view inside the video area
    CExitPanel* m_exit = nullptr;
    CClockPanel* m_clock = nullptr;
    CCalendarSwitchPanel* m_switch = nullptr;
    CMonthCalendarPanel* m_monthCalendar = nullptr;

    SkinPicture m_background1;
    SkinPicture m_background2;

    QRect m_dragStrip;
    QRect m_windowPos;
    bool m_dragging = false;
    QPoint m_lastCursor;

    CProgressWindow* m_progress = nullptr;
    std::unique_ptr<CFolderOpenJob> m_job;
    std::optional<OpenAt> m_openAt;
};

} // namespace orvel
