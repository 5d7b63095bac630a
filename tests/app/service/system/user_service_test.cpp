/*
 * Runs UserService against a real database file and real avatar files, both inside a temporary
 * folder that each test gets anew. The fixture opens the database, makes it the shared one and
 * points the executable folder at the same place, so stored avatar references and files on disk
 * can be compared. Rows are seeded by direct inserts that bypass the service, then the service is
 * called and the tables and the folder are read back. Several tests make a later write fail on
 * purpose to show that earlier rows and file renames are undone.
 */
#include "app/service/system/user_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/api/dispatcher.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/parse_ids.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the service and the database handle go before the
// folder that holds the database file.
class UserServiceTest : public ::testing::Test {
protected:
    // InitDatabase has to run before SharedDB is read. The static lookups of UserService take no
    // database argument and depend on the shared one, while svc gets the same handle directly.
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        SetExeDir(dir.path());
        db = SharedDB();
        svc = std::make_unique<UserService>(db);
    }
    // Both settings are process-wide and would otherwise leak into the next test.
    void TearDown() override {
        SetExeDir("");
        SetSharedDB(nullptr);
    }
    // Inserts straight into the table, so names may repeat and no service rule applies. Insert
    // writes the generated key back into the record, which is how the id is returned.
    int64_t addUser(const std::string& name, const std::string& phone = "", const std::string& status = "0") {
        SysUser u;
        u.UserName = name;
        u.NickName = name + "-nick";
        u.Phonenumber = phone;
        u.Status = status;
        EXPECT_TRUE(db->Insert(u).ok());
        return u.UserId;
    }
    int64_t addRole(const std::string& name, const std::string& status = "0") {
        SysRole r;
        r.RoleName = name;
        r.Status = status;
        EXPECT_TRUE(db->Insert(r).ok());
        return r.RoleId;
    }
    // The permission text doubles as the menu name, and the returned id feeds straight into grant.
    int64_t addMenu(const std::string& perms, const std::string& status = "0") {
        SysMenu m;
        m.MenuName = perms;
        m.MenuType = "F";
        m.Perms = perms;
        m.Status = status;
        EXPECT_TRUE(db->Insert(m).ok());
        return m.MenuId;
    }
    void link(int64_t userId, int64_t roleId) {
        SysUserRole l{userId, roleId};
        EXPECT_TRUE(db->Insert(l).ok());
    }
    void grant(int64_t roleId, int64_t menuId) {
        SysRoleMenu g{roleId, menuId};
        EXPECT_TRUE(db->Insert(g).ok());
    }
    // Sorted by rowid, the order of insertion, so tests can check the order in which links were
    // written as well as which ones exist. A failed query reads as an empty list.
    std::vector<int64_t> roleLinks(int64_t userId) {
        std::vector<int64_t> out;
        auto rows = db->Find<SysUserRole>(Query("user_id = ?", {userId}).Order("rowid"));
        for (const auto& l : rows.value_or({})) out.push_back(l.RoleId);
        return out;
    }
    // A missing row gives a blank record, so a UserId of 0 means that the account is gone.
    SysUser stored(int64_t id) { return db->FindByKey<SysUser>(id).value_or(SysUser{}); }
    // Parent folders are created first because a file stream does not make them. The temporary
    // stream closes at the end of the statement, so the file is complete before the service looks
    // for it.
    void touch(const std::string& rel) {
        fs::create_directories(fs::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel)) << "img";
    }
    bool exists(const std::string& rel) { return fs::exists(dir.file(rel)); }

    testing::TempFolder dir;
    DB db;
    std::unique_ptr<UserService> svc;
};

TEST_F(UserServiceTest, ParseIdsKeepsDecimalItemsInOrder) {
    struct Case {
        std::string text;
        std::vector<int64_t> ids;
    };
    // Items are taken whole or not at all: "1.5" is not cut to 1 and "0x1" is not read as 0 or 1,
    // while a sign is accepted and "+6" gives 6.
    const Case cases[] = {
        {"3,x, 5", {3, 5}}, {" 7 ,7", {7, 7}}, {"x", {}}, {"", {}}, {"1.5,2", {2}}, {"-4,+6,0x1", {-4, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIds(c.text), c.ids) << c.text;
}

TEST_F(UserServiceTest, LookupsGiveZeroRecordsWhenMissing) {
    // Two rows share the name; the lookup has to pick the one with the higher key.
    int64_t older = addUser("x");
    int64_t newer = addUser("x");
    ASSERT_LT(older, newer);
    EXPECT_EQ(UserService::GetUserByUsername("x")->UserId, newer);
    EXPECT_EQ(UserService::GetUserByUsername("X")->UserId, 0);  // letter case counts
    EXPECT_EQ(UserService::GetUserByUsername("nobody")->UserId, 0);
    EXPECT_EQ(UserService::GetUserByUserId(999)->UserId, 0);
    EXPECT_EQ(UserService::GetUserByUserId(older)->UserName, "x");
}

TEST_F(UserServiceTest, PermissionsComeOnlyThroughEnabledRolesAndMenus) {
    // Takes key 1, so the last check of this test asks about an account that exists, and u is an
    // ordinary user.
    ASSERT_EQ(addUser("first"), 1);
    int64_t u = addUser("u");
    int64_t active = addRole("active");
    int64_t off = addRole("off", "1");
    grant(active, addMenu("system:user:edit"));
    grant(active, addMenu("system:user:remove", "1"));
    grant(off, addMenu("system:user:add"));
    link(u, active);
    link(u, off);
    // One held permission out of several is enough, and an empty list is never held.
    struct Case {
        std::vector<std::string> perms;
        bool held;
    };
    const Case cases[] = {
        {{"system:user:edit"}, true},
        {{"system:user:remove"}, false},  // the menu is disabled
        {{"system:user:add"}, false},     // only a disabled role grants it
        {{"system:user:add", "system:user:edit"}, true},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(*UserService::UserHasPerms(u, c.perms), c.held) << ::testing::PrintToString(c.perms);
    EXPECT_TRUE(*UserService::UserHasPerms(u, std::string("system:user:edit")));
    // User 1 gets no special treatment here; its callers pass it first.
    EXPECT_FALSE(*UserService::UserHasPerms(1, std::string("system:user:edit")));
}

TEST_F(UserServiceTest, RoleMemberListsAllocatedAndUnallocated) {
    int64_t role = addRole("r");
    int64_t gone = addRole("gone");
    int64_t a = addUser("alice", "139");
    int64_t b = addUser("bob", "138");
    int64_t c = addUser("carol");
    addUser("dave");
    link(a, role);
    link(b, role);
    link(c, gone);
    // carol's link now points at a role that no longer exists. She is not in r either, so the
    // lists below show whether the bare link row or a live role decides.
    ASSERT_TRUE(db->Delete<SysRole>("role_id = ?", {gone}).ok());  // the link row stays

    RoleAuthUserAllocatedListRequest req;
    req.RoleId = role;
    req.Page = {1, 10};
    auto names = [](const UserPage& p) {
        std::vector<std::string> out;
        for (const auto& r : p.rows) out.push_back(r.UserName);
        return out;
    };
    auto allocated = svc->GetUserListByRoleId(req, true);
    ASSERT_TRUE(allocated.ok());
    EXPECT_EQ(names(*allocated), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(allocated->total, 2);

    // The phone filter matches a part of the number: "8" is found in 138 but not in 139.
    req.Phonenumber = "8";
    EXPECT_EQ(names(*svc->GetUserListByRoleId(req, true)), (std::vector<std::string>{"bob"}));
    // An empty filter does not restrict the list; left set, it would hide dave, who has no number.
    req.Phonenumber.clear();

    auto free = svc->GetUserListByRoleId(req, false);
    EXPECT_EQ(names(*free), (std::vector<std::string>{"dave"}));  // carol still has a dangling link

    // Page 2 with one row each gives the second member, while total still counts both members and
    // not the rows of the page.
    req.Page = {2, 1};
    auto second = svc->GetUserListByRoleId(req, true);
    EXPECT_EQ(names(*second), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(second->total, 2);
}

TEST_F(UserServiceTest, UpdateWritesOnlyNonEmptyTextsAndRoleListsReplaceLinks) {
    int64_t u = addUser("u", "555");
    // Set directly in the table, so a later update that sends no remark can be seen to leave it
    // alone.
    ASSERT_TRUE(db->Update<SysUser>({{"remark", std::string("keep")}}, "user_id = ?", {u}).ok());
    link(u, 2);
    link(u, 3);

    // Only the id is set, so there is no column to write and the update ends before it reaches the
    // links. The same empty role list clears them further down, where a nickname comes with it.
    SaveUser nothing;
    nothing.UserId = u;
    ASSERT_TRUE(svc->UpdateUser(nothing, std::vector<int64_t>{}).ok());
    EXPECT_EQ(roleLinks(u), (std::vector<int64_t>{2, 3}));  // an empty map writes nothing, links included

    SaveUser nick;
    nick.UserId = u;
    nick.NickName = "new";
    // Without a role list the links are not touched at all, which differs from passing an empty
    // one.
    ASSERT_TRUE(svc->UpdateUser(nick).ok());
    EXPECT_EQ(roleLinks(u), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(stored(u).NickName, "new");
    EXPECT_EQ(stored(u).Remark, "keep");
    EXPECT_EQ(stored(u).Phonenumber, "555");

    // The given list replaces the old links: 3 goes, 2 is written again after 4, and the repeated
    // 4 is dropped at its second place.
    ASSERT_TRUE(svc->UpdateUser(nick, std::vector<int64_t>{4, 2, 4}).ok());
    EXPECT_EQ(roleLinks(u), (std::vector<int64_t>{4, 2}));  // each pair once
    ASSERT_TRUE(svc->UpdateUser(nick, std::vector<int64_t>{}).ok());
    EXPECT_TRUE(roleLinks(u).empty());

    // A missing account is refused, its links untouched.
    link(999, 5);
    Status missing = svc->UpdateUser([] { SaveUser s; s.UserId = 999; s.NickName = "x"; return s; }(),
                                     std::vector<int64_t>{1});
    EXPECT_EQ(missing.message(), "用户不存在");
    EXPECT_EQ(roleLinks(999), (std::vector<int64_t>{5}));
}

TEST_F(UserServiceTest, AvatarRenamesUseTheSanitisedAccountName) {
    struct Case {
        std::string userName;
        std::string sentFile;    // file in the avatar folder the reference names
        std::string storedFile;  // expected file (and reference) after the write
        bool update;
    };
    // Slashes and backslashes in the name become underscores, but dots stay: "../x" gives the
    // prefix ".._x_", which can no longer climb out of the folder. An update skips the prefix when
    // the file already starts with it, so saving the same avatar again does not make the name
    // grow. A create adds it regardless, so lu_again.png becomes lu_lu_again.png.
    const Case cases[] = {
        {"li", "1700000000000_avatar.png", "li_1700000000000_avatar.png", false},
        {"../x", "1_a.png", ".._x_1_a.png", false},
        {"a\\b", "2_a.png", "a_b_2_a.png", true},
        {"li", "li_avatar.png", "li_avatar.png", true},          // already carries the prefix
        {"a/b", "a_b_3.png", "a_b_3.png", true},                 // the sanitised prefix counts
        {"lu", "lu_again.png", "lu_lu_again.png", false},        // a create always prefixes
    };
    for (const auto& c : cases) {
        touch("upFiles/avatar/" + c.sentFile);
        SaveUser s;
        s.UserName = c.userName;
        s.Avatar = "/upFiles/avatar/" + c.sentFile;
        int64_t id = 0;
        if (c.update) {
            // Stored under another name on purpose: the prefix follows the name sent with the
            // update, not the one in the row.
            id = addUser("before");
            s.UserId = id;
            ASSERT_TRUE(svc->UpdateUser(s).ok());
        } else {
            ASSERT_TRUE(svc->CreateUser(s, {}).status.ok());
            id = UserService::GetUserByUsername(c.userName)->UserId;
        }
        EXPECT_EQ(stored(id).Avatar, "/upFiles/avatar/" + c.storedFile) << c.userName << " " << c.sentFile;
        EXPECT_TRUE(exists("upFiles/avatar/" + c.storedFile)) << c.storedFile;
        // Clearing the result of each case lets the check after the loop prove that no file was
        // left behind under its old name.
        fs::remove(dir.file("upFiles/avatar/" + c.storedFile));
    }
    EXPECT_TRUE(fs::is_empty(dir.file("upFiles/avatar")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // db and upFiles
}

TEST_F(UserServiceTest, AvatarReferencesThatNameNoFileAreKeptAsSent) {
    // This file sits in the folder that "/upFiles/avatar/.." resolves to, so its survival shows
    // that the reference moved nothing.
    touch("upFiles/keep.png");
    for (std::string ref : {"/upFiles/avatar/missing.png", "/upFiles/avatar/..", "/upFiles/avatar/", "http://x/y.png"}) {
        SaveUser s;
        // The four references have different lengths (27, 18, 16 and 14), so each account gets its
        // own name and can be looked up again.
        s.UserName = "n" + std::to_string(ref.size());
        s.Avatar = ref;
        ASSERT_TRUE(svc->CreateUser(s, {}).status.ok());
        EXPECT_EQ(stored(UserService::GetUserByUsername(s.UserName)->UserId).Avatar, ref);
    }
    EXPECT_TRUE(exists("upFiles/keep.png"));
}

// A file rename is no part of a database transaction, so the service has to reverse it by itself
// when the transaction fails. Otherwise the unchanged row would refer to a file that has moved.
TEST_F(UserServiceTest, RenameIsUndoneWhenTheTransactionRollsBack) {
    int64_t u = addUser("li");
    touch("upFiles/avatar/9_a.png");
    ASSERT_TRUE(db->Exec("DROP TABLE sys_user_role").ok());  // the link write now fails
    SaveUser s;
    s.UserId = u;
    s.UserName = "li";
    s.Avatar = "/upFiles/avatar/9_a.png";
    // The role list is what brings the dropped table into play; without one the update would leave
    // the links alone and succeed.
    EXPECT_FALSE(svc->UpdateUser(s, std::vector<int64_t>{2}).ok());
    EXPECT_TRUE(exists("upFiles/avatar/9_a.png"));
    EXPECT_FALSE(exists("upFiles/avatar/li_9_a.png"));
    EXPECT_EQ(stored(u).Avatar, "");

    SaveUser c;
    c.UserName = "wang";
    // Uses the same file again, which works only because the failed update put it back under its
    // old name.
    c.Avatar = "/upFiles/avatar/9_a.png";
    EXPECT_FALSE(svc->CreateUser(c, {3}).status.ok());
    EXPECT_TRUE(exists("upFiles/avatar/9_a.png"));
    EXPECT_EQ(UserService::GetUserByUsername("wang")->UserId, 0);
}

TEST_F(UserServiceTest, RemoveAvatarFilesStaysInsideTheAvatarFolder) {
    touch("upFiles/avatar/a.png");
    touch("upFiles/avatar/sub/b.png");
    touch("upFiles/other/c.png");
    touch("upFiles/d.png");
    touch("corvexarc.keep");
    // The dotted paths start with the avatar prefix but resolve to upFiles/d.png and to a file
    // beside the database, so the resolved path decides and not the text. The reference to
    // sub/b.png lacks the leading slash and is ignored, and the folder itself is never removed.
    UserService::RemoveAvatarFiles({"/upFiles/avatar/a.png", "/upFiles/avatar/sub/../../d.png",
                                    "/upFiles/avatar/../../corvexarc.keep", "/upFiles/other/c.png",
                                    "upFiles/avatar/sub/b.png", "http://h/upFiles/avatar/x.png", "",
                                    "/upFiles/avatar/", "/upFiles/avatar/.."});
    EXPECT_FALSE(exists("upFiles/avatar/a.png"));
    EXPECT_TRUE(exists("upFiles/avatar"));
    for (const char* kept : {"upFiles/avatar/sub/b.png", "upFiles/other/c.png", "upFiles/d.png", "corvexarc.keep"})
        EXPECT_TRUE(exists(kept)) << kept;
    // With the leading slash the same file is deleted, so a subfolder of the avatar folder is
    // within reach.
    UserService::RemoveAvatarFiles({"/upFiles/avatar/sub/b.png"});
    EXPECT_FALSE(exists("upFiles/avatar/sub/b.png"));
}

TEST_F(UserServiceTest, BatchWritesAreAllOrNothing) {
    int64_t a = addUser("a");
    int64_t b = addUser("b");
    ASSERT_TRUE(db->Update<SysUser>({{"password", std::string("old")}}, "1 = 1", {}).ok());

    // The existing account comes first, so its new password must not survive the failure on 99.
    auto missing = svc->BatchResetPwd({a, 99}, "new", "admin");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "record not found");
    EXPECT_EQ(stored(a).Password, "old");

    // Names come back in the order of the ids asked for, here b before a, not in key order.
    auto names = svc->BatchResetPwd({b, a}, "new", "admin");
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, (std::vector<std::string>{"b", "a"}));
    // The text is stored exactly as passed; no hashing takes place in this call.
    EXPECT_EQ(stored(a).Password, "new");
    EXPECT_EQ(stored(a).UpdateBy, "admin");
    EXPECT_TRUE(svc->BatchResetPwd({}, "x", "admin")->empty());

    // A refusing trigger makes the second insert fail: the first goes too.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON sys_user WHEN NEW.user_name = 'bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
    // The order matters: "good" is inserted before the trigger refuses "bad", so its absence
    // afterwards proves a rollback and not an early stop.
    std::vector<SaveUser> users(2);
    users[0].UserName = "good";
    users[1].UserName = "bad";
    auto count = svc->BatchImportUsers(users);
    ASSERT_FALSE(count.ok());
    EXPECT_NE(count.message().find("refused"), std::string::npos);
    EXPECT_EQ(UserService::GetUserByUsername("good")->UserId, 0);

    // The trigger is still in place but fires only for "bad", so the remaining record can be
    // imported unchanged.
    users.pop_back();
    EXPECT_EQ(*svc->BatchImportUsers(users), 1);
    SysUser good = stored(UserService::GetUserByUsername("good")->UserId);
    EXPECT_EQ(good.Sex, "0");  // the declared default
    EXPECT_FALSE(good.CreateTime.IsZero());
}

TEST_F(UserServiceTest, DeleteRemovesRowsAndLinks) {
    int64_t a = addUser("a");
    int64_t b = addUser("b");
    link(a, 2);
    link(b, 2);
    // An empty id list deletes nothing; it must not turn into a delete without a condition.
    EXPECT_TRUE(svc->DeleteUser({}).ok());
    EXPECT_EQ(*db->Count<SysUser>(), 2);
    ASSERT_TRUE(svc->DeleteUser({a}).ok());
    EXPECT_EQ(stored(a).UserId, 0);
    EXPECT_TRUE(roleLinks(a).empty());
    EXPECT_EQ(roleLinks(b), (std::vector<int64_t>{2}));
    EXPECT_TRUE(svc->GetUserNames({})->empty());
    // Ids without a row are skipped, whereas BatchResetPwd fails on them.
    EXPECT_EQ(*svc->GetUserNames({a, b}), (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace corvex
