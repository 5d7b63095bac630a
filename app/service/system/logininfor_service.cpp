#include "app/service/system/logininfor_service.h"

#include "app/model/system/sys_log.h"
#include "app/service/system/log_writer.h"

namespace corvex {

void LogininforService::CreateSysLogininfor(const SaveLogininforRequest& req) {
    SysLogininfor row;
    row.UserName = req.UserName;
    row.Status = req.Status;
    row.Msg = req.Msg;
    row.LoginTime = req.LoginTime;
    RunDetachedWrite([db = DB_, row]() mutable {
        if (db) db->Insert(row).ok();
    });
}

}  // namespace corvex
