#pragma once
// The process-wide hook a successful (or failed) restore calls after the
// database has been reopened, so the router is built anew on it.
#include <functional>

namespace corvex {

void SetRestoreHook(std::function<void()> hook);
// Runs the hook when one is installed.
void RunRestoreHook();

}  // namespace corvex
