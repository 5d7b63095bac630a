// Transfers and resignations through the routes: their writes on the person,
// their titles, the undo by deleting history rows, and the history lists and
// exports.
#include <gtest/gtest.h>

#include "app/model/rsda/info_resign.h"
#include "app/model/rsda/info_transfer.h"
#include "tests/app/api/personnel_fixture.h"

namespace corvex::testing {
namespace {

// Adds to the shared fixture a one-line transfer request and a way to find the newest history row.
// Tests that need a transfer to have happened send it through the route, so the person's row and
// the history row come out as in a real request.
class PersonnelHistory : public PersonnelFixture {
protected:
    // The request carries newTrade 电工 but no oldTrade. The history row therefore has no earlier
    // trade to put back, which the undo test relies on when it expects an empty trade. The answer
    // is returned unchecked, so the caller has to look at its code.
    Json transfer(const std::string& bid, const std::string& from, const std::string& to) {
        return call("POST:/rsda/baseinfo/transfer",
                    Json{{"bid", bid}, {"oldDepartment", from}, {"newDepartment", to}, {"newTrade", "电工"}});
    }
    // The newest row is the one with the highest id, so this holds only right after the insert in
    // question. The result is 0 when the query yields no value. The table name is pasted into the
    // SQL, so pass literals only.
    int64_t lastId(const std::string& table) {
        return db->QueryInt("SELECT max(id) FROM " + table).value_or(0);
    }
};

TEST_F(PersonnelHistory, ATransferMovesThePersonAndLeavesARow) {
    // A resigned namesake goes in first and gets the lower id. A transfer that looked people up by
    // number alone could move this row instead of the one in service.
    const int64_t old = addPerson({"001", "旧同号", true, "旧部"});
    const int64_t id = addPerson({"001", "甲", false, "原部"});
    // There is no WHERE, so both rows under 001 get the same four values. Afterwards the person in
    // service must have lost them, while the namesake still has 钳工.
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET professional = '工程师', position = '经理', jobtitle = '主管', trade = '钳工'").ok());
    // The body leaves out the new profession, position, job title and trade, and gives a createBy
    // that is not the current user. The history row must still say admin, so the creator comes
    // from the session and not from the request.
    Json body = {{"bid", "001"},          {"transferDate", "2025-06-01"}, {"oldDepartment", "原部"},
                 {"newDepartment", "新部"}, {"remark", "调整"},            {"createBy", "冒名"}};
    EXPECT_REPLY(call("POST:/rsda/baseinfo/transfer", body), 200, "成功");
    BaseInfo p = person(id);
    EXPECT_EQ(p.Department, "新部");
    EXPECT_EQ(p.Professional + p.Position + p.Jobtitle + p.Trade, "");  // empty new values empty the fields
    EXPECT_EQ(person(old).Department, "旧部");
    EXPECT_EQ(person(old).Trade, "钳工");
    InfoTransfer row = db->Last<InfoTransfer>().value_or(InfoTransfer{});
    EXPECT_EQ(row.TransferDate.Text(), "2025-06-01");
    EXPECT_EQ(row.OldDepartment, "原部");
    EXPECT_EQ(row.Remark, "调整");
    EXPECT_EQ(row.CreateBy, "admin");

    // A number alone is enough for a transfer: it succeeds, writes a second history row and gets a
    // title with no part about new values.
    EXPECT_REPLY(call("POST:/rsda/baseinfo/transfer", Json{{"bid", "001"}}), 200, "成功");
    EXPECT_REPLY(call("POST:/rsda/baseinfo/transfer", Json{{"bid", "404"}, {"newPosition", "科长"}}), 500,
                 "编号404没有在职人员");
    // A number where a text is expected is refused while the body is being read, and like the
    // unknown number before it this leaves neither a history row nor a log row.
    EXPECT_REPLY(call("POST:/rsda/baseinfo/transfer", Json{{"bid", 1}}), 500,
                 "json: cannot unmarshal number into value of type string");
    // Four requests leave two log rows, one for each that succeeded. The title names 001 as 旧同号,
    // the row with the lower id, although 甲 is the one who moved. The delete titles in the later
    // tests take the newest row's name instead.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"人员[001_旧同号]调动，新部门：新部", 2, "0", "admin"},
                                                  {"人员[001_旧同号]调动", 2, "0", "admin"}}));
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer"), 2);
}

// A transfer or resignation needs a person in service under its number, and a
// resignation its date and reason. A refused request, single or batch, writes
// nothing, not even a log row.
TEST_F(PersonnelHistory, HistoryRowsNeedAPersonInService) {
    // 001 has one person in service, while 002 is borne by two people who have both resigned. That
    // separates a number nobody has from a number nobody in service has; both must be refused with
    // the same message.
    const int64_t serving = addPerson({"001", "甲", false, "A"});
    const int64_t older = addPerson({"002", "乙", true, "A"});
    const int64_t newer = addPerson({"002", "丙", true, "A"});
    // Builds a complete resignation, so that only the search for a person in service can refuse
    // it. The cases about a missing date or reason spell out their bodies by hand.
    const auto resignOf = [](const std::string& bid) {
        return Json{{"bid", bid}, {"resignDate", "2025-06-01"}, {"remark", "个人原因"}};
    };
    const auto toB = [](const std::string& bid) { return Json{{"bid", bid}, {"newDepartment", "B"}}; };
    struct Case {
        const char* route;
        Json body;
        const char* msg;
    };
    // The cases share one database with no reset between them, so a leftover from any of them
    // shows in the checks after the loop. The batches start with an entry that would pass alone.
    // In the batch that lists 001 twice, the second entry is refused as if the first had already
    // taken effect, and the first must not remain. A reason of one blank counts as missing, just
    // like an absent key.
    const Case cases[] = {
        {"transfer", toB("404"), "编号404没有在职人员"},
        {"transfer", toB("002"), "编号002没有在职人员"},  // only resigned people bear it
        {"batchTransfer", {{"transferList", Json::array({toB("001"), toB("404")})}}, "编号404没有在职人员"},
        {"resign", resignOf("002"), "编号002没有在职人员"},  // resigned already
        {"resign", resignOf("404"), "编号404没有在职人员"},
        {"batchResign", {{"resignList", Json::array({resignOf("001"), resignOf("001")})}}, "编号001没有在职人员"},
        {"batchResign", {{"resignList", Json::array({resignOf("001"), resignOf("404")})}}, "编号404没有在职人员"},
        {"resign", {{"bid", "001"}, {"resignDate", nullptr}, {"remark", "个人原因"}}, "请填写离职日期！"},
        {"resign", {{"bid", "001"}, {"resignDate", "2025-06-01"}, {"remark", " "}}, "请填写离职原因！"},
        {"batchResign", {{"resignList", Json::array({resignOf("001"), {{"bid", "001"}, {"resignDate", "2025-06-01"}}})}},
         "请填写离职原因！"},
    };
    for (const auto& c : cases)
        EXPECT_REPLY(call(std::string("POST:/rsda/baseinfo/") + c.route, c.body), 500, c.msg);
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer") + count("SELECT count(*) FROM info_resign"), 0);
    // Joining the three departments checks them at once: the text is AAA only if neither the
    // transfers to B nor the half-valid batch moved anybody.
    EXPECT_EQ(person(serving).Department + person(older).Department + person(newer).Department, "AAA");
    EXPECT_FALSE(person(serving).Sflz);
    EXPECT_TRUE(logRows().empty());

    // The same request that failed inside the batches now passes, which shows that they left 001
    // in service. Sending it again finds nobody in service and adds no second row.
    EXPECT_REPLY(call("POST:/rsda/baseinfo/resign", resignOf("001")), 200, "成功");
    EXPECT_REPLY(call("POST:/rsda/baseinfo/resign", resignOf("001")), 500, "编号001没有在职人员");
    EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 1);
}

TEST_F(PersonnelHistory, BatchTransferTitles) {
    addPerson({"001", "甲", false, "A"});
    // The empty name is deliberate: in the batch title the number takes its place, giving 002_002.
    addPerson({"002", "", false, "A"});
    addPerson({"003", "丙", false, "A"});
    // The first entry keeps department A and changes only the trade, while the other two move to
    // B. The batch title ends with what changed in the first entry, so it mentions 电工 and says
    // nothing about B.
    Json list = Json::array({
        {{"bid", "001"}, {"oldDepartment", "A"}, {"newDepartment", "A"}, {"oldTrade", "钳工"}, {"newTrade", "电工"},
         {"createBy", "冒名"}},
        {{"bid", "002"}, {"newDepartment", "B"}},
        {{"bid", "003"}, {"newDepartment", "B"}},
    });
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchTransfer", Json{{"transferList", list}}), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE department = 'A' AND trade = '电工'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE department = 'B'"), 2);
    // Three rows by admin cover both kinds of entry: the one with a foreign createBy and the two
    // that give none.
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer WHERE create_by = 'admin'"), 3);
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchTransfer", Json{{"transferList", Json::array()}}), 200, "成功");

    // The trigger refuses only 002, the middle entry of the list. The entry before it would be
    // accepted by the database, so the test can tell whether a late failure takes back the earlier
    // work of the same batch.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON info_transfer WHEN NEW.bid = '002' "
                         "BEGIN SELECT RAISE(ABORT, '不能调动'); END")
                    .ok());
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchTransfer", Json{{"transferList", list}}), 500, "不能调动");
    // Still the three rows of the first batch: the row for 001, which the trigger lets through,
    // was not kept when 002 failed.
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer"), 3);
    EXPECT_REPLY(transfer("002", "B", "C"), 500, "不能调动");
    // The person's row and the history row stand or fall together. The history insert failed, so
    // the move of 002 to C must not be visible either.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE department = 'C'"), 0);
    // A failure in the database is logged with status 1, unlike a refusal for want of a person in
    // service, which logs nothing. The failed batch names nobody, and the failed single transfer
    // shows the bare number 002 because that person has no name.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"批量人员调动：[001_甲, 002_002, 003_丙]调动，新工种：电工", 2, "0", "admin"},
                                                  {"批量人员调动：[]调动", 2, "0", "admin"},
                                                  {"批量人员调动失败", 2, "1", "admin"},
                                                  {"人员[002]调动失败", 2, "1", "admin"}}));
}

TEST_F(PersonnelHistory, DeletingTransferRowsPutsTheEarlierValuesBack) {
    struct Case {
        std::vector<int> rows;  // 0: A→B, 1: B→C
        const char* department;
        int64_t left;
    };
    // Rows are undone so that the oldest listed one decides, whatever the order in the request.
    // With both rows listed, taking them as 0 then 1 would write A and then B and end at B; the
    // expected result is A. Deleting only row 0 writes its old value A although row 1 stays, and
    // deleting only row 1 goes back to B.
    const Case cases[] = {{{0, 1}, "A", 0}, {{1, 0}, "A", 0}, {{0}, "A", 1}, {{1}, "B", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        ASSERT_TRUE(db->Exec("DELETE FROM info_transfer").ok());
        // A resigned person with the same number in department Z. Undoing a transfer must touch
        // only the person in service, so Z has to survive each case.
        const int64_t namesake = addPerson({"001", "旧", true, "Z"});
        const int64_t id = addPerson({"001", "甲", false, "A"});
        ASSERT_EQ(transfer("001", "A", "B")["code"], 200);
        ASSERT_EQ(transfer("001", "B", "C")["code"], 200);
        // The two transfers were the last inserts into the table, so their ids are neighbours and
        // the first is one less than the second.
        const int64_t second = lastId("info_transfer"), first = second - 1;
        std::string segment;
        // Joins the ids in the order the case lists them, since the order is part of what is
        // tested.
        for (int r : c.rows) segment += (segment.empty() ? "" : ",") + std::to_string(r == 0 ? first : second);
        // Drops the log rows of the two transfers, so that the title of the delete stands alone.
        clearLogs();
        // The slash at the end of the path must not count as an empty id, although an empty id
        // inside the list is refused.
        EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer/" + segment + "/"), 200, "成功");
        EXPECT_EQ(person(id).Department, c.department) << segment;
        // Undo writes what the row recorded and not what the person had before. When only the
        // second row is deleted the trade was 电工 before that transfer, but the request gave no old
        // trade, so the field ends up empty.
        EXPECT_EQ(person(id).Trade, "") << segment;
        EXPECT_EQ(person(namesake).Department, "Z");
        EXPECT_EQ(count("SELECT count(*) FROM info_transfer"), c.left);
        // The title has one item per deleted row, not per person, so two rows of 001 name 甲 twice.
        const std::string items = c.rows.size() == 2 ? "001_甲, 001_甲" : "001_甲";
        EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除[" + items + "]的调动记录", 3, "0", "admin"}}));
    }
}

TEST_F(PersonnelHistory, TransferDeleteIdsAndMissingRows) {
    addPerson({"001", "甲", false, "A"});
    ASSERT_EQ(transfer("001", "A", "B")["code"], 200);
    const std::string row = std::to_string(lastId("info_transfer"));
    clearLogs();
    // One part that is not a plain number refuses the whole list, even beside a valid id. Letters,
    // a blank after the comma, an empty segment and trailing commas all count. The delete of
    // people is laxer and skips such parts.
    for (const std::string& segment : std::vector<std::string>{row + ",abc", row + ", " + row, "", row + ",,"})
        EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer/" + segment), 500, "ID格式错误");
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer"), 500, "ID格式错误");
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer"), 1);
    // A single id with no row is an error and is logged as failed, while a list of two such ids
    // succeeds with an empty title. The log rows below fix both outcomes.
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer/99999"), 500, "record not found");
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer/99998,99999"), 200, "成功");
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除[]的调动记录失败", 3, "1", "admin"},
                                                  {"删除[]的调动记录", 3, "0", "admin"}}));
}

TEST_F(PersonnelHistory, Resignations) {
    const int64_t id = addPerson({"001", "甲", false, "A"});
    // The name and the creator in the body have no effect: the title below shows 甲, the name on
    // the person's row, and the history row is by admin.
    Json body = {{"bid", "001"}, {"name", "忽略"}, {"resignDate", "2025-06-01"}, {"beforeDepartment", "A"},
                 {"remark", "个人原因"}, {"createBy", "冒名"}};
    EXPECT_REPLY(call("POST:/rsda/baseinfo/resign", body), 200, "成功");
    EXPECT_TRUE(person(id).Sflz);
    // A resignation sets the flag on the person and leaves the department as it was, so the list
    // of resigned people can still show it.
    EXPECT_EQ(person(id).Department, "A");
    InfoResign row = db->Last<InfoResign>().value_or(InfoResign{});
    EXPECT_EQ(row.ResignDate.Text(), "2025-06-01");
    EXPECT_EQ(row.CreateBy, "admin");

    addPerson({"002", "乙"});
    addPerson({"003", ""});
    Json list = Json::array({{{"bid", "002"}, {"resignDate", "2025-06-02"}, {"remark", "r"}},
                             {{"bid", "003"}, {"resignDate", "2025-06-02"}, {"remark", "r"}}});
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchResign", Json{{"resignList", list}}), 200, "成功");
    // Everybody added so far has resigned, one by the single route and two by the batch, and the
    // three history rows match them.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE sflz = 0"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 3);
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchResign", Json{{"resignList", Json::array()}}), 200, "成功");

    addPerson({"009", "丁"});
    // This trigger refuses every new resignation row, so both routes fail at the history insert.
    // The flag of 009 checked below must then still be unset.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON info_resign BEGIN SELECT RAISE(ABORT, '不能离职'); END").ok());
    list = Json::array({{{"bid", "009"}, {"resignDate", "2025-06-02"}, {"remark", "r"}}});
    EXPECT_REPLY(call("POST:/rsda/baseinfo/resign", list[0]), 500, "不能离职");
    EXPECT_REPLY(call("POST:/rsda/baseinfo/batchResign", Json{{"resignList", list}}), 500, "不能离职");
    EXPECT_FALSE(person(db->QueryInt("SELECT id FROM baseinfo WHERE bid = '009'").value_or(0)).Sflz);
    // The two requests stopped by the trigger left no log row, unlike failed transfers, which are
    // logged with status 1. The empty batch, which succeeded, did leave one.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"人员[001_甲]离职，原因：个人原因", 2, "0", "admin"},
                                                  {"批量人员离职：[002_乙, 003_003]离职", 2, "0", "admin"},
                                                  {"批量人员离职：[]离职", 2, "0", "admin"}}));
}

// Deleting a resignation row: nobody in service brings the newest resigned
// person back; someone in service beside a resigned row refuses.
TEST_F(PersonnelHistory, UndoingAResignationBringsOnePersonBack) {
    struct Case {
        bool serving;
        int resigned;
        bool refused;
        std::vector<bool> flags;  // sflz of the person rows afterwards, in id order
    };
    // Each case is one mix of people under N1. With two resigned and nobody in service only the
    // newer returns, hence true, false. With somebody in service and no resigned row there is
    // nobody to bring back, so the history row simply goes. A resigned row beside a serving one is
    // refused and the flags stay.
    const Case cases[] = {
        {false, 0, false, {}},
        {false, 1, false, {false}},
        {false, 2, false, {true, false}},
        {true, 0, false, {false}},
        {true, 1, true, {false, true}},
        {true, 2, true, {false, true, true}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        ASSERT_TRUE(db->Exec("DELETE FROM info_resign").ok());
        clearLogs();
        // The serving person goes in first and so has the lowest id, which is why the expected
        // flags begin with false in those cases.
        if (c.serving) addPerson({"N1", "在职"});
        for (int i = 0; i < c.resigned; ++i) addPerson({"N1", "离职" + std::to_string(i), true});
        // The history row is written straight into the table, because the resign route would
        // refuse some of these mixes, such as a number nobody bears.
        ASSERT_TRUE(db->Exec("INSERT INTO info_resign (bid, remark) VALUES ('N1', 'r')").ok());
        Json a = call("DELETE:/rsda/baseinfo/resign/" + std::to_string(lastId("info_resign")));
        std::vector<bool> flags;
        for (const auto& p : db->Find<BaseInfo>(Query().Order("id")).value_or({})) flags.push_back(p.Sflz);
        const std::string label = std::to_string(c.serving) + "/" + std::to_string(c.resigned);
        EXPECT_EQ(flags, c.flags) << label;
        // Titles name a number by its newest row's name.
        const std::string who = c.resigned ? "N1_离职" + std::to_string(c.resigned - 1) : c.serving ? "N1_在职" : "N1_N1";
        // A refusal keeps the history row and still leaves a log row, with status 1 and 失败 at the
        // end of the title.
        if (c.refused) {
            EXPECT_REPLY(a, 500, "恢复在职失败！该编号：N1已有在职人员！");
            EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 1) << label;
            EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除离职记录：[" + who + "]失败", 3, "1", "admin"}})) << label;
        } else {
            EXPECT_REPLY(a, 200, "成功");
            EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 0) << label;
            EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除离职记录：[" + who + "]", 3, "0", "admin"}})) << label;
        }
    }
}

TEST_F(PersonnelHistory, UndoingTwoResignationsOfOneNumberCannotReturnTwoPeople) {
    const int64_t a = addPerson({"N1", "甲", true});
    const int64_t b = addPerson({"N1", "乙", true});
    ASSERT_TRUE(db->Exec("INSERT INTO info_resign (bid) VALUES ('N1'), ('N1')").ok());
    const int64_t second = lastId("info_resign");
    // Undoing one row would bring one person back, and the other row would then meet somebody in
    // service beside a resigned one. The request fails as a whole, so both people stay resigned
    // and both rows remain.
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/resign/" + std::to_string(second - 1) + "," + std::to_string(second)),
                 500, "恢复在职失败！该编号：N1已有在职人员！");
    EXPECT_TRUE(person(a).Sflz);
    EXPECT_TRUE(person(b).Sflz);
    EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 2);

    // One resigned person resigned twice: both rows go and the person is back.
    ASSERT_TRUE(db->Exec("DELETE FROM baseinfo WHERE id = ?", {a}).ok());
    // The ids are still valid because the refused request deleted nothing. The first undo brings 乙
    // back and the second finds no resigned row left, which is no conflict.
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/resign/" + std::to_string(second - 1) + "," + std::to_string(second)),
                 200, "成功");
    EXPECT_FALSE(person(b).Sflz);
    EXPECT_EQ(count("SELECT count(*) FROM info_resign"), 0);

    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/resign/3,x"), 500, "ID格式错误");
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/resign/99999"), 500, "record not found");
}

// ---- lists and exports ------------------------------------------------------------------

class HistoryLists : public PersonnelHistory {
protected:
    // The base set-up has to run first because the inserts need its database. 009 has history rows
    // but no person, so the lists must show such rows with an empty name instead of dropping them.
    void SetUp() override {
        PersonnelHistory::SetUp();
        // 002 is borne by a person in service and by a newer row of a resigned one.
        ASSERT_TRUE(db->Exec("INSERT INTO baseinfo (bid, name, employ_date, sflz) VALUES ('001', '张三', '2010-01-01', 0), "
                             "('002', '李四', '2015-05-05', 0), ('002', '李四旧', '2001-01-01', 1)")
                        .ok());
        ASSERT_TRUE(db->Exec("INSERT INTO info_transfer (bid, transfer_date, old_department, new_department, remark) VALUES "
                             "('001', '2024-01-10', '甲部', '乙部', '调整'), "
                             "('002', '2024-02-20', '乙部', '丙部', ''), "
                             "('009', '2024-03-30', '甲部', '丁部', '无人')")
                        .ok());
        ASSERT_TRUE(db->Exec("INSERT INTO info_resign (bid, resign_date, before_department, remark) VALUES "
                             "('001', '2024-04-01', '乙部', '个人原因'), ('009', '2024-05-01', '甲部', '合同到期')")
                        .ok());
    }
};

TEST_F(HistoryLists, TransferListFilters) {
    struct Case {
        std::string body;
        std::vector<std::string> rows;  // bid_name, newest first
        int64_t total;
    };
    // Without a page size only the total is filled, and a missing page number means the first
    // page. Texts match anywhere in the field unless searchMode is 2, which asks for the whole
    // text: 甲 finds 甲部 only in the first mode. Date bounds include their own day. The bound
    // 2024/02/20 finds nothing because a slash sorts after a hyphen, so each stored 2024 date is
    // below it.
    const Case cases[] = {
        {R"({"pageNum":1,"pageSize":10})", {"009_", "002_李四", "001_张三"}, 3},
        {"", {}, 3},
        {R"({"pageNum":2,"pageSize":2})", {"001_张三"}, 3},
        {R"({"pageSize":10,"name":"李"})", {"002_李四"}, 1},
        {R"({"pageSize":10,"name":"李四","searchMode":"2"})", {"002_李四"}, 1},
        {R"({"pageSize":10,"name":"旧"})", {}, 0},  // the resigned namesake is not the row's person
        {R"({"pageSize":10,"oldDepartment":"甲"})", {"009_", "001_张三"}, 2},
        {R"({"pageSize":10,"oldDepartment":"甲","searchMode":"2"})", {}, 0},
        {R"({"pageSize":10,"transferDateStart":"2024-02-20","transferDateEnd":"2024-03-30"})", {"009_", "002_李四"}, 2},
        {R"({"pageSize":10,"transferDateStart":"2024/02/20"})", {}, 0},  // bounds compare as texts
        {R"({"pageSize":10,"employDateStart":"2010-01-01","employDateEnd":"2012-12-31"})", {"001_张三"}, 1},
        {R"({"pageSize":10,"remark":"无"})", {"009_"}, 1},
    };
    for (const auto& c : cases) {
        Json a = callText("GET:/rsda/baseinfo/listTransferInfo", c.body);
        EXPECT_REPLY(a, 200, "成功");
        std::vector<std::string> rows;
        for (const auto& r : a["rows"]) rows.push_back(r["bid"].get<std::string>() + "_" + r["name"].get<std::string>());
        EXPECT_EQ(rows, c.rows) << c.body;
        EXPECT_EQ(a["total"], c.total) << c.body;
    }
    Json a = callText("GET:/rsda/baseinfo/listTransferInfo", R"({"pageSize":1})");
    // Comparing the whole object also fixes the set of keys, so a key added or dropped fails here.
    // A row whose number has no person gets an empty name but a null employDate. The id 3 relies
    // on the set-up inserting this row third.
    EXPECT_EQ(a["rows"][0], Json::parse(R"({"id":3,"bid":"009","name":"","employDate":null,"transferDate":"2024-03-30",
        "oldDepartment":"甲部","newDepartment":"丁部","oldProfessional":"","newProfessional":"","oldPosition":"",
        "newPosition":"","oldJobtitle":"","newJobtitle":"","oldTrade":"","newTrade":"","remark":"无人","createBy":""})"));
    EXPECT_REPLY(callText("GET:/rsda/baseinfo/listTransferInfo", R"({"pageSize":"x"})"), 500,
                 "json: cannot unmarshal string into value of type integer");
}

TEST_F(HistoryLists, ResignListFilters) {
    Json a = callText("GET:/rsda/baseinfo/listResignInfo", R"({"pageNum":1,"pageSize":10})");
    EXPECT_EQ(a["total"], 2);
    EXPECT_EQ(a["rows"][0]["bid"], "009");
    EXPECT_EQ(a["rows"][1]["name"], "张三");
    EXPECT_EQ(a["rows"][1]["employDate"], "2010-01-01");
    EXPECT_EQ(a["rows"][1]["resignDate"], "2024-04-01");
    // Pins the number of keys in a row, so a new field in the answer has to be entered here too.
    EXPECT_EQ(a["rows"][1].size(), 12u);
    // The whole-text mode and the end date apply together, and the end date equals the row's own
    // date, so the bound must include it.
    Json b = callText("GET:/rsda/baseinfo/listResignInfo",
                      R"({"pageSize":10,"remark":"个人原因","searchMode":"2","resignDateEnd":"2024-04-01"})");
    EXPECT_EQ(b["total"], 1);
    EXPECT_EQ(b["rows"][0]["bid"], "001");
}

TEST_F(HistoryLists, ExportsFollowTheColumnSettings) {
    // The body has no page size, which in the list would give no rows. The selection all lifts the
    // paging but keeps the name filter, so only the row of 002 is written.
    Json all = callText("GET:/rsda/baseinfo/exportTransfer", R"({"selections":"all","name":"李"})");
    EXPECT_REPLY(all, 200, "成功");
    XlsxRows rows = workbookRows(all);
    ASSERT_EQ(rows.size(), 2u);  // the header and the one row of 002
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 5),
              (std::vector<std::string>{"编号", "姓名", "入本单位时间", "调动日期", "原部门"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].begin() + 6),
              (std::vector<std::string>{"002", "李四", "2015-05-05", "2024-02-20", "乙部", "丙部"}));

    struct Case {
        std::string body;
        std::vector<std::string> bids;
    };
    // Selected ids may have blanks around them and unusable parts are skipped, so "1, 3,x" gives
    // rows 3 and 1, newest first. A selection with no usable id exports the header alone. A body
    // that cannot be parsed is not an error here and likewise gives no rows.
    const Case cases[] = {
        {R"({"selections":"1, 3,x"})", {"009", "001"}},
        {R"({"selections":"x,y"})", {}},
        {R"({"pageNum":2,"pageSize":1})", {"002"}},
        {"{broken", {}},
    };
    for (const auto& c : cases) {
        Json a = callText("GET:/rsda/baseinfo/exportTransfer", c.body);
        EXPECT_REPLY(a, 200, "成功");
        XlsxRows got = workbookRows(a);
        std::vector<std::string> bids;
        // Starts at 1 to pass over the header row; column 0 holds the number.
        for (size_t i = 1; i < got.size(); ++i) bids.push_back(got[i][0]);
        EXPECT_EQ(bids, c.bids) << c.body;
    }
    Json resign = callText("GET:/rsda/baseinfo/exportResign", R"({"selections":"all"})");
    XlsxRows r = workbookRows(resign);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][4], "离职前部门");
    // Row 2 is the older of the two resignations, that of 001, since the newest comes first under
    // the header.
    EXPECT_EQ(r[2][9], "个人原因");

    // With each column of the table hidden there is no header to write, and the export answers
    // with an error instead of an empty workbook.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name = 'transferInfo'").ok());
    EXPECT_REPLY(callText("GET:/rsda/baseinfo/exportTransfer", ""), 500, "表头或字段名不能为空");
}

}  // namespace
}  // namespace corvex::testing
