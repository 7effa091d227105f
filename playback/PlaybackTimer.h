#pragma once
// The 33 ms play timer: a thread of its own that calls the tick once per
// period. A tick that overruns makes the timer drop the periods it missed; it
// never queues them, so play does not race to catch up. A tick that throws
// stops the timer, which keeps what it threw as its failure: nothing leaves
// the timer's thread. For headless runs and tests the same timer runs
// without a thread: Fire() delivers one tick on the caller's thread, one
// after another, without waiting in real time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvel {

inline constexpr std::chrono::milliseconds kPlayPeriod{33};

class PlaybackTimer {
public:
    explicit PlaybackTimer(std::function<void()> tick, std::chrono::milliseconds period = kPlayPeriod);
    ~PlaybackTimer();
    PlaybackTimer(const PlaybackTimer&) = delete;
    PlaybackTimer& operator=(const PlaybackTimer&) = delete;

    // Starts the periodic thread, killing a running timer first. From inside
    // the tick it arms the running thread again (after a Kill in the same
    // tick), unless another thread is killing the timer meanwhile.
    void Start();
    // Arms the timer for Fire() only.
    void StartManual();
    // Stops the timer. From the tick itself (play reached its end) it only
    // disarms; the thread ends when the tick returns and is joined by the next
    // Start, Kill or the destructor.
    void Kill();
    bool Running() const { return m_running.load(); }
    // One tick now, when the timer is armed; false otherwise. What the tick
    // throws reaches the caller.
    bool Fire();
    // What the tick of the timer's thread threw when it stopped the timer,
    // or empty; a new start clears it.
    std::string Failure() const;

private:
    void Run();
    void Join();
    void Stopped(std::string failure);

    std::function<void()> m_tick;
    std::chrono::milliseconds m_period;
    std::atomic<bool> m_running{false};
    mutable std::mutex m_mutex;
    bool m_killing = false;     // guarded by m_mutex: a Kill from another thread waits for the thread
    std::string m_failure;      // guarded by m_mutex
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace orvel
