#pragma once
// Who holds which permission string: user 1 every one; anybody else the perms
// of the enabled menus granted to the enabled roles they hold.
#include <optional>
#include <string>
#include <vector>

#include "framework/response/response.h"

namespace corvex {

// The check behind requirePerm: nobody logged in → {500 "用户未登录"}; a
// permission not held (or a failed count) → {403 "当前操作没有权限"}; else nothing.
std::optional<Answer> CheckCurrentUserPermission(const std::string& perm);

// The check behind requireMenu: user 1 holds every menu; anybody else the
// enabled menus granted to their enabled roles.
std::optional<Answer> CheckCurrentUserMenus(const std::vector<std::string>& components);

// Installs the checks for every route table; done when the router is built.
void InstallPermissionCheck();

}  // namespace corvex
