// Backups, their list and their schedule, and who may reach them, through the
// bridge as the page calls it.
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/model/system/baseset.h"
#include "tests/app/api/database_fixture.h"

namespace corvex::testing {
namespace {

// Answers compare whatever their key order.
using Json = JsonMap;

namespace fs = std::filesystem;

// These tests drive the backup routes through the bridge while a hand-set clock decides the names
// and times, then look behind the answers at the files on disk and the settings row. settings()
// reads the first row by id and falls back to a default BaseSet, whose Id is not above 0, when the
// table is empty. The schedule tests derive from this class and add a short wake-up period, so
// they wait in real milliseconds while the tested clock jumps by hand.
class DatabaseBackupTest : public DatabaseFixture {
protected:
    // The settings row's columns as the page never sees them: straight from the file.
    BaseSet settings() { return db->First<BaseSet>(Query().Order("id ASC")).value_or(BaseSet{}); }

    // Gives "ok" for a sound database file and otherwise a text saying what failed, so a failed
    // comparison prints the cause. The file is opened read-only, so a missing path is an error
    // here and is not created as an empty database.
    static std::string integrityOf(const std::string& path) {
        sqlite3* conn = nullptr;
        std::string out = "cannot open";
        if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // The text belongs to the statement and dies with it, so it is copied into out before
            // the finalize. The error message is likewise read while the connection is still open.
            if (sqlite3_prepare_v2(conn, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            else
                out = sqlite3_errmsg(conn);
            sqlite3_finalize(st);
        }
        // SQLite can hand back a connection even when the open fails, so the close stands outside
        // the branch; closing null does nothing.
        sqlite3_close(conn);
        return out;
    }
};

TEST_F(DatabaseBackupTest, FirstBackupWithoutSettingsRowInsertsOnlyTheTime) {
    ASSERT_TRUE(db->Exec("DELETE FROM baseset").ok());
    actAs(kAdmin);
    // Without a row the answer is still a 200 with zero values; the id of 0 tells it apart from a
    // stored row, whose id is above 0 further down.
    Json set = bridge("GET:/database/backup/getBaseSet");
    EXPECT_EQ(set["code"], 200);
    EXPECT_EQ(set["data"]["id"], 0);
    EXPECT_EQ(set["data"]["leftWidth"], 0);
    EXPECT_TRUE(set["data"]["lastBackDate"].is_null());
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime"),
              Json::parse(R"({"code":200,"data":{"lastBackDate":null},"msg":"成功"})"));

    // The clock gives both forms of the time: 09:15:05 becomes 091505 in the file name and stays
    // 09:15:05 in the settings row.
    setClock(2025, 3, 7, 9, 15, 5);
    Json made = bridge("POST:/database/backup/startBackup");
    EXPECT_EQ(made, Json::parse(R"({"code":200,"fileName":"2025-03-07_091505.db","msg":"数据库备份成功"})"));
    EXPECT_EQ(backupNames(), std::vector<std::string>{"2025-03-07_091505.db"});
    const std::string file = backupDir() + "/2025-03-07_091505.db";
    EXPECT_EQ(integrityOf(file), "ok");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // backup must have mode 0644, as any newly created file would, and not the tighter mode of a
    // temporary file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // The insert fills in the backup time alone; the schedule and the width must keep their
    // defaults.
    BaseSet row = settings();
    EXPECT_GT(row.Id, 0);
    EXPECT_EQ(row.LastBackDate.Text(), "2025-03-07 09:15:05");
    EXPECT_FALSE(row.IsAutoBackEveryDay);
    EXPECT_EQ(row.LeftWidth, 0);
    EXPECT_EQ(row.TimeOfEveryDayBackup, "");
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime")["data"]["lastBackDate"], "2025-03-07 09:15:05");
    // the method is never looked at
    StepClock(std::chrono::seconds(1));
    // A GET starts a backup just as the POST did. The clock moved on one second, so this one gets
    // a name of its own.
    EXPECT_EQ(bridge("GET:/database/backup/startBackup")["fileName"], "2025-03-07_091506.db");
}

TEST_F(DatabaseBackupTest, ASecondBackupInTheSameSecondReplacesTheFirstAndLeftoversGo) {
    actAs(kAdmin);
    setClock(2025, 3, 7, 9, 15, 5);
    // Stands for a copy that was cut short earlier; the next successful backup must clear it out
    // of the folder.
    writeFile("upFiles/backup/.incomplete/2025-03-07_091400.db", "half a copy");
    ASSERT_EQ(bridge("POST:/database/backup/startBackup")["code"], 200);
    EXPECT_TRUE(fs::is_empty(backupDir() + "/.incomplete"));
    // This row is added between the two backups, so its presence in the surviving file tells which
    // of them that file came from.
    ASSERT_TRUE(db->Exec("INSERT INTO nation_set (nation) VALUES ('满族')").ok());
    // The clock has not moved, so both backups have the same name and the second has to replace
    // the first.
    ASSERT_EQ(bridge("POST:/database/backup/startBackup")["fileName"], "2025-03-07_091505.db");
    EXPECT_EQ(backupNames(), std::vector<std::string>{"2025-03-07_091505.db"});
    auto copy = Database::Open(backupDir() + "/2025-03-07_091505.db");
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(*(*copy)->QueryInt("SELECT count(*) FROM nation_set WHERE nation = '满族'"), 1);
}

TEST_F(DatabaseBackupTest, AMissingDatabaseFileMakesNoFolder) {
    actAs(kAdmin);
    // The open connection keeps working on an unlinked file, so queries alone would not notice the
    // loss; the backup has to look at the path itself.
    ASSERT_EQ(::unlink(dir.file("corvexarc.db").c_str()), 0);
    EXPECT_EQ(bridge("POST:/database/backup/startBackup"),
              Json({{"code", 500}, {"msg", "数据库文件不存在：" + dir.file("corvexarc.db")}}));
    // The refusal comes before the backup folder is created, so a failed request leaves nothing
    // behind.
    EXPECT_FALSE(exists("upFiles/backup"));
}

TEST_F(DatabaseBackupTest, ListNewestFirstEqualTimesByNameEveryPlainFile) {
    actAs(kAdmin);
    auto list = [&] { return bridge("GET:/database/backup/getBackFiles"); };
    // The two empty answers differ: no folder gives an empty array, while a folder holding nothing
    // but .incomplete gives null.
    EXPECT_EQ(list(), Json::parse(R"({"code":200,"data":[],"msg":"成功"})"));  // no folder yet
    fs::create_directories(backupDir() + "/.incomplete");
    EXPECT_EQ(list(), Json::parse(R"({"code":200,"data":null,"msg":"成功"})"));  // a folder without files

    // One base time serves all the files, so the two aged 30 minutes have exactly equal times and
    // their order rests on the name alone.
    const auto base = fs::file_time_type::clock::now();
    const std::pair<const char*, int> files[] = {
        {"2025-01-02_080000.db", 10}, {"b-note.txt", 30}, {"a-same.db", 30}, {"2025-01-01_080000.db", 5}};
    for (const auto& [name, age] : files) {
        writeFile(std::string("upFiles/backup/") + name);
        // The time is set after the write, since writing would set it to the present again.
        fs::last_write_time(backupDir() + "/" + name, base - std::chrono::minutes(age));
    }
    Json data = list()["data"];
    // Ages 5, 10, 30, 30 give this order, and the id is the position in it, as text. The date in
    // the name plays no part: 2025-01-01 comes before 2025-01-02 because its file is newer. The
    // text file shows that the extension is not filtered.
    EXPECT_EQ(data, Json::parse(R"([{"filename":"2025-01-01_080000.db","id":"0"},
                                    {"filename":"2025-01-02_080000.db","id":"1"},
                                    {"filename":"a-same.db","id":"2"},
                                    {"filename":"b-note.txt","id":"3"}])"));
}

TEST_F(DatabaseBackupTest, LastBackupTimeInThePlainTimeValueForm) {
    actAs(kAdmin);
    // The stored text has a fraction and an offset. Both answers cut them off and leave the hour
    // at 09, with no shift to another zone.
    ASSERT_TRUE(db->Exec("INSERT INTO baseset (last_back_date) VALUES ('2025-03-07 09:15:05.123456+08:00')").ok());
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime")["data"]["lastBackDate"], "2025-03-07 09:15:05");
    EXPECT_EQ(bridge("GET:/database/backup/getBaseSet")["data"]["lastBackDate"], "2025-03-07 09:15:05");
}

TEST_F(DatabaseBackupTest, SwitchFallbacks) {
    actAs(kAdmin);
    // The message names the segment that was not recognised and is empty when the route stops
    // short. A segment too many makes a known action unknown: startBackup/x is refused under the
    // name startBackup, not x.
    const std::pair<const char*, const char*> cases[] = {
        {"GET:/database", ""},          {"GET:/database/backup", ""},      {"GET:/database/backup/nope", ": nope"},
        {"GET:/database/nope/x", ": nope"}, {"POST:/database/clear", ""},  {"POST:/database/clear/x", ": x"},
        {"GET:/database/backup/startBackup/x", ": startBackup"},
    };
    for (const auto& [route, msg] : cases) EXPECT_EQ(bridge(route), Json({{"code", 500}, {"msg", msg}})) << route;
}

// Who may reach what: the screen's menu, the button's permission, or the login.
TEST_F(DatabaseBackupTest, RoutesAskForTheirScreenOrButton) {
    struct Case {
        const char* route;
        std::vector<int64_t> allowed;  // besides the administrator
    };
    // The first route lists all the test's other users, so it asks for no more than a login. The
    // list of backup files serves two screens, backup and restore, and so admits the users of
    // both.
    const Case cases[] = {
        {"GET:/database/backup/getBaseSet", {kClerk, kLocked, kIdle, kBackupUser, kRestoreUser, kClearUser, kViewUser, kAutosetUser}},
        {"GET:/database/backup/getLastBackupDateTime", {kBackupUser}},
        {"POST:/database/backup/startBackup", {kBackupUser}},
        {"GET:/database/backup/getBackFiles", {kBackupUser, kRestoreUser}},
        {"GET:/database/backup/getAutoBackupParameters", {kAutosetUser}},
        {"POST:/database/backup/saveAutoBackupParameters", {kAutosetUser}},
        {"PUT:/database/restore/databaseRestore", {kRestoreUser}},
        {"POST:/database/clear/clearData", {kClearUser}},
        {"POST:/database/clear/clearDataByDate", {kClearUser}},
    };
    setClock(2025, 3, 7, 9, 0, 0);
    for (const auto& c : cases) {
        ClearCurrentUser();
        // Without a login the answer is a 500 with its own message, not the 403 of a user who
        // lacks the permission.
        EXPECT_EQ(bridge(c.route, "{}"), Json({{"code", 500}, {"msg", "用户未登录"}})) << c.route;
        for (int64_t user : {kAdmin, kClerk, kLocked, kIdle, kBackupUser, kRestoreUser, kClearUser, kViewUser, kAutosetUser}) {
            actAs(user);
            // Backups within one second share a name, so each user's request gets a second of its
            // own.
            StepClock(std::chrono::seconds(1));
            Json a = bridge(c.route, "{}");
            bool allowed = user == kAdmin || std::count(c.allowed.begin(), c.allowed.end(), user);
            if (allowed) {
                // An allowed request may still fail on the empty body, so the test asks only that
                // it was not refused for lack of permission.
                EXPECT_NE(a["code"], 403) << c.route << " as " << user << ": " << a.dump();
            } else {
                EXPECT_EQ(a, Json({{"code", 403}, {"msg", "当前操作没有权限"}})) << c.route << " as " << user;
            }
        }
    }
    // a disabled screen, or a disabled role, grants nothing
    actAs(kBackupUser);
    // The user is not logged in again after the change, so the status has to take effect on the
    // very next request. The menu is enabled again before the role is disabled, so the second 403
    // can come from the role alone.
    ASSERT_TRUE(db->Exec("UPDATE sys_menu SET status = '1' WHERE menu_id = 400").ok());
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime")["code"], 403);
    ASSERT_TRUE(db->Exec("UPDATE sys_menu SET status = '0' WHERE menu_id = 400").ok());
    ASSERT_TRUE(db->Exec("UPDATE sys_role SET status = '1' WHERE role_id = 4").ok());
    EXPECT_EQ(bridge("GET:/database/backup/getLastBackupDateTime")["code"], 403);
}

TEST_F(DatabaseBackupTest, DeletingABackupFileAsksForTheListButton) {
    struct Case {
        const char* name;    // as the page sends it
        const char* stored;  // the file it names
        bool byViewer;       // the holder of the list button may delete it (the clerk never)
    };
    // The first three names are spellings of one folder, so the permission must be judged on the
    // resolved path. The last folder begins with the same letters as upFiles/backup, so a bare
    // prefix comparison would wrongly let the viewer in.
    const Case cases[] = {
        {"/upFiles/backup/a.db", "upFiles/backup/a.db", true},
        {"upFiles/./backup/b.db", "upFiles/backup/b.db", true},
        {"\\upFiles\\backup\\c.db", "upFiles/backup/c.db", true},
        // a folder no screen deletes in is user 1's alone
        {"/upFiles/backupX/d.db", "upFiles/backupX/d.db", false},
    };
    for (const auto& c : cases) {
        for (int64_t user : {kClerk, kViewUser, kAdmin}) {
            // Written anew for each user, as an allowed delete of the turn before took the file
            // away.
            writeFile(c.stored);
            actAs(user);
            Json a = bridge("DELETE:/common/fileDelete", Json{{"filename", c.name}});
            bool allowed = user == kAdmin || (user == kViewUser && c.byViewer);
            EXPECT_EQ(a["code"], allowed ? 200 : 403) << c.name << " as " << user << ": " << a.dump();
            EXPECT_EQ(exists(c.stored), !allowed) << c.name;
        }
    }
}

// ---- the schedule ------------------------------------------------------------

class AutoBackupTest : public DatabaseBackupTest {
protected:
    // Real time between wake-ups of the backup loop, apart from the clock the tests set. It keeps
    // the waits short: ten wake-ups take about 100 ms.
    static constexpr std::chrono::milliseconds kTick{10};

    void SetUp() override {
        DatabaseBackupTest::SetUp();
        actAs(kAdmin);
        SetAutoBackupPeriod(kTick);
    }
    Json save(const Json& body) { return bridge("POST:/database/backup/saveAutoBackupParameters", body.dump()); }
    // Enough wake-ups to have seen this clock (each one is idempotent within its minute).
    static void someTicks() { std::this_thread::sleep_for(kTick * 10); }
    // Polls until the number of files is exactly count, for at most five seconds, so a case that
    // should fire does not depend on timing. Cases that should not fire have nothing to poll for
    // and use someTicks instead.
    bool backupAppears(size_t count) {
        return eventually([&] { return backupNames().size() == count; }, std::chrono::seconds(5));
    }
};

TEST_F(AutoBackupTest, SavingRefusesAnUnreadableBodyAndChangesNothing) {
    ASSERT_EQ(save({{"isBackupEveryday", true}, {"value1", "08:30"}, {"weekSelect", "2"}}),
              Json({{"code", 200}, {"msg", "成功"}}));
    // The weekday is stored although the weekly backup is off: value1 and value2 are the daily and
    // the weekly time, and are kept apart from the switches.
    Json want = Json::parse(R"({"code":200,"msg":"成功","data":{"IsAutoBackEveryDay":true,"IsAutoBackEveryWeek":false,
        "TimeOfEveryDayBackup":"08:30","TimeOfEveryWeekBackup":"","WeekOfEveryWeekBackup":"2"}})");
    EXPECT_EQ(bridge("GET:/database/backup/getAutoBackupParameters"), want);
    // One body is no JSON, one has a text for a switch and one a number for a time. The schedule
    // is read again after each, so a partly applied body would show.
    for (const char* body : {"not json", R"({"isBackupEveryday":"yes"})", R"({"value1":830})"}) {
        Json a = bridge("POST:/database/backup/saveAutoBackupParameters", std::string(body));
        EXPECT_EQ(a["code"], 500) << body;
        EXPECT_EQ(a["msg"].get<std::string>().rfind("参数错误：", 0), 0u) << a.dump();
        EXPECT_EQ(bridge("GET:/database/backup/getAutoBackupParameters"), want) << body;
    }
    // missing and null keys mean off and empty
    ASSERT_EQ(save({{"isBackupEveryday", nullptr}, {"value2", nullptr}})["code"], 200);
    EXPECT_EQ(bridge("GET:/database/backup/getAutoBackupParameters")["data"],
              Json::parse(R"({"IsAutoBackEveryDay":false,"IsAutoBackEveryWeek":false,"TimeOfEveryDayBackup":"",
                              "TimeOfEveryWeekBackup":"","WeekOfEveryWeekBackup":""})"));
}

TEST_F(AutoBackupTest, WithoutASettingsRowTheScheduleReadsEmptyAndSavingInsertsIt) {
    ASSERT_TRUE(db->Exec("DELETE FROM baseset").ok());
    EXPECT_EQ(bridge("GET:/database/backup/getAutoBackupParameters")["data"]["TimeOfEveryDayBackup"], "");
    ASSERT_EQ(save({{"isBackupEveryWeek", true}, {"weekSelect", "1"}, {"value2", "22:00"}})["code"], 200);
    BaseSet row = settings();
    EXPECT_TRUE(row.IsAutoBackEveryWeek);
    EXPECT_EQ(row.WeekOfEveryWeekBackup, "1");
    EXPECT_EQ(row.TimeOfEveryWeekBackup, "22:00");
    // Columns outside the schedule keep their defaults, and saving a schedule does not count as a
    // backup.
    EXPECT_EQ(row.LeftWidth, 0);
    EXPECT_TRUE(row.LastBackDate.IsZero());
}

TEST_F(AutoBackupTest, DailyFiresOnceInItsMinuteAndKeepsAMinuteFromTheLastBackup) {
    setClock(2025, 3, 3, 8, 29, 50);
    ASSERT_EQ(save({{"isBackupEveryday", true}, {"value1", "08:30"}})["code"], 200);
    someTicks();
    EXPECT_TRUE(backupNames().empty());
    setClock(2025, 3, 3, 8, 30, 5);
    ASSERT_TRUE(backupAppears(1));
    // These times are 15, 35 and 49 seconds after the backup at 08:30:05, still in the matching
    // minute, so the distance to the last backup is what holds them off.
    for (int s : {20, 40, 54}) {
        setClock(2025, 3, 3, 8, 30, s);
        someTicks();
    }
    // Now exactly 60 seconds have passed, but the minute is 08:31 and no longer matches the
    // schedule.
    setClock(2025, 3, 3, 8, 31, 5);
    someTicks();
    EXPECT_EQ(backupNames(), std::vector<std::string>{"2025-03-03_083005.db"});

    // the next day a backup by hand at 08:29:50 keeps the one at 08:30:20 away, not the one at 08:30:55
    setClock(2025, 3, 4, 8, 29, 50);
    ASSERT_EQ(bridge("POST:/database/backup/startBackup")["code"], 200);
    // 30 seconds after the backup by hand, so none is made. At 08:30:55 it is 65 seconds, and the
    // minute still matches.
    setClock(2025, 3, 4, 8, 30, 20);
    someTicks();
    EXPECT_EQ(backupNames().size(), 2u);
    setClock(2025, 3, 4, 8, 30, 55);
    ASSERT_TRUE(backupAppears(3));
    EXPECT_EQ(backupNames().back(), "2025-03-04_083055.db");
}

TEST_F(AutoBackupTest, WeeklyOnItsDayOnlyAndTimesThatNeverMatch) {
    struct Case {
        Json schedule;
        int day;  // March 2025: the 1st is a Saturday, the 2nd a Sunday
        const char* clock;
        bool fires;
    };
    // The weekday counts from 1 for Sunday to 7 for Saturday, so "1" fires on the 2nd and "7" on
    // the 1st, while "8" and an empty day match nothing. Times must match in the two-digit form:
    // "8:30" does not fire at 08:30, nor "24:00" at midnight.
    const Case cases[] = {
        {{{"isBackupEveryWeek", true}, {"weekSelect", "1"}, {"value2", "22:00"}}, 1, "22:00", false},
        {{{"isBackupEveryWeek", true}, {"weekSelect", "1"}, {"value2", "22:00"}}, 2, "22:00", true},
        {{{"isBackupEveryWeek", true}, {"weekSelect", "7"}, {"value2", "22:00"}}, 1, "22:00", true},
        {{{"isBackupEveryWeek", true}, {"weekSelect", "8"}, {"value2", "22:00"}}, 1, "22:00", false},
        {{{"isBackupEveryWeek", true}, {"weekSelect", ""}, {"value2", "22:00"}}, 1, "22:00", false},
        {{{"isBackupEveryWeek", false}, {"weekSelect", "1"}, {"value2", "22:00"}}, 2, "22:00", false},
        {{{"isBackupEveryday", true}, {"value1", "8:30"}}, 3, "08:30", false},
        {{{"isBackupEveryday", true}, {"value1", "24:00"}}, 3, "00:00", false},
        {{{"isBackupEveryday", true}, {"value1", ""}}, 3, "08:30", false},
    };
    // Backups made so far over all cases, as the files stay from one case to the next. It also
    // shifts the seconds of the clock.
    size_t made = 0;
    for (const auto& c : cases) {
        // Between cases the schedule is off, so no wake-up sees one case's
        // clock with another's schedule; the last backup is forgotten, as the
        // cases go back and forth in time.
        ASSERT_EQ(save(Json::object())["code"], 200);
        // Lets a wake-up that may already have read the old schedule finish before the clock
        // moves.
        someTicks();
        ASSERT_TRUE(db->Exec("UPDATE baseset SET last_back_date = NULL").ok());
        int hour = std::stoi(std::string(c.clock).substr(0, 2)), minute = std::stoi(std::string(c.clock).substr(3));
        setClock(2025, 3, c.day, hour, minute, 10 + static_cast<int>(made));
        // The schedule comes on only after the clock is set, so the first wake-up to see it sees
        // the right time.
        ASSERT_EQ(save(c.schedule)["code"], 200);
        if (c.fires) {
            EXPECT_TRUE(backupAppears(++made)) << c.schedule.dump();
        } else {
            someTicks();
            EXPECT_EQ(backupNames().size(), made) << c.schedule.dump() << " on the " << c.day;
        }
    }
}

TEST_F(AutoBackupTest, OneLoopRunsAfterSavesAndRestores) {
    setClock(2025, 3, 3, 9, 0, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(save({{"isBackupEveryday", true}, {"value1", "23:00"}})["code"], 200);
    // Made after the saves, so the copy contains the 23:00 schedule that is expected to fire after
    // the restore.
    ASSERT_EQ(bridge("POST:/database/backup/startBackup")["code"], 200);
    ASSERT_EQ(bridge("PUT:/database/restore/databaseRestore", Json{{"filename", "2025-03-03_090000.db"}})["code"], 200);
    // Polled, since a replaced loop may need a moment to end.
    EXPECT_TRUE(eventually([] { return RunningAutoBackupLoops() == 1; })) << RunningAutoBackupLoops();
    // and that loop follows the schedule of the restored file
    setClock(2025, 3, 3, 23, 0, 1);
    EXPECT_TRUE(backupAppears(2));
}

}  // namespace
}  // namespace corvex::testing
