#pragma once
// The login body and the user information answer.
#include <string>
#include <vector>

#include "app/dto/system/role_dto.h"
#include "app/dto/system/user_dto.h"
#include "framework/dal/record.h"

namespace corvex {

struct LoginRequest {
    std::string Username;
    std::string Password;
    std::string Code;  // read and never used
    std::string Uuid;  // read and never used

    static const RecordDef& Def();
};

struct AuthUserInfoResponse {
    UserDetailResponse User;
    std::vector<RoleListResponse> Roles;

    static const RecordDef& Def();
};

}  // namespace corvex
