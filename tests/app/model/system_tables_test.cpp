/*
 * Checks that migrating SystemAndBasesetTableDefs() into an empty SQLite file gives the agreed
 * schema, and that the records behind it insert, serialize and caption as agreed. The fixture
 * opens and migrates a separate database file for each test, so no rows carry over between tests.
 * The schema test reads kExpected, whose row order counts as much as its content, because both the
 * table order and the column order are compared. Query results go through Texts and Text, which
 * turn values into strings that can be compared with literals.
 */
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/baseset/dictionary.h"
#include "app/model/baseset/sys_department.h"
#include "app/model/system/baseset.h"
#include "app/model/system/fieldshow.h"
#include "app/model/system/sys_log.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/model/system/tables.h"
#include "framework/dal/database.h"
#include "framework/dal/migrate.h"

namespace corvex {
namespace {

// One expected column: "integer pk" marks the auto-increment key, "" no default.
struct Col {
    // Rows of one table must stay adjacent, because the schema test starts a new table whenever
    // this name differs from the row before.
    const char* table;
    const char* column;
    // Written in lower case, since the schema test lowers the type SQLite reports before
    // comparing.
    const char* type;
    // The default as SQL source text, the form in which SQLite reports it: a text default keeps
    // its quotes ('0'), a numeric one has none (1).
    const char* dflt;
};

// Must match what the schema test builds for a key column: the lowered type "integer" plus " pk".
const char* const PK = "integer pk";

// Every table in migration order, its columns in declaration order.
const std::vector<Col> kExpected = {
    {"sys_user", "user_id", PK, ""}, {"sys_user", "user_name", "text", ""}, {"sys_user", "nick_name", "text", ""},
    {"sys_user", "email", "text", ""}, {"sys_user", "phonenumber", "text", ""}, {"sys_user", "sex", "text", "'0'"},
    {"sys_user", "avatar", "text", ""}, {"sys_user", "password", "text", ""},
    {"sys_user", "login_date", "datetime", ""}, {"sys_user", "status", "text", "'0'"},
    {"sys_user", "create_by", "text", ""}, {"sys_user", "create_time", "datetime", ""},
    {"sys_user", "update_by", "text", ""}, {"sys_user", "update_time", "datetime", ""},
    {"sys_user", "remark", "text", ""},

    {"sys_user_role", "user_id", "integer", ""}, {"sys_user_role", "role_id", "integer", ""},

    {"sys_role", "role_id", PK, ""}, {"sys_role", "role_name", "text", ""}, {"sys_role", "role_sort", "integer", ""},
    {"sys_role", "menu_check_strictly", "integer", "1"}, {"sys_role", "status", "text", "'0'"},
    {"sys_role", "create_by", "text", ""}, {"sys_role", "create_time", "datetime", ""},
    {"sys_role", "update_by", "text", ""}, {"sys_role", "update_time", "datetime", ""},
    {"sys_role", "remark", "text", ""},

    {"sys_role_menu", "role_id", "integer", ""}, {"sys_role_menu", "menu_id", "integer", ""},

    {"sys_menu", "menu_id", PK, ""}, {"sys_menu", "menu_name", "text", ""}, {"sys_menu", "parent_id", "integer", ""},
    {"sys_menu", "order_num", "integer", ""}, {"sys_menu", "path", "text", ""}, {"sys_menu", "component", "text", ""},
    {"sys_menu", "query", "text", ""}, {"sys_menu", "route_name", "text", ""},
    {"sys_menu", "is_frame", "integer", "1"}, {"sys_menu", "is_cache", "integer", ""},
    {"sys_menu", "menu_type", "text", ""}, {"sys_menu", "visible", "text", "'0'"}, {"sys_menu", "perms", "text", ""},
    {"sys_menu", "icon", "text", "'#'"}, {"sys_menu", "status", "text", "'0'"}, {"sys_menu", "create_by", "text", ""},
    {"sys_menu", "update_by", "text", ""}, {"sys_menu", "create_time", "datetime", ""},
    {"sys_menu", "update_time", "datetime", ""}, {"sys_menu", "remark", "text", ""},

    {"sys_oper_log", "oper_id", PK, ""}, {"sys_oper_log", "title", "text", ""},
    {"sys_oper_log", "business_type", "integer", ""}, {"sys_oper_log", "oper_name", "text", ""},
    {"sys_oper_log", "status", "text", "'0'"}, {"sys_oper_log", "oper_time", "datetime", ""},

    {"sys_logininfor", "info_id", PK, ""}, {"sys_logininfor", "user_name", "text", ""},
    {"sys_logininfor", "status", "text", "'0'"}, {"sys_logininfor", "msg", "text", ""},
    {"sys_logininfor", "login_time", "datetime", ""},

    {"fieldshow", "id", PK, ""}, {"fieldshow", "t_name", "text", ""}, {"fieldshow", "field_name", "text", ""},
    {"fieldshow", "f_name", "text", ""}, {"fieldshow", "is_show", "numeric", ""},
    {"fieldshow", "f_width", "integer", ""}, {"fieldshow", "index_id", "integer", ""},
    {"fieldshow", "align", "text", ""}, {"fieldshow", "is_modify", "numeric", ""},
    {"fieldshow", "old_name", "text", ""},

    {"baseset", "id", PK, ""}, {"baseset", "isadd", "numeric", ""}, {"baseset", "id_length", "integer", ""},
    {"baseset", "left_width", "integer", ""}, {"baseset", "last_back_date", "datetime", ""},
    {"baseset", "is_auto_back_every_day", "numeric", ""}, {"baseset", "is_auto_back_every_week", "numeric", ""},
    {"baseset", "time_of_every_day_backup", "text", ""}, {"baseset", "time_of_every_week_backup", "text", ""},
    {"baseset", "week_of_every_week_backup", "text", ""}, {"baseset", "birthday_reminder_days", "integer", ""},
    {"baseset", "labor_reminder_days", "integer", ""}, {"baseset", "review_reminder_days", "integer", ""},
    {"baseset", "leave_reminder_days", "integer", ""}, {"baseset", "isPic", "numeric", ""},
    {"baseset", "background_picurl", "text", ""}, {"baseset", "is_nick_name", "numeric", ""},
    {"baseset", "is_reminder_loginfo", "numeric", ""}, {"baseset", "loginfo_number", "integer", ""},
    {"baseset", "is_reminder_operinfo", "numeric", ""}, {"baseset", "oper_number", "integer", ""},

    {"nation_set", "id", PK, ""}, {"nation_set", "nation", "text", ""},
    {"marriage_set", "id", PK, ""}, {"marriage_set", "marriage", "text", ""},
    {"political_set", "id", PK, ""}, {"political_set", "political", "text", ""},
    {"educational_set", "id", PK, ""}, {"educational_set", "educational", "text", ""},
    {"major_set", "id", PK, ""}, {"major_set", "major", "text", ""},
    {"professional_set", "id", PK, ""}, {"professional_set", "professional", "text", ""},
    {"position_set", "id", PK, ""}, {"position_set", "position", "text", ""},
    {"trade_set", "id", PK, ""}, {"trade_set", "trade", "text", ""},
    {"jobtitle_set", "id", PK, ""}, {"jobtitle_set", "jobtitle", "text", ""},
    {"resignation_set", "id", PK, ""}, {"resignation_set", "resignation", "text", ""},

    {"department_set", "dept_id", PK, ""}, {"department_set", "parent_id", "integer", ""},
    {"department_set", "ancestors", "text", ""}, {"department_set", "dept_name", "text", ""},
    {"department_set", "order_num", "integer", ""}, {"department_set", "leader", "text", ""},
    {"department_set", "phone", "text", ""},
};

// Flattens a database value for comparison. A text value "NULL" looks the same as a real NULL
// here, and a double gets six decimals, so 1.5 becomes "1.500000".
std::string Text(const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) return "NULL";
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    // Reached when the value is none of the four kinds tested above; the bytes themselves are not
    // compared.
    return "<blob>";
}

// Gives each test its own migrated database file. SetUp stops at the first failed assertion, and
// then the test body does not run, so bodies may use db_ without checking it.
class SystemTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep the files apart when several test
        // processes run at once.
        path_ = (std::filesystem::temp_directory_path() /
                 ("corvex-systables-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                    .string();
        // A file left behind under the same name would bring old tables and rows into the test.
        // Removing a file that does not exist is not an error.
        std::filesystem::remove(path_);
        auto opened = Database::Open(path_);
        ASSERT_TRUE(opened.ok()) << opened.message();
        // Set only after the open succeeded, so db_ stays null when the assertion above returns
        // early.
        db_ = *opened;
        auto failures = MigrateRecords(*db_, SystemAndBasesetTableDefs());
        // The message is evaluated only when the assertion fails, which is when the list has a
        // front element to read.
        ASSERT_TRUE(failures.empty()) << failures.front().table << ": " << failures.front().message;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so db_ may still be null
        // here. Closing comes first so that the file is no longer in use when it is removed.
        if (db_) db_->Close();
        std::filesystem::remove(path_);
    }

    // Rows of a statement, each value as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> Texts(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        auto rows = db_->QueryRows(sql);
        EXPECT_TRUE(rows.ok()) << sql << ": " << rows.message();
        // A failed query is recorded as a non-fatal failure and gives no rows, so the caller goes
        // on and its own row count check fails as well.
        if (!rows) return out;
        for (const auto& row : rows->values) {
            // Starts an empty row that the inner loop fills through back(), which keeps the values
            // in the column order of the statement.
            out.emplace_back();
            for (const auto& v : row) out.back().push_back(Text(v));
        }
        return out;
    }

    std::string path_;
    DB db_;
};

TEST_F(SystemTables, SchemaHasExactlyTheDeclaredColumns) {
    // Reduces kExpected to one name per run of equal table names: the fifteen sys_user rows give a
    // single entry, then sys_user_role follows.
    std::vector<std::string> tables;
    for (const auto& c : kExpected)
        if (tables.empty() || tables.back() != c.table) tables.push_back(c.table);

    std::vector<std::string> defTables;
    for (const RecordDef* d : SystemAndBasesetTableDefs()) defTables.push_back(d->table);
    // Compares order as well as content, so a table that is added, dropped or moved in the
    // definitions fails here until kExpected agrees.
    EXPECT_EQ(defTables, tables) << "migration order";

    // Both lists hold one line per column, such as "sys_user.sex text ['0']" or "sys_role.role_id
    // integer pk []", so a mismatch prints in readable form.
    std::vector<std::string> want, got;
    for (const auto& c : kExpected)
        want.push_back(std::string(c.table) + "." + c.column + " " + c.type + " [" + c.dflt + "]");
    for (const auto& t : tables) {
        // cid, name, type, notnull, dflt_value, pk
        for (const auto& r : Texts("PRAGMA table_info(`" + t + "`)")) {
            // SQLite reports the standard type names in upper case.
            std::string type = r[2];
            // tolower is undefined for negative values other than EOF, and a plain char may be
            // negative, hence the cast to unsigned char first.
            for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The pk field is 0 for ordinary columns and the position within the key otherwise, so
            // a single-column key reports 1.
            if (r[5] == "1") type += " pk";
            // A column without a default reports NULL, which becomes the empty string kExpected
            // uses. For menu_check_strictly the result is "sys_role.menu_check_strictly integer
            // [1]".
            got.push_back(t + "." + r[1] + " " + type + " [" + (r[4] == "NULL" ? "" : r[4]) + "]");
            // Holds for key columns too: SQLite sets this flag only where NOT NULL was declared,
            // and being a primary key does not set it.
            EXPECT_EQ(r[3], "0") << t << "." << r[1] << " must allow NULL";
        }
    }
    EXPECT_EQ(got, want);

    // Keys count up without reuse; the link tables have no key and no index at all.
    for (const auto& c : kExpected) {
        // Wrapping the type in std::string makes this a comparison of text; two plain char
        // pointers would compare addresses.
        if (std::string(c.type) != PK) continue;
        // table_info does not report AUTOINCREMENT, so the check has to search the stored CREATE
        // TABLE text.
        auto sql = Texts(std::string("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '") + c.table + "'");
        // Fatal, because the next line reads the first row.
        ASSERT_EQ(sql.size(), 1u) << c.table;
        EXPECT_NE(sql[0][0].find("AUTOINCREMENT"), std::string::npos) << c.table;
    }
    // The only indexes are the log lists' time columns; no unique index anywhere.
    auto indexes = Texts("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    // Indexes that SQLite makes itself for UNIQUE constraints are listed in sqlite_master too, so
    // such a constraint would raise this count above two. ORDER BY name makes the positions below
    // fixed.
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0][0], "idx_sys_logininfor_login_time");
    EXPECT_EQ(indexes[1][0], "idx_sys_oper_log_oper_time");
    // Column 2 is the CREATE INDEX text, where a unique index would carry the word UNIQUE.
    for (const auto& idx : indexes) EXPECT_EQ(idx[2].find("UNIQUE"), std::string::npos) << idx[0];
}

TEST_F(SystemTables, TableNamesAreExact) {
    // Ties the name a record type answers and the name in its definition to one literal, so
    // neither can drift away from the other unnoticed.
    struct Case {
        std::string tableName;  // what TableName() answers
        // Points at what the static Def() refers to; the case does not own it.
        const RecordDef* def;
        const char* want;
    };
    const std::vector<Case> cases = {
        {SysUser::TableName(), &SysUser::Def(), "sys_user"},
        {SysUserRole::TableName(), &SysUserRole::Def(), "sys_user_role"},
        {SysRole::TableName(), &SysRole::Def(), "sys_role"},
        {SysRoleMenu::TableName(), &SysRoleMenu::Def(), "sys_role_menu"},
        {SysMenu::TableName(), &SysMenu::Def(), "sys_menu"},
        {SysOperLog::TableName(), &SysOperLog::Def(), "sys_oper_log"},
        {SysLogininfor::TableName(), &SysLogininfor::Def(), "sys_logininfor"},
        {FieldshowSet::TableName(), &FieldshowSet::Def(), "fieldshow"},
        {BaseSet::TableName(), &BaseSet::Def(), "baseset"},
        {NationSet::TableName(), &NationSet::Def(), "nation_set"},
        {MarriageSet::TableName(), &MarriageSet::Def(), "marriage_set"},
        {PoliticalSet::TableName(), &PoliticalSet::Def(), "political_set"},
        {EducationalSet::TableName(), &EducationalSet::Def(), "educational_set"},
        {MajorSet::TableName(), &MajorSet::Def(), "major_set"},
        {ProfessionalSet::TableName(), &ProfessionalSet::Def(), "professional_set"},
        {PositionSet::TableName(), &PositionSet::Def(), "position_set"},
        {TradeSet::TableName(), &TradeSet::Def(), "trade_set"},
        {JobtitleSet::TableName(), &JobtitleSet::Def(), "jobtitle_set"},
        {ResignationSet::TableName(), &ResignationSet::Def(), "resignation_set"},
        {SysDepartment::TableName(), &SysDepartment::Def(), "department_set"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tableName, c.want);
        // The migration test reads this name, while line-by-line callers may use TableName(); both
        // have to give the same table.
        EXPECT_EQ(c.def->table, c.want);
    }
    // Only the three administration tables stamp their own times.
    for (const RecordDef* d : SystemAndBasesetTableDefs())
        EXPECT_EQ(d->autoTimes, d->table == "sys_user" || d->table == "sys_role" || d->table == "sys_menu")
            << d->table;
}

// Separates a field left unset, which takes the column default, from one set to zero, which must
// be stored as zero. MenuCheckStrictly shows both: unset it reads back as 1, set to 0 it reads
// back as 0.
TEST_F(SystemTables, InsertsTakeDeclaredDefaultsAndKeepExplicitZeros) {
    struct Case {
        const char* name;
        // Builds and inserts its own record, so one table of cases can cover different record
        // types.
        std::function<Status(Database&)> insert;
        // Must find exactly one row. All cases share one database, so the role and menu cases,
        // which insert twice into their table, select by name. Times are tested with IS NOT NULL
        // because their value depends on the clock.
        const char* select;
        // Values in the order of the selected columns, as Text writes them. In the empty menu case
        // is_cache reads "NULL" because that column has no default, while is_frame reads "1" from
        // its default.
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"user left empty",
         [](Database& db) { SysUser u; u.UserName = "a"; return db.Insert(u); },
         "SELECT sex, status, login_date, create_time IS NOT NULL, update_time IS NOT NULL FROM sys_user",
         {"0", "0", "NULL", "1", "1"}},
        {"role left empty",
         [](Database& db) { SysRole r; r.RoleName = "r1"; return db.Insert(r); },
         "SELECT menu_check_strictly, status, create_time IS NOT NULL FROM sys_role WHERE role_name = 'r1'",
         {"1", "0", "1"}},
        {"role not linking parent and child",
         [](Database& db) { SysRole r; r.RoleName = "r2"; r.MenuCheckStrictly = 0; return db.Insert(r); },
         "SELECT menu_check_strictly FROM sys_role WHERE role_name = 'r2'", {"0"}},
        {"menu left empty",
         [](Database& db) { SysMenu m; m.MenuName = "m1"; return db.Insert(m); },
         "SELECT is_frame, is_cache, visible, icon, status, create_time IS NOT NULL FROM sys_menu WHERE menu_name = 'm1'",
         {"1", "NULL", "0", "#", "0", "1"}},
        {"outside link menu",
         [](Database& db) { SysMenu m; m.MenuName = "m2"; m.IsFrame = 0; m.IsCache = 0; return db.Insert(m); },
         "SELECT is_frame, is_cache FROM sys_menu WHERE menu_name = 'm2'", {"0", "0"}},
        {"login log",
         [](Database& db) { SysLogininfor l; l.UserName = "a"; return db.Insert(l); },
         "SELECT status FROM sys_logininfor", {"0"}},
        {"operation log",
         [](Database& db) { SysOperLog l; l.Title = "t"; return db.Insert(l); },
         "SELECT status FROM sys_oper_log", {"0"}},
    };
    for (const auto& c : cases) {
        // Cases run in list order, and rows from earlier ones stay in the database.
        Status st = c.insert(*db_);
        ASSERT_TRUE(st.ok()) << c.name << ": " << st.message();
        auto rows = Texts(c.select);
        // Guards the access to rows[0] and catches a select that matches rows of another case.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0], c.want) << c.name;
    }
}

// Migrates a database that already holds rows and checks that neither the schema text nor the rows
// differ afterwards.
TEST_F(SystemTables, RerunningTheMigrationChangesNothing) {
    NationSet n;
    n.Nation = "汉族";
    ASSERT_TRUE(db_->Insert(n).ok());
    SysUserRole link{1, 2};
    ASSERT_TRUE(db_->Insert(link).ok());
    // Succeeds because the link table has no key or unique index, as the schema test checks.
    ASSERT_TRUE(db_->Insert(link).ok());  // pairs may repeat

    const std::string schema = "SELECT type, name, sql FROM sqlite_master ORDER BY type, name";
    // Taken after the inserts, so the migration is the only step between the two snapshots. The
    // stored SQL is part of them, so a table created again with different text would show up.
    const auto before = Texts(schema);
    // An empty result means that no table reported a failure.
    EXPECT_TRUE(MigrateRecords(*db_, SystemAndBasesetTableDefs()).empty());
    EXPECT_EQ(Texts(schema), before);
    // The id is checked along with the name, so a migration that copied the rows under new ids
    // would fail.
    EXPECT_EQ(Texts("SELECT id, nation FROM nation_set"), (std::vector<std::vector<std::string>>{{"1", "汉族"}}));
    // Both equal pairs must survive; a migration that merged them would leave 1.
    EXPECT_EQ(Texts("SELECT count(*) FROM sys_user_role")[0][0], "2");
}

TEST_F(SystemTables, JsonKeysAndExportCaptions) {
    std::vector<std::string> keys;
    // Kept in a named variable because items() refers to the object it iterates over; calling it
    // on a temporary in the loop header would leave it dangling.
    const Json settings = ToJson(BaseSet{});
    for (const auto& [k, v] : settings.items()) keys.push_back(k);
    // A vector comparison fixes the order of the keys too: they follow the column order and are
    // not sorted. The record was left empty, so unset fields must still appear as keys.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "isadd", "idLength", "leftWidth", "lastBackDate", "isAutoBackEveryDay",
                        "isAutoBackEveryWeek", "timeOfEveryDayBackup", "timeOfEveryWeekBackup",
                        "weekOfEveryWeekBackup", "birthdayReminderDays", "laborReminderDays", "reviewReminderDays",
                        "leaveReminderDays", "isPic", "backgroundPicurl", "isNickName", "isReminderLoginfo",
                        "loginfoNumber", "isReminderOperinfo", "operNumber"}));

    MajorSet m;
    m.Id = 3;
    m.Major = "会计";
    // Compares the dumped text and not a parsed value, which also fixes the key order, the compact
    // form and the unescaped UTF-8.
    EXPECT_EQ(ToJson(m).dump(), R"({"id":3,"major":"会计"})");

    // The name column's caption and width head the dictionary exports.
    const std::map<std::string, std::pair<std::string, double>> captions = {
        {"nation_set", {"民族类型", 20}},     {"marriage_set", {"婚姻状况", 20}},
        {"political_set", {"政治面貌", 20}},  {"educational_set", {"文化程度", 20}},
        {"major_set", {"所学专业", 30}},      {"professional_set", {"职称级别", 20}},
        {"position_set", {"职务类型", 20}},   {"trade_set", {"工种类型", 20}},
        {"jobtitle_set", {"岗位名称", 20}},   {"resignation_set", {"离职原因", 20}},
    };
    // Counts the matched tables. The loop skips a table that captions does not list, so without
    // the final comparison a renamed table would go unchecked and the test would still pass.
    size_t seen = 0;
    for (const RecordDef* d : SystemAndBasesetTableDefs()) {
        auto it = captions.find(d->table);
        if (it == captions.end()) continue;
        ++seen;
        // Fatal, because the name column is read at index 1, after the id at index 0.
        ASSERT_EQ(d->fields.size(), 2u) << d->table;
        EXPECT_EQ(d->fields[1].caption, it->second.first) << d->table;
        EXPECT_EQ(d->fields[1].width, it->second.second) << d->table;
    }
    EXPECT_EQ(seen, captions.size());
}

}  // namespace
}  // namespace corvex
