/*
 * Writes, lists and deletes login log rows. New rows go through RunDetachedWrite and the shared
 * handle, whereas lists and deletions use the service's own DB_ and report their errors. A listing
 * turns the request into Conditions, adds the selected ids, and leaves counting, sorting and
 * paging to SelectLogList.
 */
#include "app/service/system/logininfor_service.h"

#include "app/model/system/sys_log.h"
#include "app/service/system/log_query.h"
#include "app/service/system/log_writer.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/text_limits.h"

namespace corvex {

namespace {

// The columns a list may be sorted by; for others logOrderClause falls back to login_time.
const std::vector<std::string> kColumns = {"info_id", "user_name", "status", "msg", "login_time"};

Conditions listConditions(const LogininforListRequest& req) {
    Conditions c;
    if (!req.UserName.empty()) c.add("user_name LIKE ?", {"%" + req.UserName + "%"});
    if (!req.Status.empty()) c.add("status = ?", {req.Status});
    if (!req.LoginTimeBegin.empty() && !req.LoginTimeEnd.empty()) {
        std::string end = req.LoginTimeEnd;
        // Ten characters are taken as a bare YYYY-MM-DD day; without a time the range would stop
        // at its midnight and miss that day's logins.
        if (end.size() == 10) end += " 23:59:59";
        c.add("login_time BETWEEN ? AND ?", {req.LoginTimeBegin, end});
    }
    return c;
}

}  // namespace

void LogininforService::CreateSysLogininfor(const SaveLogininforRequest& req) {
    SysLogininfor row;
    // The name as typed at the login: whatever its length, the log's export must not fail on it.
    row.UserName = CutToCell(req.UserName);
    row.Status = req.Status;
    row.Msg = req.Msg;
    row.LoginTime = req.LoginTime;
    // The handle is taken when the task runs, so a row outlives a restore.
    RunDetachedWrite([row]() mutable {
        if (DB db = SharedDB()) db->Insert(row).ok();
    });
}

Result<LogininforPage> LogininforService::GetLogininforList(const LogininforListRequest& req, bool isPage) {
    Conditions c = listConditions(req);
    bool paged = isPage;
    if (!req.Selections.empty() && req.Selections != "all") {
        // Picked rows come back together, whatever page was asked for, though the other filters
        // still apply. When no id is parsed, the selection adds no filter and paging stays as
        // asked.
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) {
            c.add("info_id IN ?", {ids});
            paged = false;
        }
    }
    LogininforPage page;
    Status st = SelectLogList(*DB_, "sys_logininfor", "info_id, user_name, status, msg, login_time", c,
                              logOrderClause(req.OrderByColumn, req.IsAsc, req.OrderRule, kColumns, "login_time"), paged,
                              req.Page.PageNum, req.Page.PageSize, page.Rows, page.Total);
    if (!st.ok()) return st.error();
    return page;
}

Status LogininforService::DeleteLogininfor(const std::vector<int64_t>& ids) {
    // An empty list has no ids to match, so clearing the log needs a condition of its own.
    if (ids.empty()) return DB_->Delete<SysLogininfor>("info_id > 0", {}).status();
    return DB_->Delete<SysLogininfor>("info_id IN ?", {ids}).status();
}

Status LogininforService::CleanHistoryLogininfor(const Datetime& cutoff) {
    return DB_->Transaction([&](Database& tx) -> Status {
        return tx.Delete<SysLogininfor>("login_time < ?", {cutoff}).status();
    });
}

}  // namespace corvex
