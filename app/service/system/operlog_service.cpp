#include "app/service/system/operlog_service.h"

#include "app/api/current_user.h"
#include "app/model/system/sys_log.h"
#include "app/service/system/log_writer.h"

namespace corvex {

void OperLogService::CreateSysOperLog(const SaveOperLogRequest& req) {
    SysOperLog row;
    row.Title = req.Title;
    row.BusinessType = req.BusinessType;
    row.OperName = req.OperName;
    row.Status = req.Status;
    row.OperTime = req.OperTime;
    RunDetachedWrite([db = DB_, row]() mutable {
        if (db) db->Insert(row).ok();
    });
}

void OperLogService::Log(const std::string& title, int64_t businessType, bool ok) {
    CreateSysOperLog({title, businessType, GetCurrentUserName(), ok ? "0" : "1", Datetime::Now()});
}

}  // namespace corvex
