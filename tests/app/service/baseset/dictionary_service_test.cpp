/*
 * Checks the dictionary services, both through their typed wrappers and through the general
 * service chosen by segment. All of them work on the shared database handle, which the fixture
 * sets to a new file and clears afterwards. Lookups, batches that must be kept whole or not at
 * all, overlapping writes and the factory's choice of handle are covered.
 */
#include "app/service/baseset/dictionary_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/api/baseset.h"
#include "app/service/baseset/department_service.h"
#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class DictionaryServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitDatabase(dir.file("d.db")).ok()); }
    void TearDown() override { SetSharedDB(nullptr); }
    // Gives -1 when the query fails, so a failed read cannot pass for an empty table.
    int64_t count(const std::string& table) { return SharedDB()->QueryInt("SELECT count(*) FROM " + table).value_or(-1); }
    testing::TempFolder dir;
};

TEST_F(DictionaryServiceTest, MembersKeepTheirOwnNames) {
    auto nation = NewNationService(SharedDB());
    // The repeated name is inserted fourth and ninth, so in the new table its rows get ids 4 and
    // 9, which the lookups below rely on.
    for (const char* n : {"a", "b", "c", "汉族", "d", "e", "f", "g", "汉族"})
        ASSERT_TRUE(nation->CreateNation(SaveNation{{0, n}}).ok());
    // Two rows of one name: the lookup takes the later one.
    NationListResponse found = nation->GetNationByNationName("汉族");
    EXPECT_EQ(found.Id, 9);
    EXPECT_EQ(ToJson(found), Json::parse(R"({"id":9,"nation":"汉族"})"));
    // The name must match in full; a lookup that finds nothing gives a record with id 0.
    EXPECT_EQ(nation->GetNationByNationName("汉").Id, 0);
    EXPECT_EQ(nation->GetNationByNationId(4).Name, "汉族");

    auto educational = NewEducationalService(SharedDB());
    DictionaryBatchResult batch = educational->BatchCreateEducationl({SaveEducational{{0, "本科"}}, SaveEducational{{0, "硕士"}}});
    EXPECT_TRUE(batch.status.ok());
    EXPECT_EQ(batch.count, 2);
    EducationalListRequest req;
    req.Page = {1, 10};
    auto [rows, total] = educational->GetEducationalList(req, true);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(ToJson(rows), Json::parse(R"([{"id":1,"educational":"本科"},{"id":2,"educational":"硕士"}])"));

    // The table is empty, so there is no row 5 to update.
    Status missing = NewJobtitleService(SharedDB())->UpdateJobtitle(SaveJobtitle{{5, "x"}});
    EXPECT_TRUE(missing.IsNotFound());
    EXPECT_EQ(missing.message(), "record not found");
}

TEST_F(DictionaryServiceTest, AFailedBatchKeepsNone) {
    // Rejects one particular value inside the database, so the batch fails after its first row has
    // gone in.
    ASSERT_TRUE(SharedDB()
                    ->Exec("CREATE TRIGGER no_bad BEFORE INSERT ON trade_set WHEN new.trade = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'bad trade'); END")
                    .ok());
    auto trade = NewTradeService(SharedDB());
    DictionaryBatchResult r = trade->BatchCreateTrade({SaveTrade{{0, "电工"}}, SaveTrade{{0, "bad"}}, SaveTrade{{0, "焊工"}}});
    EXPECT_EQ(r.status.message(), "bad trade");
    // The count covers the row inserted before the failure, although the rollback leaves none in
    // the table.
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(count("trade_set"), 0);

    // The import's insert is the same batch: nothing is kept and the failure is reported.
    int problems = 0;
    DictionaryImportOutcome imported =
        trade->ImportNames({{2, "电工"}, {3, "bad"}}, [&](const DictionaryImportProblem&) { ++problems; });
    // The callback is not used for a failure raised by the database; that one arrives in the
    // status, with refused left false.
    EXPECT_EQ(problems, 0);
    EXPECT_FALSE(imported.refused);
    EXPECT_EQ(imported.status.message(), "bad trade");
    EXPECT_EQ(count("trade_set"), 0);
}

TEST_F(DictionaryServiceTest, OverlappingAddsOfOneNameStoreItOnce) {
    constexpr int kTasks = 8;
    std::vector<std::thread> tasks;
    std::atomic<int> duplicates{0}, failures{0};
    for (int i = 0; i < kTasks; ++i) {
        tasks.emplace_back([&] {
            // Each request makes its own service, as the route table does.
            auto svc = NewDictionaryService("marriage", SharedDB());
            DictionaryAddOutcome out = svc->CreateUnique("已婚");
            if (out.duplicate) ++duplicates;
            // A duplicate is an outcome of its own with an ok status, which is why seven
            // duplicates go with zero failures.
            if (!out.status.ok()) ++failures;
        });
    }
    for (auto& t : tasks) t.join();
    EXPECT_EQ(count("marriage_set"), 1);
    EXPECT_EQ(duplicates, kTasks - 1);
    EXPECT_EQ(failures, 0);

    // Two overlapping renames to one free name: one wins, the other is refused.
    auto svc = NewDictionaryService("marriage", SharedDB());
    // These two rows get ids 2 and 3, after the one row stored above; the renames below address
    // them by those ids.
    ASSERT_TRUE(svc->Create({0, "未婚"}).ok());
    ASSERT_TRUE(svc->Create({0, "离异"}).ok());
    std::atomic<int> renamed{0};
    // Adds 1 when the rename is not refused as a duplicate, so a total of 1 means a single winner.
    std::thread a([&] { renamed += NewDictionaryService("marriage", SharedDB())->UpdateUnique({2, "丧偶"}).duplicate ? 0 : 1; });
    std::thread b([&] { renamed += NewDictionaryService("marriage", SharedDB())->UpdateUnique({3, "丧偶"}).duplicate ? 0 : 1; });
    a.join();
    b.join();
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(SharedDB()->QueryInt("SELECT count(*) FROM marriage_set WHERE marriage = '丧偶'").value_or(0), 1);
}

TEST_F(DictionaryServiceTest, FactoryBindsTheHandleOfTheMoment) {
    // Names that match no segment give a null service, so callers have to test the result.
    EXPECT_EQ(entityServiceFactory("Nation"), nullptr);
    EXPECT_EQ(entityServiceFactory(""), nullptr);
    for (const auto& m : DictionaryMembers()) {
        auto svc = entityServiceFactory(m.segment);
        ASSERT_TRUE(svc && svc->dictionary()) << m.segment;
        EXPECT_EQ(svc->dictionary()->Member().segment, m.segment);
    }
    ASSERT_TRUE(entityServiceFactory("department")->department());

    // After the shared handle is replaced (as a restore does), new services use the new one.
    testing::TempFolder other;
    // Replaces the shared handle while the first database is still the current one; the factory
    // call below must pick up the new file.
    ASSERT_TRUE(InitDatabase(other.file("e.db")).ok());
    ASSERT_TRUE(entityServiceFactory("position")->dictionary()->Create({0, "科长"}).ok());
    EXPECT_EQ(count("position_set"), 1);
    // Lets go of the second file before its folder object goes out of scope. Back on the first
    // file the table is still empty, so the row went only to the second.
    SetSharedDB(nullptr);
    ASSERT_TRUE(InitDatabase(dir.file("d.db")).ok());
    EXPECT_EQ(count("position_set"), 0);
}

}  // namespace
}  // namespace corvex
