#pragma once
// The play control panel (item 5 of the main window, skin set Data09): its
// fourteen buttons, the speed list, the four number displays and the day
// bar. It owns the play mode and the 33 ms play timer: Play, FastPlay and
// BackPlay (re)start the timer, whose ticks advance the engine on the timer's
// thread; every other button, and the engine's own stop, stop it first.

#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "playback/PlaybackEngine.h"
#include "skin/CSkinPanel.h"

namespace orvel {

class CDayBar;
class CSkinButton;
class CSkinComboBox;
class CSkinLabel;
class PlaybackTimer;

class CPlayPanel : public CSkinPanel {
    Q_OBJECT
public:
    // Item k (1 to 14) is the button of command kFirstCommand + k - 1: Play,
    // FPlay, BPlay, First, Prev, Next, Last, stop, HUP, HD, MUP, MD, CUP, CD.
    static constexpr int kButtonCount = 14;
    static constexpr int kFirstCommand = 131;
    enum Command {
        kPlay = 131, kFastPlay, kBackPlay, kFirst, kPrevious, kNext, kLast, kStop,
        kHourUp, kHourDown, kMinuteUp, kMinuteDown, kChannelUp, kChannelDown,
    };
    enum Item {
        kBackground = 0,
        kSpeedList = 15,
        kChannelDisplay = 16,
        kHourDisplay = 17,
        kMinuteDisplay = 18,
        kSecondsDisplay = 19,
        kDayBarTrack = 20,
        kDayBarThumb = 21,
        kDayBarStrip = 22,
    };
    static constexpr int kSpeedListCommand = 1916;

    explicit CPlayPanel(CPanelHost& host, QWidget* parent = nullptr);
    ~CPlayPanel() override;

    // Button of command id (131 to 144).
    CSkinButton* Button(int command) const;
    CSkinComboBox* SpeedList() const { return m_speedList; }
    CSkinLabel* ChannelDisplay() const { return m_displays[0]; }
    CSkinLabel* HourDisplay() const { return m_displays[1]; }
    CSkinLabel* MinuteDisplay() const { return m_displays[2]; }
    CSkinLabel* SecondsDisplay() const { return m_displays[3]; }
    CDayBar* DayBar() const { return m_dayBar; }

    void OnViewMode(int mode) override;

    // The button's operation, as if it was clicked.
    void Execute(int command);
    // Stops any play mode: the stop button's operation.
    void StopPlay();
    // Channel, hour, minute and seconds displays and the day bar.
    void UpdateTimeDisplays();
    void SetSliderTime(int hour, int minute);
    // A presented frame is on screen: its seconds, and whether its minute
    // differs from the frame before.
    void OnFrameShown(double seconds, bool minuteChanged);
    // The day bar's thumb let go at position p (0 to its drawing width).
    void JumpToBarPosition(int position);

    // The time after an hour (deltaMinutes +-60) or minute (+-1) button,
    // kept within 00:00 and 23:59.
    static std::pair<int, int> MovedTime(int hour, int minute, int deltaMinutes);

    PlayMode Mode() const { return m_mode.load(); }
    // True while no play mode runs: the picture tools act only then.
    bool IsStopped() const { return Mode() == PlayMode::Stop; }
    // The data file the engine plays from: while the timer runs, as its
    // last tick left it (the engine's reader belongs to the timer's thread).
    FileKey PlayedFile() const;
    bool TimerRunning() const;
    // Tests drive the timer: ticks come only from FireTimer(), on the caller's thread.
    void SetManualTimer(bool manual) { m_manualTimer = manual; }
    bool FireTimer();
    // The selected speed, 1 to 10.
    int Speed() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReleaseAll();
    void Press(int command, bool pressed = true);
    void StartTimer(PlayMode mode);
    void StopTimer();
    std::uint16_t StepMask() const;
    void MoveTime(int deltaMinutes);
    void MoveChannel(int delta);
    void SeekCurrent(std::uint16_t mask);
    void StopAudio();
    void RequestSingleChannelAudio();
    void DrawNumberBoxes(QPainter& painter);

    std::array<CSkinButton*, kButtonCount> m_buttons{};
    CSkinComboBox* m_speedList = nullptr;
    std::array<CSkinLabel*, 4> m_displays{};
    CDayBar* m_dayBar = nullptr;
    std::atomic<PlayMode> m_mode{PlayMode::Stop};
    std::atomic<PlaybackEngine*> m_tickEngine{nullptr};
    std::atomic<std::uint32_t> m_playedFile{0};   // drive letter << 16 | file number
    std::unique_ptr<PlaybackTimer> m_timer;
    bool m_manualTimer = false;
    double m_seconds = 0;
    int m_dayBarChannel = -1;
};

} // namespace orvel
