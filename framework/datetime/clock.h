#pragma once
// The program's one source of "now": every today and now of the back end reads
// it. It follows the system clock unless a test (or testhost --now) sets it.
#include <chrono>
#include <cstdint>

namespace corvex {

class TimeValue;

// Nanoseconds since 1970-01-01 00:00:00 UTC.
int64_t ClockNowNanos();
// Milliseconds since the epoch, for names made of the time.
int64_t ClockNowMillis();

// Sets the clock to t. A running clock goes on from t with real time; a
// stopped one stays at t until set or stepped again.
void SetClock(const TimeValue& t, bool running = false);
// Moves the clock by d (set or not: an unset clock becomes the real time plus d, running).
void StepClock(std::chrono::nanoseconds d);
// Back to the system clock.
void ResetClock();

}  // namespace corvex
