#pragma once
// Request and answer records of the roles and their members.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dto/page_request.h"
#include "framework/dal/record.h"

namespace corvex {

struct RoleListRequest {
    PageRequest Page;
    std::string RoleName;
    std::string Status;
    std::string Remark;
    std::string CreateTimeBegin;
    std::string CreateTimeEnd;
    std::string Selections;
    bool IsTemplate = false;

    static const RecordDef& Def();
};

struct RoleListResponse {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    bool MenuCheckStrictly = false;
    std::string Status;
    std::string Remark;
    Datetime CreateTime;
    bool Flag = false;  // set by the role assignment read of a user

    static const RecordDef& Def();
};

struct RoleDetailResponse {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    bool MenuCheckStrictly = false;
    std::string Status;
    std::string Remark;

    static const RecordDef& Def();
};

// One workbook row of the role export.
struct RoleExportResponse {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    std::string Status;
    std::string Remark;
    std::string CreateTime;

    static const RecordDef& Def();
};

struct CreateRoleRequest {
    std::string RoleName;
    int64_t RoleSort = 0;
    bool MenuCheckStrictly = false;
    std::string Status;
    std::string Remark;
    std::optional<std::vector<int64_t>> MenuIds;

    static const RecordDef& Def();
};

struct UpdateRoleRequest {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    bool MenuCheckStrictly = false;
    std::string Status;
    std::string Remark;
    // Absent or null keeps the grants; a list, even empty, replaces them.
    std::optional<std::vector<int64_t>> MenuIds;

    static const RecordDef& Def();
};

// The service's write record.
struct SaveRole {
    int64_t RoleId = 0;
    std::string RoleName;
    int64_t RoleSort = 0;
    std::optional<int64_t> MenuCheckStrictly;
    std::string Status;
    std::string CreateBy;
    std::string UpdateBy;
    std::string Remark;
};

struct RoleAuthUserSelectAllRequest {
    int64_t RoleId = 0;
    std::string UserIds;  // user ids joined by ","

    static const RecordDef& Def();
};

struct RoleAuthUserCancelRequest {
    int64_t RoleId = 0;
    int64_t UserId = 0;

    static const RecordDef& Def();
};

struct RoleAuthUserCancelAllRequest {
    int64_t RoleId = 0;
    std::string UserIds;

    static const RecordDef& Def();
};

}  // namespace corvex
