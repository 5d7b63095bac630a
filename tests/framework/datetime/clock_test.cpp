/*
 * Tests the adjustable clock behind TimeValue::Now, Datetime::Now and ClockNowMillis. SetClock
 * puts it at a given time, stopped or running, StepClock moves it forward, and ResetClock returns
 * it to system time.
 */
#include "framework/datetime/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "framework/datetime/datetime.h"

namespace corvex {
namespace {

class ClockTest : public ::testing::Test {
protected:
    // The clock setting outlives a test body, so without this a stopped clock would carry over
    // into the next test.
    void TearDown() override { ResetClock(); }
};

TEST_F(ClockTest, SetStoppedHoldsStillUntilStepped) {
    SetClock(TimeValue::FromLocal(2024, 2, 29, 23, 59, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TimeValue::Now().DatetimeText(), "2024-02-29 23:59:30");
    EXPECT_EQ(Datetime::Now().Text(), "2024-02-29 23:59:30");
    // 23:59:30 plus 45 seconds crosses midnight, and from 29 February the next day is 1 March.
    StepClock(std::chrono::seconds(45));
    EXPECT_EQ(TimeValue::Now().DatetimeText(), "2024-03-01 00:00:15");
    EXPECT_EQ(ClockNowMillis(), TimeValue::FromLocal(2024, 3, 1, 0, 0, 15).Unix() * 1000);
}

TEST_F(ClockTest, SetRunningGoesOnWithRealTime) {
    const TimeValue start = TimeValue::FromLocal(2026, 1, 5, 7, 30, 0);
    SetClock(start, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const TimeValue now = TimeValue::Now();
    // Compared in nanoseconds, since 30 ms would vanish in whole seconds. The five-second upper
    // bound leaves room for a slow machine.
    EXPECT_GE(now.Unix() * 1000000000LL + now.Nanos(), start.Unix() * 1000000000LL + 30000000LL);
    EXPECT_LT(now.Unix() - start.Unix(), 5);
}

TEST_F(ClockTest, StepOfTheSystemClockAndResetBackToIt) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    StepClock(std::chrono::hours(24));
    EXPECT_NEAR(static_cast<double>(TimeValue::Now().Unix() - before), 86400.0, 5.0);
    ResetClock();
    EXPECT_NEAR(static_cast<double>(TimeValue::Now().Unix() - before), 0.0, 5.0);
}

TEST_F(ClockTest, TodayFollowsTheLocalZone) {
    // 2026-03-10 23:30 UTC is already the 11th in Shanghai.
    SetClock(TimeValue::FromUnix(1773185400));
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(TimeValue::Now().DateText(), "2026-03-10");
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    EXPECT_EQ(TimeValue::Now().DateText(), "2026-03-11");
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace corvex
