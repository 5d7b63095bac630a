#include "app/service/database/database_backup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace corvex {

namespace {

// The stop signal of one running task.
struct StopSignal {
    std::mutex m;
    std::condition_variable cv;
    bool stopped = false;
    void Stop() {
        std::lock_guard lock(m);
        stopped = true;
        cv.notify_all();
    }
};

std::mutex autoBackupMutex;
std::shared_ptr<StopSignal> g_stop;
std::shared_ptr<DatabaseBackupService> g_service;
std::chrono::milliseconds g_period{60000};

void runTask(std::shared_ptr<StopSignal> stop, std::shared_ptr<DatabaseBackupService> service,
             std::chrono::milliseconds period) {
    std::unique_lock lock(stop->m);
    while (!stop->cv.wait_for(lock, period, [&] { return stop->stopped; })) {
        lock.unlock();
        service->autoBackupTick();
        lock.lock();
    }
}

}  // namespace

void DatabaseBackupService::InitAutoBackup() {
    std::lock_guard lock(autoBackupMutex);
    if (g_stop) g_stop->Stop();
    g_service = std::make_shared<DatabaseBackupService>(*this);
    g_stop = std::make_shared<StopSignal>();
    std::thread(runTask, g_stop, g_service, g_period).detach();
}

void DatabaseBackupService::autoBackupTick() {}

void StopAutoBackup() {
    std::lock_guard lock(autoBackupMutex);
    if (g_stop) g_stop->Stop();
    g_stop.reset();
}

void SetAutoBackupPeriod(std::chrono::milliseconds period) {
    std::lock_guard lock(autoBackupMutex);
    g_period = period;
}

}  // namespace corvex
