/*
 * Pins down how a route text is split into method and path, and what Dispatch answers at its
 * edges: empty paths, unknown modules, and modules asked with nobody logged in. The fixture opens
 * a database in a fresh folder before it builds the API, then sends paths straight to Dispatch.
 * The current user and the shared database live outside the fixture, so TearDown resets both; a
 * login left behind would change the answers of the tests that expect none.
 */
#include "app/api/dispatcher.h"

#include <gtest/gtest.h>

#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(RouteText, SplitsMethodAndPathExactly) {
    struct Case {
        const char* route;
        const char* method;
        const char* path;
    };
    // Get, post and PATCH are not taken as methods: the whole text becomes the path of a GET. Only
    // the first colon splits, so PUT:/a:b gives the path /a:b.
    const Case cases[] = {
        {"GET:/getInfo", "GET", "/getInfo"},
        {"DELETE:/system/user/5", "DELETE", "/system/user/5"},
        {"POST:/system/user", "POST", "/system/user"},
        {"PUT:/a:b", "PUT", "/a:b"},
        {"Get:/getInfo", "GET", "Get:/getInfo"},
        {"post:/system/user", "GET", "post:/system/user"},
        {"PATCH:/x", "GET", "PATCH:/x"},
        {"/getInfo", "GET", "/getInfo"},
        {"GET:", "GET", ""},
        {"GET", "GET", "GET"},
    };
    for (const auto& c : cases) {
        auto [m, p] = SplitRouteText(c.route);
        EXPECT_EQ(m, c.method) << c.route;
        EXPECT_EQ(p, c.path) << c.route;
    }
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("d.db")).ok());
        api = NewAPI();
    }
    void TearDown() override {
        ClearCurrentUser();
        SetSharedDB(nullptr);
    }
    void logIn() {
        auto u = std::make_shared<UserTokenResponse>();
        u->UserId = 1;
        u->UserName = "admin";
        SetCurrentUser(u);
    }
    Answer call(const std::string& method, const std::string& path) { return Dispatch(*api, method, path, ""); }
    testing::TempFolder dir;
    std::shared_ptr<API> api;
};

TEST_F(DispatchTest, EmptyPathsAndUnknownModules) {
    struct Case {
        const char* path;
        int code;
        const char* msg;
    };
    // Nobody is logged in here, so an unknown module is answered 404 without asking for a login.
    // The path comes back in the message as it was sent: foo gains no slash.
    const Case cases[] = {
        {"", 200, "成功"},   {"/", 200, "成功"},          {"//x", 200, "成功"},
        {"/foo", 404, ": /foo"}, {"foo", 404, ": foo"}, {"/Login", 404, ": /Login"},
        {"/abc/def", 404, ": /abc/def"},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", c.path);
        EXPECT_EQ(AnswerCode(a), c.code) << c.path;
        EXPECT_EQ(AnswerMsg(a), c.msg) << c.path;
    }
}

TEST_F(DispatchTest, ModulesAnswerNothingForNobodyLoggedIn) {
    // The login check comes before the module's own switch: even /common, which names no action,
    // is refused for the missing login and not for its path.
    for (const char* path : {"/system/user/list", "/baseset/nation/list", "/rsda/baseinfo/list", "/database/backup/x",
                             "/common/fileExit", "/common"}) {
        Answer a = call("GET", path);
        EXPECT_EQ(AnswerCode(a), 500) << path;
        EXPECT_EQ(AnswerMsg(a), "用户未登录") << path;
    }
}

TEST_F(DispatchTest, RoutesWithTheirOwnAnswerPassTheGate) {
    EXPECT_EQ(AnswerCode(call("GET", "/system/user/profile")), 401);
    Answer upload = Dispatch(*api, "POST", "/system/user/userAvatar", R"({"fileName":"a.png","fileData":"aGk="})");
    EXPECT_EQ(AnswerCode(upload), 401) << AnswerMsg(upload);
    Answer perm = Dispatch(*api, "GET", "/common/getMenuRoleByUserId", R"({"roleStr":"system:user:add"})");
    EXPECT_EQ(AnswerMsg(perm), "用户未登录");
    // The empty body is noticed before the missing login, so this message differs from the one
    // above.
    EXPECT_EQ(AnswerMsg(call("GET", "/common/getMenuRoleByUserId")), "权限字符串不能为空");
}

TEST_F(DispatchTest, ModuleSwitchFallbacks) {
    logIn();
    struct Case {
        const char* path;
        const char* msg;
    };
    // A bare module answers an empty message, an unknown part a colon and that part alone:
    // /system/nope/x gives nope without x. The slash at the end of /common/ already opens a second
    // part, which is empty.
    const Case cases[] = {
        {"/common", ""},           {"/common/", ": "},         {"/common/nope", ": nope"},
        {"/system", ""},           {"/system/nope/x", ": nope"}, {"/baseset", ""},
        {"/baseset/nope", ": nope"}, {"/rsda", ""},             {"/rsda/baseinfo", ""},
        {"/rsda/nope/list", ": nope"}, {"/database", ""},       {"/database/nope", ": nope"},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", c.path);
        EXPECT_EQ(AnswerCode(a), 500) << c.path;
        EXPECT_EQ(AnswerMsg(a), c.msg) << c.path;
    }
}

TEST(CurrentUser, LoginAndLogoutChangeTheHolder) {
    ClearCurrentUser();
    EXPECT_EQ(GetCurrentUserId(), 0);
    EXPECT_EQ(GetCurrentUserName(), "");
    auto u = std::make_shared<UserTokenResponse>();
    u->UserId = 7;
    u->UserName = "li";
    SetCurrentUser(u);
    EXPECT_EQ(GetCurrentUserId(), 7);
    EXPECT_EQ(GetCurrentUserName(), "li");
    EXPECT_FALSE(ToJson(*u).contains("password"));
    ClearCurrentUser();
    EXPECT_EQ(GetCurrentUserId(), 0);
}

}  // namespace
}  // namespace corvex
