#pragma once
// Database backup: the automatic-backup task and (later) the backup routes.
#include <chrono>

#include "framework/dal/database.h"

namespace corvex {

class DatabaseBackupService {
public:
    explicit DatabaseBackupService(DB db) : DB_(std::move(db)) {}

    // Stops a running ticker and its stop signal, remembers this service as
    // the one the task works with, and starts a new 60-second ticker. Returns
    // at once; reports nothing.
    void InitAutoBackup();

    // One wake-up of the automatic-backup task.
    void autoBackupTick();

    DB DB_;
};

// Stops the automatic-backup task (at exit, and in tests).
void StopAutoBackup();
// The ticker's period; tests shorten it.
void SetAutoBackupPeriod(std::chrono::milliseconds period);

}  // namespace corvex
