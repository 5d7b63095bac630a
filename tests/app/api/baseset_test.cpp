// The /baseset routes and the department tree route, driven as the page drives
// them: through Dispatch on a temporary database with a logged-in user.
#include "app/api/baseset.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "app/api/dispatcher.h"
#include "app/model/system/sys_log.h"
#include "app/service/system/log_writer.h"
#include "common/utils/xlsx_reader.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"
#include "tests/support/statement_counter.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// The refusal messages expected below spell this number out, so a change here has to be made in
// those texts as well.
constexpr size_t kMaxCellCharsForTest = 32767;  // Excel's limit of one cell

// The part of an operation log row that the tests compare. The defaulted equality lets whole
// vectors be checked in one expectation, and the stream operator below makes GoogleTest print
// readable rows when they differ.
struct LogRow {
    std::string title;
    int64_t type = 0;
    std::string status;
    std::string oper;
    bool operator==(const LogRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LogRow& r) {
    return os << "{" << r.title << ", " << r.type << ", " << r.status << ", " << r.oper << "}";
}

// Orders by title and status so that rows written by separate tasks can be compared as a set. Both
// sides of a comparison have to go through it. Type and user are not part of the order, so rows
// differing only in those have no defined order.
std::vector<LogRow> sorted(std::vector<LogRow> rows) {
    std::sort(rows.begin(), rows.end(), [](const LogRow& a, const LogRow& b) {
        return std::tie(a.title, a.status) < std::tie(b.title, b.status);
    });
    return rows;
}

// The encoded length from libsodium includes a terminating zero. Three bytes give four characters
// and the zero, five in all, and the resize cuts the string back to four.
std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Returns an empty string when the text is not base64. A damaged export answer therefore shows up
// one step later, as a workbook that cannot be opened.
std::string unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return "";
    out.resize(len);
    return out;
}

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the routes on a temporary database with user hr logged in and a replaceable permission
// check. Tests change rows directly through exec and the fill helpers, send requests with call,
// and read the outcome back with column, ids, people and takeLogs.
class BasesetRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        db = SharedDB();
        auto u = std::make_shared<UserTokenResponse>();
        // The name of this user is what the operation log records, so the expected log rows in all
        // the tables below name hr.
        u->UserId = 2;
        u->UserName = "hr";
        SetCurrentUser(u);
        // The root of the department tree, stored with parent 0. Later inserts without an id
        // continue after it, so the first department added through the route becomes 101.
        exec("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, order_num) "
             "VALUES (100, 0, '0', '部门列表', 0)");
        api = NewAPI();
        // After the router: building it installs the access-control check.
        SetPermissionCheck([this](const std::string& perm) -> std::optional<Answer> {
            // Records every permission string asked for, so a test can check which one a route
            // uses. An empty optional lets the request pass; an answer stops it and is returned to
            // the caller.
            askedPerms.push_back(perm);
            if (permitted) return std::nullopt;
            return errorCode(403, "当前操作没有权限");
        });
    }
    // The permission check captures this fixture, so it has to be removed before the object goes
    // away. Pending log writes are awaited first, while the database is still shared.
    void TearDown() override {
        WaitForPendingLogWrites();
        SetPermissionCheck(nullptr);
        ClearCurrentUser();
        api.reset();
        db.reset();
        SetSharedDB(nullptr);
    }
    // A fresh database for the next case of a table.
    void restart() {
        // TearDown lets go of the router and both database handles before the file is removed.
        // SetUp is virtual, so in a derived fixture this call runs the derived version: the
        // department tree is rebuilt as well. The permitted flag and the recorded permission
        // strings are not reset.
        TearDown();
        std::filesystem::remove(dir.file("corvexarc.db"));
        SetUp();
    }

    Answer call(const std::string& method, const std::string& path, const std::string& body = "") {
        return Dispatch(*api, method, path, body);
    }
    // Needed because a string literal converts to std::string as well as to Json, which would make
    // the call ambiguous. With this overload, literals are sent as raw body text.
    Answer call(const std::string& method, const std::string& path, const char* body) {
        return call(method, path, std::string(body));
    }
    Answer call(const std::string& method, const std::string& path, const Json& body) {
        return call(method, path, body.dump());
    }
    // The assertion leaves this helper only. After a failed statement the calling test goes on,
    // and the printed SQL tells which statement it was.
    void exec(const std::string& sql, const SqlArgs& args = {}) {
        auto r = db->Exec(sql, args);
        ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
    }
    // One column of a table, ordered by its key.
    std::vector<std::string> column(const std::string& table, const std::string& col, const std::string& key = "id") {
        // Table and column names are joined into the text because SQL parameters can stand only
        // for values. Integers come back as decimal text, and anything that is neither text nor
        // integer, such as NULL, as an empty string. A NULL and an empty text therefore look the
        // same to the callers.
        std::vector<std::string> out;
        auto rows = db->QueryRows("SELECT " + col + " FROM " + table + " ORDER BY " + key);
        EXPECT_TRUE(rows.ok());
        if (rows)
            for (const auto& r : rows->values)
                out.push_back(std::holds_alternative<std::string>(r[0]) ? std::get<std::string>(r[0])
                              : std::holds_alternative<int64_t>(r[0]) ? std::to_string(std::get<int64_t>(r[0]))
                                                                      : "");
        return out;
    }
    std::vector<int64_t> ids(const std::string& table, const std::string& key = "id") {
        std::vector<int64_t> out;
        for (const auto& s : column(table, key, key)) out.push_back(std::stoll(s));
        return out;
    }
    // Replaces the whole table and numbers the names from 1 in list order: {"汉族", "壮族"} puts 壮族 at
    // id 2. Tests can name ids directly because of this.
    void fillDictionary(const std::string& table, const std::string& col, const std::vector<std::string>& names) {
        exec("DELETE FROM " + table);
        for (size_t i = 0; i < names.size(); ++i)
            exec("INSERT INTO " + table + " (id, " + col + ") VALUES (?, ?)", {static_cast<int64_t>(i + 1), names[i]});
    }
    // The log rows written so far; the table is emptied. Each row is written by
    // a task of its own, so rows of several calls come in no fixed order.
    std::vector<LogRow> takeLogs() {
        WaitForPendingLogWrites();
        std::vector<LogRow> out;
        auto rows = db->Find<SysOperLog>(Query().Order("oper_id ASC"));
        EXPECT_TRUE(rows.ok());
        if (rows)
            for (const auto& r : *rows) out.push_back({r.Title, r.BusinessType, r.Status, r.OperName});
        // Emptying the table means the next takeLogs sees only what was logged after this one.
        exec("DELETE FROM sys_oper_log");
        return out;
    }
    // Stores the ancestors exactly as passed and checks nothing, so tests can build orphans and
    // loops that the add route would not produce. The leader is L and the phone P in each row made
    // here.
    void addDept(int64_t id, int64_t parent, const std::string& ancestors, const std::string& name, int64_t order = 0) {
        exec("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, order_num, leader, phone) "
             "VALUES (?, ?, ?, ?, ?, 'L', 'P')",
             {id, parent, ancestors, name, order});
    }
    // A person whose one field holds value; update_by and update_time are fixed marks.
    void addPerson(const std::string& bid, const std::string& field, const std::string& value, bool resigned = false) {
        // The field name becomes part of the SQL and must be a column of baseinfo. Every other
        // personnel column is left unset, and people reads an unset one as an empty string. The
        // resigned flag goes into sflz.
        exec("INSERT INTO baseinfo (bid, name, " + field + ", sflz, update_by, update_time) "
             "VALUES (?, ?, ?, ?, 'clerk', '2020-01-02')",
             {bid, "p" + bid, value, resigned});
    }
    // Maps bid to the value of one column, which makes the comparison independent of row order.
    // The bid has to be stored as text: reading any other type here would throw.
    std::map<std::string, std::string> people(const std::string& field) {
        std::map<std::string, std::string> out;
        auto rows = db->QueryRows("SELECT bid, " + field + " FROM baseinfo");
        EXPECT_TRUE(rows.ok());
        if (rows)
            for (const auto& r : rows->values)
                out[std::get<std::string>(r[0])] =
                    std::holds_alternative<std::string>(r[1]) ? std::get<std::string>(r[1]) : "";
        return out;
    }
    // Every person still carries the marks addPerson gave them.
    void expectStampsUntouched() {
        // A cascade that stamped the records it changes would alter update_by or update_time, and
        // the count would no longer be 0.
        auto rows = db->QueryRows("SELECT count(*) FROM baseinfo WHERE update_by != 'clerk' OR update_time != '2020-01-02'");
        ASSERT_TRUE(rows.ok());
        EXPECT_EQ(std::get<int64_t>(rows->values[0][0]), 0);
    }

    testing::TempFolder dir;
    DB db;
    std::shared_ptr<API> api;
    // Read by the permission check at each request, so a test can switch between refusing and
    // allowing without building the router again.
    bool permitted = true;
    std::vector<std::string> askedPerms;
};

// ---- route table ---------------------------------------------------------------

TEST_F(BasesetRoutesTest, RouteTablePrecedenceAndFallbacks) {
    fillDictionary("nation_set", "nation", {"汉族", "壮族"});
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        int code;
        const char* msg;
        std::optional<Json> data;  // expected "data"; none means the answer has only code and msg
        bool listing = false;      // answers rows and total
    };
    const Case cases[] = {
        {"GET", "/baseset", "", 500, ""},
        {"GET", "/baseset/", "", 500, ": "},
        {"GET", "/baseset/Nation/list", "", 500, ": Nation"},
        {"GET", "/baseset/foo", "", 500, ": foo"},
        {"GET", "/baseset/nation", R"({"nation":"汉"})", 200, "成功"},
        {"GET", "/baseset/nation/0", "", 200, "成功"},
        {"GET", "/baseset/nation/abc", "", 200, "成功"},
        {"GET", "/baseset/jobtitle/listJobTitleNoPermission", "", 200, "成功"},
        {"GET", "/baseset/nation/2", "", 200, "成功", Json{{"id", 2}, {"nation", "壮族"}}},
        {"GET", "/baseset/nation/+2/ignored", "", 200, "成功", Json{{"id", 2}, {"nation", "壮族"}}},
        {"GET", "/baseset/nation/99999", "", 200, "成功", Json{{"id", 0}, {"nation", ""}}},
        {"GET", "/baseset/department/100", "", 200, "成功",
         Json{{"deptId", 100}, {"parentId", 0}, {"ancestors", "0"}, {"deptName", "部门列表"}, {"orderNum", 0},
              {"leader", ""}, {"phone", ""}}},
        {"GET", "/baseset/nation/list", R"({"pageNum":1,"pageSize":10})", 200, "成功", std::nullopt, true},
        {"POST", "/baseset/department/list/exclude/12", "", 200, "成功", std::nullopt, true},
        {"GET", "/baseset/department/listDepartmentNoPermission", "", 200, "成功", std::nullopt, true},
        {"DELETE", "/baseset/nation", "", 500, "删除参数不能为空"},
        {"DELETE", "/baseset/nation", "0", 500, "删除参数不能为空"},
        {"DELETE", "/baseset/nation", "[]", 500, "删除参数不能为空"},
        {"DELETE", "/baseset/nation", "{not json", 500, "删除参数不能为空"},
        {"DELETE", "/baseset/nation/0,-4", "", 500, "删除参数不能为空"},
        {"DELETE", "/baseset/nation/clean", "[1]", 500, "该实体不支持清除操作"},
        {"GET", "/baseset/department/export", "", 200, "成功"},
        {"POST", "/baseset/department/importData", "{}", 500, "上传文件不能为空"},
    };
    // Three shapes of answer are told apart: an exact data value, a listing with rows and total,
    // or nothing besides code and msg. The last branch counts the keys, so an answer that gained
    // an unexpected key would fail there.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        Answer a = call(c.method, c.path, c.body);
        EXPECT_EQ(AnswerCode(a), c.code);
        EXPECT_EQ(AnswerMsg(a), c.msg);
        if (c.data) {
            EXPECT_EQ(a["data"], *c.data);
        } else if (c.listing) {
            EXPECT_TRUE(a.count("rows") && a.count("total"));
        } else {
            EXPECT_EQ(a.size(), 2u);
        }
    }
    // None of the requests in the table may change the dictionary or write an operation log row,
    // and that includes the refused deletes and the refused clean.
    EXPECT_EQ(column("nation_set", "nation"), (std::vector<std::string>{"汉族", "壮族"}));
    EXPECT_TRUE(takeLogs().empty());
}

// Ids in the path win over the body: /3 with [5] deletes 3. The body counts only if the path
// yields no usable id, as with /x,y and [4], which deletes 4. Words, zero and negative numbers are
// dropped, so 3,x,0,5 deletes 3 and 5.
TEST_F(BasesetRoutesTest, DeleteRoutesPickTheirIds) {
    const std::vector<std::string> names = {"n1", "n2", "n3", "n4", "n5", "n6", "n7"};
    struct Case {
        const char* path;
        const char* body;
        std::vector<int64_t> remaining;
        const char* title;
    };
    // The log title names what was found, in the order asked for. [2,2] names n2 twice although
    // one row goes, and an id without a row, such as 99, adds no name while the request still
    // succeeds.
    const Case cases[] = {
        {"/baseset/nation/3,x,0,5", "", {1, 2, 4, 6, 7}, "删除民族类型[n3], [n5]"},
        {"/baseset/nation/1,x, 2", "", {3, 4, 5, 6, 7}, "删除民族类型[n1], [n2]"},
        {"/baseset/nation/x,y", "[4]", {1, 2, 3, 5, 6, 7}, "删除民族类型[n4]"},
        {"/baseset/nation", "7", {1, 2, 3, 4, 5, 6}, "删除民族类型[n7]"},
        {"/baseset/nation", "[2,2]", {1, 3, 4, 5, 6, 7}, "删除民族类型[n2], [n2]"},
        {"/baseset/nation", R"([0,-1,"x"])", {1, 2, 3, 4, 5, 6, 7}, "删除民族类型"},
        {"/baseset/nation/6/7", "", {1, 2, 3, 4, 5, 7}, "删除民族类型[n6]"},
        {"/baseset/nation/3", "[5]", {1, 2, 4, 5, 6, 7}, "删除民族类型[n3]"},
        {"/baseset/nation/99", "", {1, 2, 3, 4, 5, 6, 7}, "删除民族类型"},
        {"/baseset/nation/99,98", "", {1, 2, 3, 4, 5, 6, 7}, "删除民族类型"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        // Refilling before each case brings the ids back to 1 to 7, so the remaining lists do not
        // depend on earlier cases.
        fillDictionary("nation_set", "nation", names);
        Answer a = call("DELETE", c.path, c.body);
        EXPECT_EQ(AnswerCode(a), 200);
        EXPECT_EQ(AnswerMsg(a), "成功");
        EXPECT_EQ(ids("nation_set"), c.remaining);
        EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{c.title, 3, "0", "hr"}}));
    }
}

// ---- listing -----------------------------------------------------------------

TEST_F(BasesetRoutesTest, DictionaryListPagingAndSelections) {
    // With 25 items, page 3 of size 10 holds 21 to 25. A missing or zero page size gives no rows
    // but still the full total, and page 0 counts as page 1.
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i) names.push_back("item" + std::to_string(i));
    fillDictionary("political_set", "political", names);
    auto range = [](int from, int to) {
        std::vector<int64_t> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    };
    // Selected ids come back in table order, without regard to paging: " 3,1,x" gives 1 and 3 with
    // a total of 2. A selection without a usable id is ignored and lists all rows. With "all" the
    // page applies, and the total is that of the page, 10 and not 25.
    struct Case {
        Json body;
        std::vector<int64_t> rows;
        int64_t total;
    };
    // The filter item2 matches item2 and item20 to item25, seven rows. Combined with the selection
    // 21,2,9 it leaves 2 and 21, because item9 does not match the filter.
    const Case cases[] = {
        {{{"pageNum", 3}, {"pageSize", 10}}, range(21, 25), 25},
        {{{"pageNum", 1}, {"pageSize", 0}}, {}, 25},
        {{{"pageNum", 1}}, {}, 25},
        {{{"pageNum", 0}, {"pageSize", 5}}, range(1, 5), 25},
        {{{"PAGENUM", 2}, {"pagesize", 2}}, range(3, 4), 25},
        {{{"pageNum", 1}, {"pageSize", 10}, {"selections", " 3,1,x"}}, {1, 3}, 2},
        {{{"pageNum", 1}, {"pageSize", 10}, {"selections", "x"}}, range(1, 25), 25},
        {{{"pageNum", 2}, {"pageSize", 10}, {"selections", "all"}}, range(11, 20), 10},
        {{{"pageNum", 1}, {"pageSize", 10}, {"political", "item2"}}, {2, 20, 21, 22, 23, 24, 25}, 7},
        {{{"pageNum", 1}, {"pageSize", 3}, {"political", "item2"}, {"selections", "21,2,9"}}, {2, 21}, 2},
        {{{"pageNum", 1}, {"pageSize", 100}, {"political", "nothing"}}, {}, 0},
        {{{"pageNum", "x"}, {"pageSize", 3}}, range(1, 3), 25},  // a wrong-typed key alone is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        // Both routes must give the same rows and total for each body; they differ in the last
        // path segment only.
        for (const char* route : {"list", "listPoliticalNoPermission"}) {
            Answer a = call("GET", std::string("/baseset/political/") + route, c.body);
            EXPECT_EQ(AnswerCode(a), 200);
            std::vector<int64_t> got;
            for (const auto& r : a["rows"]) got.push_back(r["id"].get<int64_t>());
            EXPECT_EQ(got, c.rows) << route;
            EXPECT_EQ(a["total"], c.total) << route;
        }
    }
    // The whole row is compared, so a listing that carried an additional field would fail. An
    // empty table must answer an empty array, not null.
    Answer first = call("GET", "/baseset/political/list", Json{{"pageNum", 1}, {"pageSize", 1}});
    EXPECT_EQ(first["rows"], Json::parse(R"([{"id":1,"political":"item1"}])"));
    Answer empty = call("GET", "/baseset/trade/list", Json{{"pageNum", 1}, {"pageSize", 10}});
    EXPECT_EQ(empty["rows"], Json::array());
    EXPECT_EQ(empty["total"], 0);
}

// The filter text is used as a pattern inside the name. A lower-case a finds Abc because SQLite's
// LIKE ignores the case of ASCII letters. The signs % and _ act as wildcards and match all five
// names, where a literal search for % would find a%b alone.
TEST_F(BasesetRoutesTest, DictionaryFilterIsSqliteLike) {
    fillDictionary("marriage_set", "marriage", {"Abc", "xyz", "a%b", "已婚", "未婚"});
    struct Case {
        const char* filter;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a", {"Abc", "a%b"}},
        {"%", {"Abc", "xyz", "a%b", "已婚", "未婚"}},
        {"_", {"Abc", "xyz", "a%b", "已婚", "未婚"}},
        {"婚", {"已婚", "未婚"}},
        {"已", {"已婚"}},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/baseset/marriage/list", Json{{"pageNum", 1}, {"pageSize", 10}, {"marriage", c.filter}});
        std::vector<std::string> got;
        for (const auto& r : a["rows"]) got.push_back(r["marriage"].get<std::string>());
        EXPECT_EQ(got, c.names) << c.filter;
    }
}

// A search puts the root in front even if its name does not match, and once only if it does. That
// is why 无此部门 still answers 100. Other ancestors of a match are left out: searching 组 gives 103
// and 104 without their parent 101.
TEST_F(BasesetRoutesTest, DepartmentListPutsTheRootFirstOnASearch) {
    addDept(101, 100, "0,100", "行政部", 2);
    addDept(102, 100, "0,100", "财务部", 1);
    addDept(103, 101, "0,100,101", "行政一组", 1);
    addDept(104, 101, "0,100,101", "行政二组", 1);
    struct Case {
        const char* filter;
        std::vector<int64_t> ids;
    };
    const Case cases[] = {
        {"", {100, 102, 103, 104, 101}},  // order_num, then dept_id
        {"组", {100, 103, 104}},           // the first-level parent is not added
        {"部门", {100}},                    // the root matches itself once
        {"无此部门", {100}},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/baseset/department/list", Json{{"deptName", c.filter}});
        std::vector<int64_t> got;
        for (const auto& r : a["rows"]) got.push_back(r["deptId"].get<int64_t>());
        EXPECT_EQ(got, c.ids) << c.filter;
        // The total counts the root that the search adds, so it equals the number of rows.
        EXPECT_EQ(a["total"], static_cast<int64_t>(c.ids.size())) << c.filter;
    }
    Answer one = call("GET", "/baseset/department/list", Json{{"DEPTNAME", "财务"}});
    // The match is the second row because the root takes the first. Leader and phone are absent
    // from the listed row although addDept stored L and P for it.
    EXPECT_EQ(one["rows"][1], Json::parse(R"({"deptId":102,"parentId":100,"ancestors":"0,100","deptName":"财务部","orderNum":1})"));
}

// Only what can be reached from the root appears. Department 105 names the missing parent 999 and
// 106 names itself as its parent, so both are left out, and the loop does not keep the request
// from ending. Siblings are ordered by order_num and then by id: 102, 104, 101. The malformed body
// has no effect.
TEST_F(BasesetRoutesTest, DeptTreeRouteNestsFromTheRoot) {
    addDept(101, 100, "0,100", "乙", 2);
    addDept(102, 100, "0,100", "甲", 1);
    addDept(103, 101, "0,100,101", "乙一", 0);
    addDept(104, 100, "0,100", "丙", 1);  // same order as 甲: by id
    addDept(105, 999, "0,999", "孤儿", 0);
    addDept(106, 106, "0,106", "自环", 0);
    Answer a = call("GET", "/rsda/baseinfo/deptTree", "{ignored");
    EXPECT_EQ(AnswerCode(a), 200);
    EXPECT_EQ(AnswerMsg(a), "成功");
    EXPECT_EQ(a["data"], Json::parse(R"([{"id":100,"label":"部门列表","children":[
        {"id":102,"label":"甲","children":[]},
        {"id":104,"label":"丙","children":[]},
        {"id":101,"label":"乙","children":[{"id":103,"label":"乙一","children":[]}]}]}])"));

}

// ---- adding ----------------------------------------------------------------------

TEST_F(BasesetRoutesTest, DictionaryAddsRefuseTakenNames) {
    // Ten dictionaries share one behaviour and differ in their texts. The message for 民族类型 is
    // worded unlike the others, so each row spells out the full text in place of building it from
    // the name.
    struct Case {
        const char* segment;
        const char* dupMsg;  // for the name "甲"
        const char* title;
    };
    const Case cases[] = {
        {"nation", "新增民族类型甲失败，该类型已经存在！", "新增民族类型[甲]"},
        {"marriage", "新增婚姻状况甲失败，该名称已经存在！", "新增婚姻状况[甲]"},
        {"political", "新增政治面貌甲失败，该名称已经存在！", "新增政治面貌[甲]"},
        {"educational", "新增文化程度甲失败，该名称已经存在！", "新增文化程度[甲]"},
        {"major", "新增所学专业甲失败，该名称已经存在！", "新增所学专业[甲]"},
        {"professional", "新增职称级别甲失败，该名称已经存在！", "新增职称级别[甲]"},
        {"position", "新增职务类型甲失败，该名称已经存在！", "新增职务类型[甲]"},
        {"trade", "新增工种甲失败，该名称已经存在！", "新增工种[甲]"},
        {"jobtitle", "新增岗位名称甲失败，该名称已经存在！", "新增岗位名称[甲]"},
        {"resignation", "新增离职原因甲失败，该名称已经存在！", "新增离职原因[甲]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        const std::string seg = c.segment;
        std::string member = seg;
        // Makes the second path segment by raising the first letter, as in nation to addNation.
        // The arithmetic holds for a lower-case ASCII first letter, which each segment in the
        // table has.
        member[0] = static_cast<char>(member[0] - 'a' + 'A');
        const std::string addPath = "/baseset/" + seg + "/add" + member;

        // The id 77 sent here must not be used: the ids read back further down are 1 to 4.
        Answer added = call("POST", addPath, Json{{seg, "甲"}, {"id", 77}});
        EXPECT_EQ(added, (Answer{{"code", 200}, {"msg", "成功"}}));
        // A GET on the add path adds as well, so this repeat is refused for the taken name and not
        // for the method.
        Answer again = call("GET", addPath, Json{{seg, "甲"}});
        EXPECT_EQ(AnswerCode(again), 500);
        EXPECT_EQ(AnswerMsg(again), c.dupMsg);
        // A blank or a letter case makes another name; POST without a second segment adds too.
        EXPECT_EQ(AnswerCode(call("POST", "/baseset/" + seg, Json{{seg, "甲 "}})), 200);
        EXPECT_EQ(AnswerCode(call("POST", addPath, Json{{seg, "a"}})), 200);
        EXPECT_EQ(AnswerCode(call("POST", addPath, Json{{seg, "A"}})), 200);
        EXPECT_EQ(column(seg + "_set", seg), (std::vector<std::string>{"甲", "甲 ", "a", "A"}));
        EXPECT_EQ(ids(seg + "_set"), (std::vector<int64_t>{1, 2, 3, 4}));
        auto logs = takeLogs();
        // Four adds succeeded, counting the name with the trailing blank and both letter cases,
        // and each wrote one row. The count below then finds the row of 甲 itself exactly once.
        EXPECT_EQ(logs.size(), 4u);  // the refusal writes none
        EXPECT_EQ(std::count(logs.begin(), logs.end(), LogRow{c.title, 1, "0", "hr"}), 1);
    }
    // An empty body adds an empty name once.
    EXPECT_EQ(AnswerCode(call("POST", "/baseset/trade/addTrade", "")), 200);
    // A body that cannot be parsed is taken as an empty name. The call before it stored the empty
    // name already, so this one is refused as a duplicate.
    EXPECT_EQ(AnswerMsg(call("POST", "/baseset/trade/addTrade", "{bad json")), "新增工种失败，该名称已经存在！");
}

// The stored ancestors are those of the parent followed by the parent's id: below 101, whose
// ancestors are 0,100, the new row gets 0,100,101. Values for ancestors or deptId in the body are
// ignored. A parent that does not exist gives ",0". Names clash only among siblings, so 一组 may
// stand under 101 and again under 100.
TEST_F(BasesetRoutesTest, DepartmentAddsComputeAncestorsAndRefuseSiblingNames) {
    struct Case {
        Json body;
        int code;
        const char* msg;
        const char* ancestors;  // of the new row, when added
    };
    const Case cases[] = {
        {{{"parentId", 100}, {"deptName", "一部"}, {"ancestors", "junk"}, {"deptId", 100}}, 200, "成功", "0,100"},
        {{{"parentId", 101}, {"deptName", "一组"}, {"orderNum", 3}, {"leader", "张"}, {"phone", "1"}}, 200, "成功", "0,100,101"},
        {{{"parentId", 100}, {"deptName", "一组"}}, 200, "成功", "0,100"},
        {{{"parentId", 101}, {"deptName", "一组"}}, 500, "新增部门一组失败，该部门名称已存在！", nullptr},
        {{{"parentId", 555}, {"deptName", "无父"}}, 200, "成功", ",0"},
    };
    std::vector<LogRow> expectedLogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto before = ids("department_set", "dept_id");
        Answer a = call("POST", "/baseset/department", c.body);
        EXPECT_EQ(AnswerCode(a), c.code);
        EXPECT_EQ(AnswerMsg(a), c.msg);
        auto after = ids("department_set", "dept_id");
        // A set ancestors text marks a case that must add a row. The ids are read in ascending
        // order and new ids grow, so the last one belongs to the added department.
        if (c.ancestors) {
            ASSERT_EQ(after.size(), before.size() + 1);
            int64_t id = after.back();
            auto rows = db->QueryRows("SELECT ancestors, parent_id FROM department_set WHERE dept_id = ?", {id});
            EXPECT_EQ(std::get<std::string>(rows->values[0][0]), c.ancestors);
            expectedLogs.push_back({"新增部门[" + c.body["deptName"].get<std::string>() + "]", 1, "0", "hr"});
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // Log rows are collected over all the cases, and their writers finish in no fixed order, so
    // both lists are sorted before the comparison.
    EXPECT_EQ(sorted(takeLogs()), sorted(expectedLogs));
    // Department 102 is the second add of the table: the first took 101, the id after the root. It
    // is the one sent with an order number, a leader and a phone.
    auto row = db->QueryRows("SELECT order_num, leader, phone FROM department_set WHERE dept_id = 102");
    EXPECT_EQ(std::get<int64_t>(row->values[0][0]), 3);
    EXPECT_EQ(std::get<std::string>(row->values[0][1]), "张");
    // POST with an id in the path adds from the body.
    EXPECT_EQ(AnswerCode(call("POST", "/baseset/department/5", Json{{"parentId", 100}, {"deptName", "二部"}})), 200);
    EXPECT_EQ(column("department_set", "dept_name", "dept_id").back(), "二部");
}

// ---- editing and rename cascades --------------------------------------------------

TEST_F(BasesetRoutesTest, DictionaryRenamesFollowIntoPersonnelRecords) {
    // The nine personnel columns; a resignation reason follows into none.
    const char* cascading[] = {"nation", "marriage", "political", "educational", "major",
                               "professional", "position", "trade", "jobtitle"};
    // The display name is the one in the log title of an edit. It can differ from the one an add
    // logs: the trade dictionary logs 工种 on an add and 工种类型 on an edit.
    struct Case {
        const char* segment;
        const char* display;
    };
    const Case cases[] = {
        {"nation", "民族类型"},   {"marriage", "婚姻状况"},     {"political", "政治面貌"}, {"educational", "文化程度"},
        {"major", "所学专业"},    {"professional", "职称级别"}, {"position", "职务类型"},  {"trade", "工种类型"},
        {"jobtitle", "岗位名称"}, {"resignation", "离职原因"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        const std::string seg = c.segment;
        exec("DELETE FROM baseinfo");
        fillDictionary(seg + "_set", seg, {"旧值", "其他"});
        // Every personnel column holds the old name, so a cascade into the wrong one would show.
        for (const char* field : cascading) {
            // Four people for each of the nine columns, 36 in all: one current, one resigned, one
            // whose value has a trailing blank, and one whose value only begins with the old name.
            // A rename has to reach the first two and leave the others, so it compares whole
            // values and includes resigned people.
            addPerson(std::string(field) + "-in", field, "旧值");
            addPerson(std::string(field) + "-out", field, "旧值", true);
            addPerson(std::string(field) + "-blank", field, "旧值 ");
            addPerson(std::string(field) + "-longer", field, "旧值X");
        }
        Answer a = call("PUT", "/baseset/" + seg, Json{{"id", 1}, {seg, "新值"}});
        EXPECT_EQ(a, (Answer{{"code", 200}, {"msg", "成功"}}));
        EXPECT_EQ(column(seg + "_set", seg), (std::vector<std::string>{"新值", "其他"}));
        for (const char* field : cascading) {
            auto values = people(field);
            const bool follows = seg == field;
            // Works out what each person must hold in this column. For the column nation,
            // nation-blank and nation-longer keep their own texts, a person made for another
            // column such as marriage-in has nothing here, and nation-in and nation-out hold the
            // new name only if nation is the dictionary being renamed.
            for (const auto& [bid, value] : values) {
                std::string expected = "旧值";
                if (bid == std::string(field) + "-blank") expected = "旧值 ";
                else if (bid == std::string(field) + "-longer") expected = "旧值X";
                else if (bid.rfind(std::string(field) + "-", 0) != 0) expected = "";
                else if (follows) expected = "新值";
                EXPECT_EQ(value, expected) << field << " of " << bid;
            }
        }
        expectStampsUntouched();
        EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"修改" + std::string(c.display) + "[旧值]为[新值]", 2, "0", "hr"}}));
    }
}

// Unlike a refused add, a refused rename leaves a log row, with status 1. Renaming an entry to the
// name it already has succeeds. An unknown id is logged with an empty old name.
TEST_F(BasesetRoutesTest, DictionaryEditRefusalsAndFailures) {
    fillDictionary("nation_set", "nation", {"汉族", "", "回族", "满族", "苗族", "瑶族"});
    fillDictionary("marriage_set", "marriage", {"已婚", "未婚"});
    // This person's nation is empty, like dictionary entry 2. If renaming that entry cascaded, it
    // would fill in the nation of a person who has none.
    addPerson("1", "nation", "");
    addPerson("2", "nation", "汉族");
    struct Case {
        const char* method;
        const char* path;
        Json body;
        int code;
        const char* msg;
        std::vector<LogRow> logs;
    };
    const Case cases[] = {
        {"PUT", "/baseset/nation", {{"id", 1}, {"nation", "汉族"}}, 200, "成功", {{"修改民族类型[汉族]为[汉族]", 2, "0", "hr"}}},
        {"PUT", "/baseset/marriage", {{"id", 1}, {"marriage", "未婚"}}, 500, "修改婚姻状况未婚失败，该名称已存在！",
         {{"修改婚姻状况[已婚]为[未婚]", 2, "1", "hr"}}},
        {"PUT", "/baseset/nation", {{"id", 3}, {"nation", "满族"}}, 500, "修改民族类型满族失败，该类型名称已存在！",
         {{"修改民族类型[回族]为[满族]", 2, "1", "hr"}}},
        // The empty old name renames the entry and no personnel record.
        {"PUT", "/baseset/nation", {{"id", 2}, {"nation", "空名"}}, 200, "成功", {{"修改民族类型[]为[空名]", 2, "0", "hr"}}},
        {"PUT", "/baseset/nation", {{"id", 42}, {"nation", "新"}}, 500, "record not found", {{"修改民族类型[]为[新]", 2, "1", "hr"}}},
        // The path's id is not used: the body's decides.
        {"PUT", "/baseset/nation/5", {{"id", 6}, {"nation", "瑶"}}, 200, "成功", {{"修改民族类型[瑶族]为[瑶]", 2, "0", "hr"}}},
    };
    // The cases run on one database without a refill, so each sees the edits before it. The final
    // lists add up the three effects: entry 2 becomes 空名, entry 6 becomes 瑶, and 汉族 is written
    // over itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        Answer a = call(c.method, c.path, c.body);
        EXPECT_EQ(AnswerCode(a), c.code);
        EXPECT_EQ(AnswerMsg(a), c.msg);
        EXPECT_EQ(takeLogs(), c.logs);
    }
    EXPECT_EQ(column("nation_set", "nation"), (std::vector<std::string>{"汉族", "空名", "回族", "满族", "苗族", "瑶"}));
    EXPECT_EQ(column("marriage_set", "marriage"), (std::vector<std::string>{"已婚", "未婚"}));
    EXPECT_EQ(people("nation"), (std::map<std::string, std::string>{{"1", ""}, {"2", "汉族"}}));
}

// Adds a department tree and people whose department is stored as a path of names joined by
// slashes. The root's name is not part of these paths: 甲班 below 一组 is written 一组/甲班.
class BasesetDeptTreeTest : public BasesetRoutesTest {
protected:
    // 100 部门列表
    //   101 一组 ── 103 甲班
    //   102 十一组
    //   104 二部 ── 105 一组
    //   106 一_组
    // 107 孤儿 (parent 999, outside the tree)
    void SetUp() override {
        BasesetRoutesTest::SetUp();
        addDept(101, 100, "0,100", "一组", 1);
        addDept(102, 100, "0,100", "十一组", 2);
        addDept(103, 101, "0,100,101", "甲班", 1);
        addDept(104, 100, "0,100", "二部", 3);
        addDept(105, 104, "0,100,104", "一组", 1);
        addDept(106, 100, "0,100", "一_组", 4);
        addDept(107, 999, "0,999", "孤儿", 1);
        // Person b is the only resigned one. The rename of 101 expects b's path to change, so
        // resigned people take part in the rewrite.
        for (const auto& [bid, path] : paths) addPerson(bid, "department", path, bid == "b");
    }
    // The paths include near misses for the names in the tree. 十一组 ends with 一组 and 一组X begins
    // with it, but neither is that segment. 一x组 would match 一_组 if the underscore were read as a
    // LIKE wildcard. A rewrite that matched loosely would change c, e or f. The value 孤儿 belongs
    // to a department outside the tree.
    const std::map<std::string, std::string> paths = {
        {"a", "一组"},      {"b", "一组/甲班"}, {"c", "十一组"}, {"d", "二部/一组"}, {"e", "一组X"},
        {"f", "一x组"},     {"g", "一_组"},    {"h", "孤儿"},   {"i", "部门列表"},  {"j", ""},
        {"k", "二部"},      {"l", "一组/甲班/x"},
    };
    // Gives a copy of the starting paths with the named people changed, so a test lists only the
    // differences and still compares everybody.
    std::map<std::string, std::string> with(std::map<std::string, std::string> changes) {
        auto out = paths;
        for (auto& [k, v] : changes) out[k] = v;
        return out;
    }
    // Takes the ancestors from the stored row, so a test changes just the name or the parent. An
    // id without a row gives empty ancestors. The query runs when the body is built: tables of
    // cases are filled from the tree as SetUp left it, which restart reproduces.
    Json editBody(int64_t id, const std::string& name, int64_t parent) {
        auto rows = db->QueryRows("SELECT ancestors, order_num FROM department_set WHERE dept_id = ?", {id});
        std::string ancestors = rows && !rows->values.empty() ? std::get<std::string>(rows->values[0][0]) : "";
        return {{"deptId", id}, {"parentId", parent}, {"ancestors", ancestors}, {"deptName", name},
                {"orderNum", 1},  {"leader", "L"},     {"phone", "P"}};
    }
};

// A rename changes one segment at one place in the tree. Renaming 101 to 三组 turns 一组/甲班 into 三组/甲班
// but leaves 二部/一组, which belongs to 105. Renaming 105 does the reverse. Deeper parts of a path
// stay as they are, even 甲班/x, whose last part is no department.
TEST_F(BasesetDeptTreeTest, RenamesRewriteTheSegmentInPersonnelPaths) {
    struct Case {
        int64_t id;
        int64_t parent;
        const char* name;
        std::map<std::string, std::string> changes;
        const char* oldName;
    };
    // The new name %部 has to be stored literally, and the old name 一_组 has to match literally. The
    // last three cases change nobody: the root is in no path, 107 has no chain up to the root, and
    // 102 keeps its name.
    const Case cases[] = {
        {101, 100, "三组", {{"a", "三组"}, {"b", "三组/甲班"}, {"l", "三组/甲班/x"}}, "一组"},
        {103, 101, "乙班", {{"b", "一组/乙班"}, {"l", "一组/乙班/x"}}, "甲班"},
        {105, 104, "五组", {{"d", "二部/五组"}}, "一组"},
        {104, 100, "%部", {{"d", "%部/一组"}, {"k", "%部"}}, "二部"},
        {106, 100, "六组", {{"g", "六组"}}, "一_组"},
        {100, 0, "全部", {}, "部门列表"},  // the root's name is in no path
        {107, 999, "新孤儿", {}, "孤儿"},  // no chain to the root, no path
        {102, 100, "十一组", {}, "十一组"},  // unchanged name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects the original tree, and an earlier rename would change the paths that
        // the next one is compared with.
        restart();
        Answer a = call("PUT", "/baseset/department", editBody(c.id, c.name, c.parent));
        EXPECT_EQ(a, (Answer{{"code", 200}, {"msg", "成功"}}));
        EXPECT_EQ(people("department"), with(c.changes));
        expectStampsUntouched();
        EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"修改部门[" + std::string(c.oldName) + "]为[" + c.name + "]", 2, "0", "hr"}}));
    }
}

// Two refusals come without a log row: moving a department that has children, and choosing itself
// as parent. A name taken among the siblings of the target parent is logged with status 1; 102
// cannot become 一组 below 104 because 105 has that name there.
TEST_F(BasesetDeptTreeTest, EditRefusalsAndMoves) {
    struct Case {
        Json body;
        int code;
        const char* msg;
        std::vector<LogRow> logs;
        const char* ancestorsAfter;  // of the edited row
    };
    // A move computes the ancestors anew from the target: 102 below 103 gets 0,100,101,103. A
    // target that does not exist, 999, gives ",0". The refused edits keep the stored value 0,100.
    const Case cases[] = {
        {editBody(101, "一组", 102), 500, "存在子级部门，无法直接修改其所属部门！", {}, "0,100"},
        {editBody(102, "十一组", 102), 500, "上级部门不能选择自己！", {}, "0,100"},
        {editBody(102, "一组", 100), 500, "修改部门：一组 失败，该部门名称已存在！", {{"修改部门[十一组]为[一组]", 2, "1", "hr"}}, "0,100"},
        {editBody(102, "一组", 104), 500, "修改部门：一组 失败，该部门名称已存在！", {{"修改部门[十一组]为[一组]", 2, "1", "hr"}}, "0,100"},
        {editBody(103, "甲班", 100), 200, "成功", {{"修改部门[甲班]为[甲班]", 2, "0", "hr"}}, "0,100"},
        {editBody(102, "十一组", 103), 200, "成功", {{"修改部门[十一组]为[十一组]", 2, "0", "hr"}}, "0,100,101,103"},
        {editBody(106, "一_组", 999), 200, "成功", {{"修改部门[一_组]为[一_组]", 2, "0", "hr"}}, ",0"},
        {editBody(105, "甲班", 104), 200, "成功", {{"修改部门[一组]为[甲班]", 2, "0", "hr"}}, "0,100,104"},
        {editBody(55, "新", 100), 500, "record not found", {{"修改部门[]为[新]", 2, "1", "hr"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        restart();
        Answer a = call("PUT", "/baseset/department", c.body);
        EXPECT_EQ(AnswerCode(a), c.code);
        EXPECT_EQ(AnswerMsg(a), c.msg);
        EXPECT_EQ(takeLogs(), c.logs);
        // Id 55 has no row, so there are no ancestors to read back; the null entry skips the
        // query, whose first row would not exist.
        if (c.ancestorsAfter) {
            auto rows = db->QueryRows("SELECT ancestors, parent_id FROM department_set WHERE dept_id = ?",
                                      {c.body["deptId"].get<int64_t>()});
            EXPECT_EQ(std::get<std::string>(rows->values[0][0]), c.ancestorsAfter);
        }
        // A move rewrites no path; only the rename of 105 changes one.
        auto expected = c.body["deptId"] == 105 && c.code == 200 ? with({{"d", "二部/甲班"}}) : paths;
        EXPECT_EQ(people("department"), expected);
    }
    // An edit of the leader alone writes all six columns as given.
    Json leader = editBody(104, "二部", 100);
    // The parent stays 100, so the ancestors are not computed anew: the empty text sent here is
    // stored as it is. The id 7 in the path is ignored, and the body's 104 names the row that is
    // written.
    leader["leader"] = "王";
    leader["phone"] = "";
    leader["orderNum"] = 9;
    leader["ancestors"] = "";
    EXPECT_EQ(AnswerCode(call("PUT", "/baseset/department/7", leader)), 200);
    auto row = db->QueryRows("SELECT leader, phone, order_num, ancestors FROM department_set WHERE dept_id = 104");
    EXPECT_EQ(row->values[0], (std::vector<SqlValue>{std::string("王"), std::string(""), int64_t(9), std::string("")}));
    EXPECT_EQ(people("department"), paths);
}

// ---- deleting and clearing ----------------------------------------------------------

TEST_F(BasesetDeptTreeTest, DeletesRefuseParentsAndTheRoot) {
    // The steps run in order on one database and build on each other: 101 can go only after the
    // step that deletes 103. Moving or removing a step changes what the later ones may delete.
    struct Step {
        const char* path;
        const char* body;
        int code;
        const char* msg;
        std::vector<int64_t> gone;  // deleted by this step
        const char* title;          // nullptr: no log row
    };
    const std::vector<Step> steps = {
        {"/baseset/department/101,103", "", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
        {"/baseset/department/101", "", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
        {"/baseset/department/100", "", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
        {"/baseset/department", "[0]", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
        {"/baseset/department/103,101", "", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
        {"/baseset/department/103", "", 200, "成功", {103}, "删除部门[甲班]"},
        {"/baseset/department/101,x", "", 200, "成功", {101}, "删除部门[一组]"},
        {"/baseset/department/555", "", 200, "成功", {}, "删除部门"},
        {"/baseset/department/105,107", "", 200, "成功", {105, 107}, "删除部门[一组], [孤儿]"},
        {"/baseset/department/104", "", 200, "成功", {104}, "删除部门[二部]"},
        {"/baseset/department/106", "[1]", 200, "成功", {106}, "删除部门[一_组]"},
        // Only 102 is left below the root.
        {"/baseset/department/102,100", "", 500, "准备删除的部门还存在下级部门，暂时不允许删除！", {}, nullptr},
    };
    // Follows the expected table through the steps. Each step removes its own ids, so a refused
    // step must leave the table exactly as the one before it did.
    std::vector<int64_t> remaining = {100, 101, 102, 103, 104, 105, 106, 107};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.path) + " " + s.body);
        Answer a = call("DELETE", s.path, s.body);
        EXPECT_EQ(AnswerCode(a), s.code);
        EXPECT_EQ(AnswerMsg(a), s.msg);
        for (int64_t id : s.gone) std::erase(remaining, id);
        EXPECT_EQ(ids("department_set", "dept_id"), remaining);
        auto logs = takeLogs();
        if (s.title) EXPECT_EQ(logs, (std::vector<LogRow>{{s.title, 3, "0", "hr"}}));
        else EXPECT_TRUE(logs.empty());
    }
    // A childless root is refused too, alone or in a list, before anything is deleted.
    for (const char* path : {"/baseset/department/100,102", "/baseset/department/102,100"}) {
        // Puts 102 back with parent 0, which leaves the root without children. The refusal then
        // comes from the rule about the root itself and not from the one about children. 102 must
        // survive in either order of the list.
        exec("DELETE FROM department_set WHERE dept_id = 102");
        addDept(102, 0, "0", "顶层", 5);
        Answer a = call("DELETE", path);
        EXPECT_EQ(AnswerMsg(a), "【部门列表】为系统默认，不能被删除！") << path;
        EXPECT_EQ(ids("department_set", "dept_id"), (std::vector<int64_t>{100, 102})) << path;
    }
    Answer single = call("DELETE", "/baseset/department/100");
    EXPECT_EQ(AnswerCode(single), 500);
    EXPECT_EQ(AnswerMsg(single), "【部门列表】为系统默认，不能被删除！");
    EXPECT_TRUE(takeLogs().empty());
    // Deleting departments does not touch personnel records: people keep the path of a department
    // that is gone.
    EXPECT_EQ(people("department"), paths);
}

// The ids are deleted one after another without undoing earlier ones. 102 and 107 are gone, 106
// fails with the trigger's text as the message, and 105 is not reached. The single log row has
// status 1 and names all four, including the one that was not tried.
TEST_F(BasesetDeptTreeTest, AFailedDeleteKeepsTheOnesBeforeIt) {
    exec("CREATE TRIGGER refuse_106 BEFORE DELETE ON department_set WHEN old.dept_id = 106 "
         "BEGIN SELECT RAISE(ABORT, 'locked department'); END");
    Answer a = call("DELETE", "/baseset/department/102,107,106,105");
    EXPECT_EQ(AnswerCode(a), 500);
    EXPECT_EQ(AnswerMsg(a), "locked department");
    EXPECT_EQ(ids("department_set", "dept_id"), (std::vector<int64_t>{100, 101, 103, 104, 105, 106}));
    EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"删除部门[十一组], [孤儿], [一_组], [一组]", 3, "1", "hr"}}));

    Answer one = call("DELETE", "/baseset/department/106");
    EXPECT_EQ(AnswerMsg(one), "locked department");
    EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"删除部门[一_组]", 3, "1", "hr"}}));
}

// The clean asks for a permission of its own, and a refusal leaves all eight rows, the root and
// the seven of the tree. When allowed, it removes everything but 100 and leaves the paths in the
// personnel records as they were.
TEST_F(BasesetDeptTreeTest, CleanNeedsItsPermissionAndKeepsTheRoot) {
    permitted = false;
    Answer refused = call("DELETE", "/baseset/department/clean", "[1]");
    EXPECT_EQ(refused, (Answer{{"code", 403}, {"msg", "当前操作没有权限"}}));
    EXPECT_EQ(askedPerms, (std::vector<std::string>{"baseset:department:clean"}));
    EXPECT_EQ(ids("department_set", "dept_id").size(), 8u);

    permitted = true;
    // A clean with nothing left to remove still succeeds and is logged again, which is why two
    // equal rows are expected after the loop.
    for (int round = 0; round < 2; ++round) {  // the second clean finds only the root
        Answer a = call("DELETE", "/baseset/department/clean/extra");
        EXPECT_EQ(a, (Answer{{"code", 200}, {"msg", "成功"}}));
        EXPECT_EQ(ids("department_set", "dept_id"), (std::vector<int64_t>{100}));
    }
    EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"清除所有的部门名称", 7, "0", "hr"}, {"清除所有的部门名称", 7, "0", "hr"}}));
    EXPECT_EQ(people("department"), paths);

    ClearCurrentUser();
    EXPECT_EQ(AnswerMsg(call("DELETE", "/baseset/department/clean")), "用户未登录");
}

TEST_F(BasesetRoutesTest, DictionaryDeletesKeepPersonnelTexts) {
    fillDictionary("major_set", "major", {"计算机", "数学"});
    addPerson("1", "major", "计算机");
    Answer a = call("DELETE", "/baseset/major/1");
    EXPECT_EQ(a, (Answer{{"code", 200}, {"msg", "成功"}}));
    EXPECT_EQ(column("major_set", "major"), (std::vector<std::string>{"数学"}));
    EXPECT_EQ(people("major"), (std::map<std::string, std::string>{{"1", "计算机"}}));
    EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"删除所学专业[计算机]", 3, "0", "hr"}}));

    // Fixed ids follow the surviving entry 2, so the failed delete can be checked against 2, 5 and
    // 6. The trigger refuses any row of the table, so the first of the two deletes already fails;
    // the log row still names both.
    exec("INSERT INTO major_set (id, major) VALUES (5, '物理'), (6, '化学')");
    exec("CREATE TRIGGER refuse_major BEFORE DELETE ON major_set BEGIN SELECT RAISE(ABORT, 'kept'); END");
    Answer failed = call("DELETE", "/baseset/major/5,6");
    EXPECT_EQ(AnswerMsg(failed), "kept");
    EXPECT_EQ(ids("major_set"), (std::vector<int64_t>{2, 5, 6}));
    EXPECT_EQ(takeLogs(), (std::vector<LogRow>{{"删除所学专业[物理], [化学]", 3, "1", "hr"}}));
}

// A text longer than a cell holds would make every later export fail: it is
// refused where it enters, at add and edit alike, and nothing is stored.
TEST_F(BasesetRoutesTest, TextsLongerThanACellAreRefusedWhereTheyEnter) {
    fillDictionary("nation_set", "nation", {"汉族"});
    // A text of 32767 characters is the longest accepted. The astral text below has 32766 letters
    // and one character that takes two UTF-16 units, 32768 in total, so it is one too long.
    // Counted by whole characters it would be 32767 and pass.
    const std::string fits(kMaxCellCharsForTest, 'x');
    const std::string tooLong(40000, 'x');
    const std::string tenMegabytes(10 << 20, 'y');
    // Characters beyond the basic plane count twice, as a spreadsheet counts them.
    const std::string astral = std::string(kMaxCellCharsForTest - 1, 'x') + "\xF0\x9F\x98\x80";
    struct Case {
        std::string what, method, path;
        Json body;
        std::string msg;
    };
    // Add and edit are both covered, for dictionaries and departments. The message names the field
    // that is too long: the last case has a fitting department name and is refused for its leader.
    const std::vector<Case> cases = {
        {"add", "POST", "/baseset/nation/addNation", {{"nation", tooLong}}, "民族类型不能超过32767个字符"},
        {"add, ten megabytes", "POST", "/baseset/nation/addNation", {{"nation", tenMegabytes}}, "民族类型不能超过32767个字符"},
        {"add, astral", "POST", "/baseset/nation/addNation", {{"nation", astral}}, "民族类型不能超过32767个字符"},
        {"edit", "PUT", "/baseset/nation", {{"id", 1}, {"nation", tooLong}}, "民族类型不能超过32767个字符"},
        {"department add", "POST", "/baseset/department", {{"parentId", 100}, {"deptName", tooLong}},
         "部门名称不能超过32767个字符"},
        {"department edit", "PUT", "/baseset/department",
         {{"deptId", 100}, {"parentId", 0}, {"deptName", "部门列表"}, {"leader", tooLong}}, "负责人不能超过32767个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = call(c.method, c.path, c.body);
        EXPECT_EQ(AnswerCode(a), 500);
        EXPECT_EQ(AnswerMsg(a), c.msg);
    }
    // Both tables must look as they did before the refusals. The root was inserted without a
    // leader, which column reads as an empty string.
    EXPECT_EQ(column("nation_set", "nation"), (std::vector<std::string>{"汉族"}));
    EXPECT_EQ(column("department_set", "dept_name", "dept_id"), (std::vector<std::string>{"部门列表"}));
    EXPECT_EQ(column("department_set", "leader", "dept_id"), (std::vector<std::string>{""}));
    EXPECT_TRUE(takeLogs().empty());

    // The longest text a cell holds enters, and the export still works.
    EXPECT_EQ(AnswerCode(call("POST", "/baseset/nation/addNation", {{"nation", fits}})), 200);
    Answer exported = call("GET", "/baseset/nation/export", Json{{"selections", "all"}});
    EXPECT_EQ(AnswerMsg(exported), "操作成功");
    takeLogs();
}

// ---- export ------------------------------------------------------------------------

class DictionaryExchangeTest : public BasesetRoutesTest {
protected:
    void SetUp() override {
        BasesetRoutesTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        // An optional keeps an unset TMPDIR apart from one set to an empty text, so TearDown can
        // bring back either state.
        oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
        std::filesystem::create_directories(work.file("tmp"));
        ::setenv("TMPDIR", work.file("tmp").c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp) ::setenv("TMPDIR", oldTmp->c_str(), 1);
        else ::unsetenv("TMPDIR");
        BasesetRoutesTest::TearDown();
    }
    // Files in work itself do not count, only those in its tmp folder, so saveWorkbook does not
    // disturb this check.
    bool tmpIsEmpty() { return std::filesystem::is_empty(work.file("tmp")); }
    // The workbook of an export answer, saved for the readers.
    std::string saveWorkbook(const Answer& a, const std::string& name) {
        std::string path = work.file(name);
        xlsxtest::WriteBytes(path, unbase64(a.at("data").get<std::string>()));
        return path;
    }
    testing::TempFolder work;
    std::optional<std::string> oldTmp;
};

TEST_F(DictionaryExchangeTest, ExportSelectsRowsAndWritesOneTextColumn) {
    // Two of the names look like numbers. A cell written as a number would read back as 7 or 1000,
    // so the comparison with 007 and 1e3 shows that they were stored as text.
    fillDictionary("nation_set", "nation", {"汉族", "007", "壮族", "回族", "苗族", "1e3"});
    struct Case {
        const char* method;
        Json body;
        std::vector<std::string> names;
    };
    // Page 2 of size 2 exports the third and fourth name. A selection goes past the paging, but
    // not past the filter: of 4 and 2 only 回族 remains, since 007 does not contain 族. A selection
    // matching no row, or an empty body, gives a sheet with the header alone. The method makes no
    // difference.
    const Case cases[] = {
        {"GET", {{"selections", "all"}, {"pageNum", 1}, {"pageSize", 2}}, {"汉族", "007", "壮族", "回族", "苗族", "1e3"}},
        {"GET", {{"pageNum", 2}, {"pageSize", 2}}, {"壮族", "回族"}},
        {"POST", {{"selections", "3, x ,5"}, {"pageNum", 1}, {"pageSize", 1}}, {"壮族", "苗族"}},
        {"PUT", {{"selections", "x"}}, {"汉族", "007", "壮族", "回族", "苗族", "1e3"}},
        {"DELETE", {{"selections", "99"}}, {}},
        {"GET", {{"nation", "族"}, {"selections", "all"}}, {"汉族", "壮族", "回族", "苗族"}},
        {"GET", {{"nation", "族"}, {"selections", "4,2"}}, {"回族"}},
        // Only the exact key "selections" exports everything; otherwise "all" is the current page.
        {"GET", {{"Selections", "all"}, {"pageNum", 1}, {"pageSize", 2}}, {"汉族", "007"}},
        {"GET", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        Answer a = call(c.method, "/baseset/nation/export", c.body);
        ASSERT_EQ(AnswerCode(a), 200);
        EXPECT_EQ(AnswerMsg(a), "操作成功");
        auto book = XlsxReader::Open(saveWorkbook(a, "nation.xlsx"));
        ASSERT_TRUE(book.ok()) << book.message();
        // The header row is expected in every workbook, even if no name follows it.
        XlsxRows expected = {{"民族类型"}};
        for (const auto& n : c.names) expected.push_back({n});
        EXPECT_EQ(book->SheetNames(), (std::vector<std::string>{"Sheet1"}));
        EXPECT_EQ(*book->Rows(), expected);
        EXPECT_TRUE(tmpIsEmpty());
    }
    EXPECT_TRUE(takeLogs().empty());

    // Text cells in the one column, 20 wide (the major dictionary 30), striped rows.
    auto looks = [&](const std::string& segment) {
        Answer a = call("GET", "/baseset/" + segment + "/export", Json{{"selections", "all"}});
        // Runs the inspection script of the test fixtures in Python and parses the JSON it prints.
        // If the script fails, the expectation above reports it and an empty value is returned, so
        // the checks on cells then fail as well.
        auto out = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", saveWorkbook(a, segment + ".xlsx")});
        EXPECT_TRUE(out.ok());
        return out ? Json::parse(*out) : Json();
    };
    Json nation = looks("nation");
    EXPECT_EQ(nation["max_col"], 1);
    // The file stores the width plus the cell padding of the default font.
    auto width = [](const Json& x) { return x["cols"]["A"].get<double>(); };
    EXPECT_GE(width(nation), 20);
    EXPECT_LT(width(nation), 21);
    EXPECT_EQ(nation["cells"]["A1"]["fill"], "#E7E7ED");
    // Row 1 is the header, so the first name is in A2, 007 in A3 and the sixth name, 1e3, in A7.
    // All three must be text cells.
    for (const char* cell : {"A2", "A3", "A7"}) EXPECT_EQ(nation["cells"][cell]["type"], "s") << cell;
    EXPECT_EQ(nation["cells"]["A3"]["value"], "007");
    // The stripes alternate from the first data row: white in row 2, grey in row 3, white again in
    // row 4. The header has a fill of its own.
    EXPECT_EQ(nation["cells"]["A2"]["fill"], "#FFFFFF");
    EXPECT_EQ(nation["cells"]["A3"]["fill"], "#F2F2F2");
    EXPECT_EQ(nation["cells"]["A4"]["fill"], "#FFFFFF");
    fillDictionary("major_set", "major", {"数学"});
    Json major = looks("major");
    EXPECT_GE(width(major), 30);
    EXPECT_LT(width(major), 31);
    EXPECT_EQ(major["cells"]["A1"]["value"], "所学专业");
}

// ---- import ------------------------------------------------------------------------

// Workbooks as a spreadsheet program leaves them, written by openpyxl.
const char* const kMakeWorkbooks = R"PY(
import sys, openpyxl
from openpyxl.styles import PatternFill
out = sys.argv[1]
def book(name, rows, sheets=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, values in enumerate(rows, start=1):
        for c, v in enumerate(values, start=1):
            if v is not None:
                ws.cell(row=r, column=c, value=v)
    return wb, ws
wb, ws = book("ok", [["\u3000民族类型 "], [" 壮族 "], [123]]); wb.save(out + "/ok.xlsx")
wb, ws = book("header_only", [["民族类型"]]); wb.save(out + "/header_only.xlsx")
wb, ws = book("errors", [["民族类型"], [None], ["汉族"], ["苗族"]]); wb.save(out + "/errors.xlsx")
wb, ws = book("twins", [["民族类型"], ["瑶族"], [" 瑶族 "]]); wb.save(out + "/twins.xlsx")
wb, ws = book("repeats", [["民族类型"], ["回族"], ["苗族"], [None], ["回族"], ["汉族"], ["回族"], ["汉族"], ["回族族"]])
wb.save(out + "/repeats.xlsx")
wb, ws = book("b_only", [["民族类型"], ["土家族"], [None, "x"], ["白族"]]); wb.save(out + "/b_only.xlsx")
wb, ws = book("trailing", [["民族类型"], ["傣族"]])
ws.cell(row=8, column=1).fill = PatternFill("solid", fgColor="FFFF00")
wb.save(out + "/trailing.xlsx")
wb, ws = book("second", [[None, "民族类型"]])
other = wb.create_sheet("第二页"); other["A1"] = "民族类型"; other["A2"] = "黎族"
wb.save(out + "/second_sheet.xlsx")
wb, ws = book("empty_header", [[None], ["已婚"]]); wb.save(out + "/empty_header.xlsx")
wb, ws = book("mismatch", [["民族"], ["汉族"]]); wb.save(out + "/mismatch.xlsx")
)PY";

// An import stores all names or none, and reports bad rows together in one message. The table runs
// each workbook against fresh dictionaries and checks the answer, the stored names, the log row
// and the absence of leftover files.
TEST_F(DictionaryExchangeTest, ImportIsAllOrNothingWithNumberedErrors) {
    // The script receives the output folder as its first argument and needs openpyxl. Its failure
    // stops the test here, before the cases would read files that do not exist.
    auto made = xlsxtest::RunPython({"-c", kMakeWorkbooks, work.path()});
    ASSERT_TRUE(made.ok()) << made.message();
    xlsxtest::WriteBytes(work.file("old.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not a zip", 17));

    struct Case {
        const char* segment;
        const char* file;
        int code;
        std::string msg;
        std::vector<std::string> added;  // names stored by the import
        std::string title;               // "" for no log row
    };
    // The first number counts the errors, the second is the sheet row, where the header is row 1.
    // In this workbook row 2 is blank and row 3 repeats the stored 汉族. The valid 苗族 in row 4 must
    // not be stored either.
    const std::string errors =
        "导入失败，共 2 条数据错误，错误如下：<br/>1、错误：第 2 行的 民族类型 列数据为空！<br/>2、错误：第 3 行的民族类型 汉族 已存在";
    // In repeats.xlsx, rows 4 to 8 are wrong, five errors. A name already stored is reported as
    // such even if it also repeats in the file, as 汉族 does in row 8. A repeat points to its first
    // row, so rows 5 and 7 both name row 2. 回族族 in row 9 is another name and no error.
    const Case cases[] = {
        {"nation", "ok.xlsx", 200, "成功导入2条数据", {"壮族", "123"}, "批量导入民族类型，成功导入2条数据"},
        {"nation", "header_only.xlsx", 500, "导入的Excel数据不能为空！请检查。", {},
         "批量导入民族类型，失败：导入的Excel数据不能为空！请检查。"},
        {"nation", "errors.xlsx", 500, errors, {}, "批量导入民族类型，失败：导入失败，共 2 条数据错误"},
        // One name twice in the file: the later row is refused, as the add would refuse it.
        {"nation", "twins.xlsx", 500, "导入失败，共 1 条数据错误，错误如下：<br/>1、错误：第 3 行的民族类型 瑶族 与第 2 行重复！",
         {}, "批量导入民族类型，失败：导入失败，共 1 条数据错误"},
        {"nation", "repeats.xlsx", 500,
         "导入失败，共 5 条数据错误，错误如下：<br/>1、错误：第 4 行的 民族类型 列数据为空！<br/>"
         "2、错误：第 5 行的民族类型 回族 与第 2 行重复！<br/>3、错误：第 6 行的民族类型 汉族 已存在<br/>"
         "4、错误：第 7 行的民族类型 回族 与第 2 行重复！<br/>5、错误：第 8 行的民族类型 汉族 已存在",
         {}, "批量导入民族类型，失败：导入失败，共 5 条数据错误"},
        {"nation", "b_only.xlsx", 500,
         "导入失败，共 1 条数据错误，错误如下：<br/>1、错误：第 3 行的 民族类型 列数据为空！", {},
         "批量导入民族类型，失败：导入失败，共 1 条数据错误"},
        {"nation", "trailing.xlsx", 200, "成功导入1条数据", {"傣族"}, "批量导入民族类型，成功导入1条数据"},
        {"nation", "second_sheet.xlsx", 500, "读取的Excel表头为空！请检查。", {},
         "批量导入民族类型，失败：读取的Excel表头为空！请检查。"},
        {"marriage", "empty_header.xlsx", 500, "读取的Excel表头为空！请检查。", {},
         "批量导入婚姻状况，失败：读取的Excel表头为空！请检查。"},
        {"nation", "mismatch.xlsx", 500,
         "Excel表头不正确，期望第一列的表头名称为 民族类型，而实际为 民族，请修改成期望的名称。", {},
         "批量导入民族类型，失败：Excel表头不正确，期望第一列的表头名称为 民族类型，而实际为 民族，请修改成期望的名称。"},
        {"marriage", "ok.xlsx", 500,
         "Excel表头不正确，期望第一列的表头名称为 婚姻状况，而实际为 民族类型，请修改成期望的名称。", {},
         "批量导入婚姻状况，失败：Excel表头不正确，期望第一列的表头名称为 婚姻状况，而实际为 民族类型，请修改成期望的名称。"},
        {"nation", "old.xls", 500, "", {}, ""},  // the reader's text follows the prefix
        {"department", "ok.xlsx", 200, "成功", {}, ""},
    };
    // Names are trimmed before they are stored, wide blanks in the header included, and the number
    // 123 becomes a text. A cell filled only in column B still leaves column A blank and is an
    // error, while a merely coloured row after the last name is not counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.segment) + " " + c.file);
        const std::string seg = c.segment;
        fillDictionary("nation_set", "nation", {"汉族"});
        fillDictionary("marriage_set", "marriage", {"未婚"});
        // For the department segment the nation table is watched instead. That import answers
        // success but reads nothing from the workbook, so no nation may appear there.
        auto before = column(seg == "department" ? "nation_set" : seg + "_set", seg == "department" ? "nation" : seg);
        // The file name in the request starts with steps to parent folders. It must not decide
        // where the work file goes: the checks below find no file of that name in the application
        // folder and no leftover in the temporary one.
        Answer a = call("POST", "/baseset/" + seg + "/importData",
                        Json{{"fileName", std::string("../../") + c.file}, {"fileData", base64(readFile(work.file(c.file)))}});
        EXPECT_EQ(AnswerCode(a), c.code);
        // An empty message in the table stands for the case where only the prefix is fixed, since
        // the rest of the text comes from the workbook reader.
        if (c.msg.empty()) EXPECT_EQ(AnswerMsg(a).rfind("打开Excel文件失败: ", 0), 0u) << AnswerMsg(a);
        else EXPECT_EQ(AnswerMsg(a), c.msg);
        auto after = column(seg == "department" ? "nation_set" : seg + "_set", seg == "department" ? "nation" : seg);
        auto expected = before;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(after, expected);
        auto logs = takeLogs();
        // The logged title gives the number of errors but not the list that the answer shows, so
        // the log text stays short for a sheet with many bad rows.
        if (c.title.empty()) EXPECT_TRUE(logs.empty());
        else EXPECT_EQ(logs, (std::vector<LogRow>{{c.title, 5, c.code == 200 ? "0" : "1", "hr"}}));
        EXPECT_TRUE(tmpIsEmpty());
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string(c.file))));
    }
}

// A workbook whose column A holds these texts from row 1 on (see InlineRows).
std::string columnWorkbook(const std::string& path, const std::vector<std::string>& cells) {
    // Puts each text into a row of its own with a single cell, so cells[0] is the header and
    // cells[1] is sheet row 2. The file is read back and returned as base64, ready for the
    // fileData field.
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : cells) rows.push_back({c});
    EXPECT_TRUE(xlsxtest::WriteRowsWorkbook(path, rows).ok());
    return base64(readFile(path));
}

// The duplicate check reads the table once, not once per row: an import's
// time grows with its rows, not with rows × table.
TEST_F(DictionaryExchangeTest, ImportChecksNamesWithOneReadOfTheTable) {
    // Imports 5 and then 400 new names against the same 300 stored ones and compares how often the
    // table was read. One query for each imported row would make the second number far larger than
    // the first.
    std::vector<std::string> stored;
    for (int i = 0; i < 300; ++i) stored.push_back("已有" + std::to_string(i));
    std::vector<int> reads;
    for (int rows : {5, 400}) {
        // The refill runs in one transaction because SQLite would otherwise commit each of the 300
        // inserts separately, which is much slower.
        ASSERT_TRUE(db->Transaction([&](Database&) {
                          fillDictionary("nation_set", "nation", stored);
                          return Status();
                      })
                        .ok());
        std::vector<std::string> cells{"民族类型"};
        for (int i = 0; i < rows; ++i) cells.push_back("新" + std::to_string(i));
        const std::string data = columnWorkbook(work.file("many.xlsx"), cells);
        // Created after the refill, so the count covers the import alone.
        testing::TableReadCounter counter(*db, "nation_set");
        EXPECT_EQ(AnswerMsg(call("POST", "/baseset/nation/importData", Json{{"fileData", data}})),
                  "成功导入" + std::to_string(rows) + "条数据");
        reads.push_back(counter.reads());
    }
    // Equal counts show that the number of reads does not depend on the number of rows. The limit
    // of 1 also rules out a fixed but larger number of passes.
    EXPECT_EQ(reads[0], reads[1]);
    EXPECT_LE(reads[1], 1);
    takeLogs();
}

// What the reader refuses is answered as the import's file error, and a
// sheet of many bad rows answers a short list of them.
TEST_F(DictionaryExchangeTest, ImportAnswersReaderRefusalsAndFewErrors) {
    fillDictionary("nation_set", "nation", {"汉族"});
    std::vector<std::string> gaps{"民族类型"};
    // The list becomes a header and 300 empty texts, sheet rows 2 to 301. 满族 in row 302 makes them
    // gaps inside the data; without a later name they would be trailing rows, which an import does
    // not report.
    gaps.resize(301);
    gaps.push_back("满族");
    // One header and 1000 copies of a stored name, which makes 1000 errors.
    std::vector<std::string> huge(1001, "汉族");
    huge[0] = "民族类型";
    struct Case {
        std::string what;
        std::vector<std::string> cells;
        std::string msgStart, msgEnd;
    };
    // At most 100 errors are listed, followed by the number left out: 300 give 200 more, 1000 give
    // 900 more. Since the first data row is row 2, error 100 is about row 101.
    const std::vector<Case> cases = {
        {"a shared-string index that is no number", {"民族类型", "=s:nan"},
         "读取Excel数据失败: 工作表 Sheet1 的单元格 A2 的共享字符串编号无效: nan", ""},
        {"the same in the header cell", {"=s:nan"}, "读取Excel数据失败: 工作表 Sheet1 的单元格 A1 的共享字符串编号无效: nan", ""},
        {"300 empty rows", gaps, "导入失败，共 300 条数据错误，错误如下：<br/>1、错误：第 2 行的 民族类型 列数据为空！<br/>2、",
         "<br/>100、错误：第 101 行的 民族类型 列数据为空！<br/>……另有 200 条错误未列出"},
        {"a thousand stored names", huge, "导入失败，共 1000 条数据错误，错误如下：<br/>1、错误：第 2 行的民族类型 汉族 已存在",
         "<br/>……另有 900 条错误未列出"},
        {"a name longer than a cell holds", {"民族类型", "苗族", std::string(40000, 'x')},
         "导入失败，共 1 条数据错误，错误如下：<br/>1、错误：第 3 行的 民族类型 列数据超过32767个字符！", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = call("POST", "/baseset/nation/importData",
                        Json{{"fileData", columnWorkbook(work.file("bad.xlsx"), c.cells)}});
        EXPECT_EQ(AnswerCode(a), 500);
        const std::string msg = AnswerMsg(a);
        EXPECT_EQ(msg.rfind(c.msgStart, 0), 0u) << msg.substr(0, 300);
        // An empty end text means that the start already covers what is checked. The smaller of
        // the two lengths keeps the position from running below zero if the message is shorter
        // than the expected end.
        if (!c.msgEnd.empty()) EXPECT_EQ(msg.substr(msg.size() - std::min(msg.size(), c.msgEnd.size())), c.msgEnd);
        // Besides the shortened list, this bounds the last case: a name of 40000 letters must be
        // reported by its row and not quoted in the message.
        EXPECT_LT(msg.size(), 8000u);
        EXPECT_EQ(column("nation_set", "nation"), (std::vector<std::string>{"汉族"}));
        EXPECT_TRUE(tmpIsEmpty());
    }
    takeLogs();
}

// Each body fails at a different stage: no file data, text that is not base64, and bytes that
// decode but are no workbook. None of them leaves a work file or a log row. The key is found in
// capitals too, since an empty FILEDATA is reported as a missing file.
TEST_F(DictionaryExchangeTest, ImportRefusesUnusableUploads) {
    struct Case {
        std::string body;
        std::string msgPrefix;
    };
    const Case cases[] = {
        {"", "上传文件不能为空"},
        {R"({"fileName":"a.xlsx"})", "上传文件不能为空"},
        {R"({"FILEDATA":""})", "上传文件不能为空"},
        {R"({"fileData":"@@not base64@@"})", "文件解码失败: "},
        {R"({"fileData":"QUJD"})", "打开Excel文件失败: "},
    };
    for (const auto& c : cases) {
        Answer a = call("POST", "/baseset/trade/importData", c.body);
        EXPECT_EQ(AnswerCode(a), 500) << c.body;
        // Only the beginning is compared, because the text after the prefix comes from the decoder
        // or the workbook reader.
        EXPECT_EQ(AnswerMsg(a).rfind(c.msgPrefix, 0), 0u) << c.body << " → " << AnswerMsg(a);
        EXPECT_TRUE(tmpIsEmpty()) << c.body;
    }
    EXPECT_TRUE(takeLogs().empty());

    // Without a usable temporary folder the work file cannot be made.
    ::setenv("TMPDIR", work.file("missing").c_str(), 1);
    // This upload got as far as opening the workbook in the table above. With TMPDIR naming a
    // folder that was not created, it stops earlier, at making the work file. TearDown sets the
    // variable back.
    Answer noFolder = call("POST", "/baseset/trade/importData", Json{{"fileData", "QUJD"}});
    EXPECT_EQ(AnswerMsg(noFolder).rfind("创建临时文件失败: ", 0), 0u) << AnswerMsg(noFolder);
}

}  // namespace
}  // namespace corvex
