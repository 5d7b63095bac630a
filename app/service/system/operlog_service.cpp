/*
 * Writes, lists and clears the operation log. Log adds the current user and time and passes the
 * entry to CreateSysOperLog, which shortens the title and name and inserts on a detached task
 * through the shared handle. Listing and deleting run directly on the service's own handle DB_ and
 * return their errors, so a row just logged may not be listed yet.
 */
#include "app/service/system/operlog_service.h"

#include "app/model/system/sys_log.h"
#include "app/service/system/log_query.h"
#include "app/service/system/log_writer.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/text_limits.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

const std::vector<std::string> kColumns = {"oper_id", "title", "business_type", "oper_name", "status", "oper_time"};

Conditions listConditions(const OperLogListRequest& req) {
    Conditions c;
    if (!req.Title.empty()) c.add("title LIKE ?", {"%" + req.Title + "%"});
    if (!req.OperName.empty()) c.add("oper_name LIKE ?", {"%" + req.OperName + "%"});
    if (!req.BusinessType.Value.empty()) c.add("business_type = ?", {req.BusinessType.Value});
    if (!req.Status.Value.empty()) c.add("status = ?", {req.Status.Value});
    // A range needs both ends; with one missing the time filter is left out. BETWEEN includes both
    // ends.
    if (!req.OperTimeBegin.empty() && !req.OperTimeEnd.empty())
        c.add("oper_time BETWEEN ? AND ?", {req.OperTimeBegin, req.OperTimeEnd});
    return c;
}

}  // namespace

std::string BusinessTypeLabel(int64_t type) {
    // Numbers without a case, such as 0 or 6, get the default label.
    switch (type) {
        case kBusinessInsert: return "新增";
        case kBusinessUpdate: return "修改";
        case kBusinessDelete: return "删除";
        case kBusinessGrant: return "授权";
        case kBusinessImport: return "导入";
        case kBusinessClean: return "清空数据";
        default: return "其它";
    }
}

void OperLogService::CreateSysOperLog(const SaveOperLogRequest& req) {
    SysOperLog row;
    // A title naming many entries may outgrow a cell; the log's export must not fail on it.
    row.Title = CutToCell(req.Title);
    row.BusinessType = req.BusinessType;
    row.OperName = CutToCell(req.OperName);
    row.Status = req.Status;
    row.OperTime = req.OperTime;
    // The handle is taken when the task runs, so a row outlives a restore.
    RunDetachedWrite([row]() mutable {
        // row is the lambda's own copy, as req may be gone by the time the task runs. Without a
        // shared handle the entry is dropped.
        if (DB db = SharedDB()) db->Insert(row).ok();
    });
}

void OperLogService::Log(const std::string& title, int64_t businessType, bool ok) {
    // Name and time are read here, in the caller, so the row shows when the operation was logged
    // and not when the insert ran.
    CreateSysOperLog({title, businessType, GetCurrentUserName(), ok ? "0" : "1", Datetime::Now()});
}

Result<OperLogPage> OperLogService::GetOperLogList(const OperLogListRequest& req, bool isPage) {
    Conditions c = listConditions(req);
    bool paged = isPage;
    if (!req.Selections.empty() && req.Selections != "all") {
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) {
            c.add("oper_id IN ?", {ids});
            // Chosen ids come back in one piece, whatever page was asked for; the other filters
            // still apply.
            paged = false;
        }
    }
    OperLogPage page;
    Status st = SelectLogList(*DB_, "sys_oper_log", "oper_id, title, business_type, oper_name, status, oper_time", c,
                              logOrderClause(req.OrderByColumn, req.IsAsc, req.OrderRule, kColumns, "oper_time"), paged,
                              req.Page.PageNum, req.Page.PageSize, page.Rows, page.Total);
    if (!st.ok()) return st.error();
    return page;
}

Status OperLogService::DeleteOperLog(const std::vector<int64_t>& ids) {
    if (ids.empty()) return DB_->Delete<SysOperLog>("oper_id > 0", {}).status();
    return DB_->Delete<SysOperLog>("oper_id IN ?", {ids}).status();
}

Status OperLogService::CleanHistoryOperLog(const Datetime& cutoff) {
    return DB_->Transaction([&](Database& tx) -> Status {
        // Strictly earlier: a row logged exactly at the cut-off stays.
        return tx.Delete<SysOperLog>("oper_time < ?", {cutoff}).status();
    });
}

}  // namespace corvex
