#pragma once
// The menu tree: permission strings, the sidebar's router records, the menu
// pickers and the menu writes.
#include <cstdint>
#include <string>
#include <vector>

#include "app/dto/system/menu_dto.h"
#include "framework/dal/database.h"

namespace corvex {

// Holds nothing: reaches the shared handle as it is at each call, so a
// restored database shows at once.
class MenuService {
public:
    // ["*:*:*"] for user 1; otherwise the perms of the enabled menus granted to
    // the user's enabled roles (duplicates and empty texts kept).
    std::vector<std::string> GetPermsByUserId(int64_t userId);
    // Enabled directories and screens the user may see, menu 102 left out.
    std::vector<MenuListResponse> GetMenuMCListByUserId(int64_t userId);
    static std::vector<MenuListTreeResponse> MenusToTree(const std::vector<MenuListResponse>& rows, int64_t parentId);
    static std::vector<MenuMetaTreeResponse> BuildRouterMenus(const std::vector<MenuListTreeResponse>& tree);

    static std::string GetRouteName(const MenuListResponse& menu);
    static std::string GetRouteNameOrDefault(const std::string& name, const std::string& path);
    static std::string GetRoutePath(const MenuListResponse& menu);
    static std::string GetComponent(const MenuListResponse& menu);
    static bool IsMenuFrame(const MenuListResponse& menu);
    static bool IsInnerLink(const MenuListResponse& menu);
    static bool IsParentView(const MenuListResponse& menu);
    static std::string InnerLinkReplacePach(const std::string& text);

    // The tree of every enabled menu.
    std::vector<SeleteTree> MenuSelect();
    static std::vector<SeleteTree> MenuSeleteToTree(const std::vector<SeleteTree>& nodes, int64_t parentId);
    // Enabled menus granted to the role.
    std::vector<int64_t> GetMenuIdsByRoleId(int64_t roleId);

    std::vector<MenuListResponse> GetMenuList(const MenuListRequest& req);
    // The zero record when there is none.
    MenuDetailResponse GetMenuByMenuId(int64_t id);
    Status CreateMenu(const SaveMenu& menu);
    // Writes all sixteen columns, empty values included.
    Status UpdateMenu(const SaveMenu& menu);
    // Removes the menu and its grants; children stay with a missing parent.
    Status DeleteMenu(int64_t id);

    MenuDetailResponse GetMenuByMenuName(const std::string& name);
    MenuDetailResponse GetMenuByMenuNameAndParentId(const std::string& name, int64_t parentId);
    bool MenuHasChildren(int64_t id);
    bool MenuExistRole(int64_t id);
};

}  // namespace corvex
