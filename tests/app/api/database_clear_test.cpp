// Data clearing through the bridge: by kind and by date, over the rows of
// every table it touches and the stored files those rows name.
#include "tests/app/api/database_fixture.h"

namespace corvex::testing {
namespace {

// Answers compare whatever their key order.
using Json = JsonMap;

using Counts = std::map<std::string, int64_t>;

// The clearing tests count the rows of these tables before and after a request and compare the
// whole maps, so a change in a table no case names fails as well. The fixtures fill the tables,
// write the files the rows name and take the first count last. A request then goes through clear
// or clearByDate, and rows, files and answer are checked together. A table missing from this list
// would go unwatched.
const char* const kTables[] = {
    "nation_set", "marriage_set", "political_set", "educational_set", "major_set", "professional_set",
    "position_set", "trade_set", "jobtitle_set", "resignation_set", "department_set", "baseinfo", "contracts",
    "contract_attachments", "contract_renewals", "contract_terminations", "training", "certificate",
    "certificate_picture", "certificate_review", "position_details", "occupation_injury", "injury_picture",
    "leave_manage", "leave_picture", "party_fee_records", "info_transfer", "info_resign", "sys_user",
    "sys_user_role", "sys_role", "sys_role_menu", "sys_menu", "sys_oper_log", "sys_logininfor", "fieldshow",
    "baseset"};

// The stored files the rows of the kinds' fixture name, below upFiles.
const char* const kFiles[] = {"labor/a.pdf",   "labor/b.pdf",   "avatar/u1.png",   "avatar/u2.png",
                              "certificate/c.png", "certificate/d.png", "injury/i.png", "injury/j.png",
                              "leave/l.png",   "leave/m.png",   "person/p1.png",   "person/p2.png",
                              "person/p3.png"};

class DatabaseClearFixture : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        actAs(kAdmin);
    }
    // The assertion leaves only this helper, not the caller: a failed statement is reported with
    // its text and the fixture goes on.
    void exec(const std::string& sql) { ASSERT_TRUE(db->Exec(sql).ok()) << sql; }
    // A failed query counts as -1, which no table can really have, so it is not mistaken for an
    // empty one.
    Counts counts() {
        Counts out;
        for (const char* t : kTables) out[t] = db->QueryInt(std::string("SELECT count(*) FROM ") + t).value_or(-1);
        return out;
    }
    Json clear(const Json& body) { return bridge("POST:/database/clear/clearData", body); }
    Json clearByDate(const Json& body) { return bridge("POST:/database/clear/clearDataByDate", body); }
};

// ---- by kind -----------------------------------------------------------------

class ClearByKindTest : public DatabaseClearFixture {
protected:
    // Gives every kind some rows, with files where it has them, plus near misses that have to
    // stay. Person 001 is employed, 002 has left, and 003 has both an old and a current row.
    void SetUp() override {
        DatabaseClearFixture::SetUp();
        // Relies on each of these tables being named after its single text column, as nation_set
        // is after nation.
        for (const char* d : {"nation", "marriage", "political", "educational", "major", "professional", "position",
                              "trade", "jobtitle", "resignation"})
            exec(std::string("INSERT INTO ") + d + "_set (" + d + ") VALUES ('甲'), ('乙')");
        // A chain of three: the root 100, 101 below it and 102 below that. Clearing departments
        // has to take both levels and leave the root.
        exec("INSERT INTO department_set (dept_id, parent_id, dept_name) VALUES (100, 0, '部门列表'), (101, 100, '办公室'),"
             " (102, 101, '文书组')");
        // 002 has resigned; 003 resigned under an old row and serves again
        // under a new one, with the same photo
        exec("INSERT INTO baseinfo (bid, name, sflz, avatar) VALUES ('001', '张三', 0, '/upFiles/person/p1.png'),"
             " ('002', '李四', 1, '/upFiles/person/p2.png'), ('003', '王五', 1, '/upFiles/person/p3.png'),"
             " ('003', '王五', 0, '/upFiles/person/p3.png')");
        // Contract 3 belongs to 002 and is the one that goes with the resigned people; contract 2
        // belongs to 003, who serves again.
        exec("INSERT INTO contracts (id, bid, contract_number) VALUES (1, '001', 'HT1'), (2, '003', 'HT2'),"
             " (3, '002', 'HT3')");
        // the second attachment names a file of another kind: it stays
        exec("INSERT INTO contract_attachments (contract_id, file_path) VALUES (1, '/upFiles/labor/a.pdf'),"
             " (2, '/upFiles/avatar/u1.png'), (3, '/upFiles/labor/b.pdf')");
        exec("INSERT INTO contract_renewals (contract_id) VALUES (1), (3)");
        exec("INSERT INTO contract_terminations (contract_id) VALUES (2)");
        exec("INSERT INTO training (training_id, training_name) VALUES ('PX1', '消防')");
        exec("INSERT INTO certificate (id, bid, c_name) VALUES (1, '001', '电工证'), (2, '002', '焊工证')");
        // The second path climbs out of upFiles to a file that really exists. Its row may go with
        // the others, but the file must not.
        exec("INSERT INTO certificate_picture (certificate_id, bid, pic_url) VALUES (1, '001', '/upFiles/certificate/c.png'),"
             " (1, '001', '/upFiles/../outside.txt'), (2, '002', '/upFiles/certificate/d.png')");
        exec("INSERT INTO certificate_review (c_id) VALUES (1)");
        exec("INSERT INTO position_details (bid, position_name) VALUES ('001', '出纳'), ('002', '会计')");
        exec("INSERT INTO occupation_injury (id, bid) VALUES (1, '001'), (2, '002')");
        exec("INSERT INTO injury_picture (injury_id, bid, pic_url) VALUES (1, '001', '/upFiles/injury/i.png'),"
             " (2, '002', '/upFiles/injury/j.png')");
        exec("INSERT INTO leave_manage (id, bid) VALUES (1, '001'), (2, '002')");
        // The first path lacks the /upFiles/ prefix and still means a file below upFiles, so
        // leave/l.png has to go with its row.
        exec("INSERT INTO leave_picture (leave_id, bid, pic_url) VALUES (1, '001', 'leave/l.png'),"
             " (2, '002', '/upFiles/leave/m.png')");
        exec("INSERT INTO party_fee_records (bid) VALUES ('001'), ('002')");
        exec("INSERT INTO info_transfer (bid) VALUES ('001'), ('002')");
        exec("INSERT INTO info_resign (bid) VALUES ('002'), ('003')");
        exec("UPDATE sys_user SET avatar = '/upFiles/avatar/u1.png' WHERE user_id = 1");
        // The blanks around the path are deliberate: the stored text must be trimmed before it
        // names a file, or u2.png would be left behind.
        exec("UPDATE sys_user SET avatar = ' /upFiles/avatar/u2.png ' WHERE user_id = 2");
        grant(kAdminRole, 1);
        exec("INSERT INTO sys_oper_log (title) VALUES ('新增')");
        exec("INSERT INTO sys_logininfor (user_name) VALUES ('admin')");
        exec("INSERT INTO fieldshow (t_name, field_name) VALUES ('baseinfo', 'name')");
        exec("INSERT INTO baseset (left_width) VALUES (16)");
        // The files have to exist first, or a check that one is gone would pass without anything
        // having been removed.
        for (const char* f : kFiles) writeFile(std::string("upFiles/") + f);
        writeFile("outside.txt");
        // Taken last, once all the rows are in; the expected counts are built from it.
        before = counts();
    }
    Counts before;
};

// One request and what it should change. Tables and files that are not listed are expected to stay
// as they were, so a case states only its differences.
struct KindCase {
    const char* name;
    Json flags;
    Counts left;                        // tables whose counts change, and what is left in them
    std::vector<std::string> removed;   // files below upFiles that go
};

// The fixture is set up anew for each case, so no case sees what another has cleared.
class ClearByKindCases : public ClearByKindTest, public ::testing::WithParamInterface<KindCase> {};

// Defined ahead of the cases because they copy it: within one source file such objects are
// initialised in the order they are written.
const Counts kPersonnelGone = {
    {"baseinfo", 0}, {"contracts", 0}, {"contract_attachments", 0}, {"contract_renewals", 0},
    {"contract_terminations", 0}, {"training", 0}, {"certificate", 0}, {"certificate_picture", 0},
    {"certificate_review", 0}, {"position_details", 0}, {"occupation_injury", 0}, {"injury_picture", 0},
    {"leave_manage", 0}, {"leave_picture", 0}, {"party_fee_records", 0}, {"info_transfer", 0}, {"info_resign", 0}};

// A false switch does not hold back what another takes: the personnel case sets isLabor to false
// and the contracts still go. For the resigned people, baseinfo falls from four rows to two, as
// 002 and the old row of 003 go. Contracts fall from three to two, and renewals from two to one,
// since contract 3 was renewed. The termination belongs to contract 2 of 003, so that table is not
// listed. Photo p3.png stays because the current row of 003 names it.
const KindCase kKindCases[] = {
    {"nothing", Json::object(), {}, {}},
    {"dictionaries",
     {{"isNation", true}, {"isMarriage", true}, {"isPolitical", true}, {"isEducational", true}, {"isMajor", true},
      {"isProfessional", true}, {"isPosition", true}, {"isTrade", true}, {"isJobtitle", true}, {"isResignation", true}},
     {{"nation_set", 0}, {"marriage_set", 0}, {"political_set", 0}, {"educational_set", 0}, {"major_set", 0},
      {"professional_set", 0}, {"position_set", 0}, {"trade_set", 0}, {"jobtitle_set", 0}, {"resignation_set", 0}},
     {}},
    {"departments", {{"isDepartment", true}}, {{"department_set", 1}}, {}},
    {"personnel_takes_its_ten_kinds",
     {{"isBaseInfo", true}, {"isLabor", false}, {"isLeave", false}, {"isResignHistory", false}},
     kPersonnelGone,
     {"labor/a.pdf", "labor/b.pdf", "certificate/c.png", "certificate/d.png", "injury/i.png", "injury/j.png",
      "leave/l.png", "leave/m.png", "person/p1.png", "person/p2.png", "person/p3.png"}},
    {"contracts",
     {{"isLabor", true}},
     {{"contracts", 0}, {"contract_attachments", 0}, {"contract_renewals", 0}, {"contract_terminations", 0}},
     {"labor/a.pdf", "labor/b.pdf"}},
    // The records of 002, whose number no remaining row bears, go with the
    // person (else the next person given 002 would show them), with their
    // files and the photo; 003 serves again and keeps its records and photo.
    {"resigned_people",
     {{"isResignHistory", true}},
     {{"baseinfo", 2}, {"contracts", 2}, {"contract_attachments", 2}, {"contract_renewals", 1}, {"certificate", 1},
      {"certificate_picture", 2}, {"position_details", 1}, {"occupation_injury", 1}, {"injury_picture", 1},
      {"leave_manage", 1}, {"leave_picture", 1}, {"party_fee_records", 1}, {"info_transfer", 1}, {"info_resign", 1}},
     {"labor/b.pdf", "certificate/d.png", "injury/j.png", "leave/m.png", "person/p2.png"}},
    {"users", {{"isUsers", true}}, {{"sys_user", 1}, {"sys_user_role", 1}}, {"avatar/u2.png"}},
    {"roles", {{"isRole", true}}, {{"sys_role", 1}, {"sys_role_menu", 1}}, {}},
    {"users_and_roles", {{"isUsers", true}, {"isRole", true}},
     {{"sys_user", 1}, {"sys_user_role", 1}, {"sys_role", 1}, {"sys_role_menu", 1}}, {"avatar/u2.png"}},
    {"logs", {{"isOperLog", true}, {"isLoginLog", true}}, {{"sys_oper_log", 0}, {"sys_logininfor", 0}}, {}},
};

TEST_P(ClearByKindCases, RemovesItsRowsAndFilesAndKeepsTheRest) {
    const KindCase& c = GetParam();
    EXPECT_EQ(clear(c.flags), Json({{"code", 200}, {"msg", "数据清除成功"}}));
    // Starts from the counts before the request and overrides just the listed tables, so a row
    // lost anywhere else breaks the comparison.
    Counts want = before;
    for (const auto& [table, n] : c.left) want[table] = n;
    EXPECT_EQ(counts(), want);
    for (const char* f : kFiles) {
        // The count serves as a yes or no, and the names are compared as text, since the list
        // holds strings.
        bool gone = std::count(c.removed.begin(), c.removed.end(), f);
        EXPECT_EQ(exists(std::string("upFiles/") + f), !gone) << f;
    }
    EXPECT_TRUE(exists("outside.txt"));
    // what always stays: the root department, the administrator and role 1 with their links
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM department_set WHERE dept_id = 100"), 1);
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM sys_user_role WHERE user_id = 1 AND role_id = 1"), 1);
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM sys_role_menu WHERE role_id = 1"), 1);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ClearByKindCases, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClearByKindTest, AFailingStepRollsEverythingBackAndRemovesNoFile) {
    // Makes any delete on contracts fail, so a request breaks off while other kinds are also being
    // cleared.
    exec("CREATE TRIGGER keep_contracts BEFORE DELETE ON contracts BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The second request does not ask for contracts at all, but reaches them through the records
    // of 002. The message names the kind that was being cleared, then gives the database's own
    // text.
    const std::pair<Json, const char*> cases[] = {
        {{{"isNation", true}, {"isLabor", true}, {"isOperLog", true}}, "清除合同数据失败: refused"},
        {{{"isNation", true}, {"isResignHistory", true}}, "清除离职历史档案失败: refused"},
    };
    // Both cases run on one set of rows, which works because the first must leave everything as it
    // was.
    for (const auto& [flags, msg] : cases) {
        EXPECT_EQ(clear(flags), Json({{"code", 500}, {"msg", msg}}));
        EXPECT_EQ(counts(), before);
        // A rollback brings rows back but not files, so no file may be removed while the deletes
        // can still fail.
        for (const char* f : kFiles) EXPECT_TRUE(exists(std::string("upFiles/") + f)) << f;
    }
}

TEST_F(ClearByKindTest, AnUnreadableBodyIsRefused) {
    for (const char* body : {"nope", R"({"isNation":"yes"})"}) {
        Json a = bridge("POST:/database/clear/clearData", std::string(body));
        EXPECT_EQ(a["code"], 500);
        // Only the start of the message is compared, as what follows depends on the parser.
        EXPECT_EQ(a.value("msg", "").rfind("参数错误：", 0), 0u) << a.dump();
    }
    EXPECT_EQ(counts(), before);
}

TEST_F(ClearByKindTest, ClearingTheAccountsLogsOutAnyoneButTheAdministrator) {
    // This user may clear data but is no administrator, so the request deletes the account it was
    // made with. The login must end with it: the current user becomes 0 and the next getInfo
    // answers 401.
    actAs(kClearUser);
    ASSERT_EQ(clear({{"isUsers", true}})["code"], 200);
    EXPECT_EQ(GetCurrentUserId(), 0);
    EXPECT_EQ(bridge("GET:/getInfo")["code"], 401);
    // User 1 survives the clearing, so the same request leaves this login in place.
    actAs(kAdmin);
    ASSERT_EQ(clear({{"isUsers", true}})["code"], 200);
    EXPECT_EQ(GetCurrentUserId(), kAdmin);
}

// ---- by date -----------------------------------------------------------------

class ClearByDateTest : public DatabaseClearFixture {
protected:
    // Sets up rows around the year 2024, which is the default range of the requests. Child rows
    // have no date of their own that counts; they go or stay with the parent they point to.
    void SetUp() override {
        DatabaseClearFixture::SetUp();
        // Each kind has a row on the first and on the last day (both go), one
        // on the day after (stays) and one without a date (stays).
        exec("INSERT INTO contracts (id, bid, expiry_date) VALUES (1, 'A', '2024-01-01'), (2, 'A', '2024-12-31'),"
             " (3, 'A', '2025-01-01'), (4, 'A', NULL)");
        // Contract 1 is in the range and 3 is not, so of these attachments and their files the
        // first goes and the second stays.
        exec("INSERT INTO contract_attachments (contract_id, file_path) VALUES (1, '/upFiles/labor/c1.pdf'),"
             " (3, '/upFiles/labor/c3.pdf')");
        exec("INSERT INTO contract_renewals (contract_id) VALUES (2), (3)");
        // Contract 4 has no date and stays, and its termination must stay with it.
        exec("INSERT INTO contract_terminations (contract_id) VALUES (1), (4)");
        // These dates have a time of day. As text, '2024-12-31 18:30:00' sorts after '2024-12-31',
        // so a plain comparison with the end day would miss it; the whole last day has to count.
        exec("INSERT INTO occupation_injury (id, bid, injury_date) VALUES (1, 'A', '2024-12-31 18:30:00'),"
             " (2, 'A', '2025-01-01 00:00:00'), (3, 'A', '2024-01-01 00:00:00')");
        exec("INSERT INTO injury_picture (injury_id, pic_url) VALUES (1, '/upFiles/injury/i1.png'), (2, '/upFiles/injury/i2.png')");
        exec("INSERT INTO certificate (id, bid, end_date) VALUES (1, 'A', '2024-05-01'), (2, 'A', '2025-05-01')");
        exec("INSERT INTO certificate_picture (certificate_id, pic_url) VALUES (1, '/upFiles/certificate/k1.png'),"
             " (2, '/upFiles/certificate/k2.png')");
        exec("INSERT INTO certificate_review (c_id) VALUES (1), (2)");
        // Leave goes by its end date. The second row ends on the day before the range and tests
        // the lower bound.
        exec("INSERT INTO leave_manage (id, bid, leave_end_date) VALUES (1, 'A', '2024-03-01'), (2, 'A', '2023-12-31')");
        exec("INSERT INTO leave_picture (leave_id, pic_url) VALUES (1, '/upFiles/leave/l1.png'), (2, '/upFiles/leave/l2.png')");
        exec("INSERT INTO training (training_id, end_time) VALUES ('T1', '2024-02-02'), ('T2', '2025-02-02')");
        exec("INSERT INTO position_details (bid, position_start_time) VALUES ('A', '2024-04-04'), ('A', NULL)");
        exec("INSERT INTO party_fee_records (bid, payment_date) VALUES ('A', '2024-06-06'), ('A', '2022-06-06')");
        exec("INSERT INTO info_transfer (bid, transfer_date) VALUES ('A', '2024-07-07'), ('A', '2026-07-07')");
        // R1 still resigned, R2 employed again since, R3 resigned twice (once before the range)
        exec("INSERT INTO baseinfo (bid, name, sflz) VALUES ('R1', '甲', 1), ('R2', '乙', 0), ('R3', '丙', 1), ('A', '丁', 0)");
        // R3 has one resignation inside the range and one before it: the person goes because of
        // the first, while the older resignation row stays.
        exec("INSERT INTO info_resign (bid, resign_date) VALUES ('R1', '2024-06-01'), ('R2', '2024-07-01'),"
             " ('R3', '2024-08-01'), ('R3', '2023-05-01')");
        for (const char* f : {"labor/c1.pdf", "labor/c3.pdf", "injury/i1.png", "injury/i2.png", "certificate/k1.png",
                              "certificate/k2.png", "leave/l1.png", "leave/l2.png"})
            writeFile(std::string("upFiles/") + f);
        before = counts();
    }
    // Takes the switches by value and adds both days, so one set of switches can be used with many
    // ranges. The defaults cover the whole of 2024.
    Json range(Json flags, const char* start = "2024-01-01", const char* end = "2024-12-31") {
        flags["startDate"] = start;
        flags["endDate"] = end;
        return flags;
    }
    // Reads the first column of each row as text. Whatever is not text comes out as "NULL", so it
    // suits text columns and not numbers.
    std::vector<std::string> texts(const std::string& sql) {
        std::vector<std::string> out;
        auto rows = db->QueryRows(sql);
        EXPECT_TRUE(rows.ok()) << sql;
        // The check above does not end the function, so the rows are touched only if the query
        // worked.
        if (rows)
            for (const auto& row : rows->values)
                out.push_back(std::holds_alternative<std::string>(row[0]) ? std::get<std::string>(row[0]) : "NULL");
        return out;
    }
    Counts before;
};

TEST_F(ClearByDateTest, EveryKindWithinTheRangeGoesWithItsChildRowsAndFiles) {
    Json all = range({{"isTransferByDate", true}, {"isResignByDate", true}, {"isLaborByDate", true},
                      {"isTrainingByDate", true}, {"isCertificateByDate", true}, {"isPositionDetailByDate", true},
                      {"isOccupationInjuryByDate", true}, {"isLeaveByDate", true}, {"isPartyFeeByDate", true}});
    EXPECT_EQ(clearByDate(all), Json({{"code", 200}, {"msg", "按时间段数据清除成功"}}));
    // The row of 2025-01-01 is one day past the end, and a missing date is never within a range.
    EXPECT_EQ(texts("SELECT expiry_date FROM contracts ORDER BY id"), (std::vector<std::string>{"2025-01-01", "NULL"}));
    EXPECT_EQ(texts("SELECT file_path FROM contract_attachments"), std::vector<std::string>{"/upFiles/labor/c3.pdf"});
    // The renewal left is that of contract 3, which stays; that of contract 2 went with its
    // contract.
    EXPECT_EQ(*db->QueryInt("SELECT group_concat(contract_id) FROM contract_renewals"), 3);
    EXPECT_EQ(*db->QueryInt("SELECT group_concat(contract_id) FROM contract_terminations"), 4);
    EXPECT_EQ(texts("SELECT injury_date FROM occupation_injury"), std::vector<std::string>{"2025-01-01 00:00:00"});
    EXPECT_EQ(texts("SELECT pic_url FROM injury_picture"), std::vector<std::string>{"/upFiles/injury/i2.png"});
    EXPECT_EQ(texts("SELECT end_date FROM certificate"), std::vector<std::string>{"2025-05-01"});
    EXPECT_EQ(*db->QueryInt("SELECT group_concat(c_id) FROM certificate_review"), 2);
    EXPECT_EQ(texts("SELECT pic_url FROM certificate_picture"), std::vector<std::string>{"/upFiles/certificate/k2.png"});
    EXPECT_EQ(texts("SELECT leave_end_date FROM leave_manage"), std::vector<std::string>{"2023-12-31"});
    EXPECT_EQ(texts("SELECT pic_url FROM leave_picture"), std::vector<std::string>{"/upFiles/leave/l2.png"});
    EXPECT_EQ(texts("SELECT end_time FROM training"), std::vector<std::string>{"2025-02-02"});
    EXPECT_EQ(texts("SELECT position_start_time FROM position_details"), std::vector<std::string>{"NULL"});
    EXPECT_EQ(texts("SELECT payment_date FROM party_fee_records"), std::vector<std::string>{"2022-06-06"});
    EXPECT_EQ(texts("SELECT transfer_date FROM info_transfer"), std::vector<std::string>{"2026-07-07"});
    // R1 and R3 go. R2 resigned within the range too but is employed again, so the person stays.
    EXPECT_EQ(texts("SELECT bid FROM baseinfo ORDER BY bid"), (std::vector<std::string>{"A", "R2"}));
    // The resignation of R2 goes although the person stays: the rows here are judged by their date
    // alone.
    EXPECT_EQ(texts("SELECT resign_date FROM info_resign"), std::vector<std::string>{"2023-05-01"});
    for (const char* f : {"labor/c1.pdf", "injury/i1.png", "certificate/k1.png", "leave/l1.png"})
        EXPECT_FALSE(exists(std::string("upFiles/") + f)) << f;
    for (const char* f : {"labor/c3.pdf", "injury/i2.png", "certificate/k2.png", "leave/l2.png"})
        EXPECT_TRUE(exists(std::string("upFiles/") + f)) << f;
}

TEST_F(ClearByDateTest, OneKindAloneLeavesTheOthers) {
    ASSERT_EQ(clearByDate(range({{"isLaborByDate", true}}))["code"], 200);
    Counts want = before;
    // Contracts 1 and 2 of four go, and with them one attachment, one renewal and one termination
    // of two each.
    want["contracts"] = 2;
    want["contract_attachments"] = 1;
    want["contract_renewals"] = 1;
    want["contract_terminations"] = 1;
    EXPECT_EQ(counts(), want);
}

// Bounds compared as texts: "2024-1-5" or "2024-13-45" would take far more
// than any range meant. A bound that is no real day in the stored form is
// refused, and nothing is deleted or compacted.
TEST_F(ClearByDateTest, BoundsThatAreNoDayInTheStoredFormAreRefused) {
    // free pages, which a compaction would give back
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
         " INSERT INTO training (training_id, end_time) SELECT 'X' || i, printf('%.2000c', 'x') FROM n");
    // Deleted rows leave their pages in the file as free ones. Some 200 rows of 2000 characters
    // each are enough to leave a number of them.
    exec("DELETE FROM training WHERE training_id LIKE 'X%'");
    const int64_t freePages = *db->QueryInt("PRAGMA freelist_count");
    // With no free pages to begin with, an unchanged number later on would prove nothing.
    ASSERT_GT(freePages, 0);
    // Every kind is switched on, so a bound that slipped through would show in whichever table it
    // reached.
    const Json every = {{"isTransferByDate", true}, {"isResignByDate", true}, {"isLaborByDate", true},
                        {"isTrainingByDate", true}, {"isCertificateByDate", true}, {"isPositionDetailByDate", true},
                        {"isOccupationInjuryByDate", true}, {"isLeaveByDate", true}, {"isPartyFeeByDate", true}};
    struct Case {
        const char* start;
        const char* end;
        const char* named;  // the bound the refusal names
    };
    // In turn: a month and day without leading zeros, a month that does not exist, a day that
    // February lacks, slashes, a time of day, a leading blank and plain digits. As texts, "0" and
    // "9" would enclose every date that starts with a 2. Where both bounds are wrong, as in that
    // case and the one with slashes, the start is the one named.
    const Case cases[] = {
        {"2024-1-5", "2024-12-31", "2024-1-5"},
        {"2024-01-01", "2024-13-45", "2024-13-45"},
        {"2024-02-30", "2024-12-31", "2024-02-30"},
        {"2024/01/01", "2024/12/31", "2024/01/01"},
        {"2024-01-01", "2024-12-31 23:59:59", "2024-12-31 23:59:59"},
        {"2024-01-01", " 2024-12-31", " 2024-12-31"},
        {"0", "9", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clearByDate(range(every, c.start, c.end)),
                  Json({{"code", 500}, {"msg", std::string("日期格式不正确：") + c.named}}))
            << c.start << " " << c.end;
        EXPECT_EQ(counts(), before) << c.start << " " << c.end;
        // An unchanged number of free pages shows that the refusal came before any compaction.
        EXPECT_EQ(*db->QueryInt("PRAGMA freelist_count"), freePages);
    }
    // a range of real days that matches nothing still compacts
    EXPECT_EQ(clearByDate(range(every, "2030-02-28", "2030-03-01")), Json({{"code", 200}, {"msg", "按时间段数据清除成功"}}));
    EXPECT_EQ(counts(), before);
    // Compacting rewrites the file without its free pages, so none may be left even though no row
    // was deleted.
    EXPECT_EQ(*db->QueryInt("PRAGMA freelist_count"), 0);
}

TEST_F(ClearByDateTest, RangesThatMatchNothingAndMissingDays) {
    struct Case {
        Json body;
        Json answer;
    };
    // An empty day on either side is refused. A range whose start lies after its end is not: it
    // matches nothing and succeeds, as does a request with no kind switched on.
    const Case cases[] = {
        {range({{"isLaborByDate", true}}, ""), {{"code", 500}, {"msg", "请选择完整的时间范围"}}},
        {range({{"isLaborByDate", true}}, "2024-01-01", ""), {{"code", 500}, {"msg", "请选择完整的时间范围"}}},
        {range({{"isLaborByDate", true}}, "2024-12-31", "2024-01-01"), {{"code", 200}, {"msg", "按时间段数据清除成功"}}},
        {range(Json::object()), {{"code", 200}, {"msg", "按时间段数据清除成功"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clearByDate(c.body), c.answer) << c.body.dump();
        EXPECT_EQ(counts(), before) << c.body.dump();
    }
}

// One bound parameter per contract would pass SQLite's default limit of 32766 for a statement, so
// this many ids cannot be listed that way in one go.
TEST_F(ClearByDateTest, TensOfThousandsOfContractsGoInOneRequest) {
    // The ids run from 101 to 40100, clear of the fixture's 1 to 4, which lets the next two
    // statements pick the new contracts by id above 100.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
         " INSERT INTO contracts (id, bid, expiry_date) SELECT 100 + i, 'B', '2024-06-01' FROM n");
    // No files are written for these paths, so the request must also succeed when a stored file is
    // already gone.
    exec("INSERT INTO contract_attachments (contract_id, file_path) SELECT id, '/upFiles/labor/n' || id || '.pdf'"
         " FROM contracts WHERE id > 100");
    exec("INSERT INTO contract_renewals (contract_id) SELECT id FROM contracts WHERE id > 100");
    ASSERT_EQ(clearByDate(range({{"isLaborByDate", true}}))["code"], 200);
    // Contracts 3 and 4 are left, the first dated after the range and the second without a date.
    // Of the attachments and renewals, those of contract 3 remain.
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM contracts"), 2);
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM contract_attachments"), 1);
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM contract_renewals"), 1);
}

}  // namespace
}  // namespace corvex::testing
