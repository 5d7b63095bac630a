// Restores through the bridge: which files are refused, the round trip of a
// whole database, and who stays logged in afterwards.
#include <sys/stat.h>

#include "app/model/baseset/dictionary.h"
#include "app/model/system/baseset.h"
#include "tests/app/api/database_fixture.h"

namespace corvex::testing {
namespace {

// Answers compare whatever their key order.
using Json = JsonMap;

namespace fs = std::filesystem;

class DatabaseRestoreTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        actAs(kAdmin);
        setClock(2025, 3, 7, 9, 15, 5);
    }
    Json restore(const std::string& name) {
        return bridge("PUT:/database/restore/databaseRestore", Json{{"filename", name}});
    }
    std::string backupNow() {
        // The step comes before the backup, so no two backups share a second: the first in a test
        // is taken at 09:15:06, the second at 09:15:07.
        StepClock(std::chrono::seconds(1));
        Json a = bridge("POST:/database/backup/startBackup");
        EXPECT_EQ(a["code"], 200) << a.dump();
        return a.value("fileName", "");
    }
    // Changes a backup file as SQL on its own connection.
    void alterBackup(const std::string& name, const std::string& sql) {
        auto copy = Database::Open(backupDir() + "/" + name);
        ASSERT_TRUE(copy.ok()) << copy.message();
        ASSERT_TRUE((*copy)->Exec(sql).ok()) << sql;
        (*copy)->Close();
    }
    // Answers -1 when the query fails, so an error can never pass for an expected count of 0 or 1.
    // It asks for the shared handle on each call and so follows a restore that reopens the
    // database.
    int64_t count(const std::string& sql) { return SharedDB()->QueryInt(sql).value_or(-1); }
};

// Most of the files start from the bytes of one good backup, so each of those is refused for its
// own defect. After each refusal the live database must still be open, unchanged and writable.
TEST_F(DatabaseRestoreTest, RefusedFilesChangeNothing) {
    const std::string good = backupNow();
    std::string bytes;
    {
        std::ifstream in(backupDir() + "/" + good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the loop below: with more than 8192 bytes, size() - 100 cannot wrap round, and the
    // range from offset 4196 on is not empty.
    ASSERT_GT(bytes.size(), 8192u);
    writeFile("upFiles/backup/note.txt", "这不是数据库");
    writeFile("upFiles/backup/empty.db", "");
    writeFile("upFiles/backup/truncated.db", bytes.substr(0, bytes.size() / 2));
    std::string damaged = bytes;
    // Damage starts at 4096 + 100 = 4196 and goes on at 5193, 6190 and so forth, so the SQLite
    // header in the first 100 bytes stays intact and the file still looks like a database. XOR
    // with a non-zero value changes each byte it touches, whatever it held.
    for (size_t i = 4096 + 100; i < damaged.size() - 100; i += 997) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    writeFile("upFiles/backup/damaged.db", damaged);
    writeFile("upFiles/backup/nousers.db", bytes);
    alterBackup("nousers.db", "DROP TABLE sys_user");
    writeFile("upFiles/backup/noadmin.db", bytes);
    alterBackup("noadmin.db", "DELETE FROM sys_user WHERE user_id = 1");
    // Files the program could not live with: nobody could administer it again,
    // or the next write would run what the file brought.
    const std::pair<const char*, std::vector<std::string>> altered[] = {
        {"disabled.db", {"UPDATE sys_user SET status = '1' WHERE user_id = 1"}},
        {"deleted.db", {"UPDATE sys_user SET status = '2' WHERE user_id = 1"}},
        {"noname.db", {"UPDATE sys_user SET user_name = ' ' WHERE user_id = 1"}},
        {"nohash.db", {"UPDATE sys_user SET password = NULL WHERE user_id = 1"}},
        {"trigger.db", {"CREATE TRIGGER wipe AFTER INSERT ON sys_oper_log BEGIN DELETE FROM baseinfo; END"}},
        {"view.db", {"DROP TABLE nation_set", "CREATE VIEW nation_set AS SELECT 1 AS id, '汉族' AS nation"}},
    };
    // Each name gets a full copy first, then its statements in order; view.db needs that order, as
    // a view cannot take the name of a table that still exists.
    for (const auto& [name, statements] : altered) {
        writeFile(std::string("upFiles/backup/") + name, bytes);
        for (const auto& sql : statements) alterBackup(name, sql);
    }
    fs::create_symlink(backupDir() + "/" + good, backupDir() + "/linked.db");
    // Added after the good backup was taken, so the backup lacks this row: a restore that went
    // through after all would make it vanish, and the count in the loop would drop to 0.
    ASSERT_TRUE(db->Exec("INSERT INTO nation_set (nation) VALUES ('壮族')").ok());

    struct Case {
        Json body;
        std::string msg;  // exact, or the start of it
        bool prefix;
    };
    // The name ../../corvexarc.db leads from upFiles/backup to the live database, which does
    // exist, yet the answer is that there is no such backup. A zero-byte file opens as an empty
    // SQLite database, so empty.db fails on a missing table and not on its format.
    const Case cases[] = {
        {Json{{"filename", ""}}, "备份文件名不能为空", false},
        {Json::object(), "备份文件名不能为空", false},
        {Json{{"filename", "nope.db"}}, "备份文件不存在: nope.db", false},
        {Json{{"filename", "../../corvexarc.db"}}, "备份文件不存在: ../../corvexarc.db", false},
        {Json{{"filename", ".."}}, "备份文件不存在: ..", false},
        {Json{{"filename", ".incomplete"}}, "备份文件不存在: .incomplete", false},
        {Json{{"filename", "note.txt"}}, "备份文件校验失败：file is not a database", false},
        {Json{{"filename", "empty.db"}}, "备份文件校验失败：缺少数据表 sys_menu", false},
        {Json{{"filename", "truncated.db"}}, "备份文件校验失败：", true},
        {Json{{"filename", "damaged.db"}}, "备份文件校验失败：", true},
        {Json{{"filename", "nousers.db"}}, "备份文件校验失败：缺少数据表 sys_user", false},
        {Json{{"filename", "noadmin.db"}}, "备份文件校验失败：缺少管理员账户（用户 1）", false},
        {Json{{"filename", "disabled.db"}}, "备份文件校验失败：管理员账户（用户 1）已停用或已删除", false},
        {Json{{"filename", "deleted.db"}}, "备份文件校验失败：管理员账户（用户 1）已停用或已删除", false},
        {Json{{"filename", "noname.db"}}, "备份文件校验失败：管理员账户（用户 1）没有账号名", false},
        {Json{{"filename", "nohash.db"}}, "备份文件校验失败：管理员账户（用户 1）没有密码", false},
        {Json{{"filename", "trigger.db"}}, "备份文件校验失败：含有触发器 wipe", false},
        {Json{{"filename", "view.db"}}, "备份文件校验失败：含有视图 nation_set", false},
        {Json{{"filename", "linked.db"}}, "备份文件校验失败：备份文件是符号链接", false},
    };
    // Makes .incomplete a real folder, so its case shows that a directory is answered like a
    // missing file.
    fs::create_directories(backupDir() + "/.incomplete");
    DB before = SharedDB();
    for (const auto& c : cases) {
        Json a = bridge("PUT:/database/restore/databaseRestore", c.body);
        EXPECT_EQ(a["code"], 500) << c.body.dump();
        const std::string msg = a.value("msg", "");
        if (c.prefix) {
            EXPECT_EQ(msg.rfind(c.msg, 0), 0u) << msg;
            EXPECT_GT(msg.size(), c.msg.size()) << "a reason follows";
        } else {
            EXPECT_EQ(msg, c.msg);
        }
        // nothing was closed: the same handle, the same rows, and it still writes
        EXPECT_EQ(SharedDB(), before) << c.body.dump();
        EXPECT_EQ(count("SELECT count(*) FROM nation_set WHERE nation = '壮族'"), 1);
        // &c - cases is the index of the case, so the nations run from 测试0 to 测试18 and no round
        // adds a name twice.
        EXPECT_EQ(bridge("POST:/baseset/nation/addNation", Json{{"nation", "测试" + std::to_string(&c - cases)}})["code"], 200);
    }
    EXPECT_EQ(GetCurrentUserId(), kAdmin);
}

TEST_F(DatabaseRestoreTest, RoundTripBringsBackTheSettingsTheTimeAndTheSchedule) {
    ASSERT_TRUE(db->Exec("INSERT INTO baseset (left_width) VALUES (30)").ok());
    ASSERT_EQ(bridge("POST:/database/backup/saveAutoBackupParameters",
                     Json{{"isBackupEveryday", true}, {"value1", "08:30"}})["code"],
              200);
    backupNow();  // 09:15:06, stamped into the live file after its copy
    const std::string second = backupNow();  // 09:15:07, holds the stamp 09:15:06
    // From here the live database moves away from the second backup: the width, the schedule and
    // one more nation. The restore has to undo each of them.
    ASSERT_TRUE(db->Exec("UPDATE baseset SET left_width = 45").ok());
    ASSERT_EQ(bridge("POST:/database/backup/saveAutoBackupParameters",
                     Json{{"isBackupEveryWeek", true}, {"weekSelect", "2"}, {"value2", "20:00"}})["code"],
              200);
    ASSERT_EQ(bridge("POST:/baseset/nation/addNation", Json{{"nation", "后来的"}})["code"], 200);
    ASSERT_EQ(::chmod(dir.file("corvexarc.db").c_str(), 0640), 0);
    DB before = SharedDB();

    EXPECT_EQ(restore(second), Json({{"code", 200}, {"msg", "数据库恢复成功"}}));
    EXPECT_NE(SharedDB(), before);
    EXPECT_TRUE(before->IsClosed());
    EXPECT_EQ(bridge("GET:/database/backup/getBaseSet")["data"]["leftWidth"], 30);
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime")["data"]["lastBackDate"], "2025-03-07 09:15:06");
    EXPECT_EQ(bridge("GET:/database/backup/getAutoBackupParameters")["data"],
              Json::parse(R"({"IsAutoBackEveryDay":true,"IsAutoBackEveryWeek":false,"TimeOfEveryDayBackup":"08:30",
                              "TimeOfEveryWeekBackup":"","WeekOfEveryWeekBackup":""})"));
    EXPECT_EQ(count("SELECT count(*) FROM nation_set WHERE nation = '后来的'"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("corvexarc.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // SQLite may roll a leftover journal back into the database beside it at the next opening,
    // which would spoil the file just restored.
    EXPECT_FALSE(exists("corvexarc.db-journal"));
    EXPECT_EQ(GetCurrentUserId(), kAdmin);
    // later writes land in the restored file
    ASSERT_EQ(bridge("POST:/baseset/nation/addNation", Json{{"nation", "恢复后"}})["code"], 200);
    EXPECT_EQ(count("SELECT count(*) FROM nation_set WHERE nation = '恢复后'"), 1);
    auto reread = Database::Open(dir.file("corvexarc.db"));
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(*(*reread)->QueryInt("SELECT left_width FROM baseset"), 30);
}

// The account held in memory is looked up again in what the restore brought.
TEST_F(DatabaseRestoreTest, TheLoggedInAccountIsCheckedAgain) {
    struct Case {
        const char* change;  // applied to the backup of user 6
        bool staysLoggedIn;
    };
    // The first case is the control: with an unchanged copy user 6 stays logged in, so the logouts
    // in the others come from the change and not from restoring as such.
    const Case cases[] = {
        {"", true},
        {"UPDATE sys_user SET user_name = 'someone' WHERE user_id = 6", false},
        {"DELETE FROM sys_user WHERE user_id = 6", false},
        {"UPDATE sys_user SET status = '1' WHERE user_id = 6", false},
    };
    const std::string original = backupNow();
    int n = 0;
    for (const auto& c : cases) {
        // The round before may have left user 6 renamed, deleted or disabled in the live database.
        // Restoring the original as administrator first gives each round the same start.
        actAs(kAdmin);
        ASSERT_EQ(restore(original)["code"], 200);
        const std::string name = "case" + std::to_string(n++) + ".db";
        // Changes go into a copy, as the original is needed again next round. The counter keeps
        // the names apart, since copy_file throws when the target exists.
        fs::copy_file(backupDir() + "/" + original, backupDir() + "/" + name);
        if (*c.change) alterBackup(name, c.change);
        actAs(kRestoreUser);
        // Answers 200 even where the account is gone: the restore succeeds, and only the login is
        // dropped.
        ASSERT_EQ(restore(name)["code"], 200) << c.change;
        EXPECT_EQ(GetCurrentUserId() == kRestoreUser, c.staysLoggedIn) << c.change;
        EXPECT_EQ(bridge("GET:/getInfo")["code"], c.staysLoggedIn ? 200 : 401) << c.change;
    }
    EXPECT_EQ(loginRows().size(), 0u) << "clearing the login writes no log row";
}

}  // namespace
}  // namespace corvex::testing
