// Role grants that would escalate, tried as a user who holds one string
// each: every attempt is refused with nothing changed, and what the string is
// for still works.
#include <gtest/gtest.h>

#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

// Sets the clerk against two roles that hold everything: role 1 itself and role 4, which grants
// the same menus under another id, so a check on the number 1 alone would not pass these tests.
// holdOnly narrows the clerk to one string, and snapshot tells whether a call changed anything.
class GrantEscalationTest : public testing::AccessFixture {
protected:
    static constexpr int64_t kDeputy = 5;  // a second holder of role 1
    static constexpr int64_t kWideRole = 4;  // grants every menu, but is not role 1

    void SetUp() override {
        AccessFixture::SetUp();
        // Ids follow the order of the list, from 2000 for system:user:edit to 2005 for
        // system:menu:edit. The cases name these ids in paths and bodies, so new strings belong at
        // the end.
        int64_t id = 2000;
        for (const char* perm : {"system:user:edit", "system:user:role", "system:role:user", "system:role:edit",
                                 "system:role:add", "system:menu:edit"})
            addMenu(id++, perm, 100, 9, "F", "", "", perm);
        addUser("deputy", "deputy123", "0");
        link(kDeputy, kAdminRole);
        ASSERT_EQ(addRole("全权", "0", 4), kWideRole);
        // Both inserts read sys_menu as it stands, so they must follow the loop above, or neither
        // role would get the six new menus here.
        ASSERT_TRUE(db->Exec("INSERT INTO sys_role_menu (role_id, menu_id) SELECT ?, menu_id FROM sys_menu", {kAdminRole}).ok());
        ASSERT_TRUE(db->Exec("INSERT INTO sys_role_menu (role_id, menu_id) SELECT ?, menu_id FROM sys_menu", {kWideRole}).ok());
    }

    // The clerk's role grants this one string and nothing else.
    void holdOnly(const std::string& perm) {
        // Clears what the case before granted; otherwise the strings would pile up and a refusal
        // would prove less.
        ASSERT_TRUE(db->Exec("DELETE FROM sys_role_menu WHERE role_id = ?", {kClerkRole}).ok());
        // Finds the menu by its string. A string that no menu carries inserts nothing and still
        // reports success, so each one used in a case needs a menu first.
        ASSERT_TRUE(db->Exec("INSERT INTO sys_role_menu (role_id, menu_id) SELECT ?, menu_id FROM sys_menu WHERE perms = ?",
                             {kClerkRole, perm})
                        .ok());
    }

    // Everything a grant could change, as one text.
    std::string snapshot() {
        std::string out;
        // Fixed sort orders make the same rows give the same text, whatever order the database
        // would pick.
        for (const char* sql : {"SELECT user_id, user_name, status FROM sys_user ORDER BY user_id",
                                "SELECT user_id, role_id FROM sys_user_role ORDER BY user_id, role_id",
                                "SELECT role_id, role_name, status FROM sys_role ORDER BY role_id",
                                "SELECT role_id, menu_id FROM sys_role_menu ORDER BY role_id, menu_id",
                                "SELECT menu_id, perms, status FROM sys_menu ORDER BY menu_id"}) {
            auto rows = db->QueryRows(sql);
            EXPECT_TRUE(rows.ok());
            for (const auto& r : rows->values) {
                // Whole numbers and texts go in as they are and anything else as a dash, so the
                // row of user 5 with status 0 reads 5deputy0 before its semicolon.
                for (const auto& v : r)
                    out += std::holds_alternative<int64_t>(v)       ? std::to_string(std::get<int64_t>(v))
                           : std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                    : "-";
                out += ";";
            }
            out += "\n";
        }
        return out;
    }
};

TEST_F(GrantEscalationTest, OneStringNeverGrantsMore) {
    struct Case {
        const char* held;
        const char* method;
        const char* path;
        Json body;
    };
    const Json everyMenu = Json::parse(R"([1, 100, 101, 102, 1000, 1001, 1002, 1003, 2000, 2001, 2002, 2003, 2004, 2005])");
    // Ways to gain rights or take them away: giving out role 1 or the equally wide role 4,
    // stripping the deputy of role 1, widening a role, setting role 3 to status 0. Menu 2005 is
    // the very menu the clerk holds: with its perms rewritten, the clerk would hold
    // system:user:remove without any grant changing.
    const std::vector<Case> cases = {
        {"system:user:edit", "PUT", "/system/user", {{"userId", kClerk}, {"userName", "clerk"}, {"roleIds", {1}}}},
        {"system:user:edit", "PUT", "/system/user", {{"userId", kClerk}, {"userName", "clerk"}, {"roleIds", {2, 4}}}},
        {"system:user:edit", "PUT", "/system/user", {{"userId", kIdle}, {"userName", "idle"}, {"roleIds", {4}}}},
        {"system:user:edit", "PUT", "/system/user", {{"userId", kDeputy}, {"userName", "deputy"}, {"roleIds", Json::array()}}},
        {"system:user:role", "PUT", "/system/user/authRole", {{"userId", kClerk}, {"roleIds", "1"}}},
        {"system:user:role", "PUT", "/system/user/authRole", {{"userId", kClerk}, {"roleIds", "2,4"}}},
        {"system:user:role", "PUT", "/system/user/authRole", {{"userId", kDeputy}, {"roleIds", ""}}},
        {"system:role:user", "PUT", "/system/role/authUser/selectAll", {{"roleId", 1}, {"userIds", "2"}}},
        {"system:role:user", "PUT", "/system/role/authUser/selectAll", {{"roleId", 4}, {"userIds", "2"}}},
        {"system:role:user", "PUT", "/system/role/authUser/cancel", {{"roleId", 1}, {"userId", kDeputy}}},
        {"system:role:user", "PUT", "/system/role/authUser/cancelAll", {{"roleId", 1}, {"userIds", "5"}}},
        {"system:user:add", "POST", "/system/user", {{"userName", "m1"}, {"nickName", "m"}, {"password", "p"}, {"roleIds", {1}}}},
        {"system:user:add", "POST", "/system/user", {{"userName", "m4"}, {"nickName", "m"}, {"password", "p"}, {"roleIds", {4}}}},
        {"system:role:edit", "PUT", "/system/role/changeStatus", {{"roleId", 1}, {"status", "1"}}},
        {"system:role:edit", "PUT", "/system/role", {{"roleId", 1}, {"roleName", "超级管理员"}, {"menuIds", Json::array()}}},
        {"system:role:edit", "PUT", "/system/role", {{"roleId", 1}, {"roleName", "改名"}}},
        {"system:role:edit", "PUT", "/system/role", {{"roleId", 2}, {"roleName", "职员"}, {"menuIds", everyMenu}}},
        {"system:role:edit", "PUT", "/system/role/changeStatus", {{"roleId", 3}, {"status", "0"}}},
        {"system:role:add", "POST", "/system/role", {{"roleName", "新角色"}, {"menuIds", everyMenu}}},
        {"system:menu:edit", "PUT", "/system/menu/2005",
         {{"menuName", "菜单修改"}, {"parentId", 100}, {"menuType", "F"}, {"perms", "system:user:remove"}, {"status", "0"}}},
        {"system:menu:edit", "PUT", "/system/menu/1002",
         {{"menuName", "角色新增"}, {"parentId", 101}, {"menuType", "F"}, {"perms", "system:role:add"}, {"status", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " " + c.method + " " + c.path + " " + c.body.dump());
        holdOnly(c.held);
        actAs(kClerk);
        // Logs are cleared after the set-up steps, so a row found at the end can come only from
        // the call itself.
        clearLogs();
        // Taken after holdOnly, which rewrites sys_role_menu itself; taken earlier, it could
        // differ whatever the call did.
        const std::string before = snapshot();
        EXPECT_ANSWER(call(c.method, c.path, c.body), 403, "当前操作没有权限");
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(operRows().empty());
    }
}

TEST_F(GrantEscalationTest, WhatTheStringsAreForStillWorks) {
    struct Case {
        const char* held;
        int64_t actor;
        const char* method;
        const char* path;
        Json body;
    };
    // The cases share one database and build on each other: kIdle gets role 2 and loses it again,
    // then gets role 1 from the deputy. The last case takes role 1 from the deputy and must stay
    // last, as the deputy acts in the two before it. Role 3 may be set to status 1 here, while
    // status 0 is refused above.
    const std::vector<Case> cases = {
        {"system:user:edit", kClerk, "PUT", "/system/user", {{"userId", kClerk}, {"userName", "clerk"}, {"nickName", "新昵称"}}},
        {"system:user:edit", kClerk, "PUT", "/system/user", {{"userId", kIdle}, {"userName", "idle"}, {"roleIds", {2}}}},
        {"system:role:user", kClerk, "PUT", "/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "4"}}},
        {"system:role:user", kClerk, "PUT", "/system/role/authUser/cancel", {{"roleId", 2}, {"userId", kIdle}}},
        {"system:role:edit", kClerk, "PUT", "/system/role/changeStatus", {{"roleId", 3}, {"status", "1"}}},
        {"system:menu:edit", kClerk, "PUT", "/system/menu/2005",
         {{"menuName", "改名"}, {"parentId", 100}, {"menuType", "F"}, {"perms", "system:menu:edit"}, {"status", "0"}}},
        // A holder of role 1 grants and changes it; user 1 may do anything.
        {"", kDeputy, "PUT", "/system/user/authRole", {{"userId", kIdle}, {"roleIds", "1"}}},
        {"", kDeputy, "PUT", "/system/role", {{"roleId", 1}, {"roleName", "超级管理员"}, {"roleSort", 1}}},
        {"", kAdmin, "PUT", "/system/role/authUser/cancel", {{"roleId", 1}, {"userId", kDeputy}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " " + c.method + " " + c.path + " " + c.body.dump());
        // An empty string leaves the clerk's grants as they are: the deputy and the administrator
        // act by role 1 or as user 1, not by a held string.
        if (*c.held) holdOnly(c.held);
        actAs(c.actor);
        EXPECT_ANSWER(call(c.method, c.path, c.body), 200, "成功");
    }
    EXPECT_EQ(db->FindByKey<SysUser>(kClerk)->NickName, "新昵称");
    EXPECT_EQ(*db->Count<SysUserRole>("user_id = ? AND role_id = ?", {kIdle, kAdminRole}), 1);
    // Role 1 was the only role SetUp gave the deputy, so taking it leaves no row.
    EXPECT_EQ(*db->Count<SysUserRole>("user_id = ?", {kDeputy}), 0);
}

}  // namespace
}  // namespace corvex
