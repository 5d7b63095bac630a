/*
 * Signs a user in and out and answers what the client needs to know about the signed-in user.
 * Login checks the body, the account, its status and the password in that order, then stores the
 * user as the current one. GetInfo and GetRouters read that stored user's id and answer 401
 * without it, so they depend on an earlier Login; Logout clears it. Every login attempt, refused
 * or not, and every logout leaves a row through logininfor.
 */
#include "app/api/auth.h"

#include "app/api/permission.h"
#include "app/dto/system/auth_dto.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/logininfor_service.h"
#include "app/service/system/menu_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/role_service.h"
#include "app/service/system/user_service.h"
#include "common/password/password.h"
#include "common/utils/tree.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// Login takes this menu from every role of the user who logs in.
constexpr int64_t kHiddenMenuId = 102;

}  // namespace

std::shared_ptr<AuthAPI> NewAuthAPI() {
    DB db = SharedDB();
    auto api = std::make_shared<AuthAPI>();
    api->userService = std::make_shared<UserService>(db);
    api->roleService = std::make_shared<RoleService>(db);
    api->menuService = std::make_shared<MenuService>();
    api->logininfor = std::make_shared<LogininforService>(db);
    api->operlog = std::make_shared<OperLogService>(db);
    InstallPermissionCheck();
    return api;
}

Answer AuthAPI::Login(const std::string& body) {
    LoginRequest req;
    auto logRow = [&](const std::string& userName, const char* status, const char* msg) {
        logininfor->CreateSysLogininfor({userName, status, msg, Datetime::Now()});
    };
    if (!DecodeBody(body, req).ok()) {
        logRow(req.Username, "1", "参数解析失败");
        return errorCode(400, "参数解析失败");
    }
    UserTokenResponse user = UserService::GetUserByUsername(req.Username).value_or(UserTokenResponse{});
    // A failed lookup becomes a blank user through value_or, so an id below 1 covers it. The
    // answer is the same as for a wrong password, so the two cases look alike to the caller.
    if (user.UserId < 1) {
        logRow(req.Username, "1", "用户名或密码错误");
        return errorMsg("用户名或密码错误");
    }
    // A disabled account is told so whatever password was typed.
    if (user.Status != "0") {
        logRow(req.Username, "1", "该账号已被停用");
        return errorMsg("该账号已被停用");
    }
    if (!password::Verify(user.Password, req.Password)) {
        logRow(req.Username, "1", "用户名或密码错误");
        return errorMsg("用户名或密码错误");
    }
    roleService->RemoveMenuPermission(user.UserId, kHiddenMenuId);
    // The last login time; a failure does not stop the login.
    if (DB db = SharedDB())
        db->Update<SysUser>({{"login_date", Timestamp::Now()}}, "user_id = ?", {user.UserId}).ok();
    // The session gets its own const copy, made only after all checks have passed.
    SetCurrentUser(std::make_shared<const UserTokenResponse>(user));
    logRow(user.UserName, "0", "登录成功");
    return success();
}

Answer AuthAPI::Logout() {
    // Written before ClearCurrentUser, since the row takes its name from the current user.
    logininfor->CreateSysLogininfor({GetCurrentUserName(), "0", "退出成功", Datetime::Now()});
    ClearCurrentUser();
    return success();
}

Answer AuthAPI::GetInfo() {
    int64_t current = GetCurrentUserId();
    if (current <= 0) return errorCode(401, "");
    AuthUserInfoResponse info;
    info.User = UserService::GetUserByUserId(current).value_or(UserDetailResponse{});
    info.User.Admin = current == 1;
    const int64_t id = info.User.UserId;
    info.Roles = roleService->GetRoleListByUserId(id);
    // User 1 gets the key "admin" and any other id, such as 7, gets "common"; the role list
    // fetched above has no effect on this key.
    Json roleKeys = Json::array({id == 1 ? "admin" : "common"});
    Json perms = Json::array();
    for (const auto& p : menuService->GetPermsByUserId(id)) perms.push_back(p);
    return Response::NewSuccess()
        .Set("user", ToJson(info))
        .Set("roles", roleKeys)
        .Set("permissions", perms)
        .ToMap();
}

Answer AuthAPI::GetRouters() {
    int64_t current = GetCurrentUserId();
    if (current <= 0) return errorCode(401, "");
    auto menus = menuService->GetMenuMCListByUserId(current);
    auto routers = MenuService::BuildRouterMenus(MenuService::MenusToTree(menus, 0));
    return successData(TreeToJson(std::move(routers), &MenuMetaTreeResponse::ChildrenOf));
}

}  // namespace corvex
