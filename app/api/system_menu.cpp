// /system/menu: the menu list, the pickers' trees, and the menu writes.
#include <algorithm>

#include "app/api/permission.h"
#include "app/api/system.h"
#include "app/dto/system/menu_dto.h"
#include "app/service/system/menu_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/tree.h"

namespace corvex {

namespace {

// The decode status is dropped, so a handler that needs a particular field has to check that field
// itself.
template <typename Request>
Request decodeRequest(const std::string& body) {
    Request req;
    DecodeBody(body, req).ok();  // unreadable fields stay empty; the routes act on what they have
    return req;
}

Answer statusAnswer(const Status& st) { return st.ok() ? success() : errorMsg(st.message()); }

Answer handleMenuList(SystemAPI& api, const std::string& body) {
    return successData(ToJson(api.menuService->GetMenuList(decodeRequest<MenuListRequest>(body))));
}

// Shared by the plain picker and the role picker, so both show the same tree. TreeToJson is given
// ChildrenOf to reach the children of a node.
Json menuTree(SystemAPI& api) { return TreeToJson(api.menuService->MenuSelect(), &SeleteTree::ChildrenOf); }

Answer handleMenuTreeselect(SystemAPI& api) { return successData(menuTree(api)); }

Answer handleRoleMenuTreeselect(SystemAPI& api, const std::string& segment) {
    // A segment that is not an integer becomes role 0, so the picker still gets its tree, with
    // whatever ids the service returns for role 0.
    int64_t roleId = parseInteger(segment).value_or(0);
    Json ids = Json::array();
    for (int64_t id : api.menuService->GetMenuIdsByRoleId(roleId)) ids.push_back(id);
    // Both keys first: an object that grows after a deep tree went in would copy the tree.
    Json data = {{"menus", nullptr}, {"checkedKeys", std::move(ids)}};
    // The key already exists, so this only replaces its null value and the tree is moved in.
    data["menus"] = menuTree(api);
    // Moved for the same reason: passing data by copy would duplicate the whole tree.
    return successData(std::move(data));
}

Answer handleMenuDetail(SystemAPI& api, int64_t id) { return successData(ToJson(api.menuService->GetMenuByMenuId(id))); }

Answer handleMenuCreate(SystemAPI& api, const std::string& body) {
    return statusAnswer(api.menuService->CreateMenu(decodeRequest<SaveMenu>(body)));
}

// The path's id, when there is one, names the menu whatever the body says.
Answer handleMenuUpdate(SystemAPI& api, const std::string& body, std::optional<int64_t> pathId) {
    auto menu = decodeRequest<SaveMenu>(body);
    // A PUT to menu 7 whose body says 9 changes menu 7. The id must be settled before the lookup
    // below, or the check would compare against the wrong menu.
    if (pathId) menu.MenuId = *pathId;
    // Read before the write, because the check needs the permission and status as they are now
    // next to those requested.
    MenuDetailResponse stored = api.menuService->GetMenuByMenuId(menu.MenuId);
    // A value here is the refusal to send back, and it ends the request before anything is stored.
    if (auto refused = GrantCheck(*api.roleService).MenuChange(stored.Perms, stored.Status, menu.Perms, menu.Status))
        return *refused;
    return statusAnswer(api.menuService->UpdateMenu(menu));
}

Answer handleMenuDelete(SystemAPI& api, int64_t id) { return statusAnswer(api.menuService->DeleteMenu(id)); }

}  // namespace

Answer SystemAPI::handleMenu(const std::string& method, const Segments& rest, const std::string& body) {
    // Only the first segment counts, and the second under roleMenuTreeselect.
    Segments head = rest;
    // {"list", "x"} becomes {"list"}, while {"roleMenuTreeselect", "5", "x"} keeps two segments.
    // The min stops resize from adding an empty segment when the role id is absent.
    if (!head.empty()) head.resize(head[0] == "roleMenuTreeselect" ? std::min<size_t>(2, head.size()) : 1);
    // Wraps an action that takes an id so that the segment is parsed in one place. The action is
    // copied into the returned lambda, since the parameter is gone once withId returns; a segment
    // that is not an integer never reaches the action.
    auto withId = [](auto action) {
        return [action](const RouteCall& c) {
            auto id = parseInteger(c.vars[0]);
            return id ? action(*id) : errorMsg("");
        };
    };
    // The two PUT rows share one handler: without an id in the path, nullopt leaves the body's
    // MenuId in force. The {id} actions receive only the id, so the update there takes the body
    // from the enclosing function.
    const std::vector<Route> routes = {
        {"POST", "", "system:menu:add", [&](const RouteCall& c) { return handleMenuCreate(*this, c.body); }},
        {"PUT", "", "system:menu:edit", [&](const RouteCall& c) { return handleMenuUpdate(*this, c.body, std::nullopt); }},
        {"*", "list", "", [&](const RouteCall& c) { return handleMenuList(*this, c.body); }},
        {"*", "treeselect", "", [&](const RouteCall&) { return handleMenuTreeselect(*this); }},
        {"*", "roleMenuTreeselect/{roleId}", "",
         [&](const RouteCall& c) { return handleRoleMenuTreeselect(*this, c.vars[0]); }},
        {"GET", "{id}", "", withId([&](int64_t id) { return handleMenuDetail(*this, id); })},
        {"PUT", "{id}", "system:menu:edit", withId([&](int64_t id) { return handleMenuUpdate(*this, body, id); })},
        {"DELETE", "{id}", "system:menu:remove", withId([&](int64_t id) { return handleMenuDelete(*this, id); })},
    };
    // No value means that no row answered, which leads to the empty error text.
    if (auto answer = DispatchRoutes(routes, method, head, body)) return std::move(*answer);
    return errorMsg("");
}

}  // namespace corvex
