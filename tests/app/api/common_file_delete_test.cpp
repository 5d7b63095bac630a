// Deleting stored files through the bridge: each upload folder asks for the
// permission of the screens that delete there, and a refusal deletes nothing.
#include "tests/app/api/app_fixture.h"

namespace corvex::testing {
namespace {

// Adds two helpers to the application fixture: one sends the delete request, the other stores an
// account with a picture. The tests compare the whole answer and then look at the disk, because a
// refusal that had already removed the file would pass on the answer alone.
class StoredFileDeleteTest : public AppFixture {
protected:
    StoredFileDeleteTest() : AppFixture(TimeValue::FromLocal(2025, 3, 7, 9, 0, 0)) {}

    Json remove(const std::string& reference) { return call("DELETE:/common/fileDelete", Json{{"filename", reference}}); }
    void addAccount(const std::string& name, const std::string& avatar) {
        SysUser u;
        u.UserName = name;
        u.Status = "0";
        u.Avatar = avatar;
        ASSERT_TRUE(db->Insert(u).ok());
    }
};

// ApiCall answers its keys in alphabetical order.
const Json kDeleted = {{"code", 200}, {"data", true}, {"msg", "成功"}};
// A refusal carries no data key; as whole answers are compared, one that also reported data would
// fail.
const Json kRefused = {{"code", 403}, {"msg", "当前操作没有权限"}};

TEST_F(StoredFileDeleteTest, EachFolderAsksForThePermissionOfTheScreensThatDeleteThere) {
    struct Case {
        const char* file;
        std::vector<std::string> holds;
        bool allowed;
    };
    // Rights that open neither the person nor the avatar folder. files:baseinfo:delete and
    // system:user:remove are among them, so the table pins down that a right named for deleting is
    // not enough there.
    const std::vector<std::string> others = {"files:baseinfo:delete", "files:labor:delete", "files:certificate:delete",
                                             "files:occupationInjury:delete", "files:leave:delete",
                                             "system:user:remove", "database:databackup:autoset"};
    // Refused rows mostly hold rights that belong to another folder: files:baseinfo:add opens
    // upFiles/person but not upFiles/labor.
    const Case cases[] = {
        {"upFiles/person/p.png", {"files:baseinfo:add"}, true},
        {"upFiles/person/p.png", {"files:baseinfo:edit"}, true},
        {"upFiles/person/p.png", others, false},
        {"upFiles/labor/a.pdf", {"files:labor:add"}, true},
        {"upFiles/labor/a.pdf", {"files:labor:edit"}, true},
        {"upFiles/labor/a.pdf", {"files:baseinfo:add", "files:baseinfo:edit"}, false},
        {"upFiles/certificate/c.png", {"files:certificate:add"}, true},
        {"upFiles/certificate/c.png", {"files:certificateReview:list"}, true},
        {"upFiles/certificate/c.png", {"files:leave:add", "files:leave:edit"}, false},
        {"upFiles/injury/i.png", {"files:occupationInjury:edit"}, true},
        {"upFiles/injury/i.png", {"files:certificate:add", "files:certificate:edit"}, false},
        {"upFiles/leave/l.png", {"files:leave:add"}, true},
        {"upFiles/leave/l.png", {"files:occupationInjury:add", "files:occupationInjury:edit"}, false},
        {"upFiles/avatar/u.png", {"system:user:edit"}, true},
        {"upFiles/avatar/u.png", {"system:user:add"}, true},
        {"upFiles/avatar/u.png", others, false},
        {"upFiles/backup/b.db", {"database:databackup:view"}, true},
        {"upFiles/backup/b.db", {"files:baseinfo:add", "system:user:edit"}, false},
        // no screen deletes anywhere else
        {"upFiles/background/bg.png", {"files:baseinfo:edit", "system:user:edit", "database:databackup:view"}, false},
        {"upFiles/loose.png", {"files:baseinfo:edit", "system:user:edit"}, false},
    };
    for (const auto& c : cases) {
        // Planted anew for each row, because an allowed row removes the file: without p.png back
        // in place, the second person row would find it gone without any deletion.
        plant(c.file);
        actAsClerkWith(c.holds);
        EXPECT_EQ(remove(std::string("/") + c.file), c.allowed ? kDeleted : kRefused) << c.file;
        EXPECT_EQ(exists(c.file), !c.allowed) << c.file;
    }
    // user 1 keeps every right
    actAs(1, "admin");
    // The same rows again, now all expected to succeed, even upFiles/loose.png, which no right in
    // the table opens.
    for (const auto& c : cases) {
        plant(c.file);
        EXPECT_EQ(remove(std::string("/") + c.file), kDeleted) << c.file;
        EXPECT_FALSE(exists(c.file)) << c.file;
    }
}

// Without a user permission, an account deletes only its own pictures: the one
// it names, and the one the personal centre replaced, which bears its name.
TEST_F(StoredFileDeleteTest, AnAccountPictureIsTheCallersOwnOnly) {
    actAsClerkWith({});
    // Two uploads in a row give the caller a replaced picture and a current one. If both had the
    // same reference, the two allowed rows would test one file, hence the ASSERT_NE below.
    Json first = call("POST:/system/user/userAvatar", Json{{"fileName", "a.png"}, {"fileData", "eA=="}});
    ASSERT_EQ(first["code"], 200) << first.dump();
    Json second = call("POST:/system/user/userAvatar", Json{{"fileName", "b.png"}, {"fileData", "eA=="}});
    ASSERT_EQ(second["code"], 200) << second.dump();
    const std::string replaced = first["data"]["imgUrl"].get<std::string>();
    const std::string current = second["data"]["imgUrl"].get<std::string>();
    ASSERT_NE(replaced, current);
    addAccount("clerk_c", "/upFiles/avatar/clerk_c_1.png");
    // Gives user 1 this picture, so the x.png row is about a file that another account names.
    ASSERT_TRUE(db->Exec("UPDATE sys_user SET avatar = '/upFiles/avatar/x.png' WHERE user_id = 1").ok());
    struct Case {
        std::string reference;
        bool allowed;
    };
    const Case cases[] = {
        {replaced, true},
        {current, true},
        {"/upFiles/avatar/clerk_c_1.png", false},  // the name's prefix alone makes no picture one's own
        {"/upFiles/avatar/x.png", false},
        {"/upFiles/avatar/1741309200000_c.png", false},  // an upload for an account being edited
    };
    for (const auto& c : cases) {
        // plant takes the path without the leading slash: /upFiles/avatar/x.png becomes
        // upFiles/avatar/x.png. Planting also frees the replaced row from depending on whether the
        // second upload left the first file on disk.
        const std::string file = c.reference.substr(1);
        plant(file);
        EXPECT_EQ(remove(c.reference), c.allowed ? kDeleted : kRefused) << c.reference;
        EXPECT_EQ(exists(file), !c.allowed) << c.reference;
    }
}

}  // namespace
}  // namespace corvex::testing
