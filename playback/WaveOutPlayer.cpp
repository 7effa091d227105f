#include "playback/WaveOutPlayer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

// Some alsa-lib versions (1.2.8) declare snd_lib_error_set_local after the
// end of their extern "C" block; error.h includes nothing, so wrapping it
// gives the declaration C linkage everywhere.
extern "C" {
#include <alsa/error.h>
}
#include <alsa/asoundlib.h>

#include "base/Trace.h"

namespace orvel {

namespace {

// ALSA prints its own complaints to stderr; a missing device is normal here,
// so they go to the trace instead, for this thread while the guard lives.
void AlsaMessageToTrace(const char* file, int line, const char* function, int err, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Trace("ALSA", "%s:%d %s: %s%s%s", file, line, function, text, err ? ": " : "", err ? std::strerror(err) : "");
}

struct AlsaMessagesToTrace {
    snd_local_error_handler_t previous = snd_lib_error_set_local(AlsaMessageToTrace);
    ~AlsaMessagesToTrace() { snd_lib_error_set_local(previous); }
    AlsaMessagesToTrace() = default;
    AlsaMessagesToTrace(const AlsaMessagesToTrace&) = delete;
    AlsaMessagesToTrace& operator=(const AlsaMessagesToTrace&) = delete;
};

struct HwParamsFree {
    void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
struct SwParamsFree {
    void operator()(snd_pcm_sw_params_t* p) const { snd_pcm_sw_params_free(p); }
};

} // namespace

void WaveOutPlayer::PcmCloser::operator()(snd_pcm_t* pcm) const
{
    snd_pcm_close(pcm);
}

WaveOutPlayer::WaveOutPlayer(std::string deviceName) : m_deviceName(std::move(deviceName))
{
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

WaveOutPlayer::~WaveOutPlayer()
{
    Stop();
}

std::string WaveOutPlayer::ConfiguredDevice()
{
    const char* name = std::getenv("ORVEL_AUDIO_DEVICE");
    return name && *name ? name : "default";
}

int WaveOutPlayer::Open(SecondSource nextSecond, int rateFactor)
{
    Stop();
    if (!nextSecond || rateFactor < 1 || !m_wake.Valid())
        return 0;
    const AlsaMessagesToTrace quiet;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking: a busy device fails at once, and the feeder waits in its
    // own poll, where Stop can wake it.
    const int err = snd_pcm_open(&pcm, m_deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        Trace("WaveOutPlayer::Open", "no device \"%s\": %s", m_deviceName.c_str(), snd_strerror(err));
        return 0;
    }
    m_pcm.reset(pcm);
    if (!Configure(kBaseRate * static_cast<unsigned>(rateFactor))) {
        m_pcm.reset();
        return 0;
    }

    m_nextSecond = std::move(nextSecond);
    m_writeIndex = 0;
    m_writtenFrames = 0;
    Fill(0);
    Fill(1);
    m_queued = 2;
    if (!WriteQueued()) {
        Trace("WaveOutPlayer::Open", "device \"%s\" took no data", m_deviceName.c_str());
        m_pcm.reset();
        return 0;
    }
    m_paused = false;
    m_failed = false;
    m_stopped = false;
    try {
        m_feeder = std::thread(&WaveOutPlayer::FeederThread, this);
    } catch (const std::system_error& e) {
        Trace("WaveOutPlayer::Open", "no feeder thread: %s", e.what());
        m_stopped = true;
        m_pcm.reset();
        return 0;
    }
    return 1;
}

bool WaveOutPlayer::Configure(unsigned rate)
{
    snd_pcm_t* pcm = m_pcm.get();
    snd_pcm_hw_params_t* rawHw = nullptr;
    snd_pcm_sw_params_t* rawSw = nullptr;
    if (snd_pcm_hw_params_malloc(&rawHw) < 0)
        return false;
    const std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> hw(rawHw);
    if (snd_pcm_sw_params_malloc(&rawSw) < 0)
        return false;
    const std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> sw(rawSw);

    // Two periods of one buffer each: the device never holds more than our
    // two buffers, so what it plays stays close to the video.
    snd_pcm_uframes_t bufferMax = 2 * kBufferFrames;
    snd_pcm_uframes_t period = kBufferFrames;
    snd_pcm_uframes_t buffer = 2 * kBufferFrames;
    int dir = 0;
    int err = snd_pcm_hw_params_any(pcm, hw.get());
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw.get(), SND_PCM_FORMAT_S16_LE);
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw.get(), 1);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw.get(), rate, 0);
    if (err >= 0)
        err = snd_pcm_hw_params_set_buffer_size_max(pcm, hw.get(), &bufferMax);
    if (err >= 0)
        err = snd_pcm_hw_params_set_period_size_near(pcm, hw.get(), &period, &dir);
    if (err >= 0)
        err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw.get(), &buffer);
    if (err >= 0)
        err = snd_pcm_hw_params(pcm, hw.get());
    if (err < 0) {
        Trace("WaveOutPlayer::Open", "device \"%s\" refuses %u Hz 16-bit mono: %s", m_deviceName.c_str(), rate,
              snd_strerror(err));
        return false;
    }
    snd_pcm_hw_params_get_period_size(hw.get(), &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer);
    m_canPause = snd_pcm_hw_params_can_pause(hw.get()) != 0;
    // A device with less room than a buffer takes each buffer in periods.
    m_roomFrames = buffer >= kBufferFrames ? kBufferFrames : period;

    // Play starts once the device is full: after both buffers at open, and
    // again after an underrun.
    err = snd_pcm_sw_params_current(pcm, sw.get());
    if (err >= 0)
        err = snd_pcm_sw_params_set_avail_min(pcm, sw.get(), m_roomFrames);
    if (err >= 0)
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), buffer);
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw.get());
    if (err < 0) {
        Trace("WaveOutPlayer::Open", "device \"%s\": %s", m_deviceName.c_str(), snd_strerror(err));
        return false;
    }

    const int count = snd_pcm_poll_descriptors_count(pcm);
    if (count <= 0)
        return false;
    m_pollFds.assign(static_cast<std::size_t>(count) + 1, pollfd{});
    m_pollFds[0] = pollfd{m_wake.Get(), POLLIN, 0};
    if (snd_pcm_poll_descriptors(pcm, &m_pollFds[1], static_cast<unsigned>(count)) != count)
        return false;
    Trace("WaveOutPlayer::Open", "device \"%s\": %u Hz, period %lu, buffer %lu frames, pause %d", m_deviceName.c_str(),
          rate, static_cast<unsigned long>(period), static_cast<unsigned long>(buffer), m_canPause ? 1 : 0);
    return true;
}

void WaveOutPlayer::Fill(int index)
{
    auto& buffer = m_buffers[static_cast<std::size_t>(index)];
    if (const std::uint8_t* second = m_nextSecond())
        std::memcpy(buffer.data(), second, buffer.size());
    else
        buffer.fill(0);
}

bool WaveOutPlayer::WriteQueued()
{
    while (m_queued > 0) {
        const std::uint8_t* data = m_buffers[static_cast<std::size_t>(m_writeIndex)].data() + 2 * m_writtenFrames;
        snd_pcm_sframes_t n = 0;
        {
            const std::lock_guard lock(m_deviceMutex);
            n = snd_pcm_writei(m_pcm.get(), data, kBufferFrames - m_writtenFrames);
            if (n == -EAGAIN)
                return true;   // full: the rest goes when there is room
            if (n < 0) {
                // An underrun (a slow second) or a suspend: prepare again and
                // write the same frames.
                const int err = snd_pcm_recover(m_pcm.get(), static_cast<int>(n), 1);
                if (err < 0) {
                    Trace("WaveOutPlayer", "write failed: %s", snd_strerror(err));
                    return false;
                }
                continue;
            }
        }
        m_writtenFrames += static_cast<std::size_t>(n);
        if (m_writtenFrames == kBufferFrames) {
            m_writeIndex ^= 1;
            m_writtenFrames = 0;
            --m_queued;
        }
    }
    return true;
}

bool WaveOutPlayer::WaitForRoom()
{
    for (;;) {
        if (m_stopped)
            return false;
        // While paused only a wake counts: the device may still report room.
        const bool paused = m_paused;
        const nfds_t count = paused ? 1 : m_pollFds.size();
        if (::poll(m_pollFds.data(), count, -1) < 0) {
            if (errno == EINTR)
                continue;
            Trace("WaveOutPlayer", "poll failed: %s", std::strerror(errno));
            m_failed = true;
            return false;
        }
        if (m_pollFds[0].revents) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t r = ::read(m_wake.Get(), &wakes, sizeof wakes);
            continue;   // look at the flags again
        }
        if (paused)
            continue;
        const std::lock_guard lock(m_deviceMutex);
        unsigned short revents = 0;
        snd_pcm_poll_descriptors_revents(m_pcm.get(), &m_pollFds[1], static_cast<unsigned>(m_pollFds.size() - 1),
                                         &revents);
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pcm.get());
        if (avail < 0) {
            const int err = snd_pcm_recover(m_pcm.get(), static_cast<int>(avail), 1);
            if (err < 0) {
                Trace("WaveOutPlayer", "device lost: %s", snd_strerror(err));
                m_failed = true;
                return false;
            }
            continue;
        }
        if (static_cast<std::size_t>(avail) >= m_roomFrames)
            return true;
    }
}

void WaveOutPlayer::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_wake.Get(), &one, sizeof one);
}

void WaveOutPlayer::FeederThread()
{
    const AlsaMessagesToTrace quiet;
    try {
        while (WaitForRoom()) {
            if (m_queued == 0) {
                // The buffer after the last one written, so they alternate.
                Fill(m_writeIndex);
                m_queued = 1;
            }
            if (!WriteQueued()) {
                m_failed = true;
                return;   // no audio from here on; Stop still closes the device
            }
        }
    } catch (const std::exception& e) {
        Trace("WaveOutPlayer", "the sound source failed: %s", e.what());
        m_failed = true;
    }
}

void WaveOutPlayer::Stop()
{
    if (!m_pcm)
        return;
    const AlsaMessagesToTrace quiet;
    m_stopped = true;
    Wake();
    if (m_feeder.joinable())
        m_feeder.join();
    snd_pcm_drop(m_pcm.get());
    m_pcm.reset();
    m_nextSecond = nullptr;
    m_devicePaused = false;
    m_paused = false;
}

void WaveOutPlayer::Pause()
{
    if (!m_pcm)
        return;
    const AlsaMessagesToTrace quiet;
    {
        const std::lock_guard lock(m_deviceMutex);
        m_paused = true;
        if (m_canPause && !m_devicePaused)
            m_devicePaused = snd_pcm_pause(m_pcm.get(), 1) == 0;
    }
    Wake();
}

void WaveOutPlayer::Restart()
{
    if (!m_pcm)
        return;
    const AlsaMessagesToTrace quiet;
    {
        const std::lock_guard lock(m_deviceMutex);
        // A device that will not resume has underrun or been suspended
        // meanwhile; the feeder recovers it.
        if (m_devicePaused)
            snd_pcm_pause(m_pcm.get(), 0);
        m_devicePaused = false;
        m_paused = false;
    }
    Wake();
}

} // namespace orvel
