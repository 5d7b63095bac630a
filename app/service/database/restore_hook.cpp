/*
 * Keeps one callback behind a mutex: setting it replaces the previous one, and running it works on
 * a copy.
 */
#include "app/service/database/restore_hook.h"

#include <mutex>

namespace corvex {

namespace {
std::mutex g_hookMutex;
std::function<void()> g_restoreHook;
}  // namespace

void SetRestoreHook(std::function<void()> hook) {
    std::lock_guard lock(g_hookMutex);
    g_restoreHook = std::move(hook);
}

void RunRestoreHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_restoreHook;
    }
    // Called outside the lock, so the hook may itself call SetRestoreHook without a deadlock.
    if (hook) hook();
}

}  // namespace corvex
