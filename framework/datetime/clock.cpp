/*
 * Keeps one process-wide clock behind a mutex. Until it is set, reads go to the system clock;
 * afterwards they start from a stored base, to which a running clock adds the steady time elapsed,
 * so later changes of system time do not move it.
 */
#include "framework/datetime/clock.h"

#include <ctime>
#include <mutex>

#include "framework/datetime/datetime.h"

namespace corvex {

namespace {

struct ClockState {
    bool set = false;
    bool running = false;
    int64_t baseNanos = 0;                          // the clock's value at `since`
    std::chrono::steady_clock::time_point since{};  // when a running clock was last set
};

std::mutex g_clockMutex;
ClockState g_clock;

int64_t systemNanos() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The caller holds g_clockMutex, which cannot be locked twice; StepClock therefore calls this and
// not ClockNowNanos.
int64_t readLocked() {
    if (!g_clock.set) return systemNanos();
    if (!g_clock.running) return g_clock.baseNanos;
    auto elapsed = std::chrono::steady_clock::now() - g_clock.since;
    return g_clock.baseNanos + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

}  // namespace

int64_t ClockNowNanos() {
    std::lock_guard lock(g_clockMutex);
    return readLocked();
}

int64_t ClockNowMillis() {
    int64_t n = ClockNowNanos();
    // Rounds down before the epoch too: -1 ns gives -1 ms, where plain division would give 0.
    return n >= 0 ? n / 1000000 : -((-n + 999999) / 1000000);
}

void SetClock(const TimeValue& t, bool running) {
    std::lock_guard lock(g_clockMutex);
    g_clock.set = true;
    g_clock.running = running;
    g_clock.baseNanos = t.Unix() * 1000000000 + t.Nanos();
    g_clock.since = std::chrono::steady_clock::now();
}

void StepClock(std::chrono::nanoseconds d) {
    std::lock_guard lock(g_clockMutex);
    int64_t now = readLocked();
    // Tested before `set` changes: an unset clock starts running, a stopped one stays stopped.
    if (!g_clock.set) g_clock.running = true;
    g_clock.set = true;
    g_clock.baseNanos = now + d.count();
    g_clock.since = std::chrono::steady_clock::now();
}

void ResetClock() {
    std::lock_guard lock(g_clockMutex);
    g_clock = ClockState{};
}

}  // namespace corvex
