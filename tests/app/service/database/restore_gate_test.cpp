// The restore gate: calls share it, a restore waits for them and then goes
// before every call that arrives after it.
#include "app/service/database/restore_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <shared_mutex>
#include <thread>

namespace corvex {
namespace {

using namespace std::chrono_literals;

TEST(RestoreGateTest, AWaitingRestoreGoesBeforeLaterCalls) {
    RestoreGate gate;
    std::shared_lock first(gate);
    std::atomic<bool> restoring{false};
    auto restore = std::async(std::launch::async, [&] {
        std::unique_lock alone(gate);
        restoring = true;
        std::this_thread::sleep_for(20ms);
        restoring = false;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(restoring) << "the restore waits for the call in progress";
    // a call that comes now waits behind the restore, not beside the first call
    auto later = std::async(std::launch::async, [&] {
        std::shared_lock beside(gate);
        return restoring.load();
    });
    EXPECT_EQ(later.wait_for(30ms), std::future_status::timeout);
    first.unlock();
    restore.get();
    EXPECT_FALSE(later.get()) << "the later call ran after the restore ended";
}

TEST(RestoreGateTest, CallsShareIt) {
    RestoreGate gate;
    std::shared_lock a(gate);
    auto b = std::async(std::launch::async, [&] {
        std::shared_lock inner(gate);
        return true;
    });
    EXPECT_EQ(b.wait_for(1s), std::future_status::ready);
}

}  // namespace
}  // namespace corvex
