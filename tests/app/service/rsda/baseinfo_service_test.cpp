/*
 * Checks person lookup and creation by number against a migrated SQLite file, and the parsing of
 * id lists. Only people in service count: a resigned person is not found and does not block reuse
 * of the number.
 */
#include "app/service/rsda/baseinfo_service.h"

#include <gtest/gtest.h>

#include "app/service/system/parse_ids.h"
#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class BaseInfoLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = *Database::Open(dir.file("t.db"));
        ASSERT_TRUE(MigrateRecords(*db, AllTableDefs()).empty());
    }
    int64_t add(const std::string& bid, const std::string& name, bool resigned) {
        BaseInfo p;
        p.Bid = bid;
        p.Name = name;
        p.Sflz = resigned;
        EXPECT_TRUE(db->Insert(p).ok());
        // Insert writes the new key back into the record.
        return p.Id;
    }
    testing::TempFolder dir;
    DB db;
};

TEST_F(BaseInfoLookupTest, FindsTheNewestPersonInServiceOrTheEmptyRecord) {
    add("001", "旧", true);
    add("001", "在职甲", false);
    int64_t newest = add("001", "在职乙", false);
    add("002", "离职", true);
    BaseInfoService svc(db);
    EXPECT_EQ(svc.GetBaseInfoByBid("001").Id, newest);
    EXPECT_EQ(svc.GetBaseInfoByBid("001").Name, "在职乙");
    // A resigned person, an unknown number and an empty number all give the same empty record.
    for (const char* bid : {"002", "003", ""}) {
        BaseInfo none = svc.GetBaseInfoByBid(bid);
        EXPECT_EQ(none.Id, 0) << bid;
        EXPECT_TRUE(none.Bid.empty() && none.Name.empty()) << bid;
    }
    db->Close();
    EXPECT_EQ(svc.GetBaseInfoByBid("001").Id, 0);  // a failed read gives the empty record
}

TEST_F(BaseInfoLookupTest, WritesCheckNumbersAgainInsideTheirTransaction) {
    add("001", "在职", false);
    add("002", "离职", true);
    BaseInfoService svc(db);
    std::vector<BaseInfo> batch(3);
    batch[0].Bid = "002";
    batch[1].Bid = "001";
    batch[2].Bid = "003";
    BaseInfoBatchOutcome out = svc.BatchCreateBaseInfo(batch);
    // Holds positions within the batch: entry 1 reuses "001", which is in service, while "002"
    // belongs to someone who resigned. One duplicate keeps the whole batch out.
    EXPECT_EQ(out.duplicates, std::vector<size_t>{1});
    EXPECT_EQ(out.inserted, 0);
    EXPECT_EQ(db->Count<BaseInfo>().value_or(-1), 2);
    batch.erase(batch.begin() + 1);
    out = svc.BatchCreateBaseInfo(batch);
    EXPECT_TRUE(out.status.ok()) << out.status.message();
    EXPECT_EQ(out.inserted, 2);

    BaseInfo dup;
    dup.Bid = "001";
    EXPECT_TRUE(svc.CreateBaseInfo(dup, "u").refused);
    db->Close();  // a check that cannot read refuses the write
    BaseInfoWriteOutcome failed = svc.CreateBaseInfo(dup, "u");
    // Refused is kept for a number in use; a failed read shows in the status instead.
    EXPECT_FALSE(failed.refused);
    EXPECT_FALSE(failed.status.ok());
}

TEST(IdLists, DeleteSegmentsTrimSlashesAndKeepWholeNumbers) {
    struct Case {
        const char* text;
        std::vector<int64_t> ids;
    };
    // Slashes are trimmed only at the ends, so "1/2" stays one entry that is not a number and is
    // dropped.
    const Case cases[] = {
        {"/1,2/", {1, 2}}, {"//3, x ,4//", {3, 4}}, {" 5 ", {5}}, {"/", {}}, {"", {}}, {"a,b", {}}, {"1/2", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIntList(c.text), c.ids) << c.text;
}

}  // namespace
}  // namespace corvex
