// Login, logout, user information and the sidebar routes, as the page calls them.
#include <algorithm>

#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

class AuthRoutesTest : public testing::AccessFixture {
protected:
    std::vector<std::string> grantedMenus(int64_t role) {
        std::vector<std::string> out;
        for (const auto& g : db->Find<SysRoleMenu>(Query("role_id = ?", {role})).value_or({}))
            out.push_back(std::to_string(g.MenuId));
        return out;
    }
};

// Each case starts with nobody logged in and empty log tables, so the holder and the single login
// row can come from that call alone. A holder of 0 means that no user is held afterwards.
TEST_F(AuthRoutesTest, LoginAnswersAndLogsEachOutcome) {
    struct Case {
        std::string body;
        int code;
        const char* msg;
        const char* loggedName;
        const char* loggedStatus;
        int64_t holder;  // current user after the call
    };
    const Case cases[] = {
        {R"({"username":"admin","password":"admin123"})", 200, "成功", "admin", "0", kAdmin},
        {R"({"username":"admin","password":"wrong"})", 500, "用户名或密码错误", "admin", "1", 0},
        {R"({"username":"nobody","password":"admin123"})", 500, "用户名或密码错误", "nobody", "1", 0},
        {R"({"username":"ADMIN","password":"admin123"})", 500, "用户名或密码错误", "ADMIN", "1", 0},
        {R"({"username":"locked","password":"locked123"})", 500, "该账号已被停用", "locked", "1", 0},
        // The status comes before the password.
        {R"({"username":"locked","password":"wrong"})", 500, "该账号已被停用", "locked", "1", 0},
        {"", 500, "用户名或密码错误", "", "1", 0},
        {"{", 400, "参数解析失败", "", "1", 0},
        {R"("admin")", 400, "参数解析失败", "", "1", 0},
        // What was read before the bad value is logged.
        {R"({"username":"clerk","password":5})", 400, "参数解析失败", "clerk", "1", 0},
        {R"({"username":"clerk","password":"clerk123","code":"x","uuid":"y"})", 200, "成功", "clerk", "0", kClerk},
    };
    for (const auto& c : cases) {
        ClearCurrentUser();
        clearLogs();
        // Sent as raw text because several cases are not valid JSON, which a Json argument could
        // not express.
        Answer a = callText("POST", "/login", c.body);
        EXPECT_ANSWER(a, c.code, c.msg);
        EXPECT_EQ(a.count("data"), 0u) << c.body;
        EXPECT_EQ(GetCurrentUserId(), c.holder) << c.body;
        auto rows = loginRows();
        ASSERT_EQ(rows.size(), 1u) << c.body;
        EXPECT_EQ(rows[0].UserName, c.loggedName) << c.body;
        EXPECT_EQ(rows[0].Status, c.loggedStatus) << c.body;
        // A success is logged with a text of its own, 登录成功, while the answer says 成功. A failure
        // logs the same text that it answers.
        EXPECT_EQ(rows[0].Msg, c.code == 200 ? std::string("登录成功") : std::string(c.msg)) << c.body;
        EXPECT_FALSE(rows[0].LoginTime.IsZero());
    }
}

// A refused login must not touch the session: clerk stays the current user after the wrong
// password and is replaced only by the login that succeeds.
TEST_F(AuthRoutesTest, FailedLoginKeepsWhoeverWasLoggedIn) {
    actAs(kClerk);
    EXPECT_ANSWER(call("POST", "/login", {{"username", "admin"}, {"password", "nope"}}), 500, "用户名或密码错误");
    EXPECT_EQ(GetCurrentUserId(), kClerk);
    EXPECT_ANSWER(call("POST", "/login", {{"username", "admin"}, {"password", "admin123"}}), 200, "成功");
    EXPECT_EQ(GetCurrentUserId(), kAdmin);
    EXPECT_EQ(GetCurrentUserName(), "admin");
}

// The login removes menu 102 from the roles of the user who logs in. The clerk role loses 102
// although another user holds it too, and keeps 100. The admin role was given 102 here as the
// control, and it must still have it because clerk does not hold that role.
TEST_F(AuthRoutesTest, LoginStampsTheDateAndTakesMenu102FromTheUsersRoles) {
    grant(kAdminRole, 102);
    link(kIdle, kClerkRole);  // another holder of the clerk role
    ASSERT_TRUE(db->FindByKey<SysUser>(kClerk)->LoginDate.IsZero());
    EXPECT_ANSWER(call("POST", "/login", {{"username", "clerk"}, {"password", "clerk123"}}), 200, "成功");
    EXPECT_FALSE(db->FindByKey<SysUser>(kClerk)->LoginDate.IsZero());
    auto clerkGrants = grantedMenus(kClerkRole);
    EXPECT_EQ(std::count(clerkGrants.begin(), clerkGrants.end(), "102"), 0);
    EXPECT_EQ(std::count(clerkGrants.begin(), clerkGrants.end(), "100"), 1);
    // Roles the user does not hold keep it.
    auto adminGrants = grantedMenus(kAdminRole);
    EXPECT_EQ(std::count(adminGrants.begin(), adminGrants.end(), "102"), 1);
}

// The fixture makes four accounts, so the second clerk gets id 5. The password of the older
// account, id 2, is refused as wrong even though that row still exists and is enabled.
TEST_F(AuthRoutesTest, OnlyTheNewestOfTwoSameNamedAccountsLogsIn) {
    addUser("clerk", "second", "0");  // id 5
    EXPECT_ANSWER(call("POST", "/login", {{"username", "clerk"}, {"password", "clerk123"}}), 500, "用户名或密码错误");
    EXPECT_ANSWER(call("POST", "/login", {{"username", "clerk"}, {"password", "second"}}), 200, "成功");
    EXPECT_EQ(GetCurrentUserId(), 5);
}

// Logging out with nobody logged in succeeds as well and logs an empty name. The route accepts
// POST and GET, and a further path segment changes nothing. The names are sorted before the
// comparison, so the check does not depend on the order of the two rows.
TEST_F(AuthRoutesTest, LogoutLogsTheUserAndForgetsIt) {
    EXPECT_ANSWER(call("POST", "/logout"), 200, "成功");
    actAs(kClerk);
    EXPECT_ANSWER(call("GET", "/logout/anything"), 200, "成功");
    EXPECT_EQ(GetCurrentUserId(), 0);
    auto rows = loginRows();
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Status, "0");
        EXPECT_EQ(rows[i].Msg, "退出成功");
    }
    std::vector<std::string> names = {rows[0].UserName, rows[1].UserName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "clerk"}));
}

// The permissions are sorted before they are compared, so the lists in the table must be sorted
// too, with empty strings in front. Duplicates count: clerk's four empty strings are four separate
// entries.
TEST_F(AuthRoutesTest, UserInformationFollowsEnabledRolesAndMenus) {
    struct Case {
        int64_t user;
        Json roleKeys;
        std::vector<std::string> perms;  // sorted
        std::vector<std::string> roleNames;
        bool admin;
    };
    const Case cases[] = {
        {kAdmin, {"admin"}, {"*:*:*"}, {"超级管理员"}, true},
        // Empty perms are kept; the disabled button's string is not held.
        {kClerk, {"common"}, {"", "", "", "", "system:user:add"}, {"职员"}, false},
        // The only role is disabled: nothing.
        {kIdle, {"common"}, {}, {}, false},
    };
    for (const auto& c : cases) {
        actAs(c.user);
        Answer a = call("GET", "/getInfo");
        EXPECT_ANSWER(a, 200, "成功");
        EXPECT_EQ(a.count("data"), 0u);
        EXPECT_EQ(a["roles"], c.roleKeys);
        std::vector<std::string> perms;
        for (const auto& p : a["permissions"]) perms.push_back(p.get<std::string>());
        std::sort(perms.begin(), perms.end());
        EXPECT_EQ(perms, c.perms) << c.user;
        const Json& user = a["user"];
        EXPECT_EQ(user["userId"], c.user);
        EXPECT_EQ(user["admin"], c.admin);
        EXPECT_FALSE(user.contains("password"));
        std::vector<std::string> roleNames;
        for (const auto& r : user["roles"]) roleNames.push_back(r["roleName"].get<std::string>());
        EXPECT_EQ(roleNames, c.roleNames) << c.user;
    }
}

// The session still holds id 2 after its row is gone. The route does not fail: the user record
// comes back with id 0 and no roles, the permissions are empty, and the role key is still the
// common one.
TEST_F(AuthRoutesTest, UserDeletedAfterLoginGetsAnEmptyRecord) {
    actAs(kClerk);
    ASSERT_TRUE(db->Exec("DELETE FROM sys_user WHERE user_id = 2").ok());
    Answer a = call("GET", "/getInfo");
    EXPECT_ANSWER(a, 200, "成功");
    EXPECT_EQ(a["user"]["userId"], 0);
    EXPECT_EQ(a["user"]["roles"], Json::array());
    EXPECT_EQ(a["roles"], Json::array({"common"}));
    EXPECT_EQ(a["permissions"], Json::array());
}

// The third path shows that a further segment does not get round the login check.
TEST_F(AuthRoutesTest, NobodyLoggedInGets401) {
    for (const char* path : {"/getInfo", "/getRouters", "/getInfo/x"}) EXPECT_ANSWER(call("GET", path), 401, "");
}

// Menu 102 is enabled in the fixture and granted to the clerk role, yet it appears for neither
// admin nor clerk. Clerk therefore sees 用户管理 alone, since 101 was never granted to that role. The
// idle user, whose role is disabled, gets an empty array and not null.
TEST_F(AuthRoutesTest, RoutersShowTheUsersDirectoriesAndScreensWithoutMenu102) {
    auto titles = [](const Json& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r["meta"]["title"].get<std::string>());
        return out;
    };
    actAs(kAdmin);
    Answer a = call("GET", "/getRouters");
    EXPECT_ANSWER(a, 200, "成功");
    ASSERT_EQ(a["data"].size(), 1u);
    // system and user below refer into the answer held in a. They must not be read once a is
    // assigned the next answer.
    const Json& system = a["data"][0];
    EXPECT_EQ(system["path"], "/system");
    EXPECT_EQ(system["component"], "Layout");
    EXPECT_EQ(system["alwaysShow"], true);
    EXPECT_EQ(system["redirect"], "noRedirect");
    EXPECT_EQ(system["name"], "System");
    EXPECT_EQ(titles(system["children"]), (std::vector<std::string>{"用户管理", "角色管理"}));
    const Json& user = system["children"][0];
    EXPECT_EQ(user["path"], "user");
    EXPECT_EQ(user["component"], "system/user/index");
    // A screen without child screens carries null here, not an empty array; the buttons stored
    // under menu 100 do not show up as children.
    EXPECT_TRUE(user["children"].is_null());

    actAs(kClerk);
    a = call("GET", "/getRouters");
    ASSERT_EQ(a["data"].size(), 1u);
    EXPECT_EQ(titles(a["data"][0]["children"]), (std::vector<std::string>{"用户管理"}));

    actAs(kIdle);
    EXPECT_EQ(call("GET", "/getRouters")["data"], Json::array());
}

}  // namespace
}  // namespace corvex
