/*
 * Runs each write on its own detached thread and counts the unfinished ones, so that a caller can
 * wait for the count to reach zero.
 */
#include "app/service/system/log_writer.h"

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "app/service/database/restore_gate.h"

namespace corvex {

namespace {
std::mutex g_pendingMutex;
std::condition_variable g_pendingDone;
int g_pending = 0;
}  // namespace

void RunDetachedWrite(std::function<void()> write) {
    {
        std::lock_guard lock(g_pendingMutex);
        // Counted before the thread starts, so a wait that begins right after this call already
        // sees the write.
        ++g_pending;
    }
    std::thread([w = std::move(write)] {
        try {
            // The row goes into whichever database is open once a restore is through.
            std::shared_lock gate(DatabaseGate());
            w();
        } catch (...) {
        }
        // The gate is already released here, with the end of the try block.
        std::lock_guard lock(g_pendingMutex);
        --g_pending;
        g_pendingDone.notify_all();
    }).detach();
}

void WaitForPendingLogWrites(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_pendingMutex);
    g_pendingDone.wait_for(lock, limit, [] { return g_pending == 0; });
}

}  // namespace corvex
