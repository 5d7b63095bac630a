/*
 * Checks how a flat department list is nested into a tree, and what adding and renaming
 * departments guarantee in the database. The tree test works on rows in memory, while the fixture
 * tests run services on the shared handle over a SQLite file. They cover overlapping adds of one
 * name and a rename whose second write fails.
 */
#include "app/service/baseset/department_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// Makes a flat row with no children; nesting is left to DeptListToTree. Id 7 gets the label "d7".
DepartmentTreeResponse node(int64_t id, int64_t parent) {
    DepartmentTreeResponse n;
    n.Id = id;
    n.Label = "d" + std::to_string(id);
    n.ParentId = parent;
    return n;
}

// Ids of a nested tree as "id(children…)".
std::string shape(const std::vector<DepartmentTreeResponse>& level) {
    // Calls itself for nested levels and keeps sibling order, so row 3 with children 7 and 5 gives
    // "3(7 5)".
    std::string out;
    for (const auto& n : level) {
        if (!out.empty()) out += " ";
        out += std::to_string(n.Id);
        if (!n.Children.empty()) out += "(" + shape(n.Children) + ")";
    }
    return out;
}

TEST(DeptListToTree, NestsInListOrderAndLeavesOutWhatCannotBeReached) {
    const std::vector<DepartmentTreeResponse> flat = {
        node(100, 0), node(3, 100), node(1, 100), node(7, 3), node(5, 3),
        node(9, 42),             // parent missing
        node(11, 12), node(12, 11),  // a cycle of two
        node(13, 13),            // its own parent
        node(200, 0),            // a second top row
    };
    struct Case {
        int64_t parent;
        const char* shape;
    };
    // For parent 0 the top rows are 100 and 200. Row 3 comes before 1, and 7 before 5, because the
    // list has them so; ids are not sorted.
    const Case cases[] = {
        {0, "100(3(7 5) 1) 200"},
        {3, "7 5"},
        {1, ""},
        {42, "9"},
        {11, "12"},  // asked for from inside a cycle, it stops where it comes back
        {13, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(DepartmentService::DeptListToTree(flat, c.parent)), c.shape) << c.parent;
    auto leaf = DepartmentService::DeptListToTree(flat, 3);
    // A leaf still carries an empty children array, and the parent id is not written.
    EXPECT_EQ(ToJson(leaf), Json::parse(R"([{"id":7,"label":"d7","children":[]},{"id":5,"label":"d5","children":[]}])"));
    EXPECT_EQ(ToJson(DepartmentService::DeptListToTree({}, 0)), Json::array());
}

class DeptServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("d.db")).ok());
        // The top row that both fixture tests use as parent 100.
        ASSERT_TRUE(SharedDB()
                        ->Exec("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name) "
                               "VALUES (100, 0, '0', '部门列表')")
                        .ok());
    }
    void TearDown() override { SetSharedDB(nullptr); }
    testing::TempFolder dir;
};

TEST_F(DeptServiceTest, OverlappingAddsOfOneSiblingNameStoreItOnce) {
    constexpr int kTasks = 8;
    std::vector<std::thread> tasks;
    std::atomic<int> refused{0};
    for (int i = 0; i < kTasks; ++i) {
        tasks.emplace_back([&] {
            SaveDepartment req;
            req.ParentId = 100;
            req.DeptName = "综合科";
            // Every thread makes its own service, so the check for duplicates cannot depend on
            // state inside one service object.
            if (NewDepartmentService(SharedDB())->AddDept(req).refusal == DeptRefusal::Duplicate) ++refused;
        });
    }
    for (auto& t : tasks) t.join();
    // Of eight adds one is stored and seven are refused.
    EXPECT_EQ(refused, kTasks - 1);
    EXPECT_EQ(SharedDB()->QueryInt("SELECT count(*) FROM department_set WHERE dept_name = '综合科'").value_or(0), 1);
}

TEST_F(DeptServiceTest, ARenameRollsBackWithItsPathRewrite) {
    auto db = SharedDB();
    ASSERT_TRUE(db->Exec("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name) VALUES (101, 100, '0,100', '一组')").ok());
    ASSERT_TRUE(db->Exec("INSERT INTO baseinfo (bid, department) VALUES ('1', '一组')").ok());
    // Makes the update of the stored department text fail. RAISE(ABORT) undoes only its own
    // statement, so the department row keeps its old name only if a transaction covers both
    // writes.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER no_paths BEFORE UPDATE OF department ON baseinfo "
                         "BEGIN SELECT RAISE(ABORT, 'paths locked'); END")
                    .ok());
    SaveDepartment req;
    req.DeptId = 101;
    req.ParentId = 100;
    req.Ancestors = "0,100";
    req.DeptName = "二组";
    DeptWriteOutcome out = NewDepartmentService(db)->EditDept(req);
    EXPECT_EQ(out.status.message(), "paths locked");
    EXPECT_EQ(out.storedName, "一组");
    // Reads through a new service to check the stored row, not just the reported outcome.
    EXPECT_EQ(NewDepartmentService(db)->GetDeptByDeptId(101).DeptName, "一组");
}

}  // namespace
}  // namespace corvex
