#pragma once
// The viewer's side of the playback engine: it keeps the newest picture the
// engine presented for every channel (converted once, on the engine's
// thread) and wakes the GUI thread once, however many pictures arrived
// meanwhile. Widgets draw from these slots. The wake-up is an eventfd that
// the GUI thread's event loop watches: no Qt event crosses threads, and the
// write and read of the descriptor order the slots' writes before the GUI
// thread's reads (also for ThreadSanitizer, which sees descriptors).

#include <QImage>
#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <mutex>

#include "base/FileDescriptor.h"
#include "playback/PlaybackSink.h"

namespace orvel {

struct PresentedFrame {
    FrameEntry record;
    QImage picture;             // RGB32, top row first; null before the first frame
    std::uint64_t serial = 0;   // grows with every frame presented
};

class CPresentedFrames : public QObject, public PlaybackSink {
    Q_OBJECT
public:
    explicit CPresentedFrames(QObject* parent = nullptr);

    void PresentFrame(int channel, const FrameEntry& record, const DecodedPicture& picture) override;
    int SelectedSpeed() const override { return m_speed.load(); }
    void Stop(StopReason reason) override;

    // The play panel's speed list, 1 to 10.
    void SetSelectedSpeed(int speed) { m_speed = speed; }

    // A copy of a channel's newest frame (null picture when there is none).
    PresentedFrame Latest(int channel) const;
    // Channels that have a picture, bit n for channel n.
    std::uint16_t PresentMask() const;
    // Forgets every picture (another backup was opened).
    void Clear();

    // The picture of a decoded frame (24-bit, blue-green-red, bottom row first).
    static QImage ToImage(const DecodedPicture& picture);

signals:
    // On the GUI thread, once for any number of frames the timer presented
    // before it ran; at once for each frame presented on the GUI thread.
    void FramesPresented();
    // On the GUI thread: the engine asks to end continuous play (at once
    // when it asked on that thread).
    void StopRequested(int reason);

private:
    void Wake();
    void OnWake();

    mutable std::mutex m_mutex;
    std::array<PresentedFrame, kChannelCount> m_frames;
    std::uint64_t m_serial = 0;
    std::atomic<bool> m_deliveryPending{false};
    std::atomic<bool> m_stopPending{false};
    std::atomic<int> m_stopReason{0};
    FileDescriptor m_wake;
    QSocketNotifier* m_notifier = nullptr;
    std::atomic<int> m_speed{1};
};

} // namespace orvel
