// The contract, renewal and termination lists: filters, search modes,
// selections, order, paging and the day rules on the local clock.
#include "tests/app/api/rsda_labor_fixture.h"

namespace corvex::testing {
namespace {

using Numbers = std::vector<std::string>;

// One request and the answer expected for it. The total is kept apart from the row numbers because
// a page can cut the rows without changing it: page 4 of size 2 on five contracts expects no rows
// and a total of 5.
struct ListCase {
    Json body;
    Numbers numbers;  // contractNumber of each row, in order
    int64_t total;
};

// Adds a table-driven check to the seeded archive. The cases of one table run against the same
// rows, so a test that inserts or updates afterwards must expect the changed archive in its later
// calls.
class LaborListsTest : public LaborFixture {
protected:
    // Page 1 of 10 rows unless the case says otherwise.
    void expectList(const std::string& route, const std::vector<ListCase>& cases) {
        for (const auto& c : cases) {
            // The defaults go into a copy, so a failure message prints the body as the case wrote
            // it.
            Json body = c.body;
            // A default fills in a missing key and leaves a given one alone, which lets a case
            // send pageSize 0 or pageNum 0 on purpose.
            if (!body.contains("pageSize")) body["pageSize"] = 10;
            if (!body.contains("pageNum")) body["pageNum"] = 1;
            Json a = call(route, body);
            // A failed answer may carry no rows to compare, so the table stops here. The ASSERT
            // leaves this helper, not the test that called it.
            ASSERT_EQ(a["code"], 200) << a.dump();
            EXPECT_EQ(numbersOf(a["rows"]), c.numbers) << route << " " << c.body.dump();
            EXPECT_EQ(a["total"], c.total) << route << " " << c.body.dump();
        }
    }
};

// The expected order follows from the seeded dates: in force are HT-004 (2025-06-11) and HT-001
// (2025-12-31), then the rest by expiry, HT-003 (2024-12-31), HT-005 (2025-03-01) and HT-002
// (2025-05-31).
TEST_F(LaborListsTest, ContractList) {
    // In force first, then by expiry date; contract 1 once, though a resigned
    // and a serving person bear A001, and named by the one in service.
    const Numbers all = {"HT-004", "HT-001", "HT-003", "HT-005", "HT-002"};
    // Without seachModle texts match whole; mode 1 matches parts. A date range applies when both
    // ends are sent, so a lone signDateBegin of 2023-01-01 still lists HT-003, signed in 2022,
    // while a salary bound works alone and includes its own value. An unreadable selection item is
    // dropped; if none is left, as with "x", the filter falls away and paging with it. With "all"
    // the page is cut as usual, but the total is the 2 rows read, not 5. Page 0 reads as page 1.
    expectList("GET:/rsda/labor/list",
               {
                   {Json::object(), all, 5},
                   {{{"seachModle", 1}, {"name", "明"}}, {"HT-001", "HT-002"}, 2},
                   {{{"seachModle", 0}, {"name", "明"}}, {}, 0},
                   {{{"name", "张明"}}, {"HT-001"}, 1},
                   {{{"name", "王明"}}, {}, 0},
                   {{{"bid", "A003"}}, {"HT-004", "HT-003"}, 2},
                   {{{"seachModle", 1}, {"department", "技术"}}, {"HT-004", "HT-003", "HT-002"}, 3},
                   {{{"department", "旧部门"}}, {}, 0},
                   {{{"contractType", "固定期限"}}, {"HT-004", "HT-001", "HT-003"}, 3},
                   {{{"seachModle", 1}, {"specialTerms", "保"}}, {"HT-002"}, 1},
                   {{{"seachModle", 1}, {"contractNumber", "00"}}, all, 5},
                   {{{"status", "已终止"}}, {"HT-005"}, 1},
                   {{{"statusNotIn", "已续签,已终止"}}, {"HT-004", "HT-001", "HT-002"}, 3},
                   // Items are not trimmed: " 已终止" leaves out nothing.
                   {{{"statusNotIn", "已续签, 已终止"}}, {"HT-004", "HT-001", "HT-005", "HT-002"}, 4},
                   {{{"signDateBegin", "2023-01-01"}}, all, 5},
                   {{{"signDateEnd", "2023-12-31"}}, all, 5},
                   {{{"signDateBegin", "2023-01-01"}, {"signDateEnd", "2024-01-01"}}, {"HT-001", "HT-002"}, 2},
                   {{{"employDateBegin", "2020-01-01"}, {"employDateEnd", "2021-12-31"}}, {"HT-001", "HT-002"}, 2},
                   {{{"employDateBegin", "2010-01-01"}, {"employDateEnd", "2010-12-31"}}, {}, 0},
                   {{{"effectiveDateBegin", "2024-01-02"}, {"effectiveDateEnd", "2024-03-01"}}, {"HT-001", "HT-005"}, 2},
                   {{{"expiryDateBegin", "2025-01-01"}, {"expiryDateEnd", "2025-06-30"}}, {"HT-004", "HT-005", "HT-002"}, 3},
                   {{{"probationPeriodStartBegin", "2024-01-01"}, {"probationPeriodStartEnd", "2024-01-31"}}, {"HT-001"}, 1},
                   {{{"probationPeriodEndBegin", "2024-04-01"}, {"probationPeriodEndEnd", "2024-04-01"}}, {"HT-001"}, 1},
                   {{{"salaryBegin", 5000}}, {"HT-004", "HT-001", "HT-003"}, 3},
                   {{{"salaryEnd", 4500.5}}, {"HT-005", "HT-002"}, 2},
                   {{{"salaryBegin", 4000}, {"salaryEnd", 5000}}, {"HT-001", "HT-002"}, 2},
                   {{{"salaryBegin", nullptr}, {"salaryEnd", nullptr}}, all, 5},
                   // Selections: ids that also pass the filters, unpaged, counted as read.
                   {{{"selections", "3,x,5"}, {"pageSize", 1}}, {"HT-003", "HT-005"}, 2},
                   {{{"selections", "3,5"}, {"status", "已终止"}}, {"HT-005"}, 1},
                   {{{"selections", "x"}, {"pageSize", 2}}, all, 5},
                   {{{"selections", "all"}, {"pageSize", 2}}, {"HT-004", "HT-001"}, 2},
                   // Paging.
                   {{{"pageNum", 2}, {"pageSize", 2}}, {"HT-003", "HT-005"}, 5},
                   {{{"pageNum", 3}, {"pageSize", 2}}, {"HT-002"}, 5},
                   {{{"pageNum", 4}, {"pageSize", 2}}, {}, 5},
                   {{{"pageNum", 0}, {"pageSize", 2}}, {"HT-004", "HT-001"}, 5},
                   {{{"pageSize", 0}}, {}, 5},
               });
    // Rows without an expiry date come first in their group.
    exec("INSERT INTO contracts (id, bid, contract_number, status) VALUES (6, 'A009', 'HT-006', '履行中')");
    // The new contract is in force and has no expiry date, so it leads the first group and pushes
    // HT-001 off this page of two.
    Json rows = call("GET:/rsda/labor/list", {{"pageNum", 1}, {"pageSize", 2}})["rows"];
    EXPECT_EQ(numbersOf(rows), (Numbers{"HT-006", "HT-004"}));
    EXPECT_TRUE(rows[0]["expiryDate"].is_null());
    // No seeded person bears A009. The contract is still listed, with an empty name, so a missing
    // person must not drop the row.
    EXPECT_EQ(rows[0]["name"], "");
}

// One row per request, plus one for a contract without any. HT-004 has none and leads; the two 待审核
// rows follow, HT-002 (expiring 2025-05-31) before HT-001 (2025-12-31); then HT-002 again with
// 协商中, and HT-003 with 通过.
TEST_F(LaborListsTest, RenewalList) {
    // No request first, then 待审核, other results and 通过; the terminated
    // contract never shows; contract 2 has two requests, contract 1 two people.
    const Numbers all = {"HT-004", "HT-002", "HT-001", "HT-002", "HT-003"};
    // The defaults differ from the contract list: texts match in part unless seachModle is 2, and
    // one end of a date range is enough. Salary bounds are sent as texts; as a number, salaryEnd 1
    // is ignored, otherwise no contract could pass it. An unknown filterTimeRange such as "soon"
    // filters nothing. Selections name contracts, not requests, so "4,x,2" gives three rows,
    // unpaged despite pageSize 1. With "all" the rows are paged and the total stays 5.
    expectList("GET:/rsda/labor/listLaborsRenewal",
               {
                   {Json::object(), all, 5},
                   {{{"filterTimeRange", "all"}}, all, 5},
                   {{{"filterTimeRange", "soon"}}, all, 5},
                   {{{"filterTimeRange", "expired"}}, {"HT-002", "HT-002", "HT-003"}, 3},
                   {{{"filterTimeRange", "expiring-soon"}}, {"HT-004"}, 1},
                   {{{"filterTimeRange", "expiring-medium"}}, {}, 0},
                   {{{"result", "审"}}, {"HT-002", "HT-001"}, 2},
                   {{{"seachModle", 2}, {"result", "审"}}, {}, 0},
                   {{{"seachModle", 2}, {"result", "协商中"}}, {"HT-002"}, 1},
                   {{{"name", "明"}}, {"HT-002", "HT-001", "HT-002"}, 3},
                   {{{"seachModle", 2}, {"name", "明"}}, {}, 0},
                   {{{"seachModle", 2}, {"name", "王明"}}, {}, 0},
                   {{{"comments", "续签"}}, {"HT-002", "HT-001", "HT-003"}, 3},
                   {{{"approvedBy", "hr"}, {"approvedComments", "同"}}, {"HT-003"}, 1},
                   {{{"bid", "A00"}, {"contractNumber", "HT-00"}}, all, 5},
                   {{{"startDateStart", "2026-01-01"}}, {"HT-001"}, 1},
                   {{{"endDateEnd", "2026-12-31"}}, {"HT-002"}, 1},
                   {{{"signDateEnd", "2022-12-31"}}, {"HT-003"}, 1},
                   {{{"expiryDateStart", "2025-06-01"}}, {"HT-004", "HT-001"}, 2},
                   {{{"renewalDateStart", "2024-12-01"}, {"renewalDateEnd", "2024-12-31"}}, {"HT-003"}, 1},
                   {{{"newSalaryBegin", "4850"}}, {"HT-001", "HT-002", "HT-003"}, 3},
                   {{{"newSalaryBegin", "4850"}, {"newSalaryEnd", "5500"}}, {"HT-001", "HT-002"}, 2},
                   {{{"salaryEnd", "4500.5"}}, {"HT-002", "HT-002"}, 2},
                   // A number where a text is expected is dropped; the other keys still bind.
                   {{{"salaryEnd", 1}, {"bid", "A003"}}, {"HT-004", "HT-003"}, 2},
                   {{{"selections", "4,x,2"}, {"pageSize", 1}}, {"HT-004", "HT-002", "HT-002"}, 3},
                   {{{"selections", "5"}}, {}, 0},
                   {{{"selections", "all"}, {"pageSize", 2}}, {"HT-004", "HT-002"}, 5},
                   {{{"pageNum", 2}, {"pageSize", 3}}, {"HT-002", "HT-003"}, 5},
               });
    Json rows = call("GET:/rsda/labor/listLaborsRenewal", {{"pageNum", 1}, {"pageSize", 10}})["rows"];
    // The whole object is compared, so an added or missing key fails too. HT-004 has no request:
    // its request fields arrive as empty texts and 0.0, not as null. The days left are 2025-06-11
    // less 2025-06-01, so 10.
    EXPECT_EQ(rows[0], Json({{"contractId", 4},
                             {"bid", "A003"},
                             {"name", "赵强"},
                             {"contractNumber", "HT-004"},
                             {"signDate", "2025-01-01"},
                             {"expiryDate", "2025-06-11"},
                             {"daysLeft", 10},
                             {"salary", 6500.0},
                             {"status", "履行中"},
                             {"startDate", ""},
                             {"endDate", ""},
                             {"newSalary", 0.0},
                             {"comments", ""},
                             {"result", ""},
                             {"renewalDate", ""},
                             {"approvedBy", ""},
                             {"approvedComments", ""}}));
    // The last row is HT-003, the one seeded request with a renewal date; this shows that a stored
    // date does come through.
    EXPECT_EQ(rows[4]["renewalDate"], "2024-12-20");
}

// HT-002 is pending and leads although HT-004 and HT-005 are decided. Those two follow by distance
// from 2025-06-01: HT-004's date is 10 days ahead, HT-005's 92 days back.
TEST_F(LaborListsTest, TerminationList) {
    // Pending first, then by the distance of the termination date from now.
    const Numbers all = {"HT-002", "HT-004", "HT-005"};
    // Texts match in part by default, as for renewals, but a date range again needs both ends:
    // applicationDateStart 2025-05-01 alone still lists HT-005, applied for in February.
    // filterStatus and status must both hold, so approved with 已拒绝 finds nothing. Selections are
    // paged here, unlike in the other two lists: page 2 of size 1 over "2,4" gives HT-004 with a
    // total of 2.
    expectList("GET:/rsda/labor/listLaborsTermination",
               {
                   {Json::object(), all, 3},
                   {{{"filterStatus", "approved"}}, {"HT-005"}, 1},
                   {{{"filterStatus", "rejected"}}, {"HT-004"}, 1},
                   {{{"filterStatus", "awaiting-approval"}}, {"HT-002"}, 1},
                   {{{"filterStatus", "all"}, {"status", "已拒绝"}, {"seachModle", 2}}, {"HT-004"}, 1},
                   {{{"filterStatus", "approved"}, {"status", "已拒绝"}, {"seachModle", 2}}, {}, 0},
                   {{{"selections", "2,4"}}, {"HT-002", "HT-004"}, 2},
                   {{{"selections", "x"}}, all, 3},
                   {{{"applicationDateStart", "2025-05-01"}}, all, 3},
                   {{{"applicationDateStart", "2025-05-01"}, {"applicationDateEnd", "2025-05-31"}},
                    {"HT-002", "HT-004"}, 2},
                   {{{"terminationDateStart", "2025-06-01"}, {"terminationDateEnd", "2025-06-30"}},
                    {"HT-002", "HT-004"}, 2},
                   {{{"approvedDateStart", "2025-02-01"}, {"approvedDateEnd", "2025-02-28"}}, {"HT-005"}, 1},
                   {{{"reason", "原因"}}, {"HT-005"}, 1},
                   {{{"name", "孙丽"}, {"seachModle", 2}}, {"HT-005"}, 1},
                   {{{"terminationType", "解除"}, {"approvedBy", "hr"}}, {"HT-005"}, 1},
                   {{{"remarks", "同意"}}, {"HT-004"}, 1},
                   {{{"pageNum", 2}, {"pageSize", 2}}, {"HT-005"}, 3},
                   {{{"selections", "2,4"}, {"pageNum", 2}, {"pageSize", 1}}, {"HT-004"}, 2},
               });
    // A second pending request ten days away comes after the one three days away.
    exec("INSERT INTO contract_terminations (contract_id, termination_type, status, termination_date) "
         "VALUES (1, '其他', '待审批', '2025-06-11')");
    // HT-001 and HT-004 now share the termination date 2025-06-11, so their order rests on the
    // pending state alone.
    expectList("GET:/rsda/labor/listLaborsTermination",
               {{Json::object(), {"HT-002", "HT-001", "HT-004", "HT-005"}, 4}});
    Json row = call("GET:/rsda/labor/listLaborsTermination", {{"pageNum", 1}, {"pageSize", 1}})["rows"][0];
    // The undecided request has no approval date in the database; the list sends it as an empty
    // text, where getLaborsTermination sends null.
    EXPECT_EQ(row, Json({{"contractId", 2},
                         {"bid", "A002"},
                         {"name", "李明明"},
                         {"contractNumber", "HT-002"},
                         {"terminationType", "到期终止"},
                         {"reason", "合同到期"},
                         {"applicationDate", "2025-05-20"},
                         {"terminationDate", "2025-06-04"},
                         {"status", "待审批"},
                         {"approvedBy", ""},
                         {"approvedDate", ""},
                         {"remarks", "待定"}}));
}

// Pins the edges of the three windows. Counted from 2025-03-01, expired ends the day before,
// expiring-soon covers days 0 to 30 (until 2025-03-31), and expiring-medium days 31 to 90
// (2025-04-01 to 2025-05-30). Day 91, 2025-05-31, belongs to none of them.
TEST_F(LaborListsTest, TimeWindowsCountLocalCalendarDays) {
    SetClock(TimeValue::FromLocal(2025, 3, 1, 10, 0, 0));
    exec("DELETE FROM contracts");
    // Three pairs of neighbouring days, each pair on both sides of a window's edge, so an edge
    // moved by one day changes a result.
    const char* const expiries[] = {"2025-02-28", "2025-03-01", "2025-03-31", "2025-04-01", "2025-05-30", "2025-05-31"};
    int id = 10;  // past the contracts that hold renewal requests
    for (const char* e : expiries) {
        ++id;
        // The expiry date doubles as the contract number, so the expected lists and any failure
        // read as dates.
        exec("INSERT INTO contracts (id, bid, contract_number, expiry_date, status) VALUES (?, 'A009', ?, ?, '履行中')",
             {id, e, e});
    }
    expectList("GET:/rsda/labor/listLaborsRenewal",
               {
                   {{{"filterTimeRange", "expired"}}, {"2025-02-28"}, 1},
                   {{{"filterTimeRange", "expiring-soon"}}, {"2025-03-01", "2025-03-31"}, 2},
                   {{{"filterTimeRange", "expiring-medium"}}, {"2025-04-01", "2025-05-30"}, 2},
               });
}

// daysLeft is a difference of calendar dates, negative once the contract has expired. A contract
// without an expiry date gives 0, the same as one ending today.
TEST_F(LaborListsTest, DaysLeftCountLocalCalendarDays) {
    // The hours tried below fall on both sides of midnight UTC only with the local clock eight
    // hours ahead. In another zone the test would prove less, so it stops.
    ASSERT_EQ(TimeValue::FromLocal(2025, 6, 1).Offset(), 8 * 3600) << "run under TZ=Asia/Shanghai";
    // This also puts HT-005 in force; as a terminated contract it would be left out of the renewal
    // list.
    exec("UPDATE contracts SET status = '履行中'");
    exec("UPDATE contracts SET expiry_date = '2025-06-01' WHERE id = 1");
    exec("UPDATE contracts SET expiry_date = NULL WHERE id = 3");
    // The map folds HT-002's two request rows into one entry. A lambda that returns a value cannot
    // use ASSERT, hence the EXPECT on the answer code.
    auto daysLeft = [&] {
        std::map<std::string, int64_t> out;
        Json a = call("GET:/rsda/labor/listLaborsRenewal", {{"pageNum", 1}, {"pageSize", 20}});
        EXPECT_EQ(a["code"], 200) << a.dump();
        for (const auto& r : a["rows"]) out[r["contractNumber"].get<std::string>()] = r["daysLeft"].get<int64_t>();
        return out;
    };
    using Days = std::map<std::string, int64_t>;
    // HT-004 ends 2025-06-11, HT-001 today, HT-002 yesterday, HT-005 on 2025-03-01, HT-003 never;
    // the time of day, before or after 08:00 (00:00 UTC), changes none of them.
    const Days onJune1 = {{"HT-001", 0}, {"HT-002", -1}, {"HT-003", 0}, {"HT-004", 10}, {"HT-005", -92}};
    // 00:30 and 07:30 local time still belong to May 31 in UTC. A count on UTC days would make
    // HT-004 11 days at those hours and 10 later on.
    for (int hour : {0, 7, 10, 23}) {
        SetClock(TimeValue::FromLocal(2025, 6, 1, hour, 30, 0));
        EXPECT_EQ(daysLeft(), onJune1) << hour;
    }
    // One minute before midnight the day is still May 31, so each dated contract gains a day:
    // HT-004 goes from 10 to 11, HT-005 from -92 to -91. HT-003, without a date, stays at 0.
    SetClock(TimeValue::FromLocal(2025, 5, 31, 23, 59, 0));
    EXPECT_EQ(daysLeft(), (Days{{"HT-001", 1}, {"HT-002", 0}, {"HT-003", 0}, {"HT-004", 11}, {"HT-005", -91}}));
    // Across the year's end.
    SetClock(TimeValue::FromLocal(2024, 12, 31, 12, 0, 0));
    // 31 days to the end of January, 28 in February and one more to March 1 make 60. Subtracting
    // days of the year would give 60 - 366 = -306.
    EXPECT_EQ(daysLeft()["HT-005"], 60);
}

}  // namespace
}  // namespace corvex::testing
