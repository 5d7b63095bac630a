// What every record kind shares with the contracts: an update names a stored
// record, and a record of an employee number that several people bear joins
// one of them, in the lists, the single reads, the reminders and the exports.
#include <map>

#include "tests/app/api/records_fixture.h"

namespace corvex::testing {
namespace {

class RecordLinks : public RecordsFixture {
protected:
    // Every row of a table as one text, to tell that a call wrote nothing there.
    std::string dump(const std::string& table) {
        auto rows = db->QueryRows("SELECT * FROM " + table + " ORDER BY id");
        EXPECT_TRUE(rows.ok()) << table;
        std::string out;
        for (const auto& r : rows.value_or(Rows{}).values) {
            for (const auto& v : r) {
                std::visit(
                    [&](const auto& x) {
                        using T = std::decay_t<decltype(x)>;
                        if constexpr (std::is_same_v<T, std::nullptr_t>) out += "NULL";
                        else if constexpr (std::is_same_v<T, std::string>) out += x;
                        else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) out += "<blob>";
                        else out += std::to_string(x);
                    },
                    v);
                out += "|";
            }
            out += "\n";
        }
        return out;
    }
};

// ---- updates of records that are not there -------------------------------------------------

TEST_F(RecordLinks, AnUpdateOfAnUnknownIdAnswersNotFoundAndWritesNothing) {
    // A certificate with a review row, which a review sent with another id must not reach.
    ASSERT_TRUE(db->Exec("INSERT INTO certificate (id, bid, c_name, end_date) VALUES (1, '002', '电工证', '2027-01-01')").ok());
    ASSERT_TRUE(db->Exec("INSERT INTO certificate_review (id, c_id, planned_review_date) VALUES (5, 1, '2026-06-01')").ok());
    const Json pictures = Json::array({{{"name", "a.png"}, {"url", "/upFiles/x/a.png"}}});
    const Json reviews = Json::array({{{"id", -1}, {"plannedReviewDate", "2026-07-01"}, {"reviewDate", "2026-07-02"},
                                       {"newEndDate", "2030-01-01"}},
                                      {{"id", 5}, {"plannedReviewDate", "2026-06-01"}, {"reviewDate", "2026-06-02"},
                                       {"newEndDate", "2031-01-01"}, {"result", "合格"}}});
    struct Case {
        std::string path;
        Json body;
    };
    const Case cases[] = {
        {"/rsda/labor/updateLabors",
         {{"id", 404}, {"bid", "001"}, {"contractNumber", "HT-404"}, {"fileList", pictures}}},
        {"/rsda/certificate/updateCertificate",
         {{"id", 404}, {"bid", "001"}, {"cName", "证"}, {"fileList", pictures}, {"certificateReviews", reviews}}},
        {"/rsda/occupationInjury/updateOccupationInjury",
         {{"id", 404}, {"bid", "001"}, {"injuryPlace", "车间"}, {"fileList", pictures}}},
        {"/rsda/leave/updateLeave",
         {{"id", 404}, {"bid", "001"}, {"currentStatus", "已销假"}, {"fileList", pictures}}},
        {"/rsda/partyFee/updatePartyFee", {{"id", 404}, {"bid", "001"}, {"amountPaid", 20}}},
        {"/rsda/training/updateTraining", {{"id", 404}, {"trainingId", "T-404"}, {"trainingName", "安全"}}},
        {"/rsda/positionDetails/updatePositionDetails",
         {{"id", 404}, {"bid", "001"}, {"positionName", "总监"}, {"isCurrent", true}}},
    };
    const std::vector<std::string> tables = {
        "contracts",     "contract_attachments", "certificate", "certificate_picture", "certificate_review",
        "occupation_injury", "injury_picture",   "leave_manage", "leave_picture",      "party_fee_records",
        "training",      "position_details",     "baseinfo"};
    std::map<std::string, std::string> before;
    for (const auto& t : tables) before[t] = dump(t);
    clearLogs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_ANSWER(call("PUT", c.path, c.body), 500, "record not found");
        for (const auto& t : tables) EXPECT_EQ(dump(t), before[t]) << "written into " << t;
    }
    // Each failed update is logged as failed, as any failed update is.
    const auto logs = operRows();
    ASSERT_EQ(logs.size(), std::size(cases));
    for (const auto& l : logs) EXPECT_EQ(l.status, "1") << l.title;
}

// ---- one person per number -------------------------------------------------------------------

// 001 is borne by 张三 in service and by 李四, resigned, whose row is newer.
TEST_F(RecordLinks, ARecordOfANumberBorneTwiceListsOnceWithTheServingPersonsName) {
    for (const char* sql : {
             "INSERT INTO contracts (id, bid, contract_number, expiry_date, status) "
             "VALUES (1, '001', 'HT-1', '2026-04-25', '履行中')",
             "INSERT INTO contract_renewals (contract_id, result) VALUES (1, '待审核')",
             "INSERT INTO contract_terminations (contract_id, status) VALUES (1, '待审批')",
             "INSERT INTO certificate (id, bid, c_name) VALUES (1, '001', '电工证')",
             "INSERT INTO info_transfer (bid, new_department) VALUES ('001', '新部')",
             "INSERT INTO info_resign (bid, remark) VALUES ('001', '个人原因')",
             "INSERT INTO occupation_injury (id, bid, injury_place) VALUES (1, '001', '车间')",
         })
        ASSERT_TRUE(db->Exec(sql).ok()) << sql;
    struct Case {
        std::string route;  // "METHOD path"
        Json body;
    };
    const Json page = {{"pageNum", 1}, {"pageSize", 10}};
    const Case cases[] = {
        {"GET /rsda/labor/list", page},
        {"GET /rsda/labor/listLaborsRenewal", page},
        {"GET /rsda/labor/listLaborsTermination", page},
        {"GET /rsda/certificate/list", page},
        {"GET /rsda/baseinfo/listTransferInfo", page},
        {"GET /rsda/baseinfo/listResignInfo", page},
        {"GET /rsda/occupationInjury/list", page},
        {"GET /rsda/baseinfo/laborRemindersList", page},
        {"GET /rsda/labor/1", nullptr},
        {"GET /rsda/certificate/1", nullptr},
        {"GET /rsda/occupationInjury/1", nullptr},
    };
    // The names a route answers: one per list row, or the one record's.
    auto names = [&](const Case& c) {
        const auto blank = c.route.find(' ');
        Answer a = call(c.route.substr(0, blank), c.route.substr(blank + 1), c.body);
        std::vector<std::string> out;
        if (a.count("rows")) {
            for (const auto& r : a.at("rows")) out.push_back(r.at("bid").get<std::string>() + "_" + r.at("name").get<std::string>());
            EXPECT_EQ(a.at("total"), out.size()) << c.route;
        } else {
            const Json& d = a.at("data");
            out.push_back(d.at("bid").get<std::string>() + "_" + d.at("name").get<std::string>());
        }
        return out;
    };
    auto exportedRows = [&] {
        XlsxRows rows = workbookRows(call("GET", "/rsda/labor/export", {{"selections", "all"}}));
        std::vector<std::string> out;
        for (size_t i = 1; i < rows.size(); ++i) out.push_back(rows[i][0] + "_" + rows[i][1]);
        return out;
    };
    for (const auto& c : cases) EXPECT_EQ(names(c), std::vector<std::string>{"001_张三"}) << c.route;
    EXPECT_EQ(exportedRows(), std::vector<std::string>{"001_张三"});

    // With nobody of the number in service, the newest row speaks.
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET sflz = 1 WHERE bid = '001'").ok());
    for (const auto& c : cases) EXPECT_EQ(names(c), std::vector<std::string>{"001_李四"}) << c.route;
    EXPECT_EQ(exportedRows(), std::vector<std::string>{"001_李四"});
}

}  // namespace
}  // namespace corvex::testing
