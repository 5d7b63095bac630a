/*
 * Decides what the current user may do. Two checks, one for permission strings and one for menus,
 * are installed into the route tables; user 1 passes them without a lookup, and others are looked
 * up through UserService. The page's own permission query follows the same rule but answers true
 * or false. GrantCheck covers changes to accounts, roles and menus: it works out what a change
 * would newly give and compares that with what the caller holds.
 */
#include "app/api/permission.h"

#include <algorithm>

#include "app/api/common.h"
#include "app/api/route_table.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/role_service.h"
#include "app/service/system/user_service.h"
#include "framework/session/current_user.h"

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
    // A failed lookup counts as not granted.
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
    // RoleStr wins when both are filled.
    std::string perm = req.RoleStr.empty() ? req.Perm : req.RoleStr;
    if (perm.empty()) return errorMsg("权限字符串不能为空");
    int64_t userId = GetCurrentUserId();
    if (userId <= 0) return errorMsg("用户未登录");
    if (userId == 1) return successData(true);
    // Not holding the permission is a successful answer carrying false, where the route check
    // would answer 403.
    return successData(UserService::UserHasPerms(userId, std::string(trimBlank(perm))).value_or(false));
}

void InstallPermissionCheck() {
    SetPermissionCheck(CheckCurrentUserPermission);
    SetMenuCheck(CheckCurrentUserMenus);
}

namespace {

Answer refused() { return errorCode(403, "当前操作没有权限"); }

bool contains(const std::vector<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// The caller is fixed here, so a later login change goes unnoticed. The role service is kept by
// reference and must outlive this object.
GrantCheck::GrantCheck(RoleService& roles) : roles_(roles), callerId_(GetCurrentUserId()) {}

bool GrantCheck::holdsAdmin() {
    // Looked up at the first need and then remembered, so one object should serve one request
    // only.
    if (!holdsAdmin_) holdsAdmin_ = contains(roles_.RoleIdsOfUser(callerId_), kAdminRoleId);
    return *holdsAdmin_;
}

// One menu the caller lacks refuses the whole change; an empty set passes. The caller's menus are
// loaded once and reused.
std::optional<Answer> GrantCheck::grantsOnly(const std::set<int64_t>& menus) {
    if (!held_) held_ = roles_.MenusHeldBy(callerId_);
    for (int64_t m : menus)
        if (!held_->count(m)) return refused();
    return std::nullopt;
}

// Only newly given roles are measured. Going from roles 2 and 3 to 3 and 4 compares the menus of
// role 4 alone; taking role 2 away needs nothing.
std::optional<Answer> GrantCheck::AccountRoles(int64_t userId, const std::vector<int64_t>& newRoleIds) {
    if (free()) return std::nullopt;
    const std::vector<int64_t> before = userId > 0 ? roles_.RoleIdsOfUser(userId) : std::vector<int64_t>{};
    std::vector<int64_t> added;
    for (int64_t r : newRoleIds)
        if (!contains(before, r)) added.push_back(r);
    // Giving and taking role 1 both count. Going from 1 and 2 to 1 and 3 leaves it in place and so
    // is no change of it.
    const bool adminChanges = contains(added, kAdminRoleId) ||
                              (contains(before, kAdminRoleId) && !contains(newRoleIds, kAdminRoleId));
    if (adminChanges && !holdsAdmin()) return refused();
    return grantsOnly(roles_.MenusOfRoles(added));
}

std::optional<Answer> GrantCheck::RoleMembers(int64_t roleId, bool adding) {
    if (free()) return std::nullopt;
    if (roleId == kAdminRoleId && !holdsAdmin()) return refused();
    // Taking accounts out of a role hands out no menus, so only the rule for role 1 applies.
    if (!adding) return std::nullopt;
    return grantsOnly(roles_.MenusOfRoles({roleId}));
}

std::optional<Answer> GrantCheck::RoleChange(int64_t roleId, const std::optional<std::vector<int64_t>>& newMenuIds,
                                             const std::string& newStatus) {
    if (free()) return std::nullopt;
    if (roleId == kAdminRoleId && !holdsAdmin()) return refused();
    const std::set<int64_t> current = roleId > 0 ? roles_.MenusOfRoles({roleId}) : std::set<int64_t>{};
    // Without a list the menus stay as they are. Menus left out of a given list are removed, which
    // is not checked.
    if (newMenuIds) {
        std::set<int64_t> added;
        for (int64_t m : *newMenuIds)
            if (!current.count(m)) added.insert(m);
        if (auto no = grantsOnly(added)) return no;
    }
    // Enabling a role hands its menus to its members.
    if (newStatus == "0" && roleId > 0 && roles_.GetRoleByRoleId(roleId).Status != "0") {
        std::set<int64_t> granted = current;
        // This is the full set the role will have, not just the additions. If a disabled role has
        // menus 5 and 6 and gets 6 and 7, both 6 and 7 are checked, though the test above looked
        // at 7 only.
        if (newMenuIds) granted = std::set<int64_t>(newMenuIds->begin(), newMenuIds->end());
        return grantsOnly(granted);
    }
    return std::nullopt;
}

// An edit that keeps an enabled menu's string, empties it or disables the menu grants nothing. The
// same string going from status "1" to "0" is a grant.
std::optional<Answer> GrantCheck::MenuChange(const std::string& storedPerms, const std::string& storedStatus,
                                             const std::string& newPerms, const std::string& newStatus) {
    if (free()) return std::nullopt;
    // Whoever holds the menu holds its string once it is enabled.
    const bool grants = newStatus == "0" && !newPerms.empty() && (newPerms != storedPerms || storedStatus != "0");
    if (grants && !UserService::UserHasPerms(callerId_, newPerms).value_or(false)) return refused();
    return std::nullopt;
}

}  // namespace corvex
