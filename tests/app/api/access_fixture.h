/*
 * Gives each test a fresh access-control database and sends route calls through the dispatcher to
 * it. SetUp opens the database, takes the shared handle, inserts accounts, roles, links, menus and
 * grants in an order that fixes their ids, and then builds the router. The call helpers dispatch
 * and wait for the detached log writers, so the row readers see a settled table. The current user,
 * the shared database and the application folder are global state, which TearDown empties once no
 * log write is pending.
 */
#pragma once
// A small access-control database for the route tests: the administrator,
// a clerk holding one enabled role, a disabled account, a user whose only
// role is disabled, and a menu tree with buttons that carry permission strings.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <fstream>

#include <map>
#include <string>
#include <vector>

#include "app/api/dispatcher.h"
#include "app/model/system/sys_log.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/log_writer.h"
#include "common/password/password.h"
#include "common/utils/xlsx_reader.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

// The do/while (0) wrapper makes the checks a single statement, so the macro can stand as the
// unbraced body of a loop. Both checks are non-fatal: a wrong code still lets the message be
// compared, and the whole answer is printed with either failure.
#define EXPECT_ANSWER(answer, wantCode, wantMsg)            \
    do {                                                    \
        const Answer a_ = (answer);  /* a copy: answer may be a temporary */ \
        EXPECT_EQ(AnswerCode(a_), (wantCode)) << EncodeAnswer(a_); \
        EXPECT_EQ(AnswerMsg(a_), (wantMsg)) << EncodeAnswer(a_);   \
    } while (0)

struct OperRow {
    std::string title;
    int64_t type = 0;
    std::string status;
    std::string oper;
    bool operator==(const OperRow&) const = default;
};
// Must stay inline because the header can be included by several test sources. GoogleTest finds it
// through the argument's namespace and prints differing rows with it.
inline std::ostream& operator<<(std::ostream& os, const OperRow& r) {
    return os << "{" << r.title << ", " << r.type << ", " << r.status << ", " << r.oper << "}";
}

class AccessFixture : public ::testing::Test {
public:
    // Ids of the fixture rows.
    static constexpr int64_t kAdmin = 1, kClerk = 2, kLocked = 3, kIdle = 4;
    static constexpr int64_t kAdminRole = 1, kClerkRole = 2, kOffRole = 3;

protected:
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        db = SharedDB();
        SetExeDir(dir.path());
        // Neither addUser nor addRole sets a key, so the ids come from the insertion order.
        // Inserting an account or role before or between these would shift kClerk, kOffRole and
        // the others away from their rows.
        addUser("admin", "admin123", "0");   // 1
        addUser("clerk", "clerk123", "0");   // 2
        addUser("locked", "locked123", "1");  // 3
        addUser("idle", "idle123", "0");     // 4
        addRole("超级管理员", "0", 1);        // 1
        addRole("职员", "0", 2);              // 2
        addRole("停用角色", "1", 3);          // 3
        link(kAdmin, kAdminRole);
        link(kClerk, kClerkRole);
        link(kIdle, kOffRole);

        addMenu(1, "系统管理", 0, 1, "M", "system", "");
        addMenu(100, "用户管理", 1, 1, "C", "user", "system/user/index");
        addMenu(101, "角色管理", 1, 2, "C", "role", "system/role/index");
        addMenu(102, "菜单管理", 1, 3, "C", "menu", "system/menu/index");
        addMenu(1000, "用户新增", 100, 1, "F", "", "", "system:user:add");
        addMenu(1001, "用户删除", 100, 2, "F", "", "", "system:user:remove");
        addMenu(1002, "角色新增", 101, 1, "F", "", "", "system:role:add", "1");  // disabled
        addMenu(1003, "空权限", 100, 3, "F", "", "", "");
        // Of these six grants, 1, 100, 102 and 1003 carry an empty permission string, 1000 carries
        // system:user:add, and 1002 is disabled. The user information test relies on exactly that
        // mix.
        for (int64_t m : {1, 100, 102, 1000, 1002, 1003}) grant(kClerkRole, m);
        for (int64_t m : {1, 100, 1001}) grant(kOffRole, m);

        api = NewAPI();
    }
    // The wait comes first because a detached task may still be writing a log row; the shared
    // database must not be taken away under it.
    void TearDown() override {
        WaitForPendingLogWrites();
        ClearCurrentUser();
        SetExeDir("");
        SetSharedDB(nullptr);
    }

    void addUser(const std::string& name, const std::string& pw, const std::string& status) {
        SysUser u;
        u.UserName = name;
        u.NickName = name + "昵称";
        u.Password = hashOf(pw);
        u.Status = status;
        ASSERT_TRUE(db->Insert(u).ok());
    }
    // Returns a value, so it checks with EXPECT_TRUE: the ASSERT macros can only be used in
    // functions returning void. The id is read from the object after the insert has filled it in.
    int64_t addRole(const std::string& name, const std::string& status, int64_t sort, const std::string& remark = "") {
        SysRole r;
        r.RoleName = name;
        r.Status = status;
        r.RoleSort = sort;
        r.Remark = remark;
        EXPECT_TRUE(db->Insert(r).ok());
        return r.RoleId;
    }
    void link(int64_t user, int64_t role) {
        SysUserRole l{user, role};
        ASSERT_TRUE(db->Insert(l).ok());
    }
    void grant(int64_t role, int64_t menu) {
        SysRoleMenu g{role, menu};
        ASSERT_TRUE(db->Insert(g).ok());
    }
    void addMenu(int64_t id, const std::string& name, int64_t parent, int64_t order, const std::string& type,
                 const std::string& path, const std::string& component, const std::string& perms = "",
                 const std::string& status = "0") {
        SysMenu m;
        m.MenuId = id;
        m.MenuName = name;
        m.ParentId = parent;
        m.OrderNum = order;
        m.MenuType = type;
        m.Path = path;
        m.Component = component;
        m.Perms = perms;
        m.Status = status;
        ASSERT_TRUE(db->Insert(m).ok());
    }

    // Holds the user as the login would, without a password round.
    void actAs(int64_t id) {
        auto u = std::make_shared<UserTokenResponse>();
        u->UserId = id;
        // An id without a row still becomes the current user, with an empty name, so a test can
        // act as an account that does not exist.
        auto row = db->FindByKey<SysUser>(id);
        u->UserName = row ? row->UserName : "";
        u->Status = "0";
        SetCurrentUser(u);
    }

    // Log rows are written by detached tasks in no fixed order; waiting after
    // each call keeps the rows in the order of the calls.
    Answer call(const std::string& method, const std::string& path, const Json& body = nullptr) {
        // A null body is sent as empty text, not as the four letters of a JSON null.
        return callText(method, path, body.is_null() ? "" : body.dump());
    }
    Answer callText(const std::string& method, const std::string& path, const std::string& body) {
        Answer a = Dispatch(*api, method, path, body);
        WaitForPendingLogWrites();
        return a;
    }

    // A failed query also yields an empty list, so an unexpected empty result may mean a failed
    // read and not just missing rows.
    std::vector<OperRow> operRows() {
        WaitForPendingLogWrites();
        std::vector<OperRow> out;
        for (const auto& r : db->Find<SysOperLog>(Query().Order("oper_id")).value_or({}))
            out.push_back({r.Title, r.BusinessType, r.Status, r.OperName});
        return out;
    }
    std::vector<SysLogininfor> loginRows() {
        WaitForPendingLogWrites();
        return db->Find<SysLogininfor>(Query().Order("info_id")).value_or({});
    }
    // Without the wait, a late writer could add its row after the DELETE and the next check would
    // count it.
    void clearLogs() {
        WaitForPendingLogWrites();
        ASSERT_TRUE(db->Exec("DELETE FROM sys_oper_log").ok());
        ASSERT_TRUE(db->Exec("DELETE FROM sys_logininfor").ok());
    }

    // The file of an export answer, as the answer's text carries it to the page.
    static std::string exportedBytes(const Answer& a) {
        const std::string text = nlohmann::json::parse(EncodeAnswer(a)).at("data").get<std::string>();
        // Base64 turns four characters into at most three bytes, so a buffer as long as the text
        // is large enough; len then cuts it to the real size.
        std::string bytes(text.size(), '\0');
        size_t len = 0;
        EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                                    text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
                  0);
        bytes.resize(len);
        return bytes;
    }

    // The sheet of an export answer, read back as cell texts.
    XlsxRows workbookRows(const Answer& a) {
        const std::string path = dir.file("export.xlsx");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the reader opens it.
        std::ofstream(path, std::ios::binary) << exportedBytes(a);
        auto reader = XlsxReader::Open(path);
        if (!reader) {
            ADD_FAILURE() << reader.message();
            return {};
        }
        return reader->Rows().value_or(XlsxRows{});
    }

    static std::string hashOf(const std::string& pw) {
        // bcrypt at cost 10 is slow: each password is hashed once per run.
        static std::map<std::string, std::string> cache;
        auto it = cache.find(pw);
        if (it == cache.end()) it = cache.emplace(pw, *password::Generate(pw)).first;
        return it->second;
    }

    // Declared before the database handle and the router, the folder is destroyed after them.
    TempFolder dir;
    DB db;
    std::shared_ptr<API> api;
};

}  // namespace corvex::testing
