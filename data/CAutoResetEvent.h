#pragma once
// An event that wakes one waiter and then resets itself, as a background
// load signals its end to whoever waits for it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvel {

class CAutoResetEvent {
public:
    void Set()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_cv.notify_one();
    }

    // True when the event was signalled within the timeout; it is reset then.
    bool WaitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_for(lock, timeout, [this] { return m_signalled; }))
            return false;
        m_signalled = false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

} // namespace orvel
