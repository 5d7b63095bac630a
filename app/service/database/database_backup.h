#pragma once
// Database backups: made on demand and on a schedule, listed, and the last
// backup time and the schedule kept in the settings row.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/model/system/baseset.h"
#include "framework/dal/database.h"

namespace corvex {

// The database file: sqlite.path of the configuration, below appDir when relative.
std::string DatabaseFilePath(const std::string& appDir);
// Where backups lie: upFiles/backup below appDir.
std::string BackupFolder(const std::string& appDir);

struct BackupFileEntry {
    std::string Id;  // position in the list, from "0"
    std::string Filename;
};

class DatabaseBackupService {
public:
    DatabaseBackupService(DB db, std::string appDir) : DB_(std::move(db)), AppDir_(std::move(appDir)) {}

    // The first settings row; an empty record when the table has none.
    Result<BaseSet> GetBaseSetParameters();
    // Stamps last_back_date of the first row, or inserts a row holding only it.
    Status UpdateLastBackupDateTime(const TimeValue& time);
    // The plain files of the backup folder, newest first. A missing folder
    // gives an empty list, a folder without files none at all.
    Result<std::optional<std::vector<BackupFileEntry>>> GetBackupFiles();
    // Writes a consistent copy named "YYYY-MM-DD_HHMMSS.db" by the start time
    // and stamps the last backup time; answers the file name.
    Result<std::string> CreateBackup();
    // Writes the five schedule columns of the first row, or inserts a row.
    Status SaveAutoBackupParameters(bool everyDay, bool everyWeek, const std::string& dayTime,
                                    const std::string& weekday, const std::string& weekTime);

    // Starts the automatic-backup task on this service, stopping a running one
    // first. Returns at once; reports nothing.
    void InitAutoBackup();
    // One wake-up of the task: a backup when the schedule is due.
    void checkAndBackup();

    DB DB_;
    std::string AppDir_;
};

// Stops the automatic-backup task, if one runs.
void StopAutoBackup();
// The task's period for the next start; tests and testhost --tick-ms shorten it.
void SetAutoBackupPeriod(std::chrono::milliseconds period);
// Loops still running; one after any number of restarts, once the stopped ones noticed.
int RunningAutoBackupLoops();

}  // namespace corvex
