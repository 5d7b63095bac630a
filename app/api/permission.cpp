#include "app/api/permission.h"

#include "app/api/common.h"
#include "app/api/current_user.h"
#include "app/api/route_table.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/user_service.h"

namespace corvex {

namespace {

struct PermissionQuery {
    std::string RoleStr;
    std::string Perm;  // used when roleStr is empty

    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<PermissionQuery>("", "PermissionQuery")
                                         .REC_FIELD(PermissionQuery, RoleStr)
                                         .REC_FIELD(PermissionQuery, Perm)
                                         .build();
        return def;
    }
};

// User 1 holds everything; anybody else what the lookup grants them.
template <typename Granted>
std::optional<Answer> checkCurrentUser(Granted granted) {
    int64_t userId = GetCurrentUserId();
    if (userId <= 0) return errorMsg("用户未登录");
    if (userId == 1) return std::nullopt;
    if (granted(userId).value_or(false)) return std::nullopt;
    return errorCode(403, "当前操作没有权限");
}

}  // namespace

std::optional<Answer> CheckCurrentUserPermission(const std::string& perm) {
    return checkCurrentUser([&](int64_t id) { return UserService::UserHasPerms(id, perm); });
}

std::optional<Answer> CheckCurrentUserMenus(const std::vector<std::string>& components) {
    return checkCurrentUser([&](int64_t id) { return UserService::UserHasMenus(id, components); });
}

// The page's question before a guarded action: the same rule as the check.
Answer CommonAPI::handleGetMenuRoleByUserId(const std::string& body) {
    PermissionQuery req;
    if (!DecodeBody(body, req).ok()) req = PermissionQuery{};
    std::string perm = req.RoleStr.empty() ? req.Perm : req.RoleStr;
    if (perm.empty()) return errorMsg("权限字符串不能为空");
    int64_t userId = GetCurrentUserId();
    if (userId <= 0) return errorMsg("用户未登录");
    if (userId == 1) return successData(true);
    return successData(UserService::UserHasPerms(userId, std::string(trimBlank(perm))).value_or(false));
}

void InstallPermissionCheck() {
    SetPermissionCheck(CheckCurrentUserPermission);
    SetMenuCheck(CheckCurrentUserMenus);
}

}  // namespace corvex
