#pragma once
// Request and answer records of the user accounts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dto/page_request.h"
#include "framework/dal/record.h"

namespace corvex {

// The service's write record; Password is always the hash.
struct SaveUser {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    std::string Avatar;
    std::string Password;
    Datetime LoginDate;
    std::string Status;
    std::string CreateBy;
    std::string UpdateBy;
    std::string Remark;

    static const RecordDef& Def();
};

// One row of the user list: no picture, no hash.
struct UserListResponse {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    Datetime LoginDate;
    std::string Status;
    std::string Remark;
    Datetime CreateTime;

    static const RecordDef& Def();
};

// One account; the hash never reaches JSON.
struct UserDetailResponse {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    std::string Avatar;
    std::string Password;
    Datetime LoginDate;
    std::string Status;
    Datetime CreateTime;
    std::string Remark;
    bool Admin = false;

    static const RecordDef& Def();
};

struct UserListRequest {
    PageRequest Page;
    std::string UserName;
    std::string NickName;
    std::string Sex;
    std::string Phonenumber;
    std::string Status;
    std::string LoginDateBegin;
    std::string LoginDateEnd;
    std::string Selections;
    bool IsTemplate = false;

    static const RecordDef& Def();
};

// Members of one role (allocated) or users without any role.
struct RoleAuthUserAllocatedListRequest {
    PageRequest Page;
    int64_t RoleId = 0;
    std::string UserName;
    std::string Phonenumber;

    static const RecordDef& Def();
};

struct CreateUserRequest {
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    std::string Avatar;
    std::string Password;  // plain text, hashed before it is stored
    std::string Status;
    std::string Remark;
    std::optional<std::vector<int64_t>> RoleIds;

    static const RecordDef& Def();
};

struct UpdateUserRequest {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;
    std::string Avatar;
    std::string Password;
    std::string Status;
    std::string Remark;
    // Absent or null keeps the links; a list, even empty, replaces them.
    std::optional<std::vector<int64_t>> RoleIds;

    static const RecordDef& Def();
};

struct ResetPwdBatchRequest {
    std::vector<int64_t> Ids;
    std::string Password;

    static const RecordDef& Def();
};

struct ChangeStatusRequest {
    int64_t UserId = 0;
    std::string Status;

    static const RecordDef& Def();
};

struct ResetPwdRequest {
    int64_t UserId = 0;
    std::string Password;

    static const RecordDef& Def();
};

// Role assignment: role ids joined by ",".
struct AuthRoleRequest {
    int64_t UserId = 0;
    std::string RoleIds;

    static const RecordDef& Def();
};

struct UpdateProfileRequest {
    std::string NickName;
    std::string Email;
    std::string Phonenumber;
    std::string Sex;

    static const RecordDef& Def();
};

struct UpdatePwdRequest {
    int64_t UserId = 0;  // read only by the password change of a chosen user
    std::string OldPassword;
    std::string NewPassword;

    static const RecordDef& Def();
};

// A file sent by the page: its name and its bytes in Base64.
struct UploadFileRequest {
    std::string FileName;
    std::string FileData;

    static const RecordDef& Def();
};

struct UserIdRequest {
    int64_t UserId = 0;

    static const RecordDef& Def();
};

struct AvatarPathRequest {
    std::string Path;

    static const RecordDef& Def();
};

// One workbook row of the user export and template.
struct UserExportResponse {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Sex;
    std::string Phonenumber;
    std::string Email;
    std::string Status;
    std::string Remark;
    std::string LoginDate;
    std::string CreateTime;

    static const RecordDef& Def();
};

}  // namespace corvex
