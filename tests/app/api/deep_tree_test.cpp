// Trees of any depth users make: a chain of 10,000 departments or menus is
// answered whole by every route that sends a tree, on a thread with a 1 MiB
// stack, from the database to the answer's text and back.
#include <gtest/gtest.h>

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

// How deep the chain of "children" goes, walked without recursion; at each
// level the node with children leads on.
size_t depthOf(const JsonMap* nodes) {
    size_t depth = 0;
    while (nodes && nodes->is_array() && !nodes->empty()) {
        ++depth;
        const JsonMap* next = nullptr;
        for (const auto& n : *nodes)
            if (n.contains("children") && n["children"].is_array() && !n["children"].empty()) next = &n["children"];
        nodes = next;
    }
    return depth;
}

TEST_F(DeepTreeTest, ChainsOfTenThousandUnderAOneMegabyteStack) {
    struct Case {
        std::string route;
        std::string key;  // where the tree stands in the answer
        size_t depth;
    };
    const Case cases[] = {
        {"/rsda/baseinfo/deptTree", "data", kDepth + 1},  // the root and the chain below it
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
            depth = depthOf(c.key == "data" ? &data : &data[c.key]);
        }));
        EXPECT_EQ(code, 200);
        EXPECT_EQ(depth, c.depth);
    }
}

}  // namespace
}  // namespace corvex
