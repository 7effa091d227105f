#pragma once
// The video display area (item 0 of the main window): 16 small video windows
// and one large one, arranged in one of nine screen layouts, each window
// showing one channel. The newest picture of every channel comes from the
// viewer's playback sink (CPresentedFrames); a window given a channel shows
// that channel's picture at once. A channel is shown in at most one small
// window. Layout 1 reached by a channel choice remembers the layout before
// it, and a click on its window goes back to it.

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>

namespace orvel {

class CPanelHost;
class CVideoWindow;
struct PresentedFrame;

class CVideoArea : public QWidget {
    Q_OBJECT
public:
    explicit CVideoArea(CPanelHost& host, QWidget* parent = nullptr);

    int ViewMode() const { return m_viewMode; }
    void OnViewMode(int mode) { m_viewMode = mode; }
    CPanelHost& Host() const { return m_host; }

    // Lays the windows out for a layout code: the map becomes channels 0 to
    // N - 1, the selected and large channels 0.
    void SetLayout(int code);
    // Lays out a layout code anew even when it is the current one, the
    // windows showing channels 0 to N - 1 (a backup was opened).
    void ForceLayout(int code);
    // Switches layout; to layout 1 with the channel in its window, keeping
    // what was shown before for the way back (restore flag).
    void ChangeLayout(int channel, int code);
    // A channel (-1: none) into small window index, or the large window (-1).
    void AssignChannel(int channel, int index);
    // Shows the frames presented since the last call, newest time last.
    void ShowPresentedFrames();
    void ShowFrame(int channel, const PresentedFrame& frame);
    // Every window back to the idle picture, the map to 0 to 15; the
    // channels' pictures are forgotten.
    void ResetDisplay();
    void SetSelectedChannel(int channel);
    int SelectedChannel() const { return m_selected; }
    // The area fills the main window (panels hidden), or goes back.
    void SetFullScreen();
    bool IsFullScreen() const { return m_fullScreen; }
    // Play runs: pictures stretched fast; stopped: smoothed.
    void SetPlaying(bool playing);

    // The layout for a backup whose highest recorded channel is given (-1: none).
    static int InitialLayout(int highestChannel);

    int Layout() const { return m_layout; }
    int PreviousLayout() const { return m_previousLayout; }
    int WindowCount() const;
    int LargeChannel() const { return m_largeChannel; }
    // The channel window index shows (-1: the large window), -1 for none.
    int WindowChannel(int index) const;
    CVideoWindow* Window(int index) const;
    // Channels on screen: the first N windows and, with a large window, its
    // channel. Read by the play timer's thread.
    std::uint16_t ScreenMask() const { return m_screenMask.load(); }
    // Lowest and highest channel in the first N windows (-1 when none).
    int LowestShown() const;
    int HighestShown() const;

    // Window clicks by layout kind (a left press on a window with a channel).
    void WindowClicked(int index);

signals:
    // The channels on screen changed (layout, assignment, group move).
    void ChannelsChanged();
    // A channel was chosen as the selected one.
    void ChannelSelected(int channel);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts the windows where the current layout wants them.
    void Place();
    void UpdateScreenMask();
    QString CameraName(int channel) const;
    void ShowChannel(CVideoWindow* window, int channel);

    CPanelHost& m_host;
    int m_viewMode = 0;
    std::array<CVideoWindow*, 16> m_windows{};
    CVideoWindow* m_large = nullptr;
    std::array<int, 16> m_map{};
    int m_largeChannel = 0;
    int m_layout = 4;
    int m_previousLayout = 4;
    int m_previousLarge = 0;
    std::array<int, 16> m_savedMap{};
    bool m_restore = false;
    int m_selected = 0;
    bool m_fullScreen = false;
    QRect m_normalGeometry;
    QList<QWidget*> m_hiddenPanels;
    bool m_changing = false;
    std::array<std::uint64_t, 16> m_shownSerial{};
    int m_lastMinute = -1;
    std::uint8_t m_lastFlags = 0;   // of the selected camera's last frame
    std::atomic<std::uint16_t> m_screenMask{0xFFFF};
};

} // namespace orvel
