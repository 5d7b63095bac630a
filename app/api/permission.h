#pragma once
// Who holds which permission string: user 1 every one; anybody else the perms
// of the enabled menus granted to the enabled roles they hold.
#include <cstdint>
#include <optional>
#include <set>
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

// Role 1, the administrator role.
inline constexpr int64_t kAdminRoleId = 1;

class RoleService;

// Grants never give more than the granter holds. User 1 may do anything; any
// other caller is refused ({403 "当前操作没有权限"}, nothing changed) a change of
// role 1 or of who holds it unless they hold role 1 themselves, and any grant
// of what they do not hold already: a menu, through a role given to an
// account, menus added to a role or a role enabled; or a permission string,
// through a menu edited to carry it. Each check reads the database as it is at
// the call.
class GrantCheck {
public:
    explicit GrantCheck(RoleService& roles);

    // The roles of an account (0 for a new one) become exactly newRoleIds.
    std::optional<Answer> AccountRoles(int64_t userId, const std::vector<int64_t>& newRoleIds);
    // Accounts are added to the role (adding) or taken from it.
    std::optional<Answer> RoleMembers(int64_t roleId, bool adding);
    // A role (0 for a new one) gets these menus (when given) and this status.
    std::optional<Answer> RoleChange(int64_t roleId, const std::optional<std::vector<int64_t>>& newMenuIds,
                                     const std::string& newStatus);
    // A stored menu is edited to carry newPerms with newStatus.
    std::optional<Answer> MenuChange(const std::string& storedPerms, const std::string& storedStatus,
                                     const std::string& newPerms, const std::string& newStatus);

private:
    bool free() const { return callerId_ == 1; }
    bool holdsAdmin();
    std::optional<Answer> grantsOnly(const std::set<int64_t>& menus);

    RoleService& roles_;
    int64_t callerId_;
    std::optional<bool> holdsAdmin_;
    std::optional<std::set<int64_t>> held_;
};

}  // namespace corvex
