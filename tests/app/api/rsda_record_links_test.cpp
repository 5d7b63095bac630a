// What every record kind shares with the contracts: an update names a stored record.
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

}  // namespace
}  // namespace corvex::testing
