/*
 * Implements a readers-writer gate from a mutex, a condition variable and counts, in which a
 * waiting writer holds back new readers.
 */
#include "app/service/database/restore_gate.h"

namespace corvex {

void RestoreGate::lock_shared() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !writer_ && writersWaiting_ == 0; });
    ++readers_;
}

void RestoreGate::unlock_shared() {
    std::lock_guard lock(m_);
    // Only the last reader out can let a writer in, so earlier ones wake nobody.
    if (--readers_ == 0) cv_.notify_all();
}

void RestoreGate::lock() {
    std::unique_lock lock(m_);
    ++writersWaiting_;
    cv_.wait(lock, [this] { return !writer_ && readers_ == 0; });
    --writersWaiting_;
    writer_ = true;
}

void RestoreGate::unlock() {
    std::lock_guard lock(m_);
    writer_ = false;
    cv_.notify_all();
}

RestoreGate& DatabaseGate() {
    static RestoreGate gate;
    return gate;
}

}  // namespace corvex
