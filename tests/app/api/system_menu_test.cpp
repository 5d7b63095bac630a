// The /system/menu routes: list, pickers, detail and the guarded writes.
#include <algorithm>

#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

// Exercises the menu routes on the small menu tree and role grants that the base fixture provides.
// Each test sends requests as the administrator, unless it switches user, and then reads the
// stored menus directly to see what a write really changed. The expected ids are those of the
// fixture's menus, so a change to that tree reaches these lists. New menus are added with ids of
// their own to keep the two sets apart.
class MenuRoutesTest : public testing::AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kAdmin);
    }
    // Tree nodes carry their number under "id" where list rows use "menuId", hence the key
    // argument.
    static std::vector<int64_t> ids(const Json& rows, const char* key = "menuId") {
        std::vector<int64_t> out;
        for (const auto& r : rows) out.push_back(r[key].get<int64_t>());
        return out;
    }
    size_t menuCount() { return static_cast<size_t>(db->Count<SysMenu>().value_or(0)); }
};

TEST_F(MenuRoutesTest, ListFiltersByNameAndStatus) {
    struct Case {
        Json body;
        std::vector<int64_t> want;
    };
    // The list is flat and includes the disabled entry 1002, which the trees below leave out.
    // Filters combine: adding status "0" to the name keeps the same three, as none of them is
    // disabled.
    const Case cases[] = {
        {{{"menuName", "用户"}}, {100, 1000, 1001}},
        {{{"status", "1"}}, {1002}},
        {nullptr, {1, 100, 101, 102, 1000, 1001, 1003, 1002}},
        {{{"menuName", "用户"}, {"status", "0"}}, {100, 1000, 1001}},
    };
    for (const auto& c : cases) {
        // Both methods must give the same answer, and the filter is read from the body even for
        // GET.
        for (const char* method : {"GET", "POST"}) {
            Answer a = call(method, "/system/menu/list", c.body);
            EXPECT_ANSWER(a, 200, "成功");
            EXPECT_EQ(ids(a["data"]), c.want) << c.body.dump();
        }
    }
}

TEST_F(MenuRoutesTest, TreesOfEnabledMenus) {
    Answer tree = call("GET", "/system/menu/treeselect");
    EXPECT_ANSWER(tree, 200, "成功");
    ASSERT_EQ(tree["data"].size(), 1u);
    const Json& system = tree["data"][0];
    EXPECT_EQ(system["label"], "系统管理");
    EXPECT_FALSE(system.contains("parentId"));
    EXPECT_EQ(ids(system["children"], "id"), (std::vector<int64_t>{100, 101, 102}));
    EXPECT_EQ(system["children"][1]["children"], Json::array());  // the disabled button is gone

    Answer role = call("GET", "/system/menu/roleMenuTreeselect/2");
    EXPECT_ANSWER(role, 200, "成功");
    // The role variant returns the same tree for any role shown here; what the role holds is told
    // by checkedKeys alone.
    EXPECT_EQ(role["data"]["menus"], tree["data"]);
    std::vector<int64_t> checked = role["data"]["checkedKeys"].get<std::vector<int64_t>>();
    // Sorted first, because the order of the checked keys is not part of what is tested.
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<int64_t>{1, 100, 102, 1000, 1003}));

    // An unreadable role id still succeeds with nothing checked, while leaving the id out is an
    // error.
    EXPECT_EQ(call("GET", "/system/menu/roleMenuTreeselect/x")["data"]["checkedKeys"], Json::array());
    EXPECT_ANSWER(call("GET", "/system/menu/roleMenuTreeselect"), 500, "");
}

TEST_F(MenuRoutesTest, DetailCreateUpdateDelete) {
    Answer missing = call("GET", "/system/menu/999");
    EXPECT_ANSWER(missing, 200, "成功");
    // An unknown id is answered with an empty menu numbered 0, not with an error.
    EXPECT_EQ(missing["data"]["menuId"], 0);
    EXPECT_EQ(call("GET", "/system/menu/100")["data"]["menuName"], "用户管理");

    // An empty body creates a menu of declared defaults.
    size_t before = menuCount();
    EXPECT_ANSWER(call("POST", "/system/menu"), 200, "成功");
    ASSERT_EQ(menuCount(), before + 1);
    SysMenu created = *db->Last<SysMenu>();
    EXPECT_EQ(created.IsFrame, 1);
    // Unlike IsFrame, this field has no declared default, so it stays null.
    EXPECT_FALSE(created.IsCache.has_value());
    EXPECT_EQ(created.Visible, "0");
    EXPECT_EQ(created.Status, "0");
    EXPECT_EQ(created.Icon, "#");

    addMenu(5, "旧名", 0, 4, "M", "old", "", "", "0");
    // Bystander for the next call, which names 5 in the path and 7 in the body: the path must win
    // and this row must keep its name.
    addMenu(7, "七", 0, 5, "M", "seven", "");
    EXPECT_ANSWER(call("PUT", "/system/menu/5", {{"menuId", 7}, {"menuName", "新名"}, {"menuType", "C"}}), 200, "成功");
    SysMenu five = *db->FindByKey<SysMenu>(5);
    EXPECT_EQ(five.MenuName, "新名");
    EXPECT_EQ(five.MenuType, "C");
    // Every column is written: what the body leaves out is emptied.
    EXPECT_EQ(five.Path, "");
    EXPECT_EQ(five.OrderNum, 0);
    // Absent is stored as null, which differs from the explicit 0 sent for menu 7 below.
    EXPECT_FALSE(five.IsFrame.has_value());
    EXPECT_EQ(db->FindByKey<SysMenu>(7)->MenuName, "七");

    // Without an id in the path, the body's menuId chooses the row.
    EXPECT_ANSWER(call("PUT", "/system/menu", {{"menuId", 7}, {"menuName", "柒"}, {"isFrame", 0}}), 200, "成功");
    EXPECT_EQ(db->FindByKey<SysMenu>(7)->IsFrame, 0);
    EXPECT_ANSWER(call("PUT", "/system/menu", {{"menuId", 4242}, {"menuName", "无"}}), 200, "成功");

    // Deleting a parent leaves its children behind, out of every tree, and drops its grants.
    EXPECT_ANSWER(call("DELETE", "/system/menu/1"), 200, "成功");
    EXPECT_FALSE(db->FindByKey<SysMenu>(1).ok());
    EXPECT_TRUE(db->FindByKey<SysMenu>(100).ok());
    // The fallback of -1 makes a failed count fail the check; 0 would let it pass.
    EXPECT_EQ(db->Count<SysRoleMenu>("menu_id = 1").value_or(-1), 0);
    Answer tree = call("GET", "/system/menu/treeselect");
    // Menu 100 has lost its parent and must not move up to become a root.
    for (const auto& node : tree["data"]) EXPECT_NE(node["id"], 100);
    EXPECT_TRUE(operRows().empty());  // menu routes write no log rows
}

TEST_F(MenuRoutesTest, UnknownAndIncompletePaths) {
    struct Case {
        const char* method;
        const char* path;
    };
    // Neither a trailing "/" nor an id is accepted when creating, and an update needs a numeric id
    // if the path has one.
    const Case cases[] = {
        {"POST", "/system/menu/"}, {"DELETE", "/system/menu"}, {"GET", "/system/menu"},
        {"GET", "/system/menu/abc"}, {"POST", "/system/menu/5"}, {"PUT", "/system/menu/abc"},
    };
    size_t before = menuCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_ANSWER(call(c.method, c.path), 500, "");
    }
    EXPECT_EQ(menuCount(), before);
}

TEST_F(MenuRoutesTest, WritesAreGuardedBeforeTheBodyIsRead) {
    // Gives the clerk's role the edit permission alone, so creating and deleting must still be
    // refused.
    addMenu(2000, "菜单修改", 102, 1, "F", "", "", "system:menu:edit");
    grant(kClerkRole, 2000);
    actAs(kClerk);
    size_t before = menuCount();
    EXPECT_ANSWER(call("POST", "/system/menu", {{"menuName", "x"}}), 403, "当前操作没有权限");
    // A body that cannot be parsed gets the same 403, which shows that the guard answers first.
    EXPECT_ANSWER(callText("POST", "/system/menu", "{not json"), 403, "当前操作没有权限");
    EXPECT_ANSWER(call("DELETE", "/system/menu/100"), 403, "当前操作没有权限");
    EXPECT_EQ(menuCount(), before);
    // Holding edit is enough to edit, not to delete.
    EXPECT_ANSWER(call("PUT", "/system/menu/101", {{"menuName", "角色"}}), 200, "成功");
    EXPECT_EQ(db->FindByKey<SysMenu>(101)->MenuName, "角色");
    // Reads stay open.
    EXPECT_ANSWER(call("GET", "/system/menu/list"), 200, "成功");

    // With nobody signed in the answer is 500 with its own message, not the 403 of a missing
    // permission.
    ClearCurrentUser();
    EXPECT_ANSWER(call("POST", "/system/menu", {{"menuName", "x"}}), 500, "用户未登录");
    EXPECT_EQ(menuCount(), before);
}

}  // namespace
}  // namespace corvex
