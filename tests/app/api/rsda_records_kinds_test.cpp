// What each personnel sub-record kind does differently from the pattern.
#include "tests/app/api/records_fixture.h"

namespace corvex::testing {
namespace {

// Sends requests to the /rsda routes of six record kinds and checks the answers, the stored rows
// and the operation log. The first test walks a table of cases through add, list, update, read and
// delete; the others pin what single kinds do differently, such as payment numbering, unique
// training numbers and the post copied to a personnel row. Requests go through call, while SQL on
// db prepares or inspects what the routes do not show. Within a test, later steps build on rows
// left by earlier ones, so their order matters.
class RecordKinds : public RecordsFixture {};

// segment and name build the routes: leave and Leave give /rsda/leave/addLeave and
// /rsda/leave/updateLeave.
struct KindCase {
    const char* segment;
    const char* name;  // "add" + name, "update" + name
    Json add;
    Json edit;        // written over the added row (its id is filled in)
    // Must be a key of edit, since the value read back is compared with the one sent under it.
    const char* editedKey;
    std::vector<std::string> personKeys;  // every list row answers these beside the record
    // Keys a list row must not have at all; even a null value would fail, because contains looks
    // at the key.
    std::vector<std::string> absentKeys;
    // Title, operation (1 add, 2 update, 3 delete), status (0 done, 1 failed) and user, in the
    // order written.
    std::vector<OperRow> logs;
};

TEST_F(RecordKinds, EachKindListsWritesAndLogsUnderItsOwnNames) {
    const KindCase cases[] = {
        {"occupationInjury", "OccupationInjury", {{"bid", "002"}, {"injuryDate", "2026-04-12 13:55:37"}},
         {{"bid", "002"}, {"injuryPlace", "食堂"}}, "injuryPlace", {"name", "employDate", "department"}, {},
         {{"新增[002_王五]的工伤情况，受伤时间：2026-04-12 13:55:37", 1, "0", "admin"},
          {"修改[002_王五]的工伤情况记录", 2, "0", "admin"},
          {"删除[002_王五]的工伤情况记录", 3, "0", "admin"}}},
        {"leave", "Leave", {{"bid", "002"}, {"leaveReason", "流感"}, {"calculatedDays", 2.5}},
         {{"bid", "002"}, {"leaveType", "病假"}}, "leaveType", {"name", "department"}, {"employDate"},
         {{"新增[002_王五]的请假记录，请假原因：流感", 1, "0", "admin"},
          {"修改[002_王五]的请销假记录", 2, "0", "admin"},
          {"删除[002_王五]的请销假记录", 3, "0", "admin"}}},
        {"certificate", "Certificate", {{"bid", "003"}, {"cName", "电焊操作证书"}},
         {{"bid", "003"}, {"cName", "焊工证"}}, "cName", {"name"}, {"employDate", "department"},
         // 003 has only resigned: nobody in service names the title.
         {{"新增[003_]的证件，名称：电焊操作证书", 1, "0", "admin"},
          {"修改[003_]的证件资料", 2, "0", "admin"},
          {"删除[003_赵六]的证件资料", 3, "0", "admin"}}},
        {"partyFee", "PartyFee", {{"bid", "002"}, {"feeStartDate", "2025-01-01"}, {"amountPaid", 100.5}},
         {{"bid", "002"}, {"remarks", "补缴"}}, "remarks", {"name", "employDate", "department"}, {},
         {{"新增[002_王五]的党费缴纳记录，时间：2025-01-01 ~ 0001-01-01", 1, "0", "admin"},
          {"修改[002_王五]的党费缴纳记录", 2, "0", "admin"},
          {"删除[002_王五]的党费缴纳记录", 3, "0", "admin"}}},
        {"training", "Training", {{"trainingId", "T1"}, {"trainingName", "入党培训"}},
         {{"trainingId", "T1"}, {"trainingName", "AI学习培训"}}, "trainingName", {}, {"name", "bid"},
         {{"新增培训记录[入党培训]", 1, "0", "admin"},
          {"修改培训记录[AI学习培训]", 2, "0", "admin"},
          {"删除培训记录[AI学习培训]", 3, "0", "admin"}}},
        {"positionDetails", "PositionDetails", {{"bid", "002"}, {"positionName", "技术总监"}},
         {{"bid", "002"}, {"positionName", "销售总监"}}, "positionName", {"name", "employDate"}, {"department"},
         {{"新增[002_王五]的岗位情况记录，岗位名称：技术总监", 1, "0", "admin"},
          {"修改[002_王五]的岗位情况记录", 2, "0", "admin"},
          {"删除[002_王五]的岗位情况记录", 3, "0", "admin"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        // The comparison at the end takes the whole log, so rows left by the case before would
        // break it.
        clearLogs();
        const std::string base = std::string("/rsda/") + c.segment + "/";
        EXPECT_ANSWER(call("POST", base + "add" + c.name, c.add), 200, "成功");
        Answer list = call("GET", base + "list", {{"pageNum", 1}, {"pageSize", 10}});
        ASSERT_EQ(list.at("total"), 1) << EncodeAnswer(list);
        const Json row = list.at("rows")[0];
        const int64_t id = row["id"];
        for (const auto& k : c.personKeys) EXPECT_TRUE(row.contains(k)) << k;
        for (const auto& k : c.absentKeys) EXPECT_FALSE(row.contains(k)) << k;
        // A copy, because the table is const and the id is known only after the add.
        Json edit = c.edit;
        edit["id"] = id;
        EXPECT_ANSWER(call("PUT", base + "update" + c.name, edit), 200, "成功");
        Answer detail = call("GET", base + std::to_string(id));
        EXPECT_EQ(detail.at("data")[c.editedKey], edit[c.editedKey]);
        EXPECT_ANSWER(call("DELETE", base + std::to_string(id)), 200, "成功");
        EXPECT_EQ(call("GET", base + "list", {{"pageSize", 10}}).at("total"), 0);
        // A delete title comes from the row as last stored: training is added as 入党培训, renamed,
        // and deleted as AI学习培训. A fee without an end date shows 0001-01-01 in its add title.
        EXPECT_EQ(operRows(), c.logs);
    }
}

TEST_F(RecordKinds, CertificatesListOldestFirstAndThePicturesTheirOwn) {
    for (const char* name : {"甲", "乙"}) ASSERT_EQ(AnswerCode(call("POST", "/rsda/certificate/addCertificate", {{"bid", "002"}, {"cName", name}})), 200);
    Answer list = call("POST", "/rsda/certificate/list", {{"pageSize", 10}});
    EXPECT_EQ(list.at("rows")[0]["cName"], "甲");
    EXPECT_EQ(list.at("rows")[0]["cLssuingDepart"], "");
    // Neither name contains 证, so the filter leaves nothing; if it were ignored, the total would
    // be 2.
    Answer one = call("GET", "/rsda/certificate/list", {{"pageSize", 10}, {"cName", "证"}, {"seachModle", 2}});
    EXPECT_EQ(one.at("total"), 0);
}

// The server numbers a payment with the person's row count plus one and ignores the count sent,
// here 9.
TEST_F(RecordKinds, PartyFeesNumberThePaymentsAndAnswerThePaymentInformation) {
    auto add = [&](const std::string& bid, const std::string& paid, int64_t sentCount) {
        return AnswerCode(call("POST", "/rsda/partyFee/addPartyFee",
                               {{"bid", bid}, {"paymentDate", paid}, {"totalPaymentCount", sentCount}, {"amountPaid", 0}}));
    };
    // The payment dates differ from the order of adding, which tells the two orders apart below.
    ASSERT_EQ(add("002", "2026-03-05", 9), 200);
    ASSERT_EQ(add("002", "2026-01-05", 9), 200);
    ASSERT_EQ(add("002", "2026-02-05", 9), 200);
    // A payment under another number, which must not raise the counts of 002.
    ASSERT_EQ(add("777", "2026-02-05", 0), 200);
    auto counts = [&] {
        std::vector<int64_t> out;
        Answer a = call("GET", "/rsda/partyFee/list", {{"pageSize", 10}, {"bid", "002"}});
        for (const auto& r : a.at("rows")) out.push_back(r["totalPaymentCount"]);
        return out;
    };
    // Last added first. By payment date, newest first, the numbers would read 1, 3, 2.
    EXPECT_EQ(counts(), (std::vector<int64_t>{3, 2, 1}));
    // The last payment is the one added last, 2026-02-05, and not the latest date, 2026-03-05.
    Answer info = call("GET", "/rsda/partyFee/getPaymentInfoByBid", {{"bid", "002"}});
    EXPECT_EQ(info.at("data"), (Json{{"lastPaymentDate", "2026-02-05"}, {"totalCount", 3}}));
    // Without a bid the answer is zero payments, though four rows are stored.
    EXPECT_EQ(call("GET", "/rsda/partyFee/getPaymentInfoByBid").at("data"), (Json{{"lastPaymentDate", ""}, {"totalCount", 0}}));
    // Deleting the second and adding again repeats the number 3.
    const int64_t second = count("SELECT id FROM party_fee_records WHERE bid = '002' AND total_payment_count = 2");
    ASSERT_EQ(AnswerCode(call("DELETE", "/rsda/partyFee/" + std::to_string(second))), 200);
    // Two rows remain for 002, numbered 1 and 3, so the next number is 2 + 1 = 3.
    ASSERT_EQ(add("002", "2026-04-05", 0), 200);
    EXPECT_EQ(counts(), (std::vector<int64_t>{3, 3, 1}));

    // An update writes what the body holds, the count and the last payment date included.
    const int64_t first = count("SELECT min(id) FROM party_fee_records");
    // The body leaves out the count and the last payment date, so they become 0 and null. The bid
    // is an exception and stays as stored.
    EXPECT_ANSWER(call("PUT", "/rsda/partyFee/updatePartyFee", {{"id", first}, {"bid", "001"}, {"amountPaid", 5}}), 200, "成功");
    Json row = call("GET", "/rsda/partyFee/" + std::to_string(first)).at("data");
    EXPECT_EQ(row["bid"], "002");
    EXPECT_EQ(row["totalPaymentCount"], 0);
    EXPECT_TRUE(row["lastPaymentDate"].is_null());
    // The title takes its number from the body, 001, although the row still belongs to 002.
    EXPECT_EQ(operRows().back().title, "修改[001_张三]的党费缴纳记录");
}

TEST_F(RecordKinds, PartyFeeListFiltersAndItsStrictBody) {
    // This row gets payment number 1 and the next one number 2, which the count filter below
    // relies on.
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/partyFee/addPartyFee", {{"bid", "002"}, {"feeStartDate", "2026-01-01"}, {"amountPaid", 0}})), 200);
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/partyFee/addPartyFee", {{"bid", "002"}, {"feeStartDate", "2026-06-01"}, {"amountPaid", 50}})), 200);
    // Bounds are inclusive and 0 is a real bound: an end of 0 keeps the row with amount 0, while
    // null sets no bound. The upper start date is read from feeStartDateDateEnd, so 2026-01-31
    // there drops the June row; under feeStartDateEnd it has no effect and both rows remain.
    struct Case {
        Json req;
        int64_t total;
    } cases[] = {
        {{{"amountPaidBegin", 0}}, 2},
        {{{"amountPaidBegin", 1}}, 1},
        {{{"amountPaidBegin", nullptr}}, 2},
        {{{"amountPaidEnd", 0}}, 1},
        {{{"totalPaymentCountBegin", 2}, {"totalPaymentCountEnd", 2}}, 1},
        {{{"feeStartDateBegin", "2026-01-01"}, {"feeStartDateDateEnd", "2026-01-31"}}, 1},
        {{{"feeStartDateBegin", "2026-01-01"}, {"feeStartDateEnd", "2026-01-31"}}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(call("GET", "/rsda/partyFee/list", c.req).at("total"), c.total) << c.req.dump();
    // The list parses its body strictly: broken JSON and a pageSize sent as text both give 500.
    // The export below accepts the same broken body.
    EXPECT_ANSWER(callText("GET", "/rsda/partyFee/list", "{x"), 500, "invalid character in JSON body");
    EXPECT_EQ(AnswerCode(call("GET", "/rsda/partyFee/list", {{"pageSize", "10"}})), 500);
    EXPECT_EQ(AnswerCode(callText("GET", "/rsda/partyFee/export", "{x")), 200);
    EXPECT_EQ(AnswerCode(call("PUT", "/rsda/partyFee/list")), 200);
    EXPECT_ANSWER(call("POST", "/rsda/partyFee/5"), 500, "");
    // A failed delete is logged too.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER nodel BEFORE DELETE ON party_fee_records BEGIN SELECT RAISE(ABORT, 'locked'); END").ok());
    clearLogs();
    // The trigger stops the delete, and its text comes back as the answer's message.
    EXPECT_ANSWER(call("DELETE", "/rsda/partyFee/1,2"), 500, "locked");
    // One log row covers both ids, with status 1 and the people of both rows joined in the title.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"删除[002_王五], [002_王五]的党费缴纳记录", 3, "1", "admin"}}));
}

TEST_F(RecordKinds, TrainingNumbersStayUnique) {
    auto add = [&](const std::string& tid, const std::string& name) {
        return call("POST", "/rsda/training/addTraining", {{"trainingId", tid}, {"trainingName", name}});
    };
    ASSERT_EQ(AnswerCode(add("001", "甲")), 200);
    ASSERT_EQ(AnswerCode(add("002", "乙")), 200);
    EXPECT_ANSWER(add("001", "丙"), 500, "培训编号：001已经存在！");
    const int64_t first = count("SELECT id FROM training WHERE training_id = '001'");
    // Legacy duplicates stay editable under their own number.
    ASSERT_TRUE(db->Exec("INSERT INTO training (training_id, training_name) VALUES ('002', '旧')").ok());
    // The direct insert bypasses the route's check and leaves two rows with 002.
    const int64_t legacy = lastId("training");
    // The cases run in order on the same rows. The first two try to move 001 to 002 and fail,
    // whatever oldTrainingId claims, because the stored number decides. The legacy row already
    // holds 002, so it may be saved. The fourth moves 001 to 003, and the fifth sends 003 again: a
    // row does not clash with itself.
    struct Case {
        const char* what;
        Json body;
        int code;
        const char* msg;
    } cases[] = {
        {"to another's number, original absent", {{"id", first}, {"trainingId", "002"}, {"trainingName", "甲"}}, 500, "培训编号：002 重复！"},
        {"stale original that claims the new number",
         {{"id", first}, {"trainingId", "002"}, {"oldTrainingId", "002"}, {"trainingName", "甲"}}, 500, "培训编号：002 重复！"},
        {"unchanged legacy duplicate", {{"id", legacy}, {"trainingId", "002"}, {"oldTrainingId", "x"}, {"trainingName", "新"}}, 200, "成功"},
        {"to a free number", {{"id", first}, {"trainingId", "003"}, {"trainingName", "甲"}}, 200, "成功"},
        {"back to its own", {{"id", first}, {"trainingId", "003"}, {"oldTrainingId", "001"}, {"trainingName", "甲"}}, 200, "成功"},
    };
    clearLogs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(call("PUT", "/rsda/training/updateTraining", c.body), c.code, c.msg);
    }
    EXPECT_EQ(operRows().size(), 3u) << "a refused number writes no log row";
    EXPECT_EQ(count("SELECT count(*) FROM training WHERE training_id = '003'"), 1);
    // seachModle is a text for training.
    EXPECT_EQ(call("GET", "/rsda/training/list", {{"pageSize", 10}, {"trainingName", "甲"}, {"seachModle", "1"}}).at("total"), 1);
    EXPECT_EQ(call("GET", "/rsda/training/list", {{"pageSize", 10}, {"trainingName", "新"}, {"seachModle", 1}}).at("total"), 1);
    // The stored numbers 003, 002 and 002 all contain 0, so a total of 0 means the whole value has
    // to match.
    EXPECT_EQ(call("GET", "/rsda/training/list", {{"pageSize", 10}, {"trainingId", "0"}, {"seachModle", 1}}).at("total"), 0);
}

// Two personnel rows share 001, one serving and one resigned, while 003 has only a resigned row.
// Updating a position as current copies its name to one row: the serving one if it exists, else
// the newest.
TEST_F(RecordKinds, TheCurrentPostGoesToTheOneRowTheNumberNames) {
    const int64_t serving = count("SELECT id FROM baseinfo WHERE bid = '001' AND sflz = 0");
    const int64_t resigned = count("SELECT id FROM baseinfo WHERE bid = '001' AND sflz = 1");
    const int64_t onlyResigned = count("SELECT id FROM baseinfo WHERE bid = '003'");
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/positionDetails/addPositionDetails",
                              {{"bid", "001"}, {"positionName", "技术总监"}, {"isCurrent", true}})), 200);
    EXPECT_EQ(jobtitleOf(serving), "职员") << "an add leaves the post";
    const int64_t id = lastId("position_details");
    // The body names 003, but the record was stored for 001, so 001's serving person gets the
    // post.
    EXPECT_ANSWER(call("PUT", "/rsda/positionDetails/updatePositionDetails",
                       {{"id", id}, {"bid", "003"}, {"positionName", "技术总监"}, {"isCurrent", true}}), 200, "成功");
    EXPECT_EQ(jobtitleOf(serving), "技术总监") << "the stored row's number counts";
    EXPECT_EQ(jobtitleOf(resigned), "职员");
    EXPECT_EQ(jobtitleOf(onlyResigned), "职员");
    // Saving a position as not current leaves the post alone, so 技术总监 stays although the record
    // now says 销售总监.
    EXPECT_ANSWER(call("PUT", "/rsda/positionDetails/updatePositionDetails",
                       {{"id", id}, {"bid", "001"}, {"positionName", "销售总监"}, {"isCurrent", false}}), 200, "成功");
    EXPECT_EQ(jobtitleOf(serving), "技术总监");
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/positionDetails/addPositionDetails", {{"bid", "003"}, {"positionName", "顾问"}})), 200);
    // No bid is sent here; the stored 003 decides.
    EXPECT_ANSWER(call("PUT", "/rsda/positionDetails/updatePositionDetails",
                       {{"id", lastId("position_details")}, {"positionName", "顾问"}, {"isCurrent", true}}), 200, "成功");
    EXPECT_EQ(jobtitleOf(onlyResigned), "顾问") << "without anyone in service the newest row";
    // By now 001's record is not current and 003's is. 是 and 否 each pick one of them; yes is no
    // filter value and leaves both.
    struct Case {
        const char* value;
        int64_t total;
    } cases[] = {{"是", 1}, {"否", 1}, {"yes", 2}, {"", 2}};  // 001's row once, though two people bear 001
    for (const auto& c : cases)
        EXPECT_EQ(call("GET", "/rsda/positionDetails/list", {{"pageSize", 10}, {"isCurrent", c.value}}).at("total"), c.total) << c.value;
    // A JSON true is not read as 是, so it does not filter.
    EXPECT_EQ(call("GET", "/rsda/positionDetails/list", {{"pageSize", 10}, {"isCurrent", true}}).at("total"), 2);
}

}  // namespace
}  // namespace corvex::testing
