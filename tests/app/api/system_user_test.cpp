// The /system/user routes as the page calls them, on a migrated temporary database.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/api/dispatcher.h"
#include "app/api/system.h"
#include "app/model/system/sys_log.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/log_writer.h"
#include "app/service/system/user_service.h"
#include "common/password/password.h"
#include "common/utils/xlsx_reader.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"
#include "tests/support/statement_counter.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

// Encodes file content for fileData. Sodium's length counts the closing NUL: "one" becomes 4
// characters in a buffer of 5, and the last resize cuts the fifth.
std::string b64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Decodes workbook data from an answer. Four characters carry at most three bytes, so a buffer as
// long as the text is large enough, and len gives the real size. With no end pointer passed,
// sodium reports an error if part of the text is left over.
std::string unb64(const std::string& text) {
    std::string out(text.size(), '\0');
    size_t len = 0;
    EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                                nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    out.resize(len);
    return out;
}

// Binary mode and the whole stream buffer keep each byte, which matters for workbooks. A file that
// cannot be opened reads as no content, so comparisons fail without an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The same rule as access control's check: nobody → 500, user 1 passes, else the grants decide.
std::optional<Answer> ruleCheck(const std::string& perm) {
    // An empty optional means the request may go on; an Answer stops it. A failed permission
    // lookup counts as not granted, so a database error leads to 403 and not to access.
    int64_t id = GetCurrentUserId();
    if (id == 0) return errorMsg("用户未登录");
    if (id == 1) return std::nullopt;
    if (UserService::UserHasPerms(id, perm).value_or(false)) return std::nullopt;
    return errorCode(403, "当前操作没有权限");
}

// Kept as a constant because a later test must send the correct old password to show that the
// refusal comes from the account and not from the password.
const char* const kAdminPassword = "admin123";

// Gives each test its own folder, database and API with user 1 logged in. The helpers write rows
// directly, so preparing data leaves no journal entries, while call and callText go through the
// dispatcher as a page would.
class UserRoutesTest : public ::testing::Test {
public:
    // The part of a journal row that tests compare. In the expectations type 1 goes with creating,
    // 2 with changing, 3 with deleting and 5 with importing; status is "0" for success and "1" for
    // failure. It is public because the free PrintTo function names it.
    struct LogRow {
        std::string title;
        int64_t type;
        std::string status;
        bool operator==(const LogRow&) const = default;
    };

protected:
    // The order matters: the database must exist before rows are inserted, and user 1 before it
    // can be logged in.
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        db = SharedDB();
        // The tests look for stored uploads below dir, so the program's own folder is moved there
        // and the real one stays untouched.
        SetExeDir(dir.path());
        // A separate temporary folder lets tests count what an import leaves behind. It has to
        // exist before TMPDIR names it.
        fs::create_directories(dir.file("tmp"));
        // Copied into a string at once, since the pointer from getenv may no longer hold after
        // setenv.
        if (const char* t = std::getenv("TMPDIR")) oldTmp = t;
        setenv("TMPDIR", dir.file("tmp").c_str(), 1);
        // Stands in for access control's check until NewAPI installs the real one.
        SetPermissionCheck(ruleCheck);

        SysUser admin;
        admin.UserName = "admin";
        admin.NickName = "管理员";
        admin.Password = *password::Generate(kAdminPassword);
        ASSERT_TRUE(db->Insert(admin).ok());
        // Tests and rules use the number 1 for this account, so a different id would make their
        // results meaningless; the role below is checked for the same reason.
        ASSERT_EQ(admin.UserId, 1);
        SysRole top;
        top.RoleName = "超级管理员";
        top.RoleSort = 1;
        top.Status = "0";
        ASSERT_TRUE(db->Insert(top).ok());
        ASSERT_EQ(top.RoleId, 1);
        loginAs(1);
        api = NewAPI();
    }
    // Waiting comes first because pending journal tasks still need the shared database that is
    // taken away at the end. TMPDIR goes back to its old value, or is removed if it was not set
    // before.
    void TearDown() override {
        WaitForPendingLogWrites();
        ClearCurrentUser();
        if (oldTmp) setenv("TMPDIR", oldTmp->c_str(), 1);
        else unsetenv("TMPDIR");
        SetExeDir("");
        SetSharedDB(nullptr);
    }

    // Looks up the account name by id and then loads the login record by that name. The record is
    // a snapshot: changing the row afterwards does not change who is logged in, which the profile
    // and picture tests rely on.
    void loginAs(int64_t id) {
        auto u = std::make_shared<UserTokenResponse>(*UserService::GetUserByUsername(stored(id).UserName));
        SetCurrentUser(u);
    }
    // Log rows are written by detached tasks in no fixed order; waiting after
    // each call keeps the rows in the order of the calls.
    Answer call(const std::string& method, const std::string& path, const Json& body = nullptr) {
        // A null body is sent as no text at all; dump would produce the word null, which is valid
        // JSON.
        return callText(method, path, body.is_null() ? "" : body.dump());
    }
    // Takes the body as raw text so that tests can also send something that is not JSON.
    Answer callText(const std::string& method, const std::string& path, const std::string& body) {
        Answer a = Dispatch(*api, method, path, body);
        WaitForPendingLogWrites();
        return a;
    }
    // Inserts past the route, so neither the name check nor the hashing applies: a plain marker
    // such as "h" can be stored and later compared to see whether the password was touched. The
    // nickname follows from the name, "five" giving "five昵称", and filter tests depend on that.
    int64_t addUser(const std::string& name, const std::string& pwHash = "") {
        SysUser u;
        u.UserName = name;
        u.NickName = name + "昵称";
        u.Password = pwHash;
        EXPECT_TRUE(db->Insert(u).ok());
        return u.UserId;
    }
    // Status "0" is an enabled role and "1" a disabled one. The sort value decides the position in
    // role lists.
    int64_t addRole(const std::string& name, const std::string& status = "0", int64_t sort = 5) {
        SysRole r;
        r.RoleName = name;
        r.RoleSort = sort;
        r.Status = status;
        EXPECT_TRUE(db->Insert(r).ok());
        return r.RoleId;
    }
    // Writes the pair without asking whether the account exists, which one test uses to leave a
    // link for an id not yet given out.
    void link(int64_t userId, int64_t roleId) {
        SysUserRole l{userId, roleId};
        EXPECT_TRUE(db->Insert(l).ok());
    }
    // A role granting exactly these permission strings, held by the user.
    void grantPerms(int64_t userId, const std::vector<std::string>& perms) {
        int64_t role = addRole("perms-" + std::to_string(userId) + "-" + std::to_string(perms.size()));
        for (const auto& p : perms) {
            // The permission string sits on a menu row, and the role reaches it through a link
            // row. The menu must be inserted first because the insert fills in the MenuId that the
            // link needs.
            SysMenu m;
            m.MenuName = p;
            m.MenuType = "F";
            m.Perms = p;
            m.Status = "0";
            EXPECT_TRUE(db->Insert(m).ok());
            SysRoleMenu g{role, m.MenuId};
            EXPECT_TRUE(db->Insert(g).ok());
        }
        link(userId, role);
    }
    // A missing row comes back as a blank user with UserId 0, so tests can check a deletion
    // without handling an error.
    SysUser stored(int64_t id) { return db->FindByKey<SysUser>(id).value_or(SysUser{}); }
    // Sorted by rowid to make the list comparable in a fixed order. A failed query also gives an
    // empty list.
    std::vector<int64_t> links(int64_t userId) {
        std::vector<int64_t> out;
        auto rows = db->Find<SysUserRole>(Query("user_id = ?", {userId}).Order("rowid"));
        for (const auto& l : rows.value_or({})) out.push_back(l.RoleId);
        return out;
    }
    // Waits once more because some tests call the handler directly and so skip the wait in
    // callText.
    std::vector<LogRow> logs() {
        WaitForPendingLogWrites();
        std::vector<LogRow> out;
        auto rows = db->Find<SysOperLog>(Query().Order("oper_id"));
        for (const auto& l : rows.value_or({})) out.push_back({l.Title, l.BusinessType, l.Status});
        return out;
    }
    std::vector<std::string> logTitles() {
        std::vector<std::string> out;
        for (const auto& l : logs()) out.push_back(l.title);
        return out;
    }
    void touch(const std::string& rel, const std::string& content = "img") {
        fs::create_directories(fs::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel)) << content;
    }
    bool exists(const std::string& rel) { return fs::exists(dir.file(rel)); }
    // Counts the entries directly in the temporary folder; 0 after an import means its working
    // file was removed.
    size_t tmpEntries() { return std::distance(fs::directory_iterator(dir.file("tmp")), fs::directory_iterator()); }

    // Declared first and therefore destroyed last, so the folder outlasts the database and API
    // objects that use files in it.
    testing::TempFolder dir;
    DB db;
    std::shared_ptr<API> api;
    std::optional<std::string> oldTmp;
};

// GoogleTest finds this function through the namespace of LogRow and uses it to print readable
// rows when a comparison fails.
void PrintTo(const UserRoutesTest::LogRow& r, std::ostream* os) { *os << r.title << "/" << r.type << "/" << r.status; }

// The answer is stored first because the argument is usually a request with side effects and must
// run once. The do-while makes the macro a single statement, usable as the body of a loop without
// braces.
#define EXPECT_ANSWER(a, c, m)                 \
    do {                                       \
        Answer ans_ = (a);                     \
        EXPECT_EQ(AnswerCode(ans_), (c));      \
        EXPECT_EQ(AnswerMsg(ans_), (m));       \
    } while (0)

// Texts the user export writes are refused beyond what a cell holds, at add,
// edit and the personal centre alike; nothing changes.
TEST_F(UserRoutesTest, TextsLongerThanACellAreRefused) {
    // Above the limit of 32767 by a clear margin, so the outcome does not hang on the exact
    // boundary.
    const std::string tooLong(40000, 'x');
    const int64_t five = addUser("five");
    struct Case {
        const char* method;
        const char* path;
        Json body;
        const char* msg;
    };
    // Each case sends the long text in a different field, so the message also proves that the
    // right field is named.
    const Case cases[] = {
        {"POST", "/system/user", {{"userName", "long"}, {"nickName", tooLong}, {"password", "p"}}, "用户昵称不能超过32767个字符"},
        {"POST", "/system/user", {{"userName", tooLong}, {"nickName", "n"}, {"password", "p"}}, "用户账号不能超过32767个字符"},
        {"PUT", "/system/user", {{"userId", five}, {"userName", "five"}, {"remark", tooLong}}, "备注不能超过32767个字符"},
        {"PUT", "/system/user/profile", {{"email", tooLong}}, "用户邮箱不能超过32767个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_ANSWER(call(c.method, c.path, c.body), 500, c.msg);
    }
    // The administrator and "five" are the two rows; neither refused create added one.
    EXPECT_EQ(*db->Count<SysUser>(), 2);
    EXPECT_TRUE(stored(five).Remark.empty());
    EXPECT_TRUE(stored(1).Email.empty());
    EXPECT_TRUE(logs().empty());
}

// Parallel creates of one new name: the check and the insert are one
// transaction, so exactly one account comes out and its password works.
TEST_F(UserRoutesTest, ParallelCreatesOfOneNameMakeOneAccount) {
    // The threads use Dispatch directly, since call would make each of them wait for the journal
    // as well.
    constexpr int kCalls = 20;
    std::vector<std::thread> calls;
    // Sized before the threads start, so each thread writes its own element and the vector does
    // not move; no lock is needed.
    std::vector<Answer> answers(kCalls);
    for (int i = 0; i < kCalls; ++i)
        calls.emplace_back([&, i] {
            answers[i] = Dispatch(*api, "POST", "/system/user",
                                  Json{{"userName", "twin"}, {"nickName", "双"}, {"password", "pw" + std::to_string(i)}}.dump());
        });
    // All requests must have ended before the journal is waited for, or a later one could still
    // add a task.
    for (auto& t : calls) t.join();
    WaitForPendingLogWrites();
    int created = 0;
    for (const auto& a : answers) {
        // The losers must hear that the name exists. A lock or constraint error of the database
        // would fail here.
        if (AnswerCode(a) == 200) ++created;
        else EXPECT_EQ(AnswerMsg(a), "新增用户 twin 失败，该用户名已经存在！");
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(*db->Count<SysUser>("user_name = ?", {"twin"}), 1);
    EXPECT_EQ(logTitles(), std::vector<std::string>{"用户新增[twin_双]"});
}

// Links of an account that does not exist are never written, and a new
// account starts with exactly the roles it is given, each once.
TEST_F(UserRoutesTest, RoleLinksOnlyForAccountsThatExist) {
    // A second role, so that the links stored later can be told apart from those to role 1.
    const int64_t r2 = addRole("职员");
    // SQLite keeps the last AUTOINCREMENT id in this table, so one more is what the next account
    // gets. With just user 1 inserted that is 1 + 1 = 2, an id no account has yet.
    const int64_t next = *db->QueryInt("SELECT seq FROM sqlite_sequence WHERE name = 'sys_user'") + 1;
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", next}, {"userName", "ghost"}, {"roleIds", {1}}}), 500,
                  "用户不存在");
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", 1}, {"userIds", std::to_string(next)}}),
                  500, "用户不存在");
    EXPECT_ANSWER(call("PUT", "/system/user/authRole", {{"userId", next}, {"roleIds", "1"}}), 500, "用户不存在");
    // Checked after all three routes have been tried with the id that does not exist.
    EXPECT_TRUE(links(next).empty());

    // A link left for the id by an older program goes when the id is given out.
    link(next, 1);
    EXPECT_ANSWER(call("POST", "/system/user", {{"userName", "fresh"}, {"nickName", "新"}, {"password", "pw"}}), 200,
                  "成功");
    // Confirms the predicted id. Without this the following checks could look at the wrong account
    // and pass.
    ASSERT_EQ(UserService::GetUserByUsername("fresh")->UserId, next);
    EXPECT_TRUE(links(next).empty());

    // The same id is sent twice in one list and then again in a second request; one link must come
    // out of the three mentions.
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", r2}, {"userIds", std::to_string(next) + "," + std::to_string(next)}}),
                  200, "成功");
    EXPECT_ANSWER(call("PUT", "/system/role/authUser/selectAll", {{"roleId", r2}, {"userIds", std::to_string(next)}}), 200,
                  "成功");
    EXPECT_EQ(links(next), (std::vector<int64_t>{r2}));
    EXPECT_ANSWER(call("PUT", "/system/user/authRole", {{"userId", next}, {"roleIds", "1,1," + std::to_string(r2)}}), 200,
                  "成功");
    // The assignment replaces the earlier link and drops the repeated 1, keeping the order in
    // which the roles were sent.
    EXPECT_EQ(links(next), (std::vector<int64_t>{1, r2}));
}


// ---- the switch and the guards ----------------------------------------------

TEST_F(UserRoutesTest, SwitchFallbacksAndSubRoutesWinOverTheMethod) {
    // The unknown segment is repeated in the message, so "/system/users" answers ": users".
    EXPECT_ANSWER(call("GET", "/system"), 500, "");
    EXPECT_ANSWER(call("GET", "/system/"), 500, ": ");
    EXPECT_ANSWER(call("GET", "/system/users"), 500, ": users");
    // The segment is looked at before the method: a DELETE on the list path answers the list and
    // removes nothing.
    Answer list = call("DELETE", "/system/user/list");
    EXPECT_ANSWER(list, 200, "成功");
    EXPECT_EQ(list["total"], 1);
    EXPECT_EQ(stored(1).UserName, "admin");
}

// Sends each request as a user without grants, without a login, and straight to the handler
// without a login. After each round the target account must be as before.
TEST_F(UserRoutesTest, GuardedRoutesRefuseBeforeActing) {
    int64_t clerk = addUser("clerk");
    int64_t other = addUser("other", *password::Generate("old"));
    struct Case {
        std::string method, path;
        Json body;
        std::string perm;
    };
    const std::vector<Case> cases = {
        {"POST", "/system/user", {{"userName", "new"}, {"nickName", "n"}, {"password", "p"}}, "system:user:add"},
        {"PUT", "/system/user", {{"userId", other}, {"userName", "renamed"}}, "system:user:edit"},
        {"DELETE", "/system/user/" + std::to_string(other), nullptr, "system:user:remove"},
        {"PUT", "/system/user/changeStatus", {{"userId", other}, {"status", "1"}}, "system:user:edit"},
        {"PUT", "/system/user/resetPwd", {{"userId", other}, {"password", "x"}}, "system:user:resetPwd"},
        {"PUT", "/system/user/resetPwdBatchByIds", {{"ids", {other}}, {"password", "x"}}, "system:user:resetPwd"},
        {"PUT", "/system/user/editUserPwdById",
         {{"userId", other}, {"oldPassword", "old"}, {"newPassword", "x"}}, "system:user:resetPwd"},
        {"PUT", "/system/user/authRole", {{"userId", other}, {"roleIds", "1"}}, "system:user:role"},
        {"GET", "/system/user/export", {{"selections", "all"}}, "system:user:export"},
        {"POST", "/system/user/importData", {{"fileName", "u.xlsx"}, {"fileData", "AAAA"}}, "system:user:import"},
    };
    // Taken before the loop as the reference for all cases; the lambda reads the row afresh at
    // each call.
    const SysUser before = stored(other);
    auto unchanged = [&] {
        SysUser now = stored(other);
        EXPECT_EQ(now.UserName, before.UserName);
        EXPECT_EQ(now.Password, before.Password);
        EXPECT_EQ(now.Status, before.Status);
        EXPECT_TRUE(links(other).empty());
        // An unknown name is answered with a user of id 0, so this shows that the create case
        // added no account.
        EXPECT_EQ(UserService::GetUserByUsername("new")->UserId, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        loginAs(clerk);
        EXPECT_ANSWER(call(c.method, c.path, c.body), 403, "当前操作没有权限");
        ClearCurrentUser();
        EXPECT_ANSWER(call(c.method, c.path, c.body), 500, "用户未登录");
        // The refusal happens in the handler too, not only at the login gate.
        Segments rest;
        std::string p = c.path.substr(std::string("/system/user").size());
        // Cuts the path into the segments the handler expects. For "/3" the start is 1, no further
        // slash is found, "3" is stored and start becomes 3, which ends the loop. For the bare
        // "/system/user" p has length 0 and the loop does not run.
        for (size_t start = 1; start <= p.size();) {
            size_t slash = p.find('/', start);
            if (slash == std::string::npos) slash = p.size();
            rest.push_back(p.substr(start, slash - start));
            start = slash + 1;
        }
        EXPECT_ANSWER(api->system->handleUser(c.method, rest, c.body.is_null() ? "" : c.body.dump()), 500,
                      "用户未登录");
        unchanged();
    }
    EXPECT_TRUE(logs().empty());

    // Holding edit but not remove: the edit goes through, the delete does not.
    grantPerms(clerk, {"system:user:edit"});
    loginAs(clerk);
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", other}, {"nickName", "改"}}), 200, "成功");
    EXPECT_ANSWER(call("DELETE", "/system/user/" + std::to_string(other)), 403, "当前操作没有权限");
    // The nickname proves two things: the permitted edit was stored, and the refused delete left
    // the row in place.
    EXPECT_EQ(stored(other).NickName, "改");
}

// ---- list and detail ----------------------------------------------------------

TEST_F(UserRoutesTest, ListFiltersAndSelections) {
    // With user 1 these make four accounts; the columns set below let each filter pick out a known
    // one.
    int64_t li = addUser("lisi");
    int64_t wang = addUser("wangwu");
    int64_t zhao = addUser("zhaoliu");
    // The evening hour on the last day separates an end date that covers the whole day from one
    // that stops at noon.
    ASSERT_TRUE(db->Update<SysUser>({{"phonenumber", std::string("13912345678")}, {"sex", std::string("1")},
                                     {"login_date", std::string("2024-01-31 18:00:00")}},
                                    "user_id = ?", {li})
                    .ok());
    ASSERT_TRUE(db->Update<SysUser>({{"status", std::string("1")}, {"login_date", std::string("2024-01-10 08:00:00")}},
                                    "user_id = ?", {wang})
                    .ok());
    struct Case {
        Json req;
        std::vector<int64_t> ids;
        int64_t total;
    };
    // Filters match part of a text, so "1234" finds 13912345678. A page size of 0 gives no rows
    // but still the total. An end date without a time includes li's 18:00 login, "12:00:00" does
    // not, and a begin date alone does not filter. Selected ids ignore paging and report total 0;
    // "x" contains no id and yields all accounts. The word "all" leaves paging in force.
    const std::vector<Case> cases = {
        {{{"pageNum", 1}, {"pageSize", 10}}, {1, li, wang, zhao}, 4},
        {{{"pageNum", 2}, {"pageSize", 3}}, {zhao}, 4},
        {{{"pageNum", 1}, {"pageSize", 0}}, {}, 4},
        {{{"pageNum", 1}, {"pageSize", 10}, {"userName", "wu"}}, {wang}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"nickName", "liu昵"}}, {zhao}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"phonenumber", "1234"}}, {li}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"sex", "1"}}, {li}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"status", "1"}}, {wang}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"loginDateBegin", "2024-01-01"}, {"loginDateEnd", "2024-01-31"}},
         {li, wang}, 2},
        {{{"pageNum", 1}, {"pageSize", 10}, {"loginDateBegin", "2024-01-01"}, {"loginDateEnd", "2024-01-31 12:00:00"}},
         {wang}, 1},
        {{{"pageNum", 1}, {"pageSize", 10}, {"loginDateBegin", "2024-01-01"}}, {1, li, wang, zhao}, 4},
        {{{"pageNum", 1}, {"pageSize", 2}, {"selections", "all"}}, {1, li}, 4},
        {{{"pageNum", 1}, {"pageSize", 1}, {"selections", std::to_string(li) + ",x, " + std::to_string(zhao)}},
         {li, zhao}, 0},
        {{{"pageNum", 1}, {"pageSize", 1}, {"selections", "x"}}, {1, li, wang, zhao}, 0},
        {{{"PAGENUM", 1}, {"pagesize", 1}, {"USERNAME", "zhao"}}, {zhao}, 1},  // keys bind ignoring case
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/system/user/list", c.req);
        ASSERT_EQ(AnswerCode(a), 200) << c.req.dump();
        std::vector<int64_t> ids;
        for (const auto& r : a["rows"]) {
            ids.push_back(r["userId"].get<int64_t>());
            // Neither the hash nor the picture path belongs in list rows.
            EXPECT_FALSE(r.contains("password"));
            EXPECT_FALSE(r.contains("avatar"));
        }
        EXPECT_EQ(ids, c.ids) << c.req.dump();
        EXPECT_EQ(a["total"], c.total) << c.req.dump();
    }
    // Index 1 is lisi, because the rows come in the order of their ids.
    EXPECT_EQ(call("GET", "/system/user/list", {{"pageNum", 1}, {"pageSize", 10}})["rows"][1]["loginDate"],
              "2024-01-31 18:00:00");
    // A body that cannot be parsed does not make the list fail.
    EXPECT_EQ(AnswerCode(callText("GET", "/system/user/list", "not json")), 200);
}

TEST_F(UserRoutesTest, DetailCarriesEnabledRoleIdsAndEveryRole) {
    int64_t clerk = addUser("clerk");
    int64_t on = addRole("在用", "0", 2);
    int64_t off = addRole("停用", "1", 3);
    // The disabled role is linked first, so the result cannot be right merely because the first
    // link was taken.
    link(clerk, off);
    link(clerk, on);

    Answer a = call("GET", "/system/user/" + std::to_string(clerk));
    EXPECT_ANSWER(a, 200, "操作成功");
    EXPECT_EQ(a["data"]["userName"], "clerk");
    EXPECT_FALSE(a["data"].contains("password"));
    EXPECT_EQ(a["data"]["admin"], false);
    // The ids preselected in the form leave out the disabled role, although its link is stored.
    EXPECT_EQ(a["roleIds"], Json::array({on}));
    std::vector<int64_t> roles;
    for (const auto& r : a["roles"]) roles.push_back(r["roleId"].get<int64_t>());
    // The list of roles to choose from includes the disabled one and follows the sort values 1, 2,
    // 3.
    EXPECT_EQ(roles, (std::vector<int64_t>{1, on, off}));

    // A number without an account gives a blank user with id 0. Where the path holds no number, as
    // in the loop below, data is null instead; the role list comes in both cases.
    Answer missing = call("GET", "/system/user/77");
    EXPECT_EQ(missing["data"]["userId"], 0);
    EXPECT_EQ(missing["roleIds"], Json::array());
    EXPECT_EQ(missing["roles"].size(), 3u);
    for (const char* path : {"/system/user/abc", "/system/user", "/system/user/"}) {
        Answer empty = call("GET", path);
        EXPECT_ANSWER(empty, 200, "操作成功");
        EXPECT_TRUE(empty["data"].is_null()) << path;
        EXPECT_EQ(empty["roleIds"], Json::array());
        EXPECT_EQ(empty["roles"].size(), 3u);
    }
    // A leading plus sign is accepted when the segment is read as a number.
    EXPECT_EQ(call("GET", "/system/user/+" + std::to_string(clerk))["data"]["userName"], "clerk");

    // Saving the form unchanged sends only the enabled role: the disabled link goes.
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", clerk}, {"userName", "clerk"}, {"roleIds", a["roleIds"]}}),
                  200, "成功");
    EXPECT_EQ(links(clerk), (std::vector<int64_t>{on}));
}

// ---- create, edit, delete -----------------------------------------------------

TEST_F(UserRoutesTest, CreateStoresHashLinksDefaultsAndLogs) {
    // This role is sent twice in the create request to see that the pair is stored once.
    int64_t r2 = addRole("r2");
    Answer a = call("POST", "/system/user",
                    {{"userName", "li"}, {"nickName", "李"}, {"password", "secret1"}, {"roleIds", {r2, r2}},
                     {"email", "li@x"}, {"loginDate", "2024-01-01 00:00:00"}});
    EXPECT_ANSWER(a, 200, "成功");
    int64_t li = UserService::GetUserByUsername("li")->UserId;
    // Read from the table rather than from the answer, because the hash is not sent to the page.
    SysUser u = stored(li);
    EXPECT_NE(u.Password, "secret1");
    EXPECT_TRUE(password::Verify(u.Password, "secret1"));
    // Sex and status were not sent, so these are the values the create fills in.
    EXPECT_EQ(u.Sex, "0");
    EXPECT_EQ(u.Status, "0");
    EXPECT_EQ(u.Email, "li@x");
    // Creating through this route records no author, unlike the import, which stores the login's
    // name. The login date in the request is ignored as well.
    EXPECT_TRUE(u.CreateBy.empty());
    EXPECT_TRUE(u.UpdateBy.empty());
    EXPECT_TRUE(u.LoginDate.IsZero());
    EXPECT_EQ(links(li), (std::vector<int64_t>{r2}));  // a pair is stored once

    EXPECT_ANSWER(call("POST", "/system/user", {{"userName", "li"}, {"nickName", "另"}, {"password", "x"}}), 500,
                  "新增用户 li 失败，该用户名已经存在！");
    EXPECT_ANSWER(callText("POST", "/system/user", "{broken"), 500, "");
    // roleIds must be an array. A string there makes the body unreadable, and the create is
    // refused just like the one with broken JSON.
    EXPECT_ANSWER(call("POST", "/system/user", {{"userName", "typo"}, {"roleIds", "2"}}), 500, "");
    // A password of 73 characters is refused, and no account may remain from the attempt. The text
    // of the message is left open.
    Answer tooLong = call("POST", "/system/user", {{"userName", "long"}, {"password", std::string(73, 'a')}});
    EXPECT_EQ(AnswerCode(tooLong), 500);
    EXPECT_FALSE(AnswerMsg(tooLong).empty());
    EXPECT_EQ(UserService::GetUserByUsername("long")->UserId, 0);

    EXPECT_ANSWER(call("POST", "/system/user", {{"userName", "wang"}, {"nickName", "王"}, {"password", "p"}}), 200,
                  "成功");
    // Without roleIds the new account starts without a role.
    EXPECT_TRUE(links(UserService::GetUserByUsername("wang")->UserId).empty());
    // The two stored accounts are in the journal; the refused attempts are not.
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"用户新增[li_李]", 1, "0"}, {"用户新增[wang_王]", 1, "0"}}));
}

TEST_F(UserRoutesTest, CreateRenamesTheUploadedPicture) {
    // The dialog uploads the picture before the account exists, so the file name does not carry
    // the account yet.
    touch("upFiles/avatar/1700000000000_avatar.png");
    ASSERT_EQ(AnswerCode(call("POST", "/system/user",
                              {{"userName", "li"}, {"password", "p"}, {"avatar", "/upFiles/avatar/1700000000000_avatar.png"}})),
              200);
    // The account name and an underscore are put in front, and the stored path follows the renamed
    // file.
    EXPECT_EQ(stored(UserService::GetUserByUsername("li")->UserId).Avatar, "/upFiles/avatar/li_1700000000000_avatar.png");
    EXPECT_TRUE(exists("upFiles/avatar/li_1700000000000_avatar.png"));
    EXPECT_FALSE(exists("upFiles/avatar/1700000000000_avatar.png"));

    // A missing file: created with the reference as sent.
    ASSERT_EQ(AnswerCode(call("POST", "/system/user",
                              {{"userName", "wang"}, {"password", "p"}, {"avatar", "/upFiles/avatar/9_gone.png"}})),
              200);
    EXPECT_EQ(stored(UserService::GetUserByUsername("wang")->UserId).Avatar, "/upFiles/avatar/9_gone.png");

    // An account name with separators cannot move the file out of the folder.
    touch("upFiles/avatar/5_a.png");
    ASSERT_EQ(AnswerCode(call("POST", "/system/user",
                              {{"userName", "../../evil"}, {"password", "p"}, {"avatar", "/upFiles/avatar/5_a.png"}})),
              200);
    // Slashes in the account name become underscores, so "../../evil" turns into ".._.._evil" and
    // the file stays in the avatar folder.
    EXPECT_TRUE(exists("upFiles/avatar/.._.._evil_5_a.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);  // db, tmp, upFiles
}

// Shows how the edit reads a request: a field left out keeps its value, an array without entries
// clears the roles, and the name must not belong to another account.
TEST_F(UserRoutesTest, EditChecksNamesAndTouchesOnlySentFields) {
    int64_t five = addUser("five");
    int64_t six = addUser("six");
    int64_t r2 = addRole("r2");
    // Values the following edits do not send, so any loss shows. "hash" is a plain marker and not
    // a real hash.
    ASSERT_TRUE(db->Update<SysUser>({{"remark", std::string("备注")}, {"phonenumber", std::string("123")},
                                     {"password", std::string("hash")}},
                                    "user_id = ?", {five})
                    .ok());
    link(five, r2);

    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", five}, {"userName", "six"}, {"nickName", "n"}}), 500,
                  "修改用户 six 失败，该用户名已经存在！");
    // The login date and the admin flag are not editable. Even a date that cannot be read is
    // ignored and does not refuse the request.
    EXPECT_ANSWER(call("PUT", "/system/user",
                       {{"userId", five}, {"userName", "five"}, {"nickName", "五"}, {"loginDate", "x"}, {"admin", true}}),
                  200, "成功");
    SysUser u = stored(five);
    EXPECT_EQ(u.NickName, "五");
    EXPECT_EQ(u.Remark, "备注");
    EXPECT_EQ(u.Phonenumber, "123");
    EXPECT_EQ(u.Password, "hash");  // an empty password keeps the stored hash
    // No roleIds in the request means the links stay; compare the next edit, which sends an empty
    // array and loses them.
    EXPECT_EQ(links(five), (std::vector<int64_t>{r2}));

    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", five}, {"userName", "cinq"}, {"password", "np"}, {"roleIds", Json::array()}}),
                  200, "成功");
    EXPECT_EQ(stored(five).UserName, "cinq");
    EXPECT_TRUE(password::Verify(stored(five).Password, "np"));
    EXPECT_TRUE(links(five).empty());
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", five}, {"roleIds", nullptr}}), 200, "成功");

    // An unknown id is refused and changes nothing.
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", 404}, {"userName", "six"}}), 500, "用户不存在");
    EXPECT_EQ(stored(six).UserName, "six");
    EXPECT_ANSWER(callText("PUT", "/system/user", "[1]"), 500, "");
    // The account exists, so this refusal comes from the password of 80 characters.
    EXPECT_EQ(AnswerCode(call("PUT", "/system/user", {{"userId", six}, {"password", std::string(80, 'x')}})), 500);

    // The titles use the names as sent: the edit with just an id and null roles gives "[_]", and
    // "[six_]" is the attempt on the unknown id 404. The name already in use and the long password
    // leave no row.
    EXPECT_EQ(logTitles(), (std::vector<std::string>{"用户修改[five_五]", "用户修改[cinq_]", "用户修改[_]",
                                                     "用户修改[six_]"}));
}

TEST_F(UserRoutesTest, EditKeepsPrefixedPicturesAndUndoesRenamesOnFailure) {
    // The file name already begins with the account name, so the edit must not turn it into
    // li_li_avatar.png.
    int64_t li = addUser("li");
    touch("upFiles/avatar/li_avatar.png");
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", li}, {"userName", "li"}, {"avatar", "/upFiles/avatar/li_avatar.png"}}),
                  200, "成功");
    EXPECT_EQ(stored(li).Avatar, "/upFiles/avatar/li_avatar.png");
    EXPECT_TRUE(exists("upFiles/avatar/li_avatar.png"));

    touch("upFiles/avatar/7_b.png");
    // Without the link table the roles cannot be written, so the edit fails although the picture
    // has to be renamed for it. This reaches the path that puts the file back.
    ASSERT_TRUE(db->Exec("DROP TABLE sys_user_role").ok());
    Answer failed = call("PUT", "/system/user",
                         {{"userId", li}, {"userName", "li"}, {"avatar", "/upFiles/avatar/7_b.png"}, {"roleIds", {1}}});
    EXPECT_EQ(AnswerCode(failed), 500);
    EXPECT_TRUE(exists("upFiles/avatar/7_b.png"));
    EXPECT_FALSE(exists("upFiles/avatar/li_7_b.png"));
    // The row still names the old picture, so row and files agree again after the failure.
    EXPECT_EQ(stored(li).Avatar, "/upFiles/avatar/li_avatar.png");
    EXPECT_EQ(logs().back(), (LogRow{"用户修改[li_]", 2, "1"}));
}

TEST_F(UserRoutesTest, DeleteRefusesUserOneAndRemovesOnlyAvatarFolderFiles) {
    // Four accounts with four kinds of picture path: inside the avatar folder, leaving it by dots,
    // in another folder, and a full web address.
    int64_t a = addUser("a");
    int64_t b = addUser("b");
    int64_t c = addUser("c");
    int64_t d = addUser("d");
    touch("upFiles/avatar/a_x.png");
    touch("upFiles/avatar/b_y.png");
    touch("upFiles/keep.png");
    touch("upFiles/photo/c.png");
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("/upFiles/avatar/a_x.png")}}, "user_id = ?", {a}).ok());
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("/upFiles/avatar/../keep.png")}}, "user_id = ?", {b}).ok());
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("/upFiles/photo/c.png")}}, "user_id = ?", {c}).ok());
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("http://host/upFiles/avatar/b_y.png")}}, "user_id = ?", {d}).ok());
    link(a, 1);

    // User 1 makes the whole request fail, also when it stands in a list behind an account that
    // could be deleted.
    for (const std::string& path : std::vector<std::string>{"/system/user/" + std::to_string(a) + ",1", "/system/user/1"}) {
        EXPECT_ANSWER(call("DELETE", path), 500, "超级管理员无法删除！");
    }
    EXPECT_ANSWER(call("DELETE", "/system/user/x"), 500, "");
    EXPECT_ANSWER(call("DELETE", "/system/user"), 500, "");
    // User 1 and the four added accounts are all still there after the refusals.
    EXPECT_EQ(*db->Count<SysUser>(), 5);

    // A part that is not a number is skipped and the rest of the list is carried out.
    EXPECT_ANSWER(call("DELETE", "/system/user/" + std::to_string(a) + ",x"), 200, "成功");
    EXPECT_EQ(stored(a).UserId, 0);
    EXPECT_TRUE(links(a).empty());
    EXPECT_FALSE(exists("upFiles/avatar/a_x.png"));

    // A body list wins over the segment.
    EXPECT_ANSWER(call("DELETE", "/system/user/999", Json::array({b, c, d})), 200, "成功");
    // One account is left, so the body's three were deleted and the 999 in the path did not
    // matter.
    EXPECT_EQ(*db->Count<SysUser>(), 1);
    // The web address of account d ends in b_y.png, yet the file with that name has to stay.
    for (const char* kept : {"upFiles/keep.png", "upFiles/photo/c.png", "upFiles/avatar/b_y.png"})
        EXPECT_TRUE(exists(kept)) << kept;
    // The titles hold account names, not ids, so the names must be read before the rows are gone.
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"删除用户[a]", 3, "0"}, {"删除用户[b, c, d]", 3, "0"}}));
}

// The dropped link table makes the delete fail in the database. A picture cannot be brought back
// by a rollback, so it may be removed after the rows and not before.
TEST_F(UserRoutesTest, DeleteKeepsFilesWhenTheRowsStay) {
    int64_t a = addUser("a");
    touch("upFiles/avatar/a_x.png");
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("/upFiles/avatar/a_x.png")}}, "user_id = ?", {a}).ok());
    ASSERT_TRUE(db->Exec("DROP TABLE sys_user_role").ok());
    EXPECT_EQ(AnswerCode(call("DELETE", "/system/user/" + std::to_string(a))), 500);
    EXPECT_EQ(stored(a).UserId, a);
    EXPECT_TRUE(exists("upFiles/avatar/a_x.png"));
    // The attempt is recorded all the same, with status "1".
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"删除用户[a]", 3, "1"}}));
}

// ---- status, passwords, roles -------------------------------------------------

TEST_F(UserRoutesTest, StatusAndPasswordResets) {
    // The marker "h" is no valid hash; as long as it is stored, no reset has reached the account.
    int64_t a = addUser("a", "h");
    int64_t b = addUser("b", "h");
    EXPECT_ANSWER(call("PUT", "/system/user/changeStatus", {{"userId", 99}, {"status", "1"}}), 500, "用户不存在");
    // An unreadable body leaves the user id at 0, which no account has, so the answer is the one
    // for an unknown user.
    EXPECT_ANSWER(callText("PUT", "/system/user/changeStatus", "garbage"), 500, "用户不存在");
    EXPECT_ANSWER(call("PUT", "/system/user/changeStatus", {{"userId", a}, {"status", "1"}}), 200, "成功");
    EXPECT_EQ(stored(a).Status, "1");
    // The login's name is recorded as the one who made the change.
    EXPECT_EQ(stored(a).UpdateBy, "admin");

    EXPECT_ANSWER(call("PUT", "/system/user/resetPwd", {{"userId", 99}, {"password", "x"}}), 500, "用户不存在");
    EXPECT_ANSWER(call("PUT", "/system/user/resetPwd", {{"userId", a}, {"password", "neu"}}), 200, "成功");
    EXPECT_TRUE(password::Verify(stored(a).Password, "neu"));
    EXPECT_EQ(AnswerCode(call("PUT", "/system/user/resetPwd", {{"userId", a}, {"password", std::string(73, 'y')}})), 500);
    // The password that could not be hashed must not displace the one set before.
    EXPECT_TRUE(password::Verify(stored(a).Password, "neu"));

    // One id exists and one does not. The batch is all or nothing, so b keeps its marker although
    // it comes first.
    EXPECT_ANSWER(call("PUT", "/system/user/resetPwdBatchByIds", {{"ids", {b, 99}}, {"password", "batch"}}), 500,
                  "record not found");
    EXPECT_EQ(stored(b).Password, "h");
    EXPECT_ANSWER(call("PUT", "/system/user/resetPwdBatchByIds", {{"ids", {b, a}}, {"password", "batch"}}), 200, "成功");
    EXPECT_TRUE(password::Verify(stored(a).Password, "batch"));
    EXPECT_TRUE(password::Verify(stored(b).Password, "batch"));
    EXPECT_EQ(stored(b).UpdateBy, "admin");
    // A batch without ids succeeds, changes nothing and still gets a journal row.
    EXPECT_ANSWER(call("PUT", "/system/user/resetPwdBatchByIds", {{"ids", Json::array()}, {"password", "z"}}), 200,
                  "成功");

    // Status changes and refused single resets leave no row, whereas a failed batch does, under a
    // title without names.
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"重置用户[a]的密码", 2, "0"},
                                           {"批量重置用户密码[失败]", 2, "1"},
                                           {"批量重置用户账号[b, a]的密码", 2, "0"},
                                           {"批量重置用户账号[]的密码", 2, "0"}}));
}

TEST_F(UserRoutesTest, RoleAssignment) {
    int64_t five = addUser("five");
    int64_t r2 = addRole("r2", "0", 2);
    int64_t r3 = addRole("r3", "0", 3);
    // One role is held beforehand, so the answer has to show both values of flag.
    link(five, r3);

    Answer got = call("GET", "/system/user/authRole/" + std::to_string(five));
    EXPECT_ANSWER(got, 200, "成功");
    EXPECT_EQ(got["data"]["user"]["userName"], "five");
    std::vector<std::pair<int64_t, bool>> offered;
    for (const auto& r : got["data"]["roles"]) offered.push_back({r["roleId"].get<int64_t>(), r["flag"].get<bool>()});
    // Role 1 is not offered for an ordinary account; flag marks the roles it holds.
    EXPECT_EQ(offered, (std::vector<std::pair<int64_t, bool>>{{r2, false}, {r3, true}}));
    // For user 1 the list is complete, with role 1 included.
    EXPECT_EQ(call("GET", "/system/user/authRole/1")["data"]["roles"].size(), 3u);
    EXPECT_ANSWER(call("GET", "/system/user/authRole"), 500, "ID");
    EXPECT_EQ(call("GET", "/system/user/authRole/zz")["data"]["user"]["userId"], 0);

    // Blank and non-numeric parts of the list are passed over, leaving the two roles. They replace
    // what the account held before and are not added to it.
    EXPECT_ANSWER(call("PUT", "/system/user/authRole", {{"userId", five}, {"roleIds", std::to_string(r2) + ", ,x," + std::to_string(r3)}}),
                  200, "成功");
    EXPECT_EQ(links(five), (std::vector<int64_t>{r2, r3}));
    EXPECT_ANSWER(call("PUT", "/system/user/authRole", {{"userId", five}, {"roleIds", ""}}), 200, "成功");
    EXPECT_TRUE(links(five).empty());
    EXPECT_ANSWER(call("PUT", "/system/user/authRole", {{"userId", 99}, {"roleIds", "2"}}), 500, "用户不存在");
    // None of these assignments is recorded in the journal.
    EXPECT_TRUE(logs().empty());
}

// The clerk receives the permissions these routes ask for, so a refusal here stems from the target
// being user 1 and not from a missing grant.
TEST_F(UserRoutesTest, OnlyUserOneChangesUserOne) {
    int64_t clerk = addUser("clerk", "h");
    grantPerms(clerk, {"system:user:edit", "system:user:resetPwd", "system:user:role", "system:user:remove"});
    // Gives user 1 a picture path, so that a removal which went through would be visible.
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", std::string("/upFiles/avatar/admin_a.png")}}, "user_id = 1", {}).ok());
    link(1, 1);
    // Copied before the attempts; the comparison after the loop covers all of them together.
    const SysUser before = stored(1);
    loginAs(clerk);
    const std::string refused = "不允许修改超级用户账号【admin】";
    struct Case {
        std::string method, path;
        Json body;
        std::string msg;
    };
    // The batch names the clerk as well as user 1, and the password change carries the correct old
    // password. Status and delete have messages of their own.
    const std::vector<Case> cases = {
        {"PUT", "/system/user", {{"userId", 1}, {"nickName", "x"}, {"password", "p"}}, refused},
        {"PUT", "/system/user/resetPwd", {{"userId", 1}, {"password", "p"}}, refused},
        {"PUT", "/system/user/resetPwdBatchByIds", {{"ids", {clerk, 1}}, {"password", "p"}}, refused},
        {"PUT", "/system/user/editUserPwdById", {{"userId", 1}, {"oldPassword", kAdminPassword}, {"newPassword", "p"}},
         refused},
        {"PUT", "/system/user/authRole", {{"userId", 1}, {"roleIds", ""}}, refused},
        {"PUT", "/system/user/deleteUserAvatar", {{"userId", 1}}, refused},
        {"PUT", "/system/user/changeStatus", {{"userId", 1}, {"status", "1"}},
         "对不起，不能更改超级管理员 “admin” 的账号状态！"},
        {"DELETE", "/system/user/1", nullptr, "超级管理员无法删除！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_ANSWER(call(c.method, c.path, c.body), 500, c.msg);
    }
    SysUser after = stored(1);
    EXPECT_EQ(after.Password, before.Password);
    EXPECT_EQ(after.NickName, before.NickName);
    EXPECT_EQ(after.Status, "0");
    EXPECT_EQ(after.Avatar, before.Avatar);
    EXPECT_EQ(links(1), (std::vector<int64_t>{1}));
    EXPECT_EQ(stored(clerk).Password, "h");  // the batch was refused whole
    EXPECT_TRUE(logs().empty());

    // User 1 itself may, except deleting itself.
    loginAs(1);
    EXPECT_ANSWER(call("PUT", "/system/user", {{"userId", 1}, {"nickName", "自己"}}), 200, "成功");
    EXPECT_ANSWER(call("PUT", "/system/user/changeStatus", {{"userId", 1}, {"status", "0"}}), 200, "成功");
    EXPECT_ANSWER(call("DELETE", "/system/user/1"), 500, "超级管理员无法删除！");
    EXPECT_EQ(stored(1).NickName, "自己");
}

// ---- profile and pictures -----------------------------------------------------

TEST_F(UserRoutesTest, ProfileReadEditAndOwnPassword) {
    // A real hash this time, because the route has to verify the old password against it.
    int64_t me = addUser("me", *password::Generate("old-pw"));
    ASSERT_TRUE(db->Update<SysUser>({{"phonenumber", std::string("555")}}, "user_id = ?", {me}).ok());
    int64_t ra = addRole("A", "0", 1);
    int64_t rb = addRole("B", "0", 2);
    int64_t rc = addRole("C", "1", 3);
    link(me, ra);
    link(me, rb);
    // Role C is disabled, so it is linked but must not appear in the role group, which reads
    // "A,B".
    link(me, rc);
    loginAs(me);

    Answer p = call("GET", "/system/user/profile");
    EXPECT_ANSWER(p, 200, "成功");
    EXPECT_EQ(p["data"]["userName"], "me");
    EXPECT_FALSE(p["data"].contains("password"));
    EXPECT_EQ(p["roleGroup"], "A,B");
    // Reading this path returns the same profile; it is just the PUT that changes the password.
    EXPECT_EQ(call("GET", "/system/user/profile/updatePwd")["data"]["userName"], "me");
    // Switches to user 1, which has no role link here, and back again before the edits.
    loginAs(1);
    EXPECT_EQ(call("GET", "/system/user/profile")["roleGroup"], "");
    loginAs(me);

    EXPECT_ANSWER(call("PUT", "/system/user/profile", {{"nickName", "新名"}, {"email", "m@x"}, {"phonenumber", ""}}), 200,
                  "成功");
    EXPECT_EQ(stored(me).NickName, "新名");
    // An empty phone number counts as not sent, so the stored one stays.
    EXPECT_EQ(stored(me).Phonenumber, "555");
    // An unknown segment after profile is handled like a plain profile edit.
    EXPECT_ANSWER(call("PUT", "/system/user/profile/other", {{"sex", "1"}}), 200, "成功");
    EXPECT_EQ(stored(me).Sex, "1");
    EXPECT_EQ(GetCurrentUser()->NickName, "me昵称");  // the login's record stays as it was

    EXPECT_ANSWER(call("PUT", "/system/user/profile/updatePwd", {{"oldPassword", "wrong"}, {"newPassword", "n"}}), 500,
                  "旧密码输入错误");
    EXPECT_TRUE(password::Verify(stored(me).Password, "old-pw"));
    EXPECT_ANSWER(call("PUT", "/system/user/profile/updatePwd", {{"oldPassword", "old-pw"}, {"newPassword", "n"}}), 200,
                  "成功");
    EXPECT_TRUE(password::Verify(stored(me).Password, "n"));
    // Changing one's own password does not fill this column, unlike a change of a chosen user's
    // password.
    EXPECT_TRUE(stored(me).UpdateBy.empty());

    ClearCurrentUser();
    EXPECT_ANSWER(call("GET", "/system/user/profile"), 401, "");
    EXPECT_ANSWER(call("PUT", "/system/user/profile", {{"nickName", "x"}}), 401, "");
    // Paths the login gate stops before the handler answers for itself.
    auto direct = [&](const std::string& m, Segments rest, const Json& body) {
        // Calls the handler without the dispatcher, so what answers is the handler's own check for
        // a login.
        return api->system->handleUser(m, rest, body.dump());
    };
    EXPECT_ANSWER(direct("PUT", {"profile", "other"}, {{"nickName", "x"}}), 401, "");
    // Without a login this route reports an unknown user with 500, whereas the profile edit and
    // the picture upload answer 401.
    EXPECT_ANSWER(direct("PUT", {"profile", "updatePwd"}, {{"oldPassword", "n"}}), 500, "用户不存在");
    EXPECT_ANSWER(direct("POST", {"userAvatar"}, {{"fileName", "a.png"}, {"fileData", b64("x")}}), 401, "");
    // None of the calls without a login changed the profile.
    EXPECT_EQ(stored(me).NickName, "新名");
    EXPECT_TRUE(logs().empty());
}

TEST_F(UserRoutesTest, EditPasswordOfAChosenUser) {
    int64_t a = addUser("a", *password::Generate("old"));
    // The account is looked up first, so an unknown id is reported as such and not as a wrong
    // password.
    EXPECT_ANSWER(call("PUT", "/system/user/editUserPwdById", {{"userId", 99}, {"oldPassword", "old"}, {"newPassword", "n"}}),
                  500, "用户不存在");
    EXPECT_ANSWER(call("PUT", "/system/user/editUserPwdById", {{"userId", a}, {"oldPassword", "bad"}, {"newPassword", "n"}}),
                  500, "旧密码输入错误");
    EXPECT_ANSWER(call("PUT", "/system/user/editUserPwdById", {{"userId", a}, {"oldPassword", "old"}, {"newPassword", "n"}}),
                  200, "成功");
    EXPECT_TRUE(password::Verify(stored(a).Password, "n"));
    // The administrator made this change, so the row names that login.
    EXPECT_EQ(stored(a).UpdateBy, "admin");
    // Added without a hash: such an account must be answered as a wrong old password and not let
    // the change through.
    int64_t empty = addUser("nohash");
    EXPECT_ANSWER(call("PUT", "/system/user/editUserPwdById", {{"userId", empty}, {"oldPassword", ""}, {"newPassword", "n"}}),
                  500, "旧密码输入错误");
    // Out of four attempts the one that succeeded is recorded.
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"用户[a]修改密码", 2, "0"}}));
}

TEST_F(UserRoutesTest, OwnPictureUploadWritesOnlyTheAvatarColumn) {
    Answer a = call("POST", "/system/user/userAvatar", {{"fileName", "avatar.png"}, {"fileData", b64("one")}});
    EXPECT_ANSWER(a, 200, "操作成功");
    // The file is named after the account, an underscore and the name sent.
    EXPECT_EQ(a["data"]["imgUrl"], "/upFiles/avatar/admin_avatar.png");
    EXPECT_EQ(readFile(dir.file("upFiles/avatar/admin_avatar.png")), "one");
    EXPECT_EQ(stored(1).Avatar, "/upFiles/avatar/admin_avatar.png");
    ASSERT_EQ(AnswerCode(call("POST", "/system/user/userAvatar", {{"fileName", "avatar.png"}, {"fileData", b64("two")}})),
              200);
    // The same name gives the same path, so the second upload replaces the first content.
    EXPECT_EQ(readFile(dir.file("upFiles/avatar/admin_avatar.png")), "two");

    // A link standing at the name is replaced, not followed.
    touch("outside.txt", "keep");
    // Placed exactly where the upload of link.png by admin will be stored.
    fs::create_symlink(dir.file("outside.txt"), dir.file("upFiles/avatar/admin_link.png"));
    ASSERT_EQ(AnswerCode(call("POST", "/system/user/userAvatar", {{"fileName", "link.png"}, {"fileData", b64("new")}})),
              200);
    EXPECT_EQ(readFile(dir.file("outside.txt")), "keep");
    EXPECT_FALSE(fs::is_symlink(dir.file("upFiles/avatar/admin_link.png")));

    Answer odd = call("POST", "/system/user/userAvatar", {{"fileName", "..\\..\\x.png"}, {"fileData", b64("x")}});
    // Backslashes count as separators too: "..\..\x.png" is reduced to x.png before the account
    // name is put in front.
    EXPECT_EQ(odd["data"]["imgUrl"], "/upFiles/avatar/admin_x.png");
    EXPECT_TRUE(exists("upFiles/avatar/admin_x.png"));

    // The account was renamed since login: the upload does not undo it.
    ASSERT_TRUE(db->Update<SysUser>({{"user_name", std::string("root")}}, "user_id = 1", {}).ok());
    ASSERT_EQ(AnswerCode(call("POST", "/system/user/userAvatar", {{"fileName", "p.png"}, {"fileData", b64("p")}})), 200);
    EXPECT_EQ(stored(1).UserName, "root");
    // The prefix still comes from the login record, which says admin, while the row already says
    // root. Writing the whole record back would have undone the rename.
    EXPECT_EQ(stored(1).Avatar, "/upFiles/avatar/admin_p.png");

    EXPECT_ANSWER(call("POST", "/system/user/userAvatar", {{"fileName", "a.png"}, {"fileData", ""}}), 500,
                  "上传文件不能为空");
    Answer bad = call("POST", "/system/user/userAvatar", {{"fileName", "a.png"}, {"fileData", "@@@"}});
    EXPECT_EQ(AnswerCode(bad), 500);
    EXPECT_EQ(AnswerMsg(bad).rfind("文件解码失败: ", 0), 0u) << AnswerMsg(bad);
    // With a plain file in place of upFiles the avatar folder cannot be created, which brings out
    // the error for that step.
    fs::remove_all(dir.file("upFiles"));
    touch("upFiles", "a file where the folder belongs");
    Answer noDir = call("POST", "/system/user/userAvatar", {{"fileName", "a.png"}, {"fileData", b64("x")}});
    EXPECT_EQ(AnswerMsg(noDir).rfind("创建目录失败: ", 0), 0u) << AnswerMsg(noDir);
    EXPECT_TRUE(logs().empty());
}

TEST_F(UserRoutesTest, DialogUploadAndPictureRemoval) {
    Answer a = call("POST", "/system/user/uploadAvatar", {{"fileName", ""}, {"fileData", b64("img")}});
    EXPECT_ANSWER(a, 200, "操作成功");
    std::string url = a["data"]["imgUrl"];
    // The dialog has no account name yet, so a 13-digit number goes in front. As no file name was
    // sent, a second such number with .png stands in for it.
    EXPECT_TRUE(std::regex_match(url, std::regex("/upFiles/avatar/[0-9]{13}_[0-9]{13}\\.png"))) << url;
    EXPECT_EQ(readFile(dir.path() + url), "img");
    Answer named = call("POST", "/system/user/uploadAvatar", {{"fileName", "C:\\pics\\me.jpg"}, {"fileData", b64("j")}});
    // A name that was sent is kept from its last separator on and gets the number in front.
    EXPECT_TRUE(std::regex_match(named["data"]["imgUrl"].get<std::string>(),
                                 std::regex("/upFiles/avatar/[0-9]{13}_me\\.jpg")));
    EXPECT_ANSWER(call("POST", "/system/user/uploadAvatar", {{"fileName", "x.png"}}), 500, "上传文件不能为空");

    int64_t li = addUser("li");
    ASSERT_TRUE(db->Update<SysUser>({{"avatar", url}}, "user_id = ?", {li}).ok());
    EXPECT_ANSWER(call("PUT", "/system/user/deleteUserAvatar", {{"userId", li}}), 200, "成功");
    EXPECT_EQ(stored(li).Avatar, "");
    EXPECT_TRUE(exists(url.substr(1)));  // the page removes the file itself
    // An id without an account is not an error here: there is no picture to clear and the answer
    // is success.
    EXPECT_ANSWER(call("PUT", "/system/user/deleteUserAvatar", {{"userId", 999}}), 200, "成功");
}

TEST_F(UserRoutesTest, PictureRead) {
    touch("upFiles/avatar/a.png", "PNG");
    touch("secret.txt", "s");
    struct Case {
        std::string path;
        int code;
        std::string msg;
        Json data;
    };
    // The path may begin with or without a slash and may use backslashes. A missing file is a
    // normal answer with code 200 and a message of its own, while a path that climbs out by dots
    // is refused with 500. A null in data means that it is not compared.
    const std::vector<Case> cases = {
        {"/upFiles/avatar/a.png", 200, "操作成功", b64("PNG")},
        {"upFiles/avatar/a.png", 200, "操作成功", b64("PNG")},
        {"\\upFiles\\avatar\\a.png", 200, "操作成功", b64("PNG")},
        {"/upFiles/avatar/none.png", 200, "文件不存在", ""},
        {"/upFiles/../../x.txt", 500, "非法的文件路径", nullptr},
        {"", 500, "图片路径不能为空", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Answer a = call("GET", "/system/user/getAvatar", {{"path", c.path}});
        EXPECT_ANSWER(a, c.code, c.msg);
        if (!c.data.is_null()) EXPECT_EQ(a["data"], c.data) << c.path;
    }
    // The folder exists but cannot be read as a picture, so the failure comes from the reading
    // step.
    Answer folder = call("GET", "/system/user/getAvatar", {{"path", "/upFiles/avatar"}});
    EXPECT_EQ(AnswerCode(folder), 500);
    EXPECT_EQ(AnswerMsg(folder).rfind("读取图片失败: ", 0), 0u);
}

// ---- workbook export and import -------------------------------------------------

class UserWorkbookTest : public UserRoutesTest {
protected:
    // Decodes the answer, saves it and reads it back with the program's own reader. The file
    // out.xlsx stays in dir, where the template test inspects its formatting.
    XlsxRows readWorkbook(const Answer& a) {
        EXPECT_ANSWER(a, 200, "操作成功");
        std::string path = dir.file("out.xlsx");
        xlsxtest::WriteBytes(path, unb64(a.at("data").get<std::string>()));
        auto r = XlsxReader::Open(path);
        EXPECT_TRUE(r.ok()) << r.message();
        auto rows = r->Rows();
        EXPECT_TRUE(rows.ok());
        return rows.value_or({});
    }
    // A workbook written by openpyxl with these rows (null for an empty cell).
    using Sheet = std::vector<std::vector<Json>>;
    // The rows travel to Python as JSON in the second argument, the target path in the first.
    // Writing the file with another library means the import is not tested merely against this
    // program's own output.
    std::string workbook(const Sheet& sheet) {
        Json rows = Json::array();
        for (const auto& r : sheet) rows.push_back(Json(r));
        std::string path = dir.file("in.xlsx");
        auto out = xlsxtest::RunPython(
            {"-c",
             "import json,sys,openpyxl\n"
             "wb=openpyxl.Workbook()\nws=wb.active\n"
             "for r in json.loads(sys.argv[2]): ws.append(r)\n"
             "wb.save(sys.argv[1])\n",
             path, rows.dump()});
        EXPECT_TRUE(out.ok());
        return b64(readFile(path));
    }
    // Sends data as given, so tests can also pass text that is not base64.
    Answer import(const std::string& data, const std::string& fileName = "users.xlsx") {
        return call("POST", "/system/user/importData", {{"fileName", fileName}, {"fileData", data}});
    }
};

TEST_F(UserWorkbookTest, ExportPagesSelectionsAndCellTexts) {
    // Numbered so that account u11 has id 11; with user 1 there are 25 accounts.
    for (int i = 2; i <= 25; ++i) addUser("u" + std::to_string(i));
    ASSERT_TRUE(db->Update<SysUser>({{"sex", std::string("1")}, {"status", std::string("1")},
                                     {"login_date", std::string("2024-03-01 09:30:00")}, {"remark", std::string("r")}},
                                    "user_id = 3", {})
                    .ok());
    // A value that stands for neither sex, to see what the cell shows then.
    ASSERT_TRUE(db->Update<SysUser>({{"sex", std::string("9")}}, "user_id = 4", {}).ok());

    XlsxRows page = readWorkbook(call("GET", "/system/user/export", {{"pageNum", 2}, {"pageSize", 10}}));
    // The heading plus ten accounts. Page 2 of size 10 covers ids 11 to 20, hence u11 in the first
    // row and u20 in the last.
    ASSERT_EQ(page.size(), 11u);
    EXPECT_EQ(page[0], (std::vector<std::string>{"用户账号", "用户昵称", "性别", "手机号码", "用户邮箱", "账号状态",
                                                  "备注", "最后登录时间", "创建时间"}));
    EXPECT_EQ(page[1][0], "u11");
    EXPECT_EQ(page[10][0], "u20");

    XlsxRows picked = readWorkbook(call("GET", "/system/user/export", {{"selections", "3, 4,x"}, {"pageSize", 1}}));
    // The heading and the two chosen accounts: the "x" is skipped, and the page size of 1 does not
    // cut the selection.
    ASSERT_EQ(picked.size(), 3u);
    // The ninth cell is left out because the creation time differs from run to run; its length is
    // checked instead.
    EXPECT_EQ(std::vector<std::string>(picked[1].begin(), picked[1].begin() + 8),
              (std::vector<std::string>{"u3", "u3昵称", "女", "", "", "停用", "r", "2024-03-01 09:30:00"}));
    EXPECT_EQ(picked[1][8].size(), 19u);  // creation time, YYYY-MM-DD hh:mm:ss
    EXPECT_EQ(picked[2][2], "");
    EXPECT_EQ(picked[2][5], "正常");
    EXPECT_EQ(picked[2][7], "");  // never logged in

    // All 25 accounts and the heading, regardless of the page size of 5.
    EXPECT_EQ(readWorkbook(call("GET", "/system/user/export", {{"selections", "all"}, {"pageSize", 5}})).size(), 26u);
    // No usable id is left in the selection, so the name filter decides: u10 to u19 contain "u1",
    // which with the heading makes 11 rows.
    EXPECT_EQ(readWorkbook(call("GET", "/system/user/export", {{"selections", "x"}, {"userName", "u1"}})).size(), 11u);
    EXPECT_EQ(readWorkbook(callText("GET", "/system/user/export", "no json")).size(), 1u);  // page size 0
    EXPECT_TRUE(logs().empty());
}

TEST_F(UserWorkbookTest, TemplateIsUnguardedAndFixed) {
    int64_t clerk = addUser("clerk");
    loginAs(clerk);
    // Shows that the clerk really lacks the export permission; otherwise the template answer below
    // would prove nothing.
    EXPECT_EQ(AnswerCode(call("GET", "/system/user/export", {{"selections", "all"}})), 403);
    // The filter and the selection are sent along to see that they do not affect the template.
    Answer t = call("GET", "/system/user/export", {{"isTemplate", true}, {"userName", "zzz"}, {"selections", "all"}});
    XlsxRows rows = readWorkbook(t);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"用户账号", "用户昵称", "性别", "手机号码", "用户邮箱", "备注"}));
    EXPECT_EQ(rows[1][0], "test1");
    EXPECT_EQ(rows[1][1], "测试用户1");
    EXPECT_EQ(rows[1][2], "男");
    EXPECT_EQ(rows[1][3].size(), 11u);
    EXPECT_NE(rows[1][4].find('@'), std::string::npos);
    EXPECT_EQ(rows[1][5], "示例数据");
    // The second sample fills the first two columns alone, and the reader returns no cells after
    // the last filled one.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"test2", "测试用户2"}));

    // The reader gives cell texts without formatting, so a Python script reads colours and widths
    // from the file that readWorkbook saved.
    auto seen = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", dir.file("out.xlsx")});
    ASSERT_TRUE(seen.ok());
    Json info = Json::parse(*seen);
    // The two red headings are the columns the import insists on, account and nickname.
    EXPECT_EQ(info["cells"]["A1"]["color"], "#FF0000");
    EXPECT_EQ(info["cells"]["B1"]["color"], "#FF0000");
    EXPECT_EQ(info["cells"]["C1"]["color"], "#000000");
    const std::vector<std::pair<std::string, double>> widths = {{"A", 15}, {"B", 15}, {"C", 10},
                                                                {"D", 18}, {"E", 25}, {"F", 32}};
    for (const auto& [col, w] : widths) EXPECT_NEAR(info["cols"][col].get<double>(), w, 1) << col;
}

TEST_F(UserWorkbookTest, ImportChecksEveryRowBeforeStoringAny) {
    // Column order differs from the template: mail stands before phone.
    const std::vector<Json> header = {"用户账号", "用户昵称", "性别", "用户邮箱", "手机号码", "备注"};
    struct Case {
        std::string name;
        Sheet rows;
        int code;
        std::string msg;
        std::string log;  // "" for no journal row
    };
    // Row numbers are those of the sheet with the heading as row 1, and blank rows count: in
    // "repeated account" the third row is empty, so the repeat is reported for row 4 against row
    // 2. A full-width space is blank too. A row that failed does not reserve its name, so the
    // second "a" is no repeat. The name in tags differs from admin and causes no error.
    const std::vector<Case> cases = {
        {"header only", {header}, 500, "Excel文件没有数据！", ""},
        {"blank rows", {header, {" ", "\t"}, {nullptr, "　"}}, 500, "没有有效数据需要导入！",
         "批量导入用户资料[没有有效数据]"},
        {"no account column", {{"用户昵称", "性别"}, {"n", "男"}}, 500, "Excel表头中未找到 “用户账号” 列", ""},
        {"no nick column", {{"用户账号", "昵称"}, {"a", "b"}}, 500, "Excel表头中未找到 “用户昵称” 列", ""},
        {"existing account", {header, {"admin", "x"}, {"fresh", "y"}}, 500,
         "导入失败，共 1 条数据错误：<br/>1、第 2 行的用户账号 admin 已存在！", "批量导入用户资料[数据校验失败]"},
        {"repeated account", {header, {"n1", "x"}, {nullptr}, {"n1", "y"}}, 500,
         "导入失败，共 1 条数据错误：<br/>1、第 4 行的用户账号 n1 与第 2 行重复！", "批量导入用户资料[数据校验失败]"},
        {"failed row does not block", {header, {"a"}, {"a", "nick"}}, 500,
         "导入失败，共 1 条数据错误：<br/>1、第 2 行的用户昵称为空！", "批量导入用户资料[数据校验失败]"},
        {"three errors", {header, {nullptr, "n"}, {"b"}, {"<b>admin</b>", "n"}, {"admin", "n"}}, 500,
         "导入失败，共 3 条数据错误：<br/>1、第 2 行的用户账号为空！<br/>2、第 3 行的用户昵称为空！<br/>"
         "3、第 5 行的用户账号 admin 已存在！",
         "批量导入用户资料[数据校验失败]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and its journal, so each looks at what it added itself.
        size_t logsBefore = logs().size();
        EXPECT_ANSWER(import(workbook(c.rows)), c.code, c.msg);
        // Still user 1 alone: valid rows such as "fresh" must not be stored when another row
        // fails.
        EXPECT_EQ(*db->Count<SysUser>(), 1);
        auto after = logs();
        if (c.log.empty()) {
            EXPECT_EQ(after.size(), logsBefore);
        } else {
            ASSERT_EQ(after.size(), logsBefore + 1);
            EXPECT_EQ(after.back(), (LogRow{c.log, 5, "1"}));
        }
        EXPECT_EQ(tmpEntries(), 0u);
    }
}

TEST_F(UserWorkbookTest, ImportCreatesUsersWithTheConfiguredPassword) {
    // Headings are found by their trimmed text, whatever their order. "Female", "女性" and "f" all
    // count as female; an unknown or missing value falls back to "0". The account " imp6 " loses
    // its spaces.
    Sheet rows = {{" 用户昵称 ", "性别", "用户账号 ", "手机号码", "用户邮箱", "备注"},
                 {"一", "Female", "imp1", "139", "a@x", "ignored"},
                 {"二", "女性", "imp2"},
                 {"三", "f", "imp3"},
                 {"四", "男", "imp4"},
                 {"五", "x", "imp5"},
                 {"六", nullptr, " imp6 "}};
    // The file name sent climbs out of the folder; the checks at the end see that nothing was
    // created from it.
    EXPECT_ANSWER(import(workbook(rows), "../../evil/users.xlsx"), 200, "导入成功，共 6 条数据");
    const std::vector<std::pair<std::string, std::string>> sexes = {{"imp1", "1"}, {"imp2", "1"}, {"imp3", "1"},
                                                                    {"imp4", "0"}, {"imp5", "0"}, {"imp6", "0"}};
    for (const auto& [name, sex] : sexes) {
        SysUser u = stored(UserService::GetUserByUsername(name)->UserId);
        EXPECT_EQ(u.Sex, sex) << name;
        EXPECT_EQ(u.Status, "0");
        EXPECT_EQ(u.CreateBy, "admin");
        // The sheet does have a remark, but the import does not take it over.
        EXPECT_TRUE(u.Remark.empty());
        EXPECT_TRUE(links(u.UserId).empty());
    }
    SysUser first = stored(UserService::GetUserByUsername("imp1")->UserId);
    EXPECT_EQ(first.NickName, "一");
    EXPECT_EQ(first.Phonenumber, "139");
    EXPECT_EQ(first.Email, "a@x");
    // Checked against the configuration and against a literal, so a changed default is noticed
    // here too.
    EXPECT_TRUE(password::Verify(first.Password, AppConfig().Velmor.ImportUserPassword));
    EXPECT_TRUE(password::Verify(first.Password, "580917"));
    EXPECT_EQ(first.Password, stored(first.UserId + 1).Password);  // one hash per import
    // One journal row stands for the whole import, not one for each account.
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"批量导入用户资料[共6条数据]", 5, "0"}}));
    EXPECT_EQ(tmpEntries(), 0u);
    EXPECT_FALSE(exists("evil"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "evil"));
}

// The accounts of a file are checked against the table with one read, and the
// initial password is hashed once for the whole import.
TEST_F(UserWorkbookTest, ImportReadsAccountsOnceAndHashesOnce) {
    std::vector<int> reads;
    // The same import with few and with many rows: if each row caused a read, the two counts would
    // differ.
    for (int rows : {3, 60}) {
        std::vector<std::vector<std::string>> sheet{{"用户账号", "用户昵称"}};
        for (int i = 0; i < rows; ++i) sheet.push_back({"n" + std::to_string(rows) + "_" + std::to_string(i), "昵称"});
        ASSERT_TRUE(xlsxtest::WriteRowsWorkbook(dir.file("rows.xlsx"), sheet).ok());
        const std::string data = b64(readFile(dir.file("rows.xlsx")));
        // Created after the workbook is ready and renewed in each round, so it counts the reads of
        // one import.
        testing::TableReadCounter counter(*db, "sys_user");
        EXPECT_ANSWER(import(data), 200, "导入成功，共 " + std::to_string(rows) + " 条数据");
        reads.push_back(counter.reads());
    }
    EXPECT_EQ(reads[0], reads[1]);
    // A hash made anew for each row would show up here as several distinct values among the 60
    // accounts.
    auto hashes = db->QueryRows("SELECT DISTINCT password FROM sys_user WHERE user_name LIKE 'n60_%'");
    ASSERT_TRUE(hashes.ok());
    EXPECT_EQ(hashes->values.size(), 1u);

    // A sheet of many bad rows answers a short list.
    std::vector<std::vector<std::string>> bad{{"用户账号", "用户昵称"}};
    // 150 rows with an existing account and one with an oversized name make 151 errors.
    for (int i = 0; i < 150; ++i) bad.push_back({"admin", "x"});
    bad.push_back({std::string(40000, 'a'), "x"});
    ASSERT_TRUE(xlsxtest::WriteRowsWorkbook(dir.file("bad.xlsx"), bad).ok());
    Answer refused = import(b64(readFile(dir.file("bad.xlsx"))));
    const std::string msg = AnswerMsg(refused);
    EXPECT_EQ(msg.rfind("导入失败，共 151 条数据错误：<br/>1、第 2 行的用户账号 admin 已存在！", 0), 0u) << msg.substr(0, 200);
    // The answer lists 100 errors and counts the rest: 151 - 100 = 51.
    EXPECT_NE(msg.find("<br/>……另有 51 条错误未列出"), std::string::npos);
    // Bounds the message in bytes, so that neither the number of bad rows nor a name of 40000
    // characters can blow it up.
    EXPECT_LT(msg.size(), 8000u);
    EXPECT_EQ(tmpEntries(), 0u);
}

TEST_F(UserWorkbookTest, ImportEarlyFailuresAndStoreFailure) {
    EXPECT_ANSWER(import(""), 500, "上传文件不能为空");
    EXPECT_ANSWER(callText("POST", "/system/user/importData", "garbage"), 500, "上传文件不能为空");
    Answer undecodable = import("%%%");
    EXPECT_EQ(AnswerMsg(undecodable).rfind("文件解码失败: ", 0), 0u) << AnswerMsg(undecodable);
    // Valid base64 but no workbook, so decoding passes and opening the file is what fails.
    Answer notXlsx = import(b64("plain text"));
    EXPECT_EQ(AnswerCode(notXlsx), 500);
    EXPECT_EQ(AnswerMsg(notXlsx).rfind("打开Excel文件失败: ", 0), 0u) << AnswerMsg(notXlsx);
    // Failures before the rows are read leave no journal row.
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(tmpEntries(), 0u);

    // The trigger lets all checks pass and then refuses one insert, which is otherwise hard to
    // provoke.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON sys_user WHEN NEW.user_name = 'bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
    // The good row comes before the bad one, so it has already been inserted when the failure
    // occurs. From here on the local name hides the fixture's stored helper.
    Answer stored = import(workbook({{"用户账号", "用户昵称"}, {"good", "g"}, {"bad", "b"}}));
    EXPECT_EQ(AnswerCode(stored), 500);
    EXPECT_EQ(AnswerMsg(stored).rfind("导入失败：", 0), 0u);
    EXPECT_NE(AnswerMsg(stored).find("refused"), std::string::npos);
    // The import is one transaction: the failure of "bad" takes "good" back as well.
    EXPECT_EQ(UserService::GetUserByUsername("good")->UserId, 0);
    EXPECT_EQ(logs(), (std::vector<LogRow>{{"批量导入用户资料[导入失败]", 5, "1"}}));
    EXPECT_EQ(tmpEntries(), 0u);
}

// Sends the template back as it was received; its data is already base64. The second sample, with
// just account and nickname, shows that the other columns may stay empty.
TEST_F(UserWorkbookTest, FilledTemplateImports) {
    Answer t = call("GET", "/system/user/export", {{"isTemplate", true}});
    ASSERT_EQ(AnswerCode(t), 200);
    EXPECT_ANSWER(import(t["data"].get<std::string>()), 200, "导入成功，共 2 条数据");
    EXPECT_EQ(stored(UserService::GetUserByUsername("test1")->UserId).NickName, "测试用户1");
    EXPECT_EQ(stored(UserService::GetUserByUsername("test2")->UserId).NickName, "测试用户2");
}

}  // namespace
}  // namespace corvex
