#pragma once
// The wave output player: plays one channel's audio, second by second, on an
// ALSA PCM device. Open queues two buffers of one second (16 kHz, 16-bit mono
// PCM) and starts a feeder thread that refills a buffer from the source each
// time the device has room for a whole one, so that a refill has about a
// second to read and decode its chunk. No device, or one that will not take
// our format, means no audio and no message: the caller plays video alone.
//
// Open, Stop, Pause and Restart are called from one thread (the user
// interface); the source is called on the feeder thread after Open returns.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include "base/FileDescriptor.h"

struct _snd_pcm;   // ALSA's snd_pcm_t

namespace orvel {

class WaveOutPlayer {
public:
    // The next second of PCM (kBufferBytes bytes), or nullptr for a second
    // that is missing: it is played as silence.
    using SecondSource = std::function<const std::uint8_t*()>;

    static constexpr unsigned kBaseRate = 16000;
    static constexpr std::size_t kBufferFrames = 16000;
    static constexpr std::size_t kBufferBytes = kBufferFrames * 2;

    // deviceName: an ALSA PCM name ("default", "null", "file:FILE=...").
    explicit WaveOutPlayer(std::string deviceName);
    ~WaveOutPlayer();
    WaveOutPlayer(const WaveOutPlayer&) = delete;
    WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

    // The device setting: ORVEL_AUDIO_DEVICE when set and not empty, else
    // ALSA's "default".
    static std::string ConfiguredDevice();

    const std::string& DeviceName() const { return m_deviceName; }

    // Opens the device at kBaseRate x rateFactor, fills buffers 0 and 1 from
    // the source in that order, queues them and starts the feeder thread.
    // 1 when playing, 0 when the device is missing or refuses the format. An
    // open player is stopped first.
    int Open(SecondSource nextSecond, int rateFactor = 1);

    // Ends the feeder thread and drops what the device still holds. Nothing
    // happens when the player is not open.
    void Stop();

    // Pause holds play where it is; Restart resumes it. Devices that cannot
    // pause (or refuse to, e.g. before they started) play out what they hold
    // and run dry while the feeder waits; Restart then recovers the underrun
    // and goes on with the next second, so no second is lost or reordered.
    void Pause();
    void Restart();

    // The feeder ended on a failure (the device's, or the source threw): no
    // more sound until the next Open. Nothing leaves the feeder thread.
    bool Failed() const { return m_failed.load(); }

private:
    struct PcmCloser {
        void operator()(_snd_pcm* pcm) const;
    };

    bool Configure(unsigned rate);
    void Fill(int index);
    // Writes queued buffers until the device is full; false when the device
    // failed beyond recovery.
    bool WriteQueued();
    // Waits until the device has room for m_roomFrames; false when stopped or
    // when the device failed.
    bool WaitForRoom();
    void Wake();
    void FeederThread();

    std::string m_deviceName;
    FileDescriptor m_wake;   // eventfd: wakes the feeder for Stop, Pause and Restart
    SecondSource m_nextSecond;
    std::unique_ptr<_snd_pcm, PcmCloser> m_pcm;

    std::mutex m_deviceMutex;   // one ALSA call at a time: the feeder against Pause and Restart
    bool m_canPause = false;
    bool m_devicePaused = false;   // guarded by m_deviceMutex
    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_failed{false};

    // Feeder state: set by Open before the thread starts, then the thread's.
    std::array<std::array<std::uint8_t, kBufferBytes>, 2> m_buffers{};
    int m_writeIndex = 0;           // the buffer being written to the device
    std::size_t m_writtenFrames = 0;   // of that buffer
    int m_queued = 0;               // filled buffers not yet fully written
    std::size_t m_roomFrames = kBufferFrames;
    std::vector<pollfd> m_pollFds;   // the wake fd, then the device's
    std::thread m_feeder;
};

} // namespace orvel
