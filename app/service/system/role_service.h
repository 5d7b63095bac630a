#pragma once
// Roles, their menu grants and the role side of the user–role links.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dto/system/role_dto.h"
#include "framework/dal/database.h"

namespace corvex {

struct RolePage {
    std::vector<RoleListResponse> Rows;
    int64_t Total = 0;
};

class RoleService {
public:
    explicit RoleService(DB db) : DB_(std::move(db)) {}

    // Ordered by sort, then id. selections "" or "all" counts and pages (when
    // isPage); an id list selects those roles, uncounted and unpaged.
    RolePage GetRoleList(const RoleListRequest& req, bool isPage);
    static std::vector<int64_t> parseIds(const std::string& text);

    // Each is one transaction on the service's handle.
    // The new role starts with exactly these grants and no members.
    Status CreateRole(const SaveRole& role, const std::vector<int64_t>& menuIds);
    // Writes the non-empty values only; menuIds, when given, replace the
    // grants. A missing role changes nothing.
    Status UpdateRole(const SaveRole& role, const std::optional<std::vector<int64_t>>& menuIds);
    // Removes the roles and their grants; member links stay.
    Status DeleteRole(const std::vector<int64_t>& ids);

    // The zero record when there is none.
    RoleDetailResponse GetRoleByRoleId(int64_t id);
    // The last role by key with exactly that name, or the zero record.
    RoleDetailResponse GetRoleByRoleName(const std::string& name);

    // Links the users who do not hold the role yet; a missing user is refused
    // ("用户不存在") and nothing changes.
    Status AuthUserSelectAll(int64_t roleId, const std::vector<int64_t>& userIds);
    Status AuthUserDelete(int64_t roleId, const std::vector<int64_t>& userIds);

    // The user's enabled roles.
    std::vector<RoleListResponse> GetRoleListByUserId(int64_t userId);
    std::vector<std::string> GetRoleNamesByUserId(int64_t userId);
    std::vector<std::string> GetRoleKeysByUserId(int64_t userId);

    // What the checks of grants read: the roles linked to a user (enabled or
    // not), and the menus granted to a user's enabled roles or to given roles.
    std::vector<int64_t> RoleIdsOfUser(int64_t userId);
    std::set<int64_t> MenusHeldBy(int64_t userId);
    std::set<int64_t> MenusOfRoles(const std::vector<int64_t>& roleIds);

    // Takes menuId from every role the user holds; failures are ignored.
    void RemoveMenuPermission(int64_t userId, int64_t menuId);
    // Grants the menu of that name to every role the user holds that lacks it.
    void EnsureMenuPermission(int64_t userId, const std::string& menuName);

    DB DB_;
};

}  // namespace corvex
