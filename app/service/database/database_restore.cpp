#include "app/service/database/database_restore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "framework/dal/migrate.h"

namespace corvex {

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// The text of the first column of each row.
Result<std::vector<std::string>> firstColumn(sqlite3* conn, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr) != SQLITE_OK) return Error(sqlite3_errmsg(conn));
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    std::string msg = rc == SQLITE_DONE ? "" : sqlite3_errmsg(conn);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Error(msg);
    return out;
}

// A backup must be a sound database that the program can log in to again.
Status checkBackup(sqlite3* conn) {
    auto integrity = firstColumn(conn, "PRAGMA integrity_check");
    if (!integrity) return integrity.error();
    if (integrity->empty() || integrity->front() != "ok")
        return Error(integrity->empty() ? "integrity check gave no answer" : integrity->front());
    auto tables = firstColumn(conn, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables) return tables.error();
    for (const char* needed : {"sys_menu", "baseset", "sys_user"}) {
        if (std::find(tables->begin(), tables->end(), needed) == tables->end())
            return Error(std::string("缺少数据表 ") + needed);
    }
    // A trigger runs at the next write (one on the log table could empty any
    // table); a view in place of a table breaks every write and the migration.
    auto objects = firstColumn(conn,
                               "SELECT CASE type WHEN 'trigger' THEN '含有触发器 ' ELSE '含有视图 ' END || name"
                               " FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY type, name");
    if (!objects) return objects.error();
    if (!objects->empty()) return Error(objects->front());
    auto admin = firstColumn(conn,
                             "SELECT CASE WHEN coalesce(status, '') != '0' THEN '管理员账户（用户 1）已停用或已删除'"
                             " WHEN trim(coalesce(user_name, '')) = '' THEN '管理员账户（用户 1）没有账号名'"
                             " WHEN trim(coalesce(password, '')) = '' THEN '管理员账户（用户 1）没有密码' ELSE '' END"
                             " FROM sys_user WHERE user_id = 1");
    if (!admin) return admin.error();
    if (admin->empty()) return Error("缺少管理员账户（用户 1）");
    if (!admin->front().empty()) return Error(admin->front());
    return {};
}

// The copy is one write transaction on the live connection: a failure, or a
// kill, leaves the old database (rolled back from its journal at the next open).
Status copyInto(sqlite3* dest, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) return Error(sqlite3_errmsg(dest));
    int step = sqlite3_backup_step(backup, -1);
    int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) return Error(sqlite3_errstr(step));
    if (finish != SQLITE_OK) return Error(sqlite3_errmsg(dest));
    return {};
}

std::string plainName(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    std::string plain = cut == std::string::npos ? name : name.substr(cut + 1);
    return plain == "." || plain == ".." ? "" : plain;
}

}  // namespace

Status DatabaseRestoreService::RestoreDatabase(const std::string& filename) {
    const std::string plain = plainName(filename);
    const std::string backupPath = BackupFolder(AppDir_) + "/" + plain;
    struct stat st {};
    if (plain.empty() || (::lstat(backupPath.c_str(), &st) != 0 && errno == ENOENT) || S_ISDIR(st.st_mode))
        return Error("备份文件不存在: " + filename);
    // Like the file routes, the restore follows no link (a link could put any file in place of the database).
    if (S_ISLNK(st.st_mode)) return Error("备份文件校验失败：备份文件是符号链接");

    sqlite3* opened = nullptr;
    int rc = sqlite3_open_v2(backupPath.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    Connection source(opened, &sqlite3_close);
    if (rc != SQLITE_OK) return Error("备份文件校验失败：" + std::string(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(rc)));
    if (Status checked = checkBackup(source.get()); !checked.ok()) return Error("备份文件校验失败：" + checked.message());

    DB live = SharedDB();
    if (!live) return Error("获取数据库连接失败：sql: database is closed");
    std::optional<Status> copied;
    Status held = live->WithConnection([&](sqlite3* dest) -> Status {
        copied = copyInto(dest, source.get());
        return {};
    });
    if (!copied) return Error("获取数据库连接失败：" + held.message());
    source.reset();

    // Reopened whether or not the copy went through, so nothing works on a
    // connection that saw a failed write.
    live->Close();
    InitDatabaseOrExit(live->Path());
    RunRestoreHook();
    DatabaseBackupService(SharedDB(), AppDir_).InitAutoBackup();
    if (!copied->ok()) return Error("复制数据库文件失败：" + copied->message());
    return {};
}

}  // namespace corvex
