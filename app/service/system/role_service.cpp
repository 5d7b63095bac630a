/*
 * Keeps roles together with two link tables: sys_role_menu holds the menus granted to a role,
 * sys_user_role its members. GetRoleList and the role and member writes use the service's handle
 * DB_, each write in one transaction. The other database lookups and the two menu permission
 * helpers take the shared handle at each call and, without one, return an empty result or do
 * nothing. Some readers count only enabled roles (status "0") and others every linked role, so
 * check which kind a caller needs.
 */
#include "app/service/system/role_service.h"

#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/log_query.h"
#include "app/service/system/parse_ids.h"

namespace corvex {

namespace {

RoleListResponse toListRow(const SysRole& r) {
    RoleListResponse row;
    row.RoleId = r.RoleId;
    row.RoleName = r.RoleName;
    row.RoleSort = r.RoleSort;
    // Unset counts as false, and so does any number but 1.
    row.MenuCheckStrictly = r.MenuCheckStrictly.value_or(0) == 1;
    row.Status = r.Status;
    row.Remark = r.Remark;
    row.CreateTime = r.CreateTime;
    return row;
}

RoleDetailResponse toDetail(const SysRole& r) {
    RoleDetailResponse d;
    d.RoleId = r.RoleId;
    d.RoleName = r.RoleName;
    d.RoleSort = r.RoleSort;
    d.MenuCheckStrictly = r.MenuCheckStrictly.value_or(0) == 1;
    d.Status = r.Status;
    d.Remark = r.Remark;
    return d;
}

// Inserts one row per id as given and stops at the first failure. It runs inside the caller's
// transaction, so the returned error has to be passed on for the whole write to be undone.
Status insertGrants(Database& tx, int64_t roleId, const std::vector<int64_t>& menuIds) {
    for (int64_t menuId : menuIds) {
        SysRoleMenu grant{roleId, menuId};
        if (Status st = tx.Insert(grant); !st.ok()) return st;
    }
    return {};
}

// Ends in the WHERE clause, so a caller puts its SELECT list in front and binds the user id first,
// then the status. Columns carry their table name because role_id is in both tables.
const char* const kUserRolesJoin =
    "FROM sys_role JOIN sys_user_role ON sys_user_role.role_id = sys_role.role_id "
    "WHERE sys_user_role.user_id = ? AND sys_role.status = ?";

// Reads the links alone, without the role's status, so disabled roles are included. A failed query
// looks the same as a user without roles.
std::vector<int64_t> roleIdsOfUser(Database& db, int64_t userId) {
    std::vector<int64_t> ids;
    auto links = db.Find<SysUserRole>(Query("user_id = ?", {userId}));
    if (links)
        for (const auto& l : *links) ids.push_back(l.RoleId);
    return ids;
}

}  // namespace

// The corvex:: prefix is needed: inside the class the plain name means this method, which would
// call itself.
std::vector<int64_t> RoleService::parseIds(const std::string& text) { return corvex::parseIds(text); }

RolePage RoleService::GetRoleList(const RoleListRequest& req, bool isPage) {
    Conditions c;
    if (!req.RoleName.empty()) c.add("role_name LIKE ?", {"%" + req.RoleName + "%"});
    if (!req.Status.empty()) c.add("status = ?", {req.Status});
    if (!req.Remark.empty()) c.add("remark LIKE ?", {"%" + req.Remark + "%"});
    if (!req.CreateTimeBegin.empty() && !req.CreateTimeEnd.empty()) {
        std::string end = req.CreateTimeEnd;
        // Ten characters are a bare day without a time. Adding the nine of " 23:59:59" makes a
        // full 19-character time, so rows from later on the last day are still inside the range.
        if (end.size() == 10) end += " 23:59:59";
        c.add("create_time BETWEEN ? AND ?", {req.CreateTimeBegin, end});
    }
    RolePage page;
    bool counted = req.Selections.empty() || req.Selections == "all";
    if (!counted) {
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) c.add("role_id IN ?", {ids});
    }
    Query q(c.where, c.args);
    // The id settles ties between equal sorts, so a role does not move between pages from one call
    // to the next.
    q.Order("role_sort, role_id");
    if (counted) {
        // Counted with the filters but without the page limits, so Total covers all pages. For an
        // id list this is skipped and Total stays 0.
        page.Total = DB_->Count<SysRole>(c.where, c.args).value_or(0);
        if (isPage) q.Page(req.Page.PageNum, req.Page.PageSize);
    }
    auto rows = DB_->Find<SysRole>(q);
    if (rows)
        for (const auto& r : *rows) page.Rows.push_back(toListRow(r));
    return page;
}

Status RoleService::CreateRole(const SaveRole& role, const std::vector<int64_t>& menuIds) {
    return DB_->Transaction([&](Database& tx) -> Status {
        SysRole row;
        row.RoleName = role.RoleName;
        row.RoleSort = role.RoleSort;
        row.MenuCheckStrictly = role.MenuCheckStrictly;
        row.Status = role.Status;
        row.CreateBy = role.CreateBy;
        row.Remark = role.Remark;
        // The insert comes first because it fills in row.RoleId, which the deletes and grants
        // below need.
        if (Status st = tx.Insert(row); !st.ok()) return st;
        // Grants and links left behind for this id before it was given out go.
        if (auto r = tx.Delete<SysRoleMenu>("role_id = ?", {row.RoleId}); !r) return r.error();
        if (auto r = tx.Delete<SysUserRole>("role_id = ?", {row.RoleId}); !r) return r.error();
        return insertGrants(tx, row.RoleId, menuIds);
    });
}

Status RoleService::UpdateRole(const SaveRole& role, const std::optional<std::vector<int64_t>>& menuIds) {
    ColumnMap cols;
    // Empty text and a sort of 0 mean "not given", so this method cannot clear a remark or set the
    // sort to 0. MenuCheckStrictly is optional and can therefore be written as 0.
    if (!role.RoleName.empty()) cols.emplace_back("role_name", role.RoleName);
    if (role.RoleSort != 0) cols.emplace_back("role_sort", role.RoleSort);
    if (role.MenuCheckStrictly) cols.emplace_back("menu_check_strictly", *role.MenuCheckStrictly);
    if (!role.Status.empty()) cols.emplace_back("status", role.Status);
    if (!role.UpdateBy.empty()) cols.emplace_back("update_by", role.UpdateBy);
    if (!role.Remark.empty()) cols.emplace_back("remark", role.Remark);
    if (cols.empty()) return {};
    return DB_->Transaction([&](Database& tx) -> Status {
        auto updated = tx.Update<SysRole>(cols, "role_id = ?", {role.RoleId});
        if (!updated) return updated.error();
        // No grants wait for a role that does not exist.
        if (*updated == 0) return {};
        // No list keeps the grants as they are; a list that is present but empty goes on and
        // removes them all.
        if (!menuIds) return {};
        // The old grants go before the new ones are inserted, so a menu in both lists is not held
        // twice. The transaction keeps others from being left with a half-replaced set if an
        // insert fails.
        if (auto r = tx.Delete<SysRoleMenu>("role_id = ?", {role.RoleId}); !r) return r.error();
        return insertGrants(tx, role.RoleId, *menuIds);
    });
}

Status RoleService::DeleteRole(const std::vector<int64_t>& ids) {
    return DB_->Transaction([&](Database& tx) -> Status {
        if (auto r = tx.Delete<SysRole>("role_id IN ?", {ids}); !r) return r.error();
        return tx.Delete<SysRoleMenu>("role_id IN ?", {ids}).status();
    });
}

RoleDetailResponse RoleService::GetRoleByRoleId(int64_t id) {
    DB db = SharedDB();
    // A missing handle is turned into an error, so no database, a failed query and an unknown id
    // all end in the same zero record.
    auto r = db ? db->FindByKey<SysRole>(id) : Result<SysRole>(Error("no database"));
    return r ? toDetail(*r) : RoleDetailResponse{};
}

RoleDetailResponse RoleService::GetRoleByRoleName(const std::string& name) {
    DB db = SharedDB();
    auto r = db ? db->Last<SysRole>(Query("role_name = ?", {name})) : Result<SysRole>(Error("no database"));
    return r ? toDetail(*r) : RoleDetailResponse{};
}

Status RoleService::AuthUserSelectAll(int64_t roleId, const std::vector<int64_t>& userIds) {
    // Repeats must go before the count below, which counts users and not mentions: 4, 4, 9 are
    // three entries but two rows, and would be refused as a missing user.
    const std::vector<int64_t> ids = distinctIds(userIds);
    return DB_->Transaction([&](Database& tx) -> Status {
        auto known = tx.Count<SysUser>("user_id IN ?", {ids});
        if (!known) return known.error();
        if (*known != static_cast<int64_t>(ids.size())) return Error("用户不存在");
        for (int64_t userId : ids) {
            auto held = tx.Count<SysUserRole>("user_id = ? AND role_id = ?", {userId, roleId});
            if (!held) return held.error();
            // Users who already hold the role are passed over, so repeating the call adds no
            // second link.
            if (*held > 0) continue;
            SysUserRole link{userId, roleId};
            if (Status st = tx.Insert(link); !st.ok()) return st;
        }
        return {};
    });
}

Status RoleService::AuthUserDelete(int64_t roleId, const std::vector<int64_t>& userIds) {
    return DB_->Transaction([&](Database& tx) -> Status {
        return tx.Delete<SysUserRole>("role_id = ? AND user_id IN ?", {roleId, userIds}).status();
    });
}

std::vector<int64_t> RoleService::RoleIdsOfUser(int64_t userId) {
    DB db = SharedDB();
    return db ? roleIdsOfUser(*db, userId) : std::vector<int64_t>{};
}

std::set<int64_t> RoleService::MenusHeldBy(int64_t userId) {
    std::set<int64_t> out;
    DB db = SharedDB();
    if (!db) return out;
    // The status is bound before the user id here, since its placeholder stands in the first JOIN;
    // kUserRolesJoin has them the other way round.
    auto rows = db->QueryRows(
        "SELECT DISTINCT sys_role_menu.menu_id FROM sys_role_menu "
        "JOIN sys_role ON sys_role.role_id = sys_role_menu.role_id AND sys_role.status = ? "
        "JOIN sys_user_role ON sys_user_role.role_id = sys_role.role_id WHERE sys_user_role.user_id = ?",
        {"0", userId});
    if (rows)
        for (const auto& r : rows->values)
            if (const auto* id = std::get_if<int64_t>(&r[0])) out.insert(*id);
    return out;
}

// Does not look at the roles' status, unlike MenusHeldBy: grants of disabled roles count as well.
std::set<int64_t> RoleService::MenusOfRoles(const std::vector<int64_t>& roleIds) {
    std::set<int64_t> out;
    DB db = SharedDB();
    if (!db) return out;
    auto grants = db->Find<SysRoleMenu>(Query("role_id IN ?", {roleIds}));
    if (grants)
        for (const auto& g : *grants) out.insert(g.MenuId);
    return out;
}

std::vector<RoleListResponse> RoleService::GetRoleListByUserId(int64_t userId) {
    DB db = SharedDB();
    if (!db) return {};
    // Picks the same seven fields that toListRow fills for GetRoleList, so a field added to the
    // list row belongs in both places.
    auto rows = db->Select<RoleListResponse>(
        std::string("SELECT sys_role.role_id, sys_role.role_name, sys_role.role_sort, sys_role.menu_check_strictly, "
                    "sys_role.status, sys_role.remark, sys_role.create_time ") +
            kUserRolesJoin,
        {userId, "0"});
    return rows ? std::move(*rows) : std::vector<RoleListResponse>{};
}

std::vector<std::string> RoleService::GetRoleNamesByUserId(int64_t userId) {
    std::vector<std::string> names;
    for (const auto& r : GetRoleListByUserId(userId)) names.push_back(r.RoleName);
    return names;
}

std::vector<std::string> RoleService::GetRoleKeysByUserId(int64_t userId) {
    // Decided by the user id alone; the roles linked to the user play no part.
    return {userId == 1 ? "admin" : "common"};
}

void RoleService::RemoveMenuPermission(int64_t userId, int64_t menuId) {
    DB db = SharedDB();
    if (!db) return;
    std::vector<int64_t> roleIds = roleIdsOfUser(*db, userId);
    if (roleIds.empty()) return;
    // Grants belong to roles, not users, so everyone else holding one of these roles loses the
    // menu too.
    db->Delete<SysRoleMenu>("role_id IN ? AND menu_id = ?", {roleIds, menuId}).ok();
}

void RoleService::EnsureMenuPermission(int64_t userId, const std::string& menuName) {
    DB db = SharedDB();
    if (!db) return;
    // Matches the exact name and takes the first menu found; without one nothing is granted.
    auto menu = db->First<SysMenu>(Query("menu_name = ?", {menuName}));
    if (!menu) return;
    for (int64_t roleId : roleIdsOfUser(*db, userId)) {
        auto held = db->Count<SysRoleMenu>("role_id = ? AND menu_id = ?", {roleId, menu->MenuId});
        // A failed count is treated like a grant already held: the role is skipped rather than
        // risking a second row, and the loop goes on with the next one.
        if (!held || *held > 0) continue;
        SysRoleMenu grant{roleId, menu->MenuId};
        db->Insert(grant).ok();
    }
}

}  // namespace corvex
