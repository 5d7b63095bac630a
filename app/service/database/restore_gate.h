#pragma once
// The gate a restore closes: every bridge call, detached log write and backup
// tick passes it shared; a restore takes it alone. A waiting restore goes
// before new arrivals (std::shared_mutex on glibc lets a stream of readers
// starve a writer). Taken once per task, before the connection lock, never
// inside a service: a second shared take behind a waiting restore would
// deadlock.
#include <condition_variable>
#include <mutex>

namespace corvex {

class RestoreGate {
public:
    void lock_shared();
    void unlock_shared();
    void lock();
    void unlock();

private:
    std::mutex m_;
    std::condition_variable cv_;
    int readers_ = 0;
    int writersWaiting_ = 0;
    bool writer_ = false;
};

RestoreGate& DatabaseGate();

}  // namespace corvex
