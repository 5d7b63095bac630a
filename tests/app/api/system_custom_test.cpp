// The /system/custom routes: column rows of the lists, caption changes, restores and moves.
#include <algorithm>

#include "app/model/system/fieldshow.h"
#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

class CustomRoutesTest : public testing::AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kClerk);  // the column routes ask for no permission
        add("baseinfo", "name", "姓名", "姓名", 1);                // 1
        add("baseinfo", "department", "部门", "部门", 2);          // 2
        add("baseinfo", "sex", "性别X", "性别", 3);                // 3
        add("contracts", "name", "合同姓名", "合同姓名", 1);       // 4
        add("contracts", "department", "部门Y", "所在部门", 2);    // 5
        add("leave", "leaveType", "类型改", "请假类型", 1);        // 6
        add("training", "department", "培训部门", "培训部门默认", 5);  // 7
    }
    void add(const std::string& list, const std::string& field, const std::string& caption, const std::string& old,
             int64_t index) {
        FieldshowSet f;
        f.TName = list;
        f.FieldName = field;
        f.FName = caption;
        f.OldName = old;
        f.IndexId = index;
        f.IsShow = true;
        f.FWidth = 120;
        f.Align = "center";
        f.IsModify = true;
        ASSERT_TRUE(db->Insert(f).ok());
    }
    FieldshowSet row(int64_t id) { return db->FindByKey<FieldshowSet>(id).value_or(FieldshowSet{}); }
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const auto& f : db->Find<FieldshowSet>(Query().Order("id")).value_or({})) out.push_back(f.FName);
        return out;
    }
    std::vector<int64_t> indexes() {
        std::vector<int64_t> out;
        for (const auto& f : db->Find<FieldshowSet>(Query().Order("id")).value_or({})) out.push_back(f.IndexId);
        return out;
    }
};

TEST_F(CustomRoutesTest, ListsAndDetails) {
    struct Case {
        const char* method;
        const char* path;
        Json body;
        std::vector<int64_t> ids;  // sorted
    };
    const Case cases[] = {
        {"GET", "/system/custom/list", {{"tName", "baseinfo"}}, {1, 2, 3}},
        {"DELETE", "/system/custom/list", {{"tName", "baseinfo"}}, {1, 2, 3}},
        {"GET", "/system/custom/listCustomNoPermission", {{"TNAME", "contracts"}}, {4, 5}},
        {"GET", "/system/custom/list", nullptr, {1, 2, 3, 4, 5, 6, 7}},
        {"GET", "/system/custom/list/extra", {{"tName", ""}}, {1, 2, 3, 4, 5, 6, 7}},
        {"GET", "/system/custom/list", {{"tName", "none"}}, {}},
    };
    for (const auto& c : cases) {
        Answer a = call(c.method, c.path, c.body);
        EXPECT_ANSWER(a, 200, "成功");
        ASSERT_TRUE(a["data"].is_array());
        std::vector<int64_t> ids, order;
        for (const auto& r : a["data"]) {
            ids.push_back(r["id"].get<int64_t>());
            order.push_back(r["indexId"].get<int64_t>());
            EXPECT_EQ(r["newName"], "");
        }
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << c.path;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.method << " " << c.path << " " << c.body.dump();
    }
    Answer one = call("GET", "/system/custom/list", {{"tName", "baseinfo"}});
    EXPECT_EQ(one["data"][2], (Json{{"id", 3}, {"tName", "baseinfo"}, {"fieldName", "sex"}, {"fName", "性别X"},
                                    {"isShow", true}, {"fWidth", 120}, {"indexId", 3}, {"align", "center"},
                                    {"isModify", true}, {"oldName", "性别"}, {"newName", ""}}));

    Answer five = call("PUT", "/system/custom/5", {{"id", 5}, {"newName", "不该改"}});
    EXPECT_ANSWER(five, 200, "成功");
    EXPECT_EQ(five["data"]["fName"], "部门Y");
    EXPECT_EQ(row(5).FName, "部门Y");
    for (const char* path : {"/system/custom/0", "/system/custom/-3", "/system/custom/99"}) {
        Answer zero = call("GET", path);
        EXPECT_ANSWER(zero, 200, "成功");
        EXPECT_EQ(zero["data"]["id"], 0) << path;
        EXPECT_EQ(zero["data"]["tName"], "");
        EXPECT_EQ(zero["data"]["isShow"], false);
    }
    for (const char* path : {"/system/custom/abc", "/system/custom/"}) EXPECT_ANSWER(call("GET", path), 500, "");
    EXPECT_ANSWER(call("POST", "/system/custom"), 500, "");
    EXPECT_ANSWER(call("GET", "/system/custom"), 500, "");
}

TEST_F(CustomRoutesTest, UpdateWritesDisplaySettingsAndSpreadsANewCaption) {
    // No fWidth in the body writes 0; fName, tName and oldName are never written.
    EXPECT_ANSWER(call("PUT", "/system/custom",
                       {{"id", 2}, {"fieldName", "department"}, {"newName", "科室"}, {"isShow", false},
                        {"align", "right"}, {"indexId", 9}, {"fName", "x"}, {"tName", "y"}, {"oldName", "z"}}),
                  200, "成功");
    FieldshowSet two = row(2);
    EXPECT_EQ(two.FName, "科室");
    EXPECT_FALSE(two.IsShow);
    EXPECT_EQ(two.Align, "right");
    EXPECT_EQ(two.FWidth, 0);
    EXPECT_EQ(two.IndexId, 9);
    EXPECT_EQ(two.TName, "baseinfo");
    EXPECT_EQ(two.OldName, "部门");
    EXPECT_EQ(captions(), (std::vector<std::string>{"姓名", "科室", "性别X", "合同姓名", "科室", "类型改", "科室"}));
    EXPECT_EQ(row(5).FWidth, 120);  // other rows only take the caption

    // An empty newName renames nothing; a newName without a field renames the row alone.
    EXPECT_ANSWER(call("PUT", "/system/custom", {{"id", 1}, {"fieldName", "name"}, {"newName", ""}, {"isShow", true}}),
                  200, "成功");
    EXPECT_EQ(row(1).FName, "姓名");
    EXPECT_ANSWER(call("PUT", "/system/custom", {{"id", 1}, {"newName", "名字"}}), 200, "成功");
    EXPECT_EQ(captions(), (std::vector<std::string>{"名字", "科室", "性别X", "合同姓名", "科室", "类型改", "科室"}));
    EXPECT_ANSWER(call("PUT", "/system/custom", {{"id", 404}, {"newName", "无"}}), 200, "成功");
    EXPECT_TRUE(operRows().empty());

    // A caption heads its lists' exports: one longer than a cell holds is refused.
    EXPECT_ANSWER(call("PUT", "/system/custom", {{"id", 1}, {"fieldName", "name"}, {"newName", std::string(40000, 'x')}}),
                  500, "列名不能超过32767个字符");
    EXPECT_EQ(captions(), (std::vector<std::string>{"名字", "科室", "性别X", "合同姓名", "科室", "类型改", "科室"}));
}

TEST_F(CustomRoutesTest, Restores) {
    // One field: that row's default goes to every row of the field, in every list.
    EXPECT_ANSWER(call("PUT", "/system/custom/resotreCustomField", {{"id", 7}}), 200, "成功");
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"姓名", "培训部门默认", "性别X", "合同姓名", "培训部门默认", "类型改", "培训部门默认"}));
    EXPECT_ANSWER(call("PUT", "/system/custom/resotreCustomField", {{"id", 99}}), 500, "record not found");

    // All: the personnel defaults, copied to the same fields elsewhere; other fields keep theirs.
    for (const std::string body : {R"({"id":0})", "{}", "", R"({"id":-2})"}) {
        ASSERT_TRUE(db->Exec("UPDATE fieldshow SET f_name = 'x' WHERE id IN (1, 3, 5, 7)").ok());
        EXPECT_ANSWER(callText("PUT", "/system/custom/resotreCustomField", body), 200, "成功");
        EXPECT_EQ(captions(), (std::vector<std::string>{"姓名", "部门", "性别", "姓名", "部门", "类型改", "部门"}))
            << body;
    }
}

TEST_F(CustomRoutesTest, MovesSwapNeighboursByOnePlace) {
    auto column = [](int64_t id, const char* list) { return Json{{"id", id}, {"tName", list}}; };
    EXPECT_ANSWER(call("PUT", "/system/custom/updateFieldIndex",
                       {{"upType", "up"}, {"currentColumn", column(3, "baseinfo")}, {"previousColumn", column(2, "baseinfo")}}),
                  200, "成功");
    EXPECT_EQ(indexes(), (std::vector<int64_t>{1, 3, 2, 1, 2, 1, 5}));
    EXPECT_ANSWER(call("PUT", "/system/custom/updateFieldIndex",
                       {{"upType", "down"}, {"currentColumn", column(3, "baseinfo")}, {"nextColumn", column(2, "baseinfo")}}),
                  200, "成功");
    EXPECT_EQ(indexes(), (std::vector<int64_t>{1, 2, 3, 1, 2, 1, 5}));
    // Stored values are not read: 5 moved up past 3 gives 4 and 4. A float id is cut.
    EXPECT_ANSWER(call("PUT", "/system/custom/updateFieldIndex",
                       {{"upType", "up"}, {"currentColumn", {{"id", 7.9}, {"tName", "training"}}},
                        {"previousColumn", column(3, "baseinfo")}}),
                  200, "成功");
    EXPECT_EQ(indexes(), (std::vector<int64_t>{1, 2, 4, 1, 2, 1, 4}));

    struct Case {
        std::string body;
        const char* msg;
    };
    const Case refused[] = {
        {"", "缺少 upType 参数"},
        {R"({"upType":1})", "缺少 upType 参数"},
        {R"({"upType":"UP","currentColumn":{"id":1,"tName":"baseinfo"},"previousColumn":{"id":2,"tName":"baseinfo"}})",
         "无效的 upType 值: UP"},
        {R"({"upType":"up","currentColumn":{"id":1,"tName":"baseinfo"}})",
         "参数格式错误：缺少 currentColumn 或 previousColumn"},
        {R"({"upType":"down","currentColumn":{"id":1,"tName":"baseinfo"},"previousColumn":{"id":2,"tName":"baseinfo"}})",
         "参数格式错误：缺少 currentColumn 或 nextColumn"},
        {R"({"upType":"up","currentColumn":{"id":"1","tName":"baseinfo"},"previousColumn":{"id":2,"tName":"baseinfo"}})",
         "列数据格式错误：缺少 id 或 tName"},
        // The first step is rolled back when the second column is malformed.
        {R"({"upType":"up","currentColumn":{"id":1,"tName":"baseinfo"},"previousColumn":{"id":2}})",
         "列数据格式错误：缺少 id 或 tName"},
    };
    for (const auto& c : refused) EXPECT_ANSWER(callText("PUT", "/system/custom/updateFieldIndex", c.body), 500, c.msg);
    EXPECT_EQ(indexes(), (std::vector<int64_t>{1, 2, 4, 1, 2, 1, 4}));
}

}  // namespace
}  // namespace corvex
