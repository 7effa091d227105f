#include "playback/PlaybackTimer.h"

#include <exception>

namespace orvel {

namespace {
// The timer whose tick runs on this thread: a Kill or Start from inside the
// tick must not touch the thread object, which joining would deadlock on and
// assigning would end the program.
thread_local const PlaybackTimer* t_ticking = nullptr;
} // namespace

PlaybackTimer::PlaybackTimer(std::function<void()> tick, std::chrono::milliseconds period)
    : m_tick(std::move(tick)), m_period(period)
{
}

PlaybackTimer::~PlaybackTimer() { Kill(); }

void PlaybackTimer::Join()
{
    if (t_ticking != this && m_thread.joinable())
        m_thread.join();
}

void PlaybackTimer::Start()
{
    if (t_ticking == this) {
        const std::lock_guard lock(m_mutex);
        if (!m_killing)
            m_running = true;
        return;
    }
    Kill();
    {
        const std::lock_guard lock(m_mutex);
        m_failure.clear();
        m_running = true;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::exception& e) {
        Stopped(std::string("no timer thread: ") + e.what());
    }
}

void PlaybackTimer::StartManual()
{
    Kill();
    const std::lock_guard lock(m_mutex);
    m_failure.clear();
    m_running = true;
}

void PlaybackTimer::Kill()
{
    const bool fromTick = t_ticking == this;
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
        if (!fromTick)
            m_killing = true;
    }
    m_wake.notify_all();
    Join();
    if (!fromTick) {
        const std::lock_guard lock(m_mutex);
        m_killing = false;
    }
}

bool PlaybackTimer::Fire()
{
    if (!m_running || m_thread.joinable())
        return false;
    m_tick();
    return true;
}

std::string PlaybackTimer::Failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void PlaybackTimer::Stopped(std::string failure)
{
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_failure = std::move(failure);
}

void PlaybackTimer::Run()
{
    using Clock = std::chrono::steady_clock;
    t_ticking = this;
    auto next = Clock::now() + m_period;
    std::unique_lock lock(m_mutex);
    while (m_running) {
        if (m_wake.wait_until(lock, next, [this] { return !m_running.load(); }))
            break;
        lock.unlock();
        try {
            m_tick();
        } catch (const std::exception& e) {
            Stopped(e.what());
        } catch (...) {
            Stopped("the tick failed");
        }
        lock.lock();
        // Periods missed by a slow tick are dropped, not made up.
        next += m_period;
        const auto now = Clock::now();
        if (next <= now)
            next = now + m_period - (now - next) % m_period;
    }
}

} // namespace orvel
