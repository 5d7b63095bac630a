#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One add, edit, delete, import, authorisation or clean done by a module.
struct SysOperLog {
    int64_t OperId = 0;
    std::string Title;
    int64_t BusinessType = 0;
    std::string OperName;
    std::string Status;  // "0" success, "1" failure
    Datetime OperTime;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_oper_log"; }
};

// One login attempt, logout or quit of a logged-in user.
struct SysLogininfor {
    int64_t InfoId = 0;
    std::string UserName;
    std::string Status;  // "0" success, "1" failure
    std::string Msg;
    Datetime LoginTime;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_logininfor"; }
};

}  // namespace corvex
