// Renewal and termination requests with their reviews, and the log rows of
// those routes.
#include "tests/app/api/rsda_labor_fixture.h"

namespace corvex::testing {
namespace {

using LaborReviewsTest = LaborFixture;
using Logs = std::vector<OperRow>;

// The contract columns that a renewal carries over or changes, gathered so that one comparison
// covers them together. Dates are held as texts, and an absent date is an empty one.
struct ContractRow {
    std::string bid, number, type, sign, effective, expiry;
    double salary = 0;
    std::string terms, status;
    // Compares member by member, the salary exactly; the whole amounts expected in these tests
    // have an exact double value.
    bool operator==(const ContractRow&) const = default;
};
// GoogleTest finds this operator through the type's own namespace and prints both rows with it
// when they differ; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const ContractRow& c) {
    return os << "{" << c.bid << " " << c.number << " " << c.type << " " << c.sign << " " << c.effective << " "
              << c.expiry << " " << c.salary << " «" << c.terms << "» " << c.status << "}";
}

// Reads the tables directly instead of through the list routes, so the tests see what was stored
// and not what a route makes of it.
class ReviewFixture : public LaborFixture {
protected:
    // A failed query or an unknown id gives an empty row, which then differs from the expected
    // contract in the comparison instead of stopping the run.
    ContractRow contract(int64_t id) {
        auto rows = db->Find<Contracts>(Query("id = ?", {id}));
        if (!rows || rows->empty()) return {};
        const Contracts& c = rows->front();
        return {c.Bid, c.ContractNumber, c.ContractType, c.SignDate.Text(), c.EffectiveDate.Text(),
                c.ExpiryDate.Text(), c.Salary, c.SpecialTerms, c.Status};
    }
    // The newest contract wins if several bear the number. 0 stands for none, which tests use to
    // show that no successor was made.
    int64_t idOf(const std::string& number) {
        return db->QueryInt("SELECT id FROM contracts WHERE contract_number = ? ORDER BY id DESC", {number}).value_or(0);
    }
    // One text per request in id order, as result/approver/date. A request not yet reviewed reads
    // "待审核//", and a review sent without a date ends in a bare slash.
    std::vector<std::string> renewalResults(int64_t contract) {
        std::vector<std::string> out;
        for (const auto& r : db->Find<ContractRenewal>(Query("contract_id = ?", {contract}).Order("id")).value_or({}))
            out.push_back(r.Result + "/" + r.ApprovedBy + "/" + r.RenewalDate.Text());
        return out;
    }
};

using RenewalTest = ReviewFixture;
using TerminationTest = ReviewFixture;

// Three reviews of contract 1 in a row, each starting from what the one before left: an approval,
// a second approval that must be refused, and a rejection that is let through.
TEST_F(RenewalTest, ApprovalClosesTheContractAndOpensItsSuccessorOnce) {
    Json ok = call("POST:/rsda/labor/approvalLaborsRenewal", {{"contractId", 1},
                                                             {"newNumber", "HT-008"},
                                                             {"renewalDate", "2025-06-01"},
                                                             {"approvedBy", "hr"},
                                                             {"approvedComments", "同意"},
                                                             {"result", "通过"}});
    EXPECT_EQ(ok, Json({{"code", 200}, {"msg", "成功"}}));
    // The note naming the successor is appended to the special terms after an underscore. Contract
    // 1 had no terms, so the text begins with the underscore itself.
    EXPECT_EQ(contract(1), (ContractRow{"A001", "HT-001", "固定期限", "2024-01-01", "2024-01-02", "2025-12-31", 5000,
                                        "_已续签至新合同编号：HT-008", "已续签"}));
    const int64_t next = idOf("HT-008");
    // The successor draws on three sources: person and type from the old contract, the signing
    // date from renewalDate in the body, and the term and salary (2026-01-01 to 2028-12-31, 5500)
    // from the request.
    EXPECT_EQ(contract(next), (ContractRow{"A001", "HT-008", "固定期限", "2025-06-01", "2026-01-01", "2028-12-31", 5500,
                                           "_由原合同编号：HT-001 续签而来", "履行中"}));
    // The attachment rows move to the successor and are not copied: both of contract 1's now
    // belong to it, and the old contract keeps none.
    EXPECT_EQ(count("contract_attachments", "contract_id = ?", {next}), 2);
    EXPECT_EQ(count("contract_attachments", "contract_id = 1"), 0);
    EXPECT_TRUE(exists("upFiles/labor/a.pdf"));  // the files stay where they are
    EXPECT_EQ(renewalResults(1), (std::vector<std::string>{"通过/hr/2025-06-01"}));

    // A second approval would open a second successor: refused, and logged as failed.
    Json again = call("POST:/rsda/labor/approvalLaborsRenewal",
                      {{"contractId", 1}, {"newNumber", "HT-009"}, {"renewalDate", "2025-06-02"}, {"result", "通过"}});
    EXPECT_EQ(again, Json({{"code", 500}, {"msg", "合同编号 HT-001 的状态为“已续签”，不能审核续签！"}}));
    EXPECT_EQ(idOf("HT-009"), 0);
    // The refused call sent 2025-06-02 and no approver; the first review still stands, so the
    // refusal left the request alone too.
    EXPECT_EQ(renewalResults(1), (std::vector<std::string>{"通过/hr/2025-06-01"}));
    // Other results may be repeated: only the request changes.
    EXPECT_EQ(call("POST:/rsda/labor/approvalLaborsRenewal",
                   {{"contractId", 1}, {"renewalDate", ""}, {"approvedBy", "lead"}, {"result", "不通过"}})["code"],
              200);
    // The empty renewalDate overwrites the date of the approval, so a repeated review replaces the
    // earlier one as a whole.
    EXPECT_EQ(renewalResults(1), (std::vector<std::string>{"不通过/lead/"}));
    // A later rejection does not reopen the contract or take back its successor: the five seeded
    // contracts and HT-008 make the six counted next.
    EXPECT_EQ(statusOf(1), "已续签");
    EXPECT_EQ(count("contracts"), 6);
    // A title carries the result asked for, even when the call was refused; the third field tells
    // them apart, "0" for done and "1" for failed. The name is that of the serving holder of A001.
    EXPECT_EQ(takeLogs(), (Logs{{"[A001_张明]审核劳动合同续签，结果：通过", 2, "0", "admin"},
                                {"[A001_张明]审核劳动合同续签，结果：通过", 2, "1", "admin"},
                                {"[A001_张明]审核劳动合同续签，结果：不通过", 2, "0", "admin"}}));
}

// A review is addressed by contract, so it writes both requests of contract 2, while a successor
// takes its term and salary from the one with the lowest id.
TEST_F(RenewalTest, ApprovalWritesEveryRequestAndBuildsFromTheFirst) {
    // Contract 2 holds two requests; the successor's number may be empty.
    ASSERT_EQ(call("POST:/rsda/labor/approvalLaborsRenewal",
                   {{"contractId", 2}, {"newNumber", ""}, {"renewalDate", "2025/06/01"}, {"result", "不通过"}})["code"],
              200);
    EXPECT_EQ(text("SELECT renewal_date FROM contract_renewals WHERE id = 2"), "2025/06/01");  // stored as sent
    // The list turns the unreadable text into an empty date and still answers, so the bad value
    // does not block the page.
    EXPECT_EQ(call("GET:/rsda/labor/listLaborsRenewal", {{"pageNum", 1}, {"pageSize", 1}, {"bid", "A002"}})["rows"][0]["renewalDate"], "");
    // Such a text cannot be read back as the request's date: an approval on it fails whole.
    EXPECT_EQ(call("POST:/rsda/labor/approvalLaborsRenewal",
                   {{"contractId", 2}, {"newNumber", "X"}, {"renewalDate", "2025/06/01"}, {"result", "通过"}})["msg"],
              "sql: Scan error on column \"renewal_date\": 无法解析日期字符串: 2025/06/01");
    // The failed approval must leave the contract open; otherwise the next call would be refused
    // as already renewed.
    EXPECT_EQ(statusOf(2), "已到期");
    ASSERT_EQ(call("POST:/rsda/labor/approvalLaborsRenewal",
                   {{"contractId", 2}, {"newNumber", ""}, {"renewalDate", ""}, {"result", "通过"}})["code"],
              200);
    // The empty date has replaced "2025/06/01" in both requests, which is why this approval could
    // go through.
    EXPECT_EQ(renewalResults(2), (std::vector<std::string>{"通过//", "通过//"}));
    // The successor has an empty number, so it is looked up by the note that names the contract it
    // came from.
    const int64_t next = db->QueryInt("SELECT id FROM contracts WHERE special_terms LIKE '%HT-002 续签而来'").value_or(0);
    // The salary 4800 and the end 2027-05-31 are those of request 2; request 3 would have given
    // 4900 and 2026-06-30. With renewalDate empty, the successor has no signing date.
    EXPECT_EQ(contract(next), (ContractRow{"A002", "", "无固定期限", "", "2025-06-01", "2027-05-31", 4800,
                                           "_由原合同编号：HT-002 续签而来", "履行中"}));
    // Existing terms are kept in front of the note, and the empty number leaves nothing after the
    // colon.
    EXPECT_EQ(contract(2).terms, "保密_已续签至新合同编号：");
    // The rows are not compared here; the call waits for the pending log writes and empties the
    // table.
    takeLogs();
}

// The number check and the writes must stand or fall together: a refused number leaves requests,
// contracts, terms and attachments as they were. A terminated contract's number counts as taken,
// and so does the contract's own.
TEST_F(RenewalTest, ApprovalRefusesANumberAContractBearsAndWritesNothing) {
    // A batch names a successor by adding _New to the old number, so this row takes the number
    // that contract 1's successor would get.
    exec("INSERT INTO contracts (id, bid, contract_number, status) VALUES (6, 'A009', 'HT-001_New', '履行中')");
    // The contract count stays at 6, the five seeded ones and the one just inserted, since no case
    // may create a successor.
    struct Case {
        const char* what;
        std::string route;
        Json body;
        Json answer;
        std::vector<std::string> results1;  // contract 1's requests after the call
        int64_t contracts;
    };
    const std::string single = "POST:/rsda/labor/approvalLaborsRenewal";
    const Json taken = {{"code", 500}, {"msg", "合同编号已存在！"}};
    const std::vector<std::string> untouched = {"待审核//"};
    // The order matters because the cases share one database. The refused ones leave contract 1's
    // request at 待审核 for the next; the last one really changes it. The batch lists contract 2
    // first, whose successor number is free, so the collision on contract 1 must also undo any
    // work already done for contract 2.
    const Case cases[] = {
        {"another open contract's", single, {{"contractId", 1}, {"newNumber", "HT-002"}, {"renewalDate", "2025-06-01"},
                                            {"approvedBy", "hr"}, {"result", "通过"}}, taken, untouched, 6},
        {"its own", single, {{"contractId", 1}, {"newNumber", "HT-001"}, {"result", "通过"}}, taken, untouched, 6},
        {"a terminated contract's", single, {{"contractId", 1}, {"newNumber", "HT-005"}, {"result", "通过"}}, taken,
         untouched, 6},
        // The batch numbers HT-001's successor HT-001_New, which contract 6 bears: the whole batch goes back.
        {"the batch's own choice", "POST:/rsda/labor/batchApprovalLaborsRenewal",
         {{"contractIds", {2, 1}}, {"renewalDate", "2025-06-01"}, {"approvedBy", "hr"}, {"result", "通过"}}, taken,
         untouched, 6},
        // Without an approval no successor is made, so no number is checked.
        {"not approved", single, {{"contractId", 1}, {"newNumber", "HT-002"}, {"approvedBy", "hr"}, {"result", "协商中"}},
         {{"code", 200}, {"msg", "成功"}}, {"协商中/hr/"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(c.route, c.body), c.answer);
        EXPECT_EQ(renewalResults(1), c.results1);
        // Contract 2 takes part only in the batch case, where this line and its status below show
        // that nothing of its approval remained.
        EXPECT_EQ(renewalResults(2), (std::vector<std::string>{"待审核//", "协商中//"}));
        EXPECT_EQ(count("contracts"), c.contracts);
        EXPECT_EQ(statusOf(1), "履行中");
        EXPECT_EQ(statusOf(2), "已到期");
        EXPECT_EQ(contract(1).terms, "");
        EXPECT_EQ(count("contract_attachments", "contract_id = 1"), 2);
        auto logs = takeLogs();
        // One log row per call, for the batch as well. The ASSERT also guards the access to the
        // first row.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].status, c.answer["code"] == 200 ? "0" : "1");
    }
}

// An approval needs a request to take the new term from. Without one the single route fails with
// "record not found", unlike the batch route, which passes over such a contract.
TEST_F(RenewalTest, ApprovalWithoutARequestFailsAndWritesNothing) {
    // The seed gives contract 4 no request; the delete states the condition the test depends on.
    exec("DELETE FROM contract_renewals WHERE contract_id = 4");
    Json a = call("POST:/rsda/labor/approvalLaborsRenewal",
                  {{"contractId", 4}, {"newNumber", "N"}, {"renewalDate", "2025-06-01"}, {"result", "通过"}});
    EXPECT_EQ(a, Json({{"code", 500}, {"msg", "record not found"}}));
    EXPECT_EQ(statusOf(4), "履行中");
    EXPECT_EQ(count("contracts"), 5);
    // An unknown contract has no request either, and names nobody.
    EXPECT_EQ(call("POST:/rsda/labor/approvalLaborsRenewal", {{"contractId", 99}, {"result", "通过"}})["msg"],
              "record not found");
    // For the unknown contract both the number and the name are empty, which leaves the bare
    // underscore between the brackets.
    EXPECT_EQ(takeLogs(), (Logs{{"[A003_赵强]审核劳动合同续签，结果：通过", 2, "1", "admin"},
                                {"[_]审核劳动合同续签，结果：通过", 2, "1", "admin"}}));
}

// Contract 2 is listed twice and 99 does not exist; neither makes the batch fail. The repeated id
// must not meet the refusal for contracts already renewed, although its first mention closes the
// contract.
TEST_F(RenewalTest, BatchApprovalBuildsOneSuccessorPerContract) {
    Json a = call("POST:/rsda/labor/batchApprovalLaborsRenewal",
                  {{"contractIds", {1, 2, 2, 99}}, {"renewalDate", "2025-06-01"}, {"approvedBy", "hr"}, {"result", "通过"}});
    EXPECT_EQ(a, Json({{"code", 200}, {"msg", "成功"}}));
    EXPECT_EQ(count("contracts", "contract_number = 'HT-001_New'"), 1);
    EXPECT_EQ(count("contracts", "contract_number = 'HT-002_New'"), 1);  // two requests, one successor
    EXPECT_EQ(contract(idOf("HT-002_New")).expiry, "2027-05-31");       // from the first request
    EXPECT_EQ(contract(1).terms, "_已续签至新合同编号：HT-001_New");
    EXPECT_EQ(statusOf(2), "已续签");
    EXPECT_EQ(renewalResults(2), (std::vector<std::string>{"通过/hr/2025-06-01", "通过/hr/2025-06-01"}));

    // A batch holding a contract that is no longer open is refused whole.
    exec("INSERT INTO contract_renewals (contract_id, result) VALUES (4, '待审核')");
    // Contract 4 is open and comes first, so its approval must be undone, or not begun, when
    // HT-003 is refused. Contract 1 is closed by now as well; the message names the first closed
    // one in the order sent.
    Json refused = call("POST:/rsda/labor/batchApprovalLaborsRenewal",
                        {{"contractIds", {4, 3, 1}}, {"renewalDate", "2025-06-01"}, {"result", "通过"}});
    EXPECT_EQ(refused, Json({{"code", 500}, {"msg", "合同编号 HT-003 的状态为“已续签”，不能审核续签！"}}));
    EXPECT_EQ(statusOf(4), "履行中");
    EXPECT_EQ(renewalResults(4), (std::vector<std::string>{"待审核//"}));
    // Other results pass for any contract; an empty list changes nothing.
    EXPECT_EQ(call("POST:/rsda/labor/batchApprovalLaborsRenewal", {{"contractIds", {4, 3}}, {"result", "不通过"}})["code"], 200);
    EXPECT_EQ(renewalResults(4), (std::vector<std::string>{"不通过//"}));
    EXPECT_EQ(call("POST:/rsda/labor/batchApprovalLaborsRenewal", {{"contractIds", Json::array()}, {"result", "通过"}})["code"],
              200);
    // Five seeded contracts and the two successors of the first batch; neither the refused batch,
    // the rejection nor the empty list added one.
    EXPECT_EQ(count("contracts"), 7);
    // The titles follow the ids as sent, repeats included: 1, 2, 2, 99 gives A001, A002 twice and
    // the empty [_]. An empty list leaves the title without a prefix and is still logged as done.
    EXPECT_EQ(takeLogs(), (Logs{{"[A001_张明],[A002_李明明],[A002_李明明],[_]批量审核劳动合同续签，结果：通过", 2, "0", "admin"},
                                {"[A003_赵强],[A003_赵强],[A001_张明]批量审核劳动合同续签，结果：通过", 2, "1", "admin"},
                                {"[A003_赵强],[A003_赵强]批量审核劳动合同续签，结果：不通过", 2, "0", "admin"},
                                {"批量审核劳动合同续签，结果：通过", 2, "0", "admin"}}));
}

// A new request starts unreviewed whatever the body claims, and an edit cannot change the review
// either; result and approver are set through the approval routes.
TEST_F(RenewalTest, RequestsAreCreatedAndEditedByContract) {
    Json one = call("POST:/rsda/labor/addLaborsRenewal", {{"contractId", 4},
                                                         {"bid", "A003"},
                                                         {"startDate", "2025-06-12"},
                                                         {"endDate", "2028-06-11"},
                                                         {"newSalary", 7000},
                                                         {"comments", "续签三年"},
                                                         {"result", "通过"},
                                                         {"approvedBy", "x"}});
    EXPECT_EQ(one["code"], 200);
    auto rows = db->Find<ContractRenewal>(Query("contract_id = 4")).value_or({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Result, "待审核");
    EXPECT_EQ(rows[0].ApprovedBy, "");
    EXPECT_TRUE(rows[0].RenewalDate.IsZero());
    EXPECT_EQ(rows[0].NewSalary, 7000);
    // IsZero above speaks of the value as read; this looks at the column itself, which must hold
    // NULL and not some text for a zero date.
    EXPECT_EQ(count("contract_renewals", "contract_id = 4 AND renewal_date IS NULL"), 1);

    // Contract 5 is already terminated and the body has no dates, yet the request is stored.
    Json none = call("POST:/rsda/labor/addLaborsRenewal", {{"contractId", 5}, {"bid", "A004"}});
    EXPECT_EQ(none["code"], 200);  // nothing is checked first
    Json batch = call("POST:/rsda/labor/addBatchLaborsRenewal",
                      Json::array({{{"contractId", 1}, {"bid", "A001"}}, {{"contractId", 2}, {"comments", "b"}}}));
    EXPECT_EQ(batch["code"], 200);
    // Four seeded requests, one each for contracts 4 and 5, and two from the batch.
    EXPECT_EQ(count("contract_renewals"), 8);
    EXPECT_EQ(call("POST:/rsda/labor/addBatchLaborsRenewal", Json::array())["code"], 200);

    // The edit writes every request of the contract and keeps the review.
    Json edit = call("PUT:/rsda/labor/updateLaborsRenewal", {{"contractId", 2},
                                                            {"bid", "A002"},
                                                            {"startDate", "2025-08-01"},
                                                            {"endDate", nullptr},
                                                            {"comments", "改"},
                                                            {"result", "通过"}});
    EXPECT_EQ(edit["code"], 200);
    // The two seeded requests of contract 2 and the one the batch added. The edit replaces the
    // whole set of fields: newSalary was not sent and becomes 0, and the null endDate clears the
    // column.
    EXPECT_EQ(count("contract_renewals", "contract_id = 2 AND start_date = '2025-08-01' AND end_date IS NULL AND "
                                         "new_salary = 0 AND comments = '改'"),
              3);
    EXPECT_EQ(renewalResults(2), (std::vector<std::string>{"待审核//", "协商中//", "待审核//"}));
    // A004 has no serving person, so the name after the underscore is empty, and dates that were
    // not sent print as 0001-01-01. Creating is logged with type 1, editing with type 2, and a
    // batch names its size instead of its people.
    EXPECT_EQ(takeLogs(), (Logs{{"[A003_赵强]的合同续签申请，新时间：2025-06-12 ~ 2028-06-11", 1, "0", "admin"},
                                {"[A004_]的合同续签申请，新时间：0001-01-01 ~ 0001-01-01", 1, "0", "admin"},
                                {"批量新增劳动合同续签，共2条", 1, "0", "admin"},
                                {"批量新增劳动合同续签，共0条", 1, "0", "admin"},
                                {"修改[A002_李明明]的劳动合同续签申请记录", 2, "0", "admin"}}));
}

// Follows a request through approval, and a second one through a repeated rejection and then
// approval. A decided request can be decided again, and the contract ends at the moment of an
// approval.
TEST_F(TerminationTest, ApprovalEndsTheContractAndRejectionLeavesIt) {
    // The route decides: "rejected" in the body of an approval still approves.
    Json approved = call("POST:/rsda/labor/approveLaborsTermination",
                         {{"contractId", 2}, {"approvedBy", "hr"}, {"approvedDate", ""}, {"status", "rejected"}});
    EXPECT_EQ(approved, Json({{"code", 200}, {"msg", "成功"}}));
    // Requests are read by their own key, not by contract: request 2 belongs to contract 2, and
    // request 3, used further down, to contract 4.
    auto t = db->FindByKey<ContractTermination>(2);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->Status, "已批准");
    EXPECT_EQ(t->Remarks, "待定");  // the approval sent none: the applicant's remarks stay
    EXPECT_EQ(t->ApprovedBy, "hr");
    EXPECT_TRUE(t->ApprovedDate.IsZero());
    EXPECT_EQ(statusOf(2), "已终止");

    // Request 3 was already rejected by hr with the remark 不同意. The new rejection replaces
    // approver, date and remarks, and "approved" in the body has no effect.
    Json rejected = call("POST:/rsda/labor/rejectLaborsTermination",
                         {{"contractId", 4}, {"approvedBy", "lead"}, {"approvedDate", "2025-06-01"}, {"remarks", "理由R"},
                          {"status", "approved"}});
    EXPECT_EQ(rejected["code"], 200);
    t = db->FindByKey<ContractTermination>(3);
    EXPECT_EQ(t->Status, "已拒绝");
    EXPECT_EQ(t->Remarks, "理由R");
    EXPECT_EQ(t->ApprovedDate.Text(), "2025-06-01");
    EXPECT_EQ(statusOf(4), "履行中");
    // An approval that carries remarks stores them.
    ASSERT_EQ(call("POST:/rsda/labor/approveLaborsTermination",
                   {{"contractId", 4}, {"approvedBy", "lead"}, {"approvedDate", "2025-06-02"}, {"remarks", "复议同意"}})["code"],
              200);
    t = db->FindByKey<ContractTermination>(3);
    EXPECT_EQ(t->Status, "已批准");
    EXPECT_EQ(t->Remarks, "复议同意");
    EXPECT_EQ(statusOf(4), "已终止");

    // No decision without a request: nothing written, the failure logged.
    for (const char* route : {"POST:/rsda/labor/approveLaborsTermination", "POST:/rsda/labor/rejectLaborsTermination"}) {
        // Contract 1 has no termination request in the seed, so both routes must refuse it with
        // the same message.
        Json none = call(route, {{"contractId", 1}, {"remarks", "x"}});
        EXPECT_EQ(none, Json({{"code", 500}, {"msg", "该合同没有终止申请记录！"}})) << route;
    }
    EXPECT_EQ(statusOf(1), "履行中");
    // The refused decisions must not create a request in order to have something to decide.
    EXPECT_EQ(count("contract_terminations", "contract_id = 1"), 0);
    // A rejection's title quotes the remarks as its reason, an approval's names the result. The
    // two refused calls have the same wording as successful ones and differ in the status "1".
    EXPECT_EQ(takeLogs(), (Logs{{"[A002_李明明]审批劳动合同终止申请，结果：已批准", 2, "0", "admin"},
                                {"拒绝[A003_赵强]的劳动合同终止申请，理由：理由R", 2, "0", "admin"},
                                {"[A003_赵强]审批劳动合同终止申请，结果：已批准", 2, "0", "admin"},
                                {"[A001_张明]审批劳动合同终止申请，结果：已批准", 2, "1", "admin"},
                                {"拒绝[A001_张明]的劳动合同终止申请，理由：x", 2, "1", "admin"}}));
}

// The body tries to set status, approver and approval date both ways round: a new request sent as
// approved must start pending, and a rejected one sent as pending must stay rejected.
TEST_F(TerminationTest, RequestsAreCreatedAndEditedByContract) {
    Json added = call("POST:/rsda/labor/addLaborsTermination", {{"contractId", 1},
                                                               {"terminationType", "协商解除"},
                                                               {"reason", "个人原因"},
                                                               {"applicationDate", "2025-06-01"},
                                                               {"terminationDate", "2025-07-01"},
                                                               {"status", "已批准"},
                                                               {"remarks", "r"},
                                                               {"approvedBy", "x"},
                                                               {"approvedDate", "2025-06-01"}});
    EXPECT_EQ(added["code"], 200);
    // This route takes the contract's id as laborsId and answers with the stored request under
    // capitalised keys, unlike the camel-case keys of the list.
    Json read = call("GET:/rsda/labor/getLaborsTermination", {{"laborsId", 1}});
    EXPECT_EQ(read["data"]["Status"], "待审批");
    EXPECT_EQ(read["data"]["ApprovedBy"], "");
    // The approval date sent with the new request was dropped; an absent date is null here.
    EXPECT_TRUE(read["data"]["ApprovedDate"].is_null());
    EXPECT_EQ(read["data"]["TerminationDate"], "2025-07-01");
    EXPECT_EQ(read["data"]["Remarks"], "r");

    // An edited rejected request stays rejected.
    Json edit = call("PUT:/rsda/labor/updateLaborsTermination", {{"contractId", 4},
                                                                {"terminationType", "其他"},
                                                                {"reason", "改"},
                                                                {"applicationDate", "2025-05-26"},
                                                                {"terminationDate", nullptr},
                                                                {"remarks", "新备注"},
                                                                {"status", "待审批"}});
    EXPECT_EQ(edit["code"], 200);
    auto t = db->FindByKey<ContractTermination>(3);
    EXPECT_EQ(t->Status, "已拒绝");
    EXPECT_EQ(t->TerminationType, "其他");
    // A null in the body clears the stored date 2025-06-11; it does not mean "leave unchanged".
    EXPECT_TRUE(t->TerminationDate.IsZero());
    EXPECT_EQ(t->Remarks, "新备注");
    // The approver survives the edit along with the status, so the earlier rejection stays on
    // record although reason, type and remarks have changed.
    EXPECT_EQ(t->ApprovedBy, "hr");
    EXPECT_EQ(takeLogs(), (Logs{{"[A001_张明]的合同终止申请，终止类型：协商解除", 1, "0", "admin"},
                                {"修改[A003_赵强]劳动合同终止申请记录", 2, "0", "admin"}}));
}

}  // namespace
}  // namespace corvex::testing
