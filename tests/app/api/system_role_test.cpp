// The /system/role routes: list and export, writes with their log rows, members, guards.
#include <algorithm>

#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

using testing::OperRow;

// Checks the role routes by sending requests and then reading roles, menu grants, member links and
// log rows from the database. The base fixture supplies three roles, so the first role a test adds
// gets id 4, and the expectations rely on that. Writes are compared with the exact log rows they
// leave, which is why tests call clearLogs before the calls they judge. Most tests act as the
// administrator; the last two switch to lesser users to show the rule around user 1 and the
// permission guards.
class RoleRoutesTest : public testing::AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kAdmin);
    }
    static std::vector<int64_t> roleIds(const Json& rows) {
        std::vector<int64_t> out;
        for (const auto& r : rows) out.push_back(r["roleId"].get<int64_t>());
        return out;
    }
    // Ordering by rowid gives the grants in the order they were stored and keeps duplicates
    // visible, which the create test depends on.
    std::vector<int64_t> grants(int64_t role) {
        std::vector<int64_t> out;
        for (const auto& g : db->Find<SysRoleMenu>(Query("role_id = ?", {role}).Order("rowid")).value_or({}))
            out.push_back(g.MenuId);
        return out;
    }
    std::vector<int64_t> members(int64_t role) {
        std::vector<int64_t> out;
        for (const auto& l : db->Find<SysUserRole>(Query("role_id = ?", {role}).Order("rowid")).value_or({}))
            out.push_back(l.UserId);
        return out;
    }
    // A missing role reads as an empty SysRole, so whether a role exists is tested with FindByKey
    // instead.
    SysRole role(int64_t id) { return db->FindByKey<SysRole>(id).value_or(SysRole{}); }
    // Writes the column directly, giving the date filter and the export a fixed time to work on.
    void setCreated(int64_t id, const std::string& when) {
        ASSERT_TRUE(db->Exec("UPDATE sys_role SET create_time = ? WHERE role_id = ?", {when, id}).ok());
    }
};

TEST_F(RoleRoutesTest, ListFiltersPagesAndSelections) {
    addRole("财务", "0", 4, "管钱");          // 4
    addRole("财务助理", "1", 5, "");          // 5
    // These two times lie on either side of the end of January: an end of "2024-01-31" must take
    // in 18:00 that day and leave out the following midnight.
    setCreated(4, "2024-01-31 18:00:00");
    setCreated(5, "2024-02-01 00:00:00");
    struct Case {
        Json body;
        std::vector<int64_t> ids;
        int64_t total;
    };
    // Rows come in ascending id order. "all" does not lift the paging in the list: size 2 still
    // shows roles 1 and 2 with a total of 5. The id list "3,x, 5" skips the unreadable item,
    // returns both roles despite a page size of 1, and reports 0 as its total. The last case shows
    // that body keys match in any letter case.
    const Case cases[] = {
        {nullptr, {}, 5},  // no paging given: an empty page
        {{{"pageNum", 1}, {"pageSize", 10}}, {1, 2, 3, 4, 5}, 5},
        {{{"pageNum", 2}, {"pageSize", 2}}, {3, 4}, 5},
        {{{"pageNum", 1}, {"pageSize", 10}, {"roleName", "财务"}}, {4, 5}, 2},
        {{{"pageNum", 1}, {"pageSize", 10}, {"status", "1"}}, {3, 5}, 2},
        {{{"pageNum", 1}, {"pageSize", 10}, {"remark", "钱"}}, {4}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"createTimeBegin", "2024-01-01"}, {"createTimeEnd", "2024-01-31"}}, {4}, 1},
        // One end alone filters nothing.
        {{{"pageNum", 1}, {"pageSize", 10}, {"createTimeBegin", "2024-01-01"}}, {1, 2, 3, 4, 5}, 5},
        {{{"pageNum", 1}, {"pageSize", 2}, {"selections", "all"}}, {1, 2}, 5},
        // An id list: exactly those rows, uncounted and unpaged.
        {{{"pageNum", 1}, {"pageSize", 1}, {"selections", "3,x, 5"}}, {3, 5}, 0},
        {{{"pageNum", 1}, {"pageSize", 10}, {"ROLENAME", "助理"}}, {5}, 1},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/system/role/list", c.body);
        EXPECT_ANSWER(a, 200, "成功");
        EXPECT_EQ(roleIds(a["rows"]), c.ids) << c.body.dump();
        EXPECT_EQ(a["total"], c.total) << c.body.dump();
        for (const auto& r : a["rows"]) EXPECT_EQ(r["flag"], false);
    }
    Answer a = call("POST", "/system/role/list", {{"pageNum", 1}, {"pageSize", 1}});
    EXPECT_EQ(a["rows"][0]["roleName"], "超级管理员");
    EXPECT_EQ(a["rows"][0]["menuCheckStrictly"], true);  // the declared default 1
}

TEST_F(RoleRoutesTest, ExportChoosesRowsBySelections) {
    // An empty status is set on purpose, to show that the export labels it like a normal role.
    ASSERT_TRUE(db->Exec("UPDATE sys_role SET status = '' WHERE role_id = 2").ok());
    setCreated(3, "2024-05-01 08:30:00");
    const std::vector<std::string> header = {"角色编号", "角色名称", "显示顺序", "角色状态", "备注信息", "创建时间"};
    struct Case {
        std::string selections;
        std::vector<std::string> firstColumn;
    };
    // The request always asks for page 2 of size 1, so an empty selection yields role 2 alone. The
    // other selections override the page, and "3,1" comes out in id order, not in the order sent.
    const Case cases[] = {
        {"", {"角色编号", "2"}},  // the current page
        {"all", {"角色编号", "1", "2", "3"}},
        {"3,1", {"角色编号", "1", "3"}},
        {"99", {"角色编号"}},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/system/role/export", {{"pageNum", 2}, {"pageSize", 1}, {"selections", c.selections}});
        EXPECT_ANSWER(a, 200, "操作成功");
        XlsxRows rows = workbookRows(a);
        // Fatal, because the next line reads the first row.
        ASSERT_FALSE(rows.empty()) << c.selections;
        EXPECT_EQ(rows[0], header);
        std::vector<std::string> first;
        for (const auto& r : rows) first.push_back(r.empty() ? "" : r[0]);
        EXPECT_EQ(first, c.firstColumn) << c.selections;
    }
    XlsxRows all = workbookRows(call("GET", "/system/role/export", {{"selections", "all"}}));
    // One heading and three roles, so index 2 is role 2 and index 3 is role 3.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2][3], "正常");  // stored ""
    EXPECT_EQ(all[3][3], "停用");
    EXPECT_EQ(all[3][1], "停用角色");
    EXPECT_EQ(all[3][5], "2024-05-01 08:30:00");
    EXPECT_TRUE(operRows().empty());
}

TEST_F(RoleRoutesTest, CreateChecksTheNameAndLogs) {
    struct Case {
        Json body;
        int code;
        std::string msg;
        OperRow log;
    };
    // Refused creations are logged as well, with status "1" and a title that differs from the
    // answer's text. In the last case the menu list repeats 100, to see what is stored for a
    // duplicate.
    const Case cases[] = {
        {{{"roleName", ""}}, 500, "角色名称不能为空", {"新增角色[参数错误]", 1, "1", "admin"}},
        {{{"roleName", "职员"}}, 500, "新增角色职员失败，该角色名称已经存在！",
         {"新增角色[职员]失败，该角色名称已经存在！", 1, "1", "admin"}},
        {{{"roleName", "审计"}, {"roleSort", 6}, {"menuCheckStrictly", true}, {"menuIds", {100, 1000, 100}}}, 200,
         "成功", {"新增角色[审计]", 1, "0", "admin"}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the comparison below demands exactly one row.
        clearLogs();
        EXPECT_ANSWER(call("POST", "/system/role", c.body), c.code, c.msg);
        EXPECT_EQ(operRows(), std::vector<OperRow>{c.log});
    }
    // The two refused cases store nothing, so the last role is the one from the third case.
    auto created = db->Last<SysRole>();
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created->RoleName, "审计");
    EXPECT_EQ(created->RoleSort, 6);
    EXPECT_EQ(created->MenuCheckStrictly, 1);
    EXPECT_EQ(created->Status, "0");
    EXPECT_EQ(created->CreateBy, "admin");
    EXPECT_FALSE(created->CreateTime.IsZero());
    // Grants are stored as sent: the same order, and 100 twice.
    EXPECT_EQ(grants(created->RoleId), (std::vector<int64_t>{100, 1000, 100}));

    // A trailing "/" creates too, and a false flag stores 0.
    EXPECT_ANSWER(call("POST", "/system/role/", {{"roleName", "审计二"}}), 200, "成功");
    // The body leaves the flag out, which here becomes 0 and not the declared default of 1 seen in
    // the list test.
    EXPECT_EQ(db->Last<SysRole>()->MenuCheckStrictly, 0);
}

TEST_F(RoleRoutesTest, UpdateWritesOnlyNonEmptyValuesAndReplacesGivenGrants) {
    addRole("其它", "0", 9, "备注");  // 4
    // Two grants to start with, so that keeping, replacing and emptying them give different
    // results below.
    grant(4, 100);
    grant(4, 101);

    // Its own name again, no sort, no remark, no menu list: grants and stored values stay.
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", "其它"}, {"roleSort", 0}}), 200, "成功");
    EXPECT_EQ(role(4).RoleSort, 9);
    EXPECT_EQ(role(4).Remark, "备注");
    EXPECT_EQ(role(4).UpdateBy, "admin");
    EXPECT_EQ(grants(4), (std::vector<int64_t>{100, 101}));

    // A menu list that is present replaces the old grants completely: 100 and 101 go, 102 comes.
    // An empty array is also present and removes them, whereas leaving the key out kept them.
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", "其它"}, {"menuIds", {102}}}), 200, "成功");
    EXPECT_EQ(grants(4), (std::vector<int64_t>{102}));
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", "其它"}, {"menuIds", Json::array()}}), 200,
                  "成功");
    EXPECT_TRUE(grants(4).empty());

    clearLogs();
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", "职员"}}), 500,
                  "修改成角色 职员 失败，该角色名已经存在！");
    EXPECT_EQ(role(4).RoleName, "其它");
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", ""}}), 500, "角色名称不能为空");
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 4}, {"roleName", "改名"}, {"status", "1"}}), 200, "成功");
    EXPECT_EQ(role(4).RoleName, "改名");
    EXPECT_EQ(role(4).Status, "1");
    // Three calls leave two rows: the taken name is logged as a failure and the rename as a
    // success, but an empty name on update leaves no row, unlike on create.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"角色修改[职员]失败，该角色名已经存在！", 2, "1", "admin"},
                                                {"角色修改[改名]", 2, "0", "admin"}}));
    // An id that matches nothing changes nothing and succeeds.
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 99}, {"roleName", "无人"}}), 200, "成功");
}

TEST_F(RoleRoutesTest, TextsLongerThanACellAreRefused) {
    // Longer than the 32767 characters a role text may have.
    const std::string tooLong(40000, 'x');
    EXPECT_ANSWER(call("POST", "/system/role", {{"roleName", tooLong}}), 500, "角色名称不能超过32767个字符");
    EXPECT_ANSWER(call("POST", "/system/role", {{"roleName", "新"}, {"remark", tooLong}}), 500, "备注不能超过32767个字符");
    EXPECT_ANSWER(call("PUT", "/system/role", {{"roleId", 2}, {"roleName", tooLong}}), 500, "角色名称不能超过32767个字符");
    EXPECT_EQ(*db->Count<SysRole>(), 3);
    EXPECT_EQ(role(2).RoleName, "职员");
    // These refusals leave no log row, while creating with an empty or a taken name does.
    EXPECT_TRUE(operRows().empty());
}

TEST_F(RoleRoutesTest, StatusChangeStoresWhatIsSentAndNamesIt) {
    struct Case {
        Json body;
        int code;
        std::string msg;
        std::string stored;
        std::vector<OperRow> logs;
    };
    // The cases run in order on the same role, and "stored" is its status afterwards. The last one
    // addresses a missing role, so role 2 still holds the "2" from the case before. That "2" is
    // neither of the named states, yet it is stored as sent and logged as unknown.
    const Case cases[] = {
        {{{"roleId", 2}, {"status", "1"}}, 200, "成功", "1", {{"设置角色[职员]的角色状态为：停用", 2, "0", "admin"}}},
        {{{"roleId", 2}, {"status", "0"}}, 200, "成功", "0", {{"设置角色[职员]的角色状态为：启用", 2, "0", "admin"}}},
        {{{"roleId", 2}, {"status", "2"}}, 200, "成功", "2", {{"设置角色[职员]的角色状态为：未知", 2, "0", "admin"}}},
        {{{"roleId", 99}, {"status", "1"}}, 500, "角色不存在", "2", {}},
    };
    for (const auto& c : cases) {
        clearLogs();
        EXPECT_ANSWER(call("PUT", "/system/role/changeStatus", c.body), c.code, c.msg);
        EXPECT_EQ(role(2).Status, c.stored);
        EXPECT_EQ(operRows(), c.logs);
    }
    EXPECT_EQ(grants(2).size(), 6u);  // grants untouched
}

TEST_F(RoleRoutesTest, DetailAndDelete) {
    Answer detail = call("GET", "/system/role/2");
    EXPECT_ANSWER(detail, 200, "成功");
    EXPECT_EQ(detail["data"]["roleName"], "职员");
    EXPECT_FALSE(detail["data"].contains("createTime"));
    // A missing role is an error with a message; an id that is not a number gives an error with an
    // empty one.
    EXPECT_ANSWER(call("GET", "/system/role/999"), 500, "角色不存在");
    EXPECT_ANSWER(call("GET", "/system/role/abc"), 500, "");

    addRole("临时", "0", 8);  // 4
    grant(4, 100);
    clearLogs();
    // Id 77 matches nothing and does not stop the others. The log title names the roles that were
    // found, in id order here.
    EXPECT_ANSWER(call("DELETE", "/system/role/3,4,77"), 200, "成功");
    EXPECT_FALSE(db->FindByKey<SysRole>(3).ok());
    EXPECT_FALSE(db->FindByKey<SysRole>(4).ok());
    EXPECT_TRUE(grants(3).empty());
    EXPECT_TRUE(grants(4).empty());
    EXPECT_EQ(members(3), (std::vector<int64_t>{kIdle}));  // member links stay behind
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"删除角色[停用角色, 临时]", 3, "0", "admin"}}));

    clearLogs();
    EXPECT_ANSWER(call("DELETE", "/system/role/77"), 200, "成功");
    // Deleting nothing still succeeds and is logged, with empty brackets.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"删除角色[]", 3, "0", "admin"}}));

    // Role 1 in the list refuses the whole delete, for everyone, before any lookup.
    clearLogs();
    // In "2,1" the ordinary role comes first, so its survival below proves that the list is
    // checked as a whole before anything is deleted.
    for (const char* path : {"/system/role/1", "/system/role/2,1"}) {
        EXPECT_ANSWER(call("DELETE", path), 500, "选中的角色名称【超级管理员】为系统默认，不能被删除！");
    }
    EXPECT_TRUE(db->FindByKey<SysRole>(2).ok());
    EXPECT_TRUE(operRows().empty());
    EXPECT_ANSWER(call("DELETE", "/system/role/abc"), 500, "");
}

TEST_F(RoleRoutesTest, MemberListsAndChanges) {
    // Gives the second list somebody to show besides the locked user, and a free user to assign
    // below.
    addUser("new", "pw", "0");  // 5, holds no role
    Answer allocated = call("GET", "/system/role/authUser/allocatedList", {{"roleId", 2}, {"pageNum", 1}, {"pageSize", 10}});
    EXPECT_ANSWER(allocated, 200, "成功");
    EXPECT_EQ(allocated["total"], 1);
    EXPECT_EQ(allocated["rows"][0]["userName"], "clerk");
    Answer unallocated =
        call("GET", "/system/role/authUser/unallocatedList", {{"roleId", 2}, {"pageNum", 1}, {"pageSize", 10}});
    // Users holding no role at all, whatever the role asked about.
    EXPECT_EQ(unallocated["total"], 2);
    std::vector<std::string> free;
    for (const auto& r : unallocated["rows"]) free.push_back(r["userName"].get<std::string>());
    // Sorted, so the check does not depend on the order of the answer.
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, (std::vector<std::string>{"locked", "new"}));

    clearLogs();
    // The empty item between the commas is skipped, and the new links follow the order sent: 5,
    // then 3.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "5,,3"}}), 200, "成功");
    EXPECT_EQ(members(2), (std::vector<int64_t>{kClerk, 5, kLocked}));
    // Here an unreadable item does fail the call, and user 4, named before it, must not have been
    // linked.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "4,a"}}), 500,
                  "parsing \"a\": invalid syntax");
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 99}, {"userIds", "4"}}), 500, "角色不存在");
    EXPECT_EQ(members(2), (std::vector<int64_t>{kClerk, 5, kLocked}));
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/cancel", {{"roleId", 2}, {"userId", 5}}), 200, "成功");
    // Takes a text list and trims spaces, where the single cancel above takes one number. Users 2
    // and 3 were the last members left, so the role ends up empty.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/cancelAll", {{"roleId", 2}, {"userIds", "2, 3"}}), 200, "成功");
    EXPECT_TRUE(members(2).empty());
    // Five calls leave three rows: the unreadable id and the missing role are refused without a
    // log entry.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"给角色[职员]分配用户", 4, "0", "admin"},
                                                {"给角色[职员]取消授权", 4, "0", "admin"},
                                                {"给角色[职员]取消授权", 4, "0", "admin"}}));
    // User 1 may change its own roles.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "1"}}), 200, "成功");
    EXPECT_EQ(members(2), (std::vector<int64_t>{kAdmin}));
}

TEST_F(RoleRoutesTest, OnlyUserOneChangesUserOnesRoles) {
    // The clerk needs this permission to get past the guard; without it the calls would be refused
    // with 403 and the rule about user 1 would not be reached.
    addMenu(3000, "分配用户", 101, 1, "F", "", "", "system:role:user");
    grant(kClerkRole, 3000);
    actAs(kClerk);
    clearLogs();
    struct Case {
        const char* path;
        Json body;
    };
    // User 1 among other ids refuses the whole call: in "4,1" user 4 is not added either, as the
    // member check on role 2 shows.
    const Case cases[] = {
        {"/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "4,1"}}},
        {"/system/role/authUser/cancel", {{"roleId", 1}, {"userId", 1}}},
        {"/system/role/authUser/cancelAll", {{"roleId", 1}, {"userIds", "1"}}},
    };
    for (const auto& c : cases) EXPECT_ANSWER(call("PUT", c.path, c.body), 500, "不允许修改超级用户账号【admin】");
    EXPECT_EQ(members(1), (std::vector<int64_t>{kAdmin}));
    EXPECT_EQ(members(2), (std::vector<int64_t>{kClerk}));
    EXPECT_TRUE(operRows().empty());
    // Other users are the clerk's to change.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 2}, {"userIds", "4"}}), 200, "成功");
}

TEST_F(RoleRoutesTest, RoutingAndGuards) {
    struct Path {
        const char* method;
        const char* path;
        int code;
        const char* msg;
    };
    // As user 1 every guard passes: these are routing answers.
    const Path routing[] = {
        {"PUT", "/system/role/7", 500, ""},         {"GET", "/system/role", 500, ""},
        {"DELETE", "/system/role", 500, ""},        {"GET", "/system/role/authUser", 500, ""},
        {"GET", "/system/role/authUser/other", 500, ""}, {"POST", "/system/role/list/extra", 200, "成功"},
    };
    // Most of these paths lack a part or name nothing known and get an empty message. The
    // exception is the list route, which ignores a further segment.
    for (const auto& p : routing) {
        SCOPED_TRACE(std::string(p.method) + " " + p.path);
        EXPECT_ANSWER(call(p.method, p.path), p.code, p.msg);
    }

    // The clerk holds no role permission: every guarded route is refused before it reads or writes.
    actAs(kClerk);
    clearLogs();
    const Path guarded[] = {
        {"GET", "/system/role/export", 403, "当前操作没有权限"},
        {"PUT", "/system/role/changeStatus", 403, "当前操作没有权限"},
        {"POST", "/system/role", 403, "当前操作没有权限"},
        {"PUT", "/system/role", 403, "当前操作没有权限"},
        {"DELETE", "/system/role/3", 403, "当前操作没有权限"},
        {"PUT", "/system/role/authUser/selectAll", 403, "当前操作没有权限"},
        {"PUT", "/system/role/authUser/cancel", 403, "当前操作没有权限"},
        {"PUT", "/system/role/authUser/cancelAll", 403, "当前操作没有权限"},
    };
    for (const auto& p : guarded) {
        SCOPED_TRACE(std::string(p.method) + " " + p.path);
        // One body carries the fields the guarded writes read, so a refusal cannot come from
        // missing input, and a write let through would show in the checks below.
        EXPECT_ANSWER(callText(p.method, p.path, R"({"roleId":2,"roleName":"x","userIds":"4","status":"1"})"), p.code,
                      p.msg);
    }
    EXPECT_TRUE(db->FindByKey<SysRole>(3).ok());
    EXPECT_EQ(role(2).Status, "0");
    EXPECT_TRUE(operRows().empty());
    EXPECT_ANSWER(call("GET", "/system/role/list"), 200, "成功");  // reads stay open

    // A role permission granted through a disabled role or a disabled menu counts for nothing.
    addMenu(3001, "角色新增2", 101, 2, "F", "", "", "system:role:add", "1");
    grant(kClerkRole, 3001);
    addMenu(3002, "角色删除", 101, 3, "F", "", "", "system:role:remove");
    // The reverse case: the menu is enabled, but it is granted through the disabled role that the
    // idle user belongs to.
    grant(kOffRole, 3002);
    actAs(kIdle);
    EXPECT_ANSWER(call("DELETE", "/system/role/3"), 403, "当前操作没有权限");
    actAs(kClerk);
    EXPECT_ANSWER(call("POST", "/system/role", {{"roleName", "x"}}), 403, "当前操作没有权限");

    ClearCurrentUser();
    // Without a signed-in user the answer differs from the 403 above, and again nothing is logged.
    EXPECT_ANSWER(call("POST", "/system/role", {{"roleName", "x"}}), 500, "用户未登录");
    EXPECT_TRUE(operRows().empty());
}

}  // namespace
}  // namespace corvex
