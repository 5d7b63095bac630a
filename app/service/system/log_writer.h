#pragma once
// Log rows are written by one detached task per row: the caller never waits,
// and a failed insert is dropped.
#include <chrono>
#include <functional>

namespace corvex {

void RunDetachedWrite(std::function<void()> write);
// Waits until every pending write has finished, at most the given time.
void WaitForPendingLogWrites(std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace corvex
