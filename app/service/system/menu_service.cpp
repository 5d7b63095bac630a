/*
 * Stores menu rows and shapes them for their users. For the page's router, GetMenuMCListByUserId
 * reads the directories and screens a user may see, MenusToTree nests them, and BuildRouterMenus
 * turns the nested rows into router records, with the GetRoute, GetComponent and Is methods
 * deciding each record's name, path and component. The service keeps no state: each database call
 * takes the shared handle anew. Without an open database reads come back empty, whereas create,
 * update and delete return an error.
 */
#include "app/service/system/menu_service.h"

#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "common/utils/tree.h"
#include "framework/dal/database.h"

namespace corvex {

namespace {

// Menu 102 is kept out of every user's reach.
constexpr int64_t kHiddenMenuId = 102;

const char* const kMenuColumns =
    "sys_menu.menu_id, sys_menu.menu_name, sys_menu.parent_id, sys_menu.order_num, sys_menu.path, "
    "sys_menu.component, sys_menu.query, sys_menu.route_name, sys_menu.is_frame, sys_menu.is_cache, "
    "sys_menu.menu_type, sys_menu.visible, sys_menu.perms, sys_menu.icon, sys_menu.status, sys_menu.create_time";

// No open database, a failed query and no matching rows all come back as an empty vector, so
// callers cannot tell them apart.
template <typename T>
std::vector<T> selectOrEmpty(const std::string& sql, const SqlArgs& args) {
    DB db = SharedDB();
    if (!db) return {};
    auto rows = db->Select<T>(sql, args);
    return rows ? std::move(*rows) : std::vector<T>{};
}

MenuDetailResponse toDetail(const MenuListResponse& m) {
    MenuDetailResponse d;
    d.MenuId = m.MenuId;
    d.MenuName = m.MenuName;
    d.ParentId = m.ParentId;
    d.OrderNum = m.OrderNum;
    d.Path = m.Path;
    d.Component = m.Component;
    d.Query = m.Query;
    d.RouteName = m.RouteName;
    d.IsFrame = m.IsFrame;
    d.IsCache = m.IsCache;
    d.MenuType = m.MenuType;
    d.Visible = m.Visible;
    d.Perms = m.Perms;
    d.Icon = m.Icon;
    d.Status = m.Status;
    return d;
}

// where goes into the statement as it is, so it must be fixed text with its values in args. If
// several rows match, the highest menu_id wins; without a match the caller gets a default record.
MenuDetailResponse firstDetail(const std::string& where, const SqlArgs& args) {
    auto rows = selectOrEmpty<MenuListResponse>(
        std::string("SELECT ") + kMenuColumns + " FROM sys_menu WHERE " + where + " ORDER BY menu_id DESC LIMIT 1", args);
    return rows.empty() ? MenuDetailResponse{} : toDetail(rows.front());
}

// Each search resumes after the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: it would match at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

MenuMetaTreeResponse baseRecord(const MenuListResponse& m) {
    MenuMetaTreeResponse r;
    r.Name = MenuService::GetRouteName(m);
    r.Path = MenuService::GetRoutePath(m);
    r.Component = MenuService::GetComponent(m);
    // The column works in reverse: a visible of "1" hides the entry.
    r.Hidden = m.Visible == "1";
    r.Meta = {m.MenuName, m.Icon, "", m.IsCache == 1};
    return r;
}

// Each column listed here is overwritten by an update, so m must carry the whole menu, not just
// the changed fields. An absent IsFrame or IsCache becomes NULL. create_by is left out and keeps
// its stored value.
ColumnMap menuColumns(const SaveMenu& m) {
    auto optional = [](const std::optional<int64_t>& v) { return v ? SqlArg(*v) : SqlArg(nullptr); };
    return {
        {"menu_name", m.MenuName},   {"parent_id", m.ParentId},   {"order_num", m.OrderNum},
        {"path", m.Path},            {"component", m.Component}, {"query", m.Query},
        {"route_name", m.RouteName}, {"is_frame", optional(m.IsFrame)}, {"is_cache", optional(m.IsCache)},
        {"menu_type", m.MenuType},   {"visible", m.Visible},     {"perms", m.Perms},
        {"icon", m.Icon},            {"status", m.Status},       {"update_by", m.UpdateBy},
        {"remark", m.Remark},
    };
}

}  // namespace

std::vector<std::string> MenuService::GetPermsByUserId(int64_t userId) {
    // User 1 gets one wildcard entry without a query, so the result does not depend on roles or on
    // the database.
    if (userId == 1) return {"*:*:*"};
    struct PermRow {
        std::string Perms;
        static const RecordDef& Def() {
            static const RecordDef def = RecordBuilder<PermRow>("", "PermRow").REC_FIELD(PermRow, Perms).build();
            return def;
        }
    };
    std::vector<std::string> perms;
    // The inner joins keep enabled menus reached through an enabled role of this user. A menu
    // granted by two such roles gives its perms twice.
    for (const auto& row : selectOrEmpty<PermRow>(
             "SELECT sys_menu.perms FROM sys_menu "
             "JOIN sys_role_menu ON sys_role_menu.menu_id = sys_menu.menu_id "
             "JOIN sys_role ON sys_role.role_id = sys_role_menu.role_id AND sys_role.status = ? "
             "JOIN sys_user_role ON sys_user_role.role_id = sys_role.role_id AND sys_user_role.user_id = ? "
             "WHERE sys_menu.status = ?",
             {"0", userId, "0"}))
        perms.push_back(row.Perms);
    return perms;
}

std::vector<MenuListResponse> MenuService::GetMenuMCListByUserId(int64_t userId) {
    // DISTINCT is needed because a menu granted by two roles is joined twice. The joins are LEFT
    // so that menus without a grant remain for user 1; the conditions added below for higher ids
    // remove those rows, whose role columns are NULL.
    std::string sql = std::string("SELECT DISTINCT ") + kMenuColumns +
                      " FROM sys_menu"
                      " LEFT JOIN sys_role_menu ON sys_role_menu.menu_id = sys_menu.menu_id"
                      " LEFT JOIN sys_role ON sys_role.role_id = sys_role_menu.role_id"
                      " LEFT JOIN sys_user_role ON sys_user_role.role_id = sys_role.role_id"
                      " WHERE sys_menu.status = ? AND sys_menu.menu_type IN ?";
    SqlArgs args = {"0", std::vector<std::string>{"M", "C"}};
    // User 1 sees every enabled directory and screen, granted or not.
    if (userId > 1) {
        sql += " AND sys_user_role.user_id = ? AND sys_role.status = ?";
        args.push_back(userId);
        args.push_back("0");
    }
    sql += " ORDER BY sys_menu.parent_id, sys_menu.order_num";
    std::vector<MenuListResponse> out;
    // The hidden menu is dropped after the query, and so for user 1 as well.
    for (auto& m : selectOrEmpty<MenuListResponse>(sql, args))
        if (m.MenuId != kHiddenMenuId) out.push_back(std::move(m));
    return out;
}

std::vector<MenuListTreeResponse> MenuService::MenusToTree(const std::vector<MenuListResponse>& rows,
                                                           int64_t parentId) {
    std::vector<MenuListTreeResponse> flat(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) flat[i].Menu = rows[i];
    return NestTree(
        std::move(flat), parentId, [](const MenuListTreeResponse& n) { return n.Menu.MenuId; },
        [](const MenuListTreeResponse& n) { return n.Menu.ParentId; }, &MenuListTreeResponse::ChildrenOf);
}

namespace {

// The router record of one menu; a directory with children gets its own
// children from the caller.
MenuMetaTreeResponse routerRecord(const MenuListResponse& m, bool directoryWithChildren) {
    MenuMetaTreeResponse r = baseRecord(m);
    if (directoryWithChildren) {
        r.AlwaysShow = true;
        r.Redirect = "noRedirect";
    } else if (MenuService::IsMenuFrame(m)) {
        // A top-level screen is wrapped: the outer record has an empty name, path "/" and
        // component "Layout", and its one child made here carries the real name, path and
        // component.
        MenuMetaTreeResponse child;
        child.Name = MenuService::GetRouteNameOrDefault(m.RouteName, m.Path);
        child.Path = m.Path;
        child.Component = m.Component;
        child.Meta = {m.MenuName, m.Icon, "", m.IsCache == 1};
        child.Query = m.Query;
        r.Children.emplace();
        r.Children->push_back(std::move(child));
    } else if (m.ParentId == 0 && MenuService::IsInnerLink(m)) {
        // Rows of type "C" do not get here, since the IsMenuFrame branch has taken them. For a
        // top-level directory GetRoutePath has put "/" before the whole address, so the path is
        // set anew; the child gets the address as plain segments and keeps the original in its
        // Meta.
        r.Meta = {m.MenuName, m.Icon, "", false};
        r.Path = "/";
        MenuMetaTreeResponse child;
        child.Path = MenuService::InnerLinkReplacePach(m.Path);
        child.Component = "InnerLink";
        child.Name = MenuService::GetRouteNameOrDefault(m.RouteName, m.Path);
        child.Meta = {m.MenuName, m.Icon, m.Path, false};
        r.Children.emplace();
        r.Children->push_back(std::move(child));
    } else if (m.ParentId != 0 && MenuService::IsInnerLink(m)) {
        // An embedded address below the top level: the frame needs its address.
        r.Meta.Link = m.Path;
    }
    return r;
}

}  // namespace

// Depth first with a stack of its own: a directory's record is made once its
// children's are.
std::vector<MenuMetaTreeResponse> MenuService::BuildRouterMenus(const std::vector<MenuListTreeResponse>& tree) {
    // One list being worked through: next is the node in hand and records holds what is built so
    // far. nodes points into tree, which must stay unchanged during the loop.
    struct Level {
        const std::vector<MenuListTreeResponse>* nodes;
        size_t next = 0;
        std::vector<MenuMetaTreeResponse> records;
    };
    std::vector<Level> levels;
    levels.push_back({&tree});
    while (true) {
        // This reference holds for one pass at most: pushing or popping a level can invalidate it,
        // so the code then starts a new pass or takes a fresh reference.
        Level& top = levels.back();
        if (top.next == top.nodes->size()) {
            // The records are moved out before the pop destroys their level. An empty tree ends
            // here on the first pass.
            std::vector<MenuMetaTreeResponse> records = std::move(top.records);
            levels.pop_back();
            if (levels.empty()) return records;
            Level& parent = levels.back();
            // parent.next still names the directory whose children were pushed, and moves on only
            // once its record is stored. For a directory A with x and y, followed by a screen B,
            // records are made in the order x, y, A, B.
            MenuMetaTreeResponse r = routerRecord((*parent.nodes)[parent.next].Menu, true);
            r.Children = std::move(records);
            parent.records.push_back(std::move(r));
            ++parent.next;
            continue;
        }
        const MenuListTreeResponse& node = (*top.nodes)[top.next];
        // Children under a row of another type are not visited. A directory without children is
        // built like a leaf, without AlwaysShow.
        if (!node.Children.empty() && node.Menu.MenuType == "M") {
            levels.push_back({&node.Children});
            continue;
        }
        top.records.push_back(routerRecord(node.Menu, false));
        ++top.next;
    }
}

std::string MenuService::GetRouteName(const MenuListResponse& menu) {
    if (IsMenuFrame(menu)) return "";
    return GetRouteNameOrDefault(menu.RouteName, menu.Path);
}

std::string MenuService::GetRouteNameOrDefault(const std::string& name, const std::string& path) {
    std::string out = name.empty() ? path : name;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::string MenuService::GetRoutePath(const MenuListResponse& menu) {
    // A top-level directory "system" becomes "/system", while one further down keeps "system".
    if (menu.ParentId == 0 && menu.MenuType == "M" && menu.IsFrame == 1) return "/" + menu.Path;
    if (IsMenuFrame(menu)) return "/";
    // An embedded address below the top level becomes a route path of plain segments.
    if (menu.ParentId != 0 && IsInnerLink(menu)) return InnerLinkReplacePach(menu.Path);
    return menu.Path;
}

std::string MenuService::GetComponent(const MenuListResponse& menu) {
    // A menu frame gets "Layout" even when it names a component, because routerRecord hands that
    // component to the child. The inner-link test must stay ahead of the parent-view test, as a
    // nested directory with an http path passes both.
    if (!menu.Component.empty() && !IsMenuFrame(menu)) return menu.Component;
    if (menu.Component.empty() && menu.ParentId != 0 && IsInnerLink(menu)) return "InnerLink";
    if (menu.Component.empty() && IsParentView(menu)) return "ParentView";
    return "Layout";
}

bool MenuService::IsMenuFrame(const MenuListResponse& menu) {
    return menu.ParentId == 0 && menu.MenuType == "C" && menu.IsFrame == 1;
}

bool MenuService::IsInnerLink(const MenuListResponse& menu) {
    return menu.IsFrame == 1 && menu.Path.size() >= 4 && menu.Path.compare(0, 4, "http") == 0;
}

bool MenuService::IsParentView(const MenuListResponse& menu) { return menu.ParentId != 0 && menu.MenuType == "M"; }

std::string MenuService::InnerLinkReplacePach(const std::string& text) {
    std::string out = text;
    replaceAll(out, "http://", "");
    replaceAll(out, "https://", "");
    replaceAll(out, "www.", "");
    replaceAll(out, ".", "/");
    replaceAll(out, ":", "/");
    return out;
}

std::vector<SeleteTree> MenuService::MenuSelect() {
    auto nodes = selectOrEmpty<SeleteTree>(
        "SELECT menu_id AS id, menu_name AS label, parent_id FROM sys_menu WHERE status = ? ORDER BY order_num, menu_id",
        {"0"});
    return MenuSeleteToTree(nodes, 0);
}

std::vector<SeleteTree> MenuService::MenuSeleteToTree(const std::vector<SeleteTree>& nodes, int64_t parentId) {
    return NestTree(
        nodes, parentId, [](const SeleteTree& n) { return n.Id; }, [](const SeleteTree& n) { return n.ParentId; },
        &SeleteTree::ChildrenOf);
}

std::vector<int64_t> MenuService::GetMenuIdsByRoleId(int64_t roleId) {
    struct IdRow {
        int64_t MenuId = 0;
        static const RecordDef& Def() {
            static const RecordDef def = RecordBuilder<IdRow>("", "IdRow").REC_FIELD(IdRow, MenuId).build();
            return def;
        }
    };
    std::vector<int64_t> ids;
    // The join to sys_menu is there for the status test: a grant of a disabled menu is not
    // returned, though its row stays stored.
    for (const auto& row : selectOrEmpty<IdRow>(
             "SELECT sys_menu.menu_id FROM sys_role_menu JOIN sys_menu ON sys_menu.menu_id = sys_role_menu.menu_id "
             "WHERE sys_role_menu.role_id = ? AND sys_menu.status = ?",
             {roleId, "0"}))
        ids.push_back(row.MenuId);
    return ids;
}

std::vector<MenuListResponse> MenuService::GetMenuList(const MenuListRequest& req) {
    std::string sql = std::string("SELECT ") + kMenuColumns + " FROM sys_menu";
    std::string where;
    SqlArgs args;
    if (!req.MenuName.empty()) {
        where = "menu_name LIKE ?";
        args.push_back("%" + req.MenuName + "%");
    }
    if (!req.Status.empty()) {
        where += where.empty() ? "status = ?" : " AND status = ?";
        args.push_back(req.Status);
    }
    if (!where.empty()) sql += " WHERE " + where;
    sql += " ORDER BY parent_id, order_num, menu_id";
    return selectOrEmpty<MenuListResponse>(sql, args);
}

MenuDetailResponse MenuService::GetMenuByMenuId(int64_t id) { return firstDetail("menu_id = ?", {id}); }

Status MenuService::CreateMenu(const SaveMenu& m) {
    DB db = SharedDB();
    if (!db) return Error("database not open");
    SysMenu row;
    row.MenuName = m.MenuName;
    row.ParentId = m.ParentId;
    row.OrderNum = m.OrderNum;
    row.Path = m.Path;
    row.Component = m.Component;
    row.Query = m.Query;
    row.RouteName = m.RouteName;
    row.IsFrame = m.IsFrame;
    row.IsCache = m.IsCache;
    row.MenuType = m.MenuType;
    row.Visible = m.Visible;
    row.Perms = m.Perms;
    row.Icon = m.Icon;
    row.Status = m.Status;
    row.CreateBy = m.CreateBy;
    row.Remark = m.Remark;
    return db->Insert(row);
}

Status MenuService::UpdateMenu(const SaveMenu& m) {
    DB db = SharedDB();
    if (!db) return Error("database not open");
    return db->Update<SysMenu>(menuColumns(m), "menu_id = ?", {m.MenuId}).status();
}

Status MenuService::DeleteMenu(int64_t id) {
    DB db = SharedDB();
    if (!db) return Error("database not open");
    // Grants and menu are deleted in one transaction, so that the role links do not outlast the
    // menu. Child menus are not looked at here; MenuHasChildren answers that separately.
    return db->Transaction([&](Database& tx) -> Status {
        if (auto r = tx.Delete<SysRoleMenu>("menu_id = ?", {id}); !r) return r.error();
        return tx.Delete<SysMenu>("menu_id = ?", {id}).status();
    });
}

MenuDetailResponse MenuService::GetMenuByMenuName(const std::string& name) {
    return firstDetail("menu_name = ?", {name});
}

MenuDetailResponse MenuService::GetMenuByMenuNameAndParentId(const std::string& name, int64_t parentId) {
    return firstDetail("menu_name = ? AND parent_id = ?", {name, parentId});
}

bool MenuService::MenuHasChildren(int64_t id) {
    DB db = SharedDB();
    // A failed count is taken as 0, so false means either no children or no answer from the
    // database.
    return db && db->Count<SysMenu>("parent_id = ?", {id}).value_or(0) > 0;
}

bool MenuService::MenuExistRole(int64_t id) {
    DB db = SharedDB();
    return db && db->Count<SysRoleMenu>("menu_id = ?", {id}).value_or(0) > 0;
}

}  // namespace corvex
