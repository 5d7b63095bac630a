// /system/role: the role list and export, create, edit, status, delete, and
// the members of a role.
#include <algorithm>

#include "app/api/permission.h"
#include "app/api/system.h"
#include "app/dto/system/role_dto.h"
#include "app/dto/system/user_dto.h"
#include "app/service/system/export_support.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/role_service.h"
#include "app/service/system/user_service.h"
#include "common/utils/text_limits.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// The decode status is dropped, so the handlers below check the fields they depend on, such as an
// empty role name or a role that is not found.
template <typename Request>
Request decodeRequest(const std::string& body) {
    Request req;
    DecodeBody(body, req).ok();  // unreadable fields stay empty; the routes act on what they have
    return req;
}

Answer statusAnswer(const Status& st) { return st.ok() ? success() : errorMsg(st.message()); }

// Only user 1 itself may change what user 1 holds.
bool touchesSuperUser(const std::vector<int64_t>& userIds) {
    // For a caller other than user 1, a list such as {4, 1} is refused as a whole because it
    // contains 1. User 1 passes with any list.
    return GetCurrentUserId() != 1 && std::find(userIds.begin(), userIds.end(), 1) != userIds.end();
}
const char* const kSuperUserRefused = "不允许修改超级用户账号【admin】";

// The ids of a role delete: one whole number, or a comma list of them.
std::vector<int64_t> roleIdsOf(const std::string& segment) {
    // "7" gives {7}, "7,8" goes through parseIds, and "abc" gives an empty list, which the delete
    // refuses.
    if (auto id = parseInteger(segment)) return {*id};
    if (segment.find(',') != std::string::npos) return parseIds(segment);
    return {};
}

// The texts of a role that its export writes.
template <typename Request>
Status roleTextsFit(const Request& req) {
    // A template because the create and update requests are separate types that both carry
    // RoleName and Remark. Each text is paired with the caption that names it.
    return CheckCellText({{"角色名称", req.RoleName}, {"备注", req.Remark}});
}

// Wording for the operation log only; the export writes its own word for an active role. A status
// other than "0" or "1" is logged as unknown rather than refused here.
std::string statusWord(const std::string& status) {
    if (status == "0") return "启用";
    if (status == "1") return "停用";
    return "未知";
}

Answer handleRoleList(SystemAPI& api, const std::string& body) {
    RolePage page = api.roleService->GetRoleList(decodeRequest<RoleListRequest>(body), true);
    // Cleared on every row, so the list never passes on a value the service may have set.
    for (auto& r : page.Rows) r.Flag = false;
    return successPage(ToJson(page.Rows), page.Total);
}

Answer handleRoleExport(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<RoleListRequest>(body);
    // The list passes true; here the flag is true only when the request selects no particular
    // roles.
    RolePage page = api.roleService->GetRoleList(req, req.Selections.empty());
    std::vector<RoleExportResponse> rows;
    // Only the status "1" is written as disabled; any other value, an empty one included, is
    // written as normal.
    for (const auto& r : page.Rows)
        rows.push_back({r.RoleId, r.RoleName, r.RoleSort, r.Status == "1" ? "停用" : "正常", r.Remark,
                        ExportTimeText(r.CreateTime)});
    auto bytes = ExportRecords(MillisFileName("role_"), rows);
    if (!bytes) return errorMsg("导出失败: " + bytes.message());
    // The file's bytes are sent as Base64 text inside the answer.
    return Response::NewSuccess().SetMsg("操作成功").SetData(EncodeBase64(*bytes)).ToMap();
}

Answer handleRoleDetail(SystemAPI& api, const std::string& segment) {
    auto id = parseInteger(segment);
    if (!id) return errorMsg("");
    RoleDetailResponse role = api.roleService->GetRoleByRoleId(*id);
    // The lookup returns a role by value, and a RoleId of 0 in it means that none was found. The
    // other handlers test for a missing role in the same way.
    if (role.RoleId == 0) return errorMsg("角色不存在");
    return successData(ToJson(role));
}

// Runs its checks from the request outwards: name, text limits, duplicate name, then the caller's
// right to grant. Nothing is stored until all of them pass. A missing name and a duplicate name
// are also logged as failed attempts.
Answer handleRoleCreate(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<CreateRoleRequest>(body);
    if (req.RoleName.empty()) {
        api.operlog->Log("新增角色[参数错误]", kBusinessInsert, false);
        return errorMsg("角色名称不能为空");
    }
    if (Status fits = roleTextsFit(req); !fits) return errorMsg(fits.message());
    // For a new role any match is a conflict, since it has no id of its own yet.
    if (api.roleService->GetRoleByRoleName(req.RoleName).RoleId != 0) {
        api.operlog->Log("新增角色[" + req.RoleName + "]失败，该角色名称已经存在！", kBusinessInsert, false);
        return errorMsg("新增角色" + req.RoleName + "失败，该角色名称已经存在！");
    }
    // The id 0 stands for a role that does not exist yet. The menus and status are checked before
    // the write, so a refused grant leaves no role behind.
    if (auto refused = GrantCheck(*api.roleService).RoleChange(0, req.MenuIds, req.Status)) return *refused;
    SaveRole role;
    role.RoleName = req.RoleName;
    role.RoleSort = req.RoleSort;
    // The flag is stored as a number, 1 or 0.
    role.MenuCheckStrictly = req.MenuCheckStrictly ? 1 : 0;
    role.Status = req.Status;
    role.CreateBy = GetCurrentUserName();
    role.Remark = req.Remark;
    // A request that sends no menus creates the role with an empty list. The update differs: it
    // passes the missing list on as missing.
    Status st = api.roleService->CreateRole(role, req.MenuIds.value_or(std::vector<int64_t>{}));
    api.operlog->Log("新增角色[" + req.RoleName + "]", kBusinessInsert, st.ok());
    return statusAnswer(st);
}

Answer handleRoleUpdate(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<UpdateRoleRequest>(body);
    if (req.RoleName.empty()) return errorMsg("角色名称不能为空");
    if (Status fits = roleTextsFit(req); !fits) return errorMsg(fits.message());
    RoleDetailResponse sameName = api.roleService->GetRoleByRoleName(req.RoleName);
    // A role that keeps its name finds itself: with role 5 saved under its own name, both ids are
    // 5 and the update goes on. Role 7 taking that name finds 5 and is refused.
    if (sameName.RoleId != 0 && sameName.RoleId != req.RoleId) {
        api.operlog->Log("角色修改[" + req.RoleName + "]失败，该角色名已经存在！", kBusinessUpdate, false);
        return errorMsg("修改成角色 " + req.RoleName + " 失败，该角色名已经存在！");
    }
    // The check receives the optional menu list as it was sent, so it judges the same change that
    // UpdateRole is given below.
    if (auto refused = GrantCheck(*api.roleService).RoleChange(req.RoleId, req.MenuIds, req.Status)) return *refused;
    SaveRole role;
    role.RoleId = req.RoleId;
    role.RoleName = req.RoleName;
    role.RoleSort = req.RoleSort;
    role.MenuCheckStrictly = req.MenuCheckStrictly ? 1 : 0;
    role.Status = req.Status;
    role.UpdateBy = GetCurrentUserName();
    role.Remark = req.Remark;
    // MenuIds stays optional here, which lets the service tell "no menus sent" from "an empty set
    // of menus". Replacing a missing list with an empty one would erase that difference.
    Status st = api.roleService->UpdateRole(role, req.MenuIds);
    api.operlog->Log("角色修改[" + req.RoleName + "]", kBusinessUpdate, st.ok());
    return statusAnswer(st);
}

// Takes only RoleId and Status from the body, though the request type is that of a full update; a
// name or menus sent along are ignored.
Answer handleRoleChangeStatus(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<UpdateRoleRequest>(body);
    // Proves that the role exists and supplies the name for the log entry, since the body need not
    // carry one.
    RoleDetailResponse stored = api.roleService->GetRoleByRoleId(req.RoleId);
    if (stored.RoleId == 0) return errorMsg("角色不存在");
    if (auto refused = GrantCheck(*api.roleService).RoleChange(req.RoleId, std::nullopt, req.Status)) return *refused;
    // Only the id, the status and the updating user are filled in; the other fields keep their
    // defaults.
    SaveRole role;
    role.RoleId = req.RoleId;
    role.Status = req.Status;
    role.UpdateBy = GetCurrentUserName();
    Status st = api.roleService->UpdateRole(role, std::nullopt);
    api.operlog->Log("设置角色[" + stored.RoleName + "]的角色状态为：" + statusWord(req.Status), kBusinessUpdate, st.ok());
    return statusAnswer(st);
}

// Refuses the whole request when role 1 is among the ids, so "1,5" does not delete role 5 either.
Answer handleRoleDeleteByIds(SystemAPI& api, const std::string& segment) {
    std::vector<int64_t> ids = roleIdsOf(segment);
    if (ids.empty()) return errorMsg("");
    // Role 1 stays for everyone: data clearing relies on it.
    if (std::find(ids.begin(), ids.end(), 1) != ids.end())
        return errorMsg("选中的角色名称【超级管理员】为系统默认，不能被删除！");
    std::string names;
    // The names are collected before the delete, while the roles can still be looked up. An id
    // without a role is skipped: for 4, 99 and 6 with no role 99, the log names the two that
    // exist.
    for (int64_t id : ids) {
        RoleDetailResponse role = api.roleService->GetRoleByRoleId(id);
        if (role.RoleId == 0) continue;
        if (!names.empty()) names += ", ";
        names += role.RoleName;
    }
    // The full id list is passed on, including ids for which no role was found.
    Status st = api.roleService->DeleteRole(ids);
    api.operlog->Log("删除角色[" + names + "]", kBusinessDelete, st.ok());
    return statusAnswer(st);
}

// The two member lists differ only in the allocated flag. A failed query gives an empty page with
// a total of 0.
Answer roleMemberList(SystemAPI& api, const std::string& body, bool allocated) {
    auto req = decodeRequest<RoleAuthUserAllocatedListRequest>(body);
    auto page = api.userService->GetUserListByRoleId(req, allocated);
    if (!page) return successPage(Json::array(), 0);
    return successPage(ToJson(page->rows), page->total);
}

Answer handleRoleAuthUserAllocatedList(SystemAPI& api, const std::string& body) {
    return roleMemberList(api, body, true);
}

// Users holding no role at all, whatever the role asked about.
Answer handleRoleAuthUserUnallocatedList(SystemAPI& api, const std::string& body) {
    return roleMemberList(api, body, false);
}

// Gives a role to several users. The ids are read first, then user 1 is guarded, then the role
// must exist, and the grant check comes last before the write.
Answer handleRoleAuthUserSelectAll(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<RoleAuthUserSelectAllRequest>(body);
    // The ids arrive as one comma-separated text such as "3,4". A parse failure ends the request
    // with the parser's message, so no user is assigned from a list that was only partly readable.
    auto ids = parseStringToIntSlice(req.UserIds, ',');
    if (!ids) return errorMsg(ids.message());
    if (touchesSuperUser(*ids)) return errorMsg(kSuperUserRefused);
    // Needed for the name in the log entry as well as for the existence test.
    RoleDetailResponse role = api.roleService->GetRoleByRoleId(req.RoleId);
    if (role.RoleId == 0) return errorMsg("角色不存在");
    // The flag is true for adding members; both cancel handlers pass false.
    if (auto refused = GrantCheck(*api.roleService).RoleMembers(req.RoleId, true)) return *refused;
    Status st = api.roleService->AuthUserSelectAll(req.RoleId, *ids);
    api.operlog->Log("给角色[" + role.RoleName + "]分配用户", kBusinessGrant, st.ok());
    return statusAnswer(st);
}

// The single user is wrapped in a list, so this handler shares the user 1 guard and the
// AuthUserDelete call with the cancel of several users.
Answer handleRoleAuthUserCancel(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<RoleAuthUserCancelRequest>(body);
    if (touchesSuperUser({req.UserId})) return errorMsg(kSuperUserRefused);
    RoleDetailResponse role = api.roleService->GetRoleByRoleId(req.RoleId);
    if (role.RoleId == 0) return errorMsg("角色不存在");
    // Asked before the delete, so a refusal leaves the membership as it was.
    if (auto refused = GrantCheck(*api.roleService).RoleMembers(req.RoleId, false)) return *refused;
    Status st = api.roleService->AuthUserDelete(req.RoleId, {req.UserId});
    api.operlog->Log("给角色[" + role.RoleName + "]取消授权", kBusinessGrant, st.ok());
    return statusAnswer(st);
}

// Despite its name it removes only the users listed in UserIds, not every member of the role.
Answer handleRoleAuthUserCancelAll(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<RoleAuthUserCancelAllRequest>(body);
    auto ids = parseStringToIntSlice(req.UserIds, ',');
    if (!ids) return errorMsg(ids.message());
    // One protected id refuses the whole list; the other users in it are not removed either.
    if (touchesSuperUser(*ids)) return errorMsg(kSuperUserRefused);
    RoleDetailResponse role = api.roleService->GetRoleByRoleId(req.RoleId);
    if (role.RoleId == 0) return errorMsg("角色不存在");
    if (auto refused = GrantCheck(*api.roleService).RoleMembers(req.RoleId, false)) return *refused;
    Status st = api.roleService->AuthUserDelete(req.RoleId, *ids);
    // The log entry names the role but not the users, and has the same text as the cancel of a
    // single user.
    api.operlog->Log("给角色[" + role.RoleName + "]取消授权", kBusinessGrant, st.ok());
    return statusAnswer(st);
}

}  // namespace

Answer SystemAPI::handleRole(const std::string& method, const Segments& rest, const std::string& body) {
    // Only the first segment counts, and the second under authUser.
    Segments head = rest;
    // {"authUser", "cancel", "x"} keeps two segments and {"list", "x"} keeps one. The min prevents
    // a lone "authUser" from gaining an empty second segment.
    if (!head.empty()) head.resize(head[0] == "authUser" ? std::min<size_t>(2, head.size()) : 1);
    // A trailing "/" creates and updates like none.
    if (head.size() == 1 && head[0].empty() && (method == "POST" || method == "PUT")) head.clear();

    // The third field is the permission of the route. The lists and the detail leave it empty,
    // while the export and the routes that change something name one. The lambdas hold references
    // to this call's variables, so the table must stay local.
    const std::vector<Route> routes = {
        {"*", "list", "", [&](const RouteCall& c) { return handleRoleList(*this, c.body); }},
        {"*", "export", "system:role:export", [&](const RouteCall& c) { return handleRoleExport(*this, c.body); }},
        {"*", "changeStatus", "system:role:edit", [&](const RouteCall& c) { return handleRoleChangeStatus(*this, c.body); }},
        {"*", "authUser/allocatedList", "", [&](const RouteCall& c) { return handleRoleAuthUserAllocatedList(*this, c.body); }},
        {"*", "authUser/unallocatedList", "", [&](const RouteCall& c) { return handleRoleAuthUserUnallocatedList(*this, c.body); }},
        {"*", "authUser/selectAll", "system:role:user",
         [&](const RouteCall& c) { return handleRoleAuthUserSelectAll(*this, c.body); }},
        {"*", "authUser/cancel", "system:role:user", [&](const RouteCall& c) { return handleRoleAuthUserCancel(*this, c.body); }},
        {"*", "authUser/cancelAll", "system:role:user",
         [&](const RouteCall& c) { return handleRoleAuthUserCancelAll(*this, c.body); }},
        {"POST", "", "system:role:add", [&](const RouteCall& c) { return handleRoleCreate(*this, c.body); }},
        {"PUT", "", "system:role:edit", [&](const RouteCall& c) { return handleRoleUpdate(*this, c.body); }},
        {"GET", "{id}", "", [&](const RouteCall& c) { return handleRoleDetail(*this, c.vars[0]); }},
        {"DELETE", "{ids}", "system:role:remove", [&](const RouteCall& c) { return handleRoleDeleteByIds(*this, c.vars[0]); }},
    };
    // No value means that no row gave an answer, and the caller gets the empty error text.
    if (auto answer = DispatchRoutes(routes, method, head, body)) return std::move(*answer);
    return errorMsg("");
}

}  // namespace corvex
