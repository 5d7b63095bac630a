#pragma once
#include <optional>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// A named set of menu grants; role 1 is the administrator role.
struct SysRole {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    // NULL-able with a declared default of 1: empty takes the default, 0 stays 0.
    std::optional<int64_t> MenuCheckStrictly;
    std::string Status;
    std::string CreateBy;
    Datetime CreateTime;
    std::string UpdateBy;
    Datetime UpdateTime;
    std::string Remark;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_role"; }
};

// The role–menu grant: no key, a pair may be stored twice.
struct SysRoleMenu {
    int64_t RoleId = 0;
    int64_t MenuId = 0;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_role_menu"; }
};

}  // namespace corvex
