#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One login account.
struct SysUser {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    std::string Avatar;
    std::string Password;  // bcrypt hash, never sent to the page
    Datetime LoginDate;
    std::string Status;
    std::string CreateBy;
    Datetime CreateTime;
    std::string UpdateBy;
    Datetime UpdateTime;
    std::string Remark;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_user"; }
};

// The user–role link: no key, a pair may be stored twice.
struct SysUserRole {
    int64_t UserId = 0;
    int64_t RoleId = 0;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_user_role"; }
};

}  // namespace corvex
