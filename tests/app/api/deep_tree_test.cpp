// Trees of any depth users make: a chain of 10,000 departments or menus is
// answered whole by every route that sends a tree, on a thread with a 1 MiB
// stack, from the database to the answer's text and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/app/api/access_fixture.h"
#include "tests/support/small_stack.h"

namespace corvex {
namespace {

constexpr int kDepth = 10000;

class DeepTreeTest : public testing::AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kAdmin);
        ASSERT_TRUE(db->Transaction([&](Database& tx) -> Status {
                          auto run = [&](const std::string& sql, const SqlArgs& args) { return tx.Exec(sql, args).status(); };
                          if (Status st = run("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, order_num) "
                                              "VALUES (100, 0, '0', '部门列表', 0)", {});
                              !st)
                              return st;
                          for (int i = 1; i <= kDepth; ++i) {
                              if (Status st = run("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, "
                                                  "order_num) VALUES (?, ?, '', ?, 0)",
                                                  {100 + i, 99 + i, "部" + std::to_string(i)});
                                  !st)
                                  return st;
                              // Directories below directories, under menu 1 (系统管理).
                              if (Status st = run("INSERT INTO sys_menu (menu_id, menu_name, parent_id, order_num, path, "
                                                  "menu_type, status, visible) VALUES (?, ?, ?, 1, ?, 'M', '0', '0')",
                                                  {5000 + i, "目录" + std::to_string(i), i == 1 ? 1 : 4999 + i,
                                                   "p" + std::to_string(i)});
                                  !st)
                                  return st;
                              if (Status st = run("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (1, ?)", {5000 + i}); !st)
                                  return st;
                          }
                          return {};
                      })
                        .ok());
    }
};

// How many levels of "children" the deepest branch has, walked without recursion.
size_t depthOf(const JsonMap& nodes) {
    size_t deepest = 0;
    std::vector<std::pair<const JsonMap*, size_t>> pending{{&nodes, 1}};
    while (!pending.empty()) {
        auto [list, depth] = pending.back();
        pending.pop_back();
        if (!list->is_array() || list->empty()) continue;
        deepest = std::max(deepest, depth);
        for (const auto& n : *list)
            if (n.contains("children")) pending.push_back({&n["children"], depth + 1});
    }
    return deepest;
}

TEST_F(DeepTreeTest, ChainsOfTenThousandUnderAOneMegabyteStack) {
    struct Case {
        std::string route;
        std::string key;  // where the tree stands in the answer
        size_t depth;
    };
    const Case cases[] = {
        {"/rsda/baseinfo/deptTree", "data", kDepth + 1},  // the root and the chain below it
        {"/rsda/baseinfo/getTree", "data", kDepth + 2},   // its top, the department category, the chain below the root
        {"/system/menu/treeselect", "data", kDepth + 1},  // menu 1 and the chain below it
        {"/system/menu/roleMenuTreeselect/1", "menus", kDepth + 1},
        {"/getRouters", "data", kDepth + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        int code = 0;
        size_t depth = 0;
        ASSERT_TRUE(testing::RunWithStack(1 << 20, [&] {
            const std::string text = EncodeAnswer(Dispatch(*api, "GET", c.route, ""));
            // Read back into a map-based document: it takes no copies while it grows.
            JsonMap answer = JsonMap::parse(text, nullptr, false);
            code = answer.value("code", 0);
            const JsonMap& data = answer["data"];
            depth = depthOf(c.key == "data" ? data : data[c.key]);
        }));
        EXPECT_EQ(code, 200);
        EXPECT_EQ(depth, c.depth);
    }
}

}  // namespace
}  // namespace corvex
