/*
 * Copies the live SQLite database into dated files, lists them, and repeats the copy on a stored
 * schedule. CreateBackup holds the connection while writeBackup compacts, copies, flushes and
 * renames, then stamps the time in the first settings row. A detached loop wakes once per period,
 * takes the restore gate shared and calls checkAndBackup, which compares that row's schedule with
 * the clock. Starting a loop signals the one before it to stop.
 */
#include "app/service/database/database_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "app/service/database/restore_gate.h"
#include "config/config.h"

namespace fs = std::filesystem;

namespace corvex {

std::string DatabaseFilePath(const std::string& appDir) {
    const std::string& path = AppConfig().Sqlite.Path;
    return !path.empty() && path[0] == '/' ? path : appDir + "/" + path;
}

std::string BackupFolder(const std::string& appDir) { return appDir + "/" + AppConfig().Velmor.UpFilesPath + "/backup"; }

namespace {

// Copies in progress are written here and renamed into the backup folder when
// whole; the list skips sub-folders, so a killed copy is never offered.
std::string partialFolder(const std::string& backupFolder) { return backupFolder + "/.incomplete"; }

// Zero-padded from year to second, so names sort in time order: 5 March 2024 at 07:08:09 gives
// "2024-03-05_070809.db".
std::string backupName(const TimeValue& t) {
    CivilTime c = t.Civil();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d_%02d%02d%02d.db", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

std::string errnoText() { return std::strerror(errno); }

Status syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return Error(errnoText());
    int rc = ::fsync(fd);
    // close can overwrite errno, so the code of a failed fsync is kept before it.
    int err = errno;
    ::close(fd);
    if (rc != 0) return Error(std::strerror(err));
    return {};
}

// SQLite refuses VACUUM inside an open transaction and wants a target that is absent or empty, so
// conn must have no transaction open and target must be freshly made.
Status vacuumInto(sqlite3* conn, const std::string& target) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "VACUUM INTO ?", -1, &stmt, nullptr) != SQLITE_OK) return Error(sqlite3_errmsg(conn));
    sqlite3_bind_text(stmt, 1, target.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    // The message is copied before the finalize, which may change what the connection reports.
    std::string msg = rc == SQLITE_DONE ? "" : sqlite3_errmsg(conn);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Error(msg);
    return {};
}

// Makes the copy as a file of its own in the partial folder, flushed to the
// disk, and renames it into place: a backup in the folder is always whole.
Result<std::string> writeBackup(sqlite3* conn, const std::string& folder) {
    sqlite3_exec(conn, "VACUUM", nullptr, nullptr, nullptr);  // compaction only; its failure changes nothing
    std::error_code ec;
    const std::string partial = partialFolder(folder);
    fs::create_directories(partial, ec);
    if (ec) return Error("创建备份目录失败：" + ec.message());
    // Only this copy can be in progress (the connection is held), so anything
    // here was left by a copy that never finished.
    for (const auto& left : fs::directory_iterator(partial, ec)) fs::remove_all(left.path(), ec);

    const std::string name = backupName(TimeValue::Now());
    const std::string temp = partial + "/" + name;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Error("创建备份文件失败：" + errnoText());
    ::close(fd);
    Status copied = vacuumInto(conn, temp);
    // Flushed before the rename: the other way round, a power cut could leave the final name on a
    // file whose data did not reach the disk.
    if (copied.ok()) copied = syncPath(temp, O_RDONLY);
    if (copied.ok() && ::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) copied = Error(errnoText());
    if (!copied.ok()) {
        ::unlink(temp.c_str());
        return Error("复制数据库文件失败：" + copied.message());
    }
    // So the rename reaches the disk too; a failure leaves that to the system.
    syncPath(folder, O_RDONLY | O_DIRECTORY).ok();
    return name;
}

}  // namespace

Result<BaseSet> DatabaseBackupService::GetBaseSetParameters() {
    auto row = DB_->First<BaseSet>(Query().Order("id ASC"));
    if (row.IsNotFound()) return BaseSet{};
    return row;
}

Status DatabaseBackupService::UpdateLastBackupDateTime(const TimeValue& time) {
    auto row = DB_->First<BaseSet>(Query().Order("id ASC"));
    if (row.IsNotFound()) {
        BaseSet fresh;
        fresh.LastBackDate = Datetime(time);
        return DB_->Insert(fresh);
    }
    // An error other than a missing row stops here, so a failed read does not add a second
    // settings row.
    if (!row) return row.status();
    return DB_->Update<BaseSet>({{"last_back_date", Timestamp(time)}}, "id = ?", {row->Id}).status();
}

Result<std::optional<std::vector<BackupFileEntry>>> DatabaseBackupService::GetBackupFiles() {
    const std::string folder = BackupFolder(AppDir_);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::optional(std::vector<BackupFileEntry>{});
    if (ec) return Error(ec.message());
    struct Found {
        std::string name;
        fs::file_time_type modified;
    };
    std::vector<Found> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return Error(ec.message());
        if (!it->is_regular_file(ec)) continue;
        auto modified = it->last_write_time(ec);
        if (ec) return Error(ec.message());
        files.push_back({it->path().filename().string(), modified});
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is picked up here.
    if (ec) return Error(ec.message());
    if (files.empty()) return std::optional<std::vector<BackupFileEntry>>();
    // Newest first; equal times keep the name order.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    std::stable_sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.modified > b.modified; });
    std::vector<BackupFileEntry> out;
    // With c.db changed at 11:00 and a.db and b.db both at 10:00, this gives "0" c.db, "1" a.db,
    // "2" b.db. An Id is a place in this listing and shifts when a newer backup appears.
    for (size_t i = 0; i < files.size(); ++i) out.push_back({std::to_string(i), files[i].name});
    return std::optional(std::move(out));
}

Result<std::string> DatabaseBackupService::CreateBackup() {
    const std::string dbPath = DatabaseFilePath(AppDir_);
    // Refuses only a file known to be absent; when access fails for another reason, the copy goes
    // on through the open connection.
    if (::access(dbPath.c_str(), F_OK) != 0 && errno == ENOENT) return Error("数据库文件不存在：" + dbPath);
    const std::string folder = BackupFolder(AppDir_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error("创建备份目录失败：" + ec.message());

    // No other statement runs from the compaction to the end of the copy.
    std::optional<Result<std::string>> name;
    // The lambda answers success even when the copy fails, and the copy's own result leaves
    // through name. A failed held therefore comes from WithConnection itself, and *name is read
    // once that is ruled out.
    Status held = DB_->WithConnection([&](sqlite3* conn) -> Status {
        name = writeBackup(conn, folder);
        return {};
    });
    if (!held.ok()) return Error("复制数据库文件失败：" + held.message());
    if (!*name) return name->error();
    // Reached only with a finished copy. If this write fails, the backup file stays and the error
    // text says so.
    Status stamped = UpdateLastBackupDateTime(TimeValue::Now());
    if (!stamped.ok()) return Error("备份成功，但更新备份时间失败：" + stamped.message());
    return *name;
}

// The texts are stored unchecked. checkAndBackup compares the times with a "HH:MM" clock and
// weekday with "1" to "7", so "7:05" would match no minute.
Status DatabaseBackupService::SaveAutoBackupParameters(bool everyDay, bool everyWeek, const std::string& dayTime,
                                                       const std::string& weekday, const std::string& weekTime) {
    auto row = DB_->First<BaseSet>(Query().Order("id ASC"));
    if (row.IsNotFound()) {
        BaseSet fresh;
        fresh.IsAutoBackEveryDay = everyDay;
        fresh.IsAutoBackEveryWeek = everyWeek;
        fresh.TimeOfEveryDayBackup = dayTime;
        fresh.WeekOfEveryWeekBackup = weekday;
        fresh.TimeOfEveryWeekBackup = weekTime;
        return DB_->Insert(fresh);
    }
    if (!row) return row.status();
    return DB_
        ->Update<BaseSet>({{"is_auto_back_every_day", everyDay},
                           {"is_auto_back_every_week", everyWeek},
                           {"time_of_every_day_backup", dayTime},
                           {"time_of_every_week_backup", weekTime},
                           {"week_of_every_week_backup", weekday}},
                          "id = ?", {row->Id})
        .status();
}

void DatabaseBackupService::checkAndBackup() {
    // Read afresh at each wake-up, so a changed schedule takes effect without a restart of the
    // task.
    auto set = GetBaseSetParameters();
    if (!set) return;
    const TimeValue now = TimeValue::Now();
    const CivilTime c = now.Civil();
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", c.hour, c.minute);
    namespace ch = std::chrono;
    const ch::year_month_day day{ch::year{c.year}, ch::month{static_cast<unsigned>(c.month)},
                                 ch::day{static_cast<unsigned>(c.day)}};
    // c_encoding counts Sunday as 0: Wednesday 3 January 2024 gives 3, hence "4".
    const std::string weekday = std::to_string(ch::weekday{ch::sys_days{day}}.c_encoding() + 1);  // 1 is Sunday
    // With a short period, several ticks fall in one clock minute. After a backup stamped at
    // second 1000, a tick at 1030 finds 30 and makes no copy; one at 1060 would pass.
    const bool minuteSinceLast = set->LastBackDate.IsZero() || now.Unix() - set->LastBackDate.Unix() >= 60;

    if (set->IsAutoBackEveryDay && !set->TimeOfEveryDayBackup.empty() && set->TimeOfEveryDayBackup == clock &&
        minuteSinceLast)
        CreateBackup().ok();
    if (set->IsAutoBackEveryWeek && !set->WeekOfEveryWeekBackup.empty() && !set->TimeOfEveryWeekBackup.empty() &&
        set->WeekOfEveryWeekBackup == weekday && set->TimeOfEveryWeekBackup == clock && minuteSinceLast)
        CreateBackup().ok();
}

// ---- the automatic-backup task ----------------------------------------------

namespace {

// The stop signal of one started task; each loop keeps its own.
struct StopSignal {
    std::mutex m;
    std::condition_variable cv;
    bool stopped = false;
    // The flag changes under the mutex that the waiting loop tests it with, so the wake-up cannot
    // fall between its test and its sleep.
    void Stop() {
        std::lock_guard lock(m);
        stopped = true;
        cv.notify_all();
    }
    bool Stopped() {
        std::lock_guard lock(m);
        return stopped;
    }
};

// Guards autoBackupStop and autoBackupPeriod; runningLoops is atomic because a loop counts itself
// out without this lock.
std::mutex autoBackupMutex;
std::shared_ptr<StopSignal> autoBackupStop;
std::chrono::milliseconds autoBackupPeriod{60000};
std::atomic<int> runningLoops{0};

// The arguments are copies because the detached thread outlives its starter: RestoreDatabase
// starts it from a temporary service.
void autoBackupLoop(std::shared_ptr<StopSignal> stop, DatabaseBackupService service, std::chrono::milliseconds period) {
    // Wake-ups keep the phase of the start; ones missed during a long backup are dropped.
    auto next = std::chrono::steady_clock::now() + period;
    while (true) {
        {
            std::unique_lock lock(stop->m);
            if (stop->cv.wait_until(lock, next, [&] { return stop->stopped; })) break;
        }
        {
            // A restore may have replaced the database while this tick waited at the gate.
            std::shared_lock gate(DatabaseGate());
            if (stop->Stopped()) break;
            service.checkAndBackup();
        }
        // With a 60 s period and next at 60, a backup ending at 200 moves next through 120 and 180
        // to 240.
        auto now = std::chrono::steady_clock::now();
        while (next <= now) next += period;
    }
    --runningLoops;
}

}  // namespace

void DatabaseBackupService::InitAutoBackup() {
    std::lock_guard lock(autoBackupMutex);
    if (autoBackupStop) autoBackupStop->Stop();
    autoBackupStop = std::make_shared<StopSignal>();
    ++runningLoops;
    std::thread(autoBackupLoop, autoBackupStop, *this, autoBackupPeriod).detach();
}

// Does not wait: a backup under way finishes first, and the loop ends at its next test of the
// signal, which its own shared_ptr keeps alive.
void StopAutoBackup() {
    std::lock_guard lock(autoBackupMutex);
    if (autoBackupStop) autoBackupStop->Stop();
    autoBackupStop.reset();
}

// A running loop keeps the period it was given. The period must be above zero, or the catch-up in
// autoBackupLoop would not get past now.
void SetAutoBackupPeriod(std::chrono::milliseconds period) {
    std::lock_guard lock(autoBackupMutex);
    autoBackupPeriod = period;
}

int RunningAutoBackupLoops() { return runningLoops.load(); }

}  // namespace corvex
