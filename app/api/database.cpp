/*
 * Serves the backup, restore and clear routes. The first path segment picks a route table, and the
 * rest of the path picks a handler in it. The handler reads the body, calls one of the three
 * services this object holds, and turns the service's result into an answer. A restore, or a
 * clearing that covers accounts, is followed by a check that the login still names a valid
 * account.
 */
#include "app/api/database.h"

#include "app/api/dispatcher.h"
#include "app/model/system/sys_user.h"
#include "config/config.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// The screens whose menus open these routes.
const std::string kBackupScreen = "database/databackup/index";
const std::string kRestoreScreen = "database/datarestore/index";
const std::string kClearScreen = "database/dataclear/index";
const std::string kAutoBackupPerm = "database:databackup:autoset";

// After a restore or a clearing of the accounts, the id held in memory may
// name another account, none, or a disabled one: then nobody is logged in.
void recheckCurrentUser() {
    auto user = GetCurrentUser();
    if (!user) return;
    DB db = SharedDB();
    // A closed database becomes an error here, so it is treated like a missing row: both end the
    // login.
    auto row = db ? db->FindByKey<SysUser>(user->UserId) : Result<SysUser>(Error("sql: database is closed"));
    // The id alone is not enough. If user 5 was logged in under one name and the stored user 5 now
    // has another, the login is dropped. Only status "0" keeps it.
    if (!row || row->UserName != user->UserName || row->Status != "0") ClearCurrentUser();
}

// Fills req and gives nothing when the body decodes. Otherwise it gives the finished refusal,
// which callers return before touching a service.
template <typename T>
std::optional<Answer> decodeOrRefuse(const std::string& body, T& req) {
    Status decoded = DecodeBody(body, req);
    if (!decoded.ok()) return errorMsg("参数错误：" + decoded.message());
    return std::nullopt;
}

}  // namespace

std::shared_ptr<DatabaseAPI> NewDatabaseAPI() { return std::make_shared<DatabaseAPI>(SharedDB(), ExeDir()); }

Answer DatabaseAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    // The handlers capture this object, so the route tables are locals built on each call. A
    // static table would keep pointing at the first object after a new one took its place.
    auto to = [this](Answer (DatabaseAPI::*h)(const RouteCall&)) {
        return [this, h](const RouteCall& c) { return (this->*h)(c); };
    };
    // No handler looks at the method.
    const std::vector<Route> backupRoutes = {
        {"*", "getBaseSet", "", to(&DatabaseAPI::handleGetBaseSet)},
        {"*", "startBackup", "", to(&DatabaseAPI::handleStartBackup), {kBackupScreen}},
        {"*", "getBackFiles", "", to(&DatabaseAPI::handleGetBackFiles), {kBackupScreen, kRestoreScreen}},
        {"*", "getLastBackupDateTime", "", to(&DatabaseAPI::handleGetLastBackupDateTime), {kBackupScreen}},
        {"*", "getAutoBackupParameters", kAutoBackupPerm, to(&DatabaseAPI::handleGetAutoBackupParameters)},
        {"*", "saveAutoBackupParameters", kAutoBackupPerm, to(&DatabaseAPI::handleSaveAutoBackupParameters)},
    };
    // Whatever follows /database/restore.
    const std::vector<Route> restoreRoutes = {{"*", "", "", to(&DatabaseAPI::handleRestore), {kRestoreScreen}}};
    const std::vector<Route> clearRoutes = {
        {"*", "clearData", "", to(&DatabaseAPI::handleClearData), {kClearScreen}},
        {"*", "clearDataByDate", "", to(&DatabaseAPI::handleClearDataByDate), {kClearScreen}},
    };
    struct Table {
        const std::vector<Route>* routes;
        RouteTableOptions options;
    };
    // The "" pattern of restore has no segments, and with prefixMatch it fits whatever follows:
    // restore, restore/x and restore/x/y all reach handleRestore. Under backup and clear the
    // segment counts must be equal, so backup/startBackup/x is unknown.
    const std::map<std::string, Table> tables = {
        {"backup", {&backupRoutes, {}}},
        {"restore", {&restoreRoutes, {.prefixMatch = true}}},
        {"clear", {&clearRoutes, {}}},
    };
    // Must come before segs[0] is read.
    if (segs.empty()) return unknownSubRoute(segs);
    auto table = tables.find(segs[0]);
    if (table == tables.end()) return unknownSubRoute(segs);
    Segments rest(segs.begin() + 1, segs.end());
    if (auto answer = DispatchRoutes(*table->second.routes, method, rest, body, table->second.options)) return *answer;
    // Names the segment after the table's own: backup/foo answers ": foo", and backup alone
    // answers an empty message.
    return unknownSubRoute(rest);
}

// A failed read is answered as success with null data, not as an error.
Answer DatabaseAPI::handleGetBaseSet(const RouteCall&) {
    auto set = backup.GetBaseSetParameters();
    return successData(set ? ToJson(*set) : Json(nullptr));
}

Answer DatabaseAPI::handleStartBackup(const RouteCall&) {
    auto name = backup.CreateBackup();
    if (!name) return errorMsg(name.message());
    return Response::NewSuccess().SetMsg("数据库备份成功").Set("fileName", *name).ToMap();
}

Answer DatabaseAPI::handleGetBackFiles(const RouteCall&) {
    auto files = backup.GetBackupFiles();
    // The outer value tells whether the call worked, the inner one whether there is a list.
    // Lacking either gives null, while a list without entries gives [].
    if (!files || !*files) return successData(nullptr);
    Json list = Json::array();
    for (const auto& f : **files) list.push_back({{"id", f.Id}, {"filename", f.Filename}});
    return successData(list);
}

Answer DatabaseAPI::handleGetLastBackupDateTime(const RouteCall&) {
    auto set = backup.GetBaseSetParameters();
    // A failed read and a date that was never set both give a null lastBackDate.
    Json last = set && !set->LastBackDate.IsZero() ? Json(set->LastBackDate.Text()) : Json(nullptr);
    return successData(Json{{"lastBackDate", last}});
}

Answer DatabaseAPI::handleGetAutoBackupParameters(const RouteCall&) {
    auto set = backup.GetBaseSetParameters();
    // Here a failed read is an error answer, unlike in handleGetBaseSet.
    if (!set) return errorMsg(set.message());
    return successData(Json{{"IsAutoBackEveryDay", set->IsAutoBackEveryDay},
                               {"IsAutoBackEveryWeek", set->IsAutoBackEveryWeek},
                               {"TimeOfEveryDayBackup", set->TimeOfEveryDayBackup},
                               {"TimeOfEveryWeekBackup", set->TimeOfEveryWeekBackup},
                               {"WeekOfEveryWeekBackup", set->WeekOfEveryWeekBackup}});
}

Answer DatabaseAPI::handleSaveAutoBackupParameters(const RouteCall& call) {
    // An unreadable body changes nothing; missing keys still mean off and "".
    AutoBackupParametersRequest req;
    if (auto refused = decodeOrRefuse(call.body, req)) return *refused;
    Status saved = backup.SaveAutoBackupParameters(req.IsBackupEveryday, req.IsBackupEveryWeek, req.Value1,
                                                   req.WeekSelect, req.Value2);
    if (!saved.ok()) return errorMsg(saved.message());
    // Reached only once the save went through, so a failed save leaves the current schedule alone.
    // The old schedule is stopped before a new one is set up, so the two do not run side by side.
    StopAutoBackup();
    backup.InitAutoBackup();
    return success();
}

Answer DatabaseAPI::handleRestore(const RouteCall& call) {
    RestoreRequest req;
    // Fields decoded before the failure are dropped too, so a damaged body ends in the empty-name
    // refusal below and never in a restore.
    if (!DecodeBody(call.body, req).ok()) req = RestoreRequest{};
    if (req.Filename.empty()) return errorMsg("备份文件名不能为空");
    Status restored = restore.RestoreDatabase(req.Filename);
    if (!restored.ok()) return errorMsg(restored.message());
    recheckCurrentUser();
    return successMsg("数据库恢复成功");
}

Answer DatabaseAPI::handleClearData(const RouteCall& call) {
    ClearRequest req;
    if (auto refused = decodeOrRefuse(call.body, req)) return *refused;
    Answer answer = compactAfter(clear.ClearData(req), "数据清除成功");
    // Depends on what was asked, not on the outcome, so a failed clearing is rechecked as well.
    // The answer is kept aside until this is done.
    if (req.IsUsers) recheckCurrentUser();
    return answer;
}

Answer DatabaseAPI::handleClearDataByDate(const RouteCall& call) {
    ClearByDateRequest req;
    if (auto refused = decodeOrRefuse(call.body, req)) return *refused;
    return compactAfter(clear.ClearDataByDate(req), "按时间段数据清除成功");
}

// A clearing's answer; the file is compacted after one that went through
// (a failed compaction only leaves it larger).
Answer DatabaseAPI::compactAfter(const Status& cleared, const std::string& done) {
    if (!cleared.ok()) return errorMsg(cleared.message());
    // VACUUM cannot run inside a transaction, so it comes as a separate step after the clearing
    // has ended.
    clear.DB_->Exec("VACUUM").ok();
    return successMsg(done);
}

}  // namespace corvex
