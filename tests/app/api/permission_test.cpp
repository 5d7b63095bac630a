// Who holds a permission string: the page's question and the request layer's check agree.
#include "app/api/permission.h"

#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

class AuthPermissionTest : public testing::AccessFixture {};

// Runs one table through both ways of asking, so a rule changed in one place but not the other
// fails here. roleStr wins over perm: the row asking for remove in roleStr and add in perm gets
// false, although perm alone gives true.
TEST_F(AuthPermissionTest, PageQueryAndRouteCheckGiveTheSameAnswer) {
    struct Case {
        int64_t user;  // 0 = nobody
        Json body;
        int code;
        std::string msg;
        Json data;  // for code 200
    };
    const Case cases[] = {
        {kClerk, Json::object(), 500, "权限字符串不能为空", nullptr},
        {kClerk, {{"roleStr", ""}, {"perm", ""}}, 500, "权限字符串不能为空", nullptr},
        {0, {{"roleStr", "system:user:add"}}, 500, "用户未登录", nullptr},
        {kAdmin, {{"roleStr", "no:such:thing"}}, 200, "成功", true},
        {kClerk, {{"roleStr", "system:user:add"}}, 200, "成功", true},
        {kClerk, {{"roleStr", "  system:user:add "}}, 200, "成功", true},
        {kClerk, {{"perm", "system:user:add"}}, 200, "成功", true},
        {kClerk, {{"roleStr", "system:user:remove"}, {"perm", "system:user:add"}}, 200, "成功", false},
        {kClerk, {{"roleStr", "system:role:add"}}, 200, "成功", false},  // its menu is disabled
        {kIdle, {{"roleStr", "system:user:remove"}}, 200, "成功", false},  // its role is disabled
        {kLocked, {{"roleStr", "system:user:add"}}, 200, "成功", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + c.body.dump());
        // The cases share one fixture, so without the clear the previous case's user would still
        // be logged in for the nobody row.
        if (c.user) actAs(c.user);
        else ClearCurrentUser();
        Answer a = call("GET", "/common/getMenuRoleByUserId", c.body);
        EXPECT_ANSWER(a, c.code, c.msg);
        if (c.code == 200) EXPECT_EQ(a["data"], c.data);

        std::string perm = c.body.value("roleStr", "");
        // requirePerm receives roleStr exactly as written, so rows with a leading blank, an empty
        // roleStr or just perm test the route alone.
        if (perm.empty() || perm.front() == ' ') continue;
        // An empty optional means allowed; otherwise it holds the answer to send back.
        auto refused = requirePerm(perm);
        if (c.code == 200 && c.data == true) EXPECT_FALSE(refused.has_value());
        else if (c.user == 0) EXPECT_ANSWER(*refused, 500, "用户未登录");
        else EXPECT_ANSWER(*refused, 403, "当前操作没有权限");
    }
    // Deleted roles and unknown users match nothing.
    ASSERT_TRUE(db->Exec("DELETE FROM sys_role WHERE role_id = 2").ok());
    // The loop ended on kLocked, who is refused anyway, so the clerk has to be set again for the
    // deleted role to matter.
    actAs(kClerk);
    EXPECT_EQ(call("GET", "/common/getMenuRoleByUserId", {{"roleStr", "system:user:add"}})["data"], false);
    EXPECT_ANSWER(*requirePerm("system:user:add"), 403, "当前操作没有权限");
}

TEST_F(AuthPermissionTest, AFailedCountIsARefusal) {
    actAs(kClerk);
    // With the link table renamed, the lookup behind the check fails instead of counting zero.
    ASSERT_TRUE(db->Exec("ALTER TABLE sys_role_menu RENAME TO gone").ok());
    EXPECT_ANSWER(*requirePerm("system:user:add"), 403, "当前操作没有权限");
    // The administrator passes even now, so that answer does not depend on the renamed table.
    actAs(kAdmin);
    EXPECT_FALSE(requirePerm("system:user:add").has_value());
}

}  // namespace
}  // namespace corvex
