// The /system/logininfor and /system/operlog routes: lists, sort, export, deletes and cleans.
#include <algorithm>

#include "app/service/system/operlog_service.h"
#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

using testing::OperRow;

// Drives the log routes through the fixture's call helpers and compares answers, exported sheets
// and the stored rows. SetUp signs in as the administrator and inserts four login rows and five
// operation rows through addLogin and addOper, which turn their date texts into values with the
// parser below. Expectations name rows by id, so they depend on that insertion order. Tests that
// delete read the tables back through storedLoginIds, storedOperIds or loginRowsNow instead of the
// list routes, so that a wrong list cannot hide a wrong delete. The retention test adds rows dated
// from the clock, because the fixed dates cannot sit near a moving limit.
Datetime at(const std::string& text) {
    Datetime t;
    EXPECT_TRUE(t.FromJson(Json(text)).ok()) << text;
    return t;
}

class LogRoutesTest : public testing::AccessFixture {
protected:
    // The helpers set no ids, so the lists expected below hold only while rows go in oldest first
    // and are numbered from 1. A row inserted in the middle shifts the ids, the totals and the
    // page contents of nearly the whole file.
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kAdmin);
        // Login log rows 1-4, operation log rows 1-5.
        addLogin("admin", "0", "登录成功", "2024-03-01 08:00:00");
        addLogin("clerk", "1", "用户名或密码错误", "2024-03-02 09:00:00");
        // Rows 2 and 3 share a date, and this one lies late in the evening: an end of "2024-03-02"
        // taken as midnight would lose both, one taken as the whole day keeps both.
        addLogin("clerk", "0", "登录成功", "2024-03-02 23:30:00");
        addLogin("nobody", "1", "用户名或密码错误", "2024-03-03 10:00:00");
        addOper("新增用户[li]", 1, "admin", "0", "2024-03-01 08:00:00");
        addOper("删除角色[x]", 3, "admin", "1", "2024-03-02 09:00:00");
        addOper("导入用户", 5, "clerk", "0", "2024-03-02 23:30:00");
        addOper("其它操作", 6, "clerk", "0", "2024-03-03 10:00:00");
        // Type 0 tells a filter on zero from no filter, and the empty operator name gives the name
        // sort a value that comes before "admin".
        addOper("类型零", 0, "", "0", "2024-03-04 10:00:00");
    }
    // A failed ASSERT_TRUE returns from this helper alone, which is why it must be void. Called
    // from SetUp, the remaining inserts still run, and gtest then skips the test body because a
    // fatal failure was recorded.
    void addLogin(const std::string& user, const std::string& status, const std::string& msg, const std::string& when) {
        SysLogininfor r;
        r.UserName = user;
        r.Status = status;
        r.Msg = msg;
        r.LoginTime = at(when);
        ASSERT_TRUE(db->Insert(r).ok());
    }
    void addOper(const std::string& title, int64_t type, const std::string& oper, const std::string& status,
                 const std::string& when) {
        SysOperLog r;
        r.Title = title;
        r.BusinessType = type;
        r.OperName = oper;
        r.Status = status;
        r.OperTime = at(when);
        ASSERT_TRUE(db->Insert(r).ok());
    }
    // Keeps the order of the answer, so comparing the result checks sorting as well as filtering.
    // The key differs by route: "infoId" or "operId".
    static std::vector<int64_t> ids(const Json& rows, const char* key) {
        std::vector<int64_t> out;
        for (const auto& r : rows) out.push_back(r[key].get<int64_t>());
        return out;
    }
    std::vector<int64_t> storedLoginIds() {
        std::vector<int64_t> out;
        for (const auto& r : loginRowsNow()) out.push_back(r.InfoId);
        return out;
    }
    // Sorted by id for stable comparisons. A failed query reads as an empty list.
    std::vector<SysLogininfor> loginRowsNow() { return db->Find<SysLogininfor>(Query().Order("info_id")).value_or({}); }
    std::vector<int64_t> storedOperIds() {
        std::vector<int64_t> out;
        for (const auto& r : db->Find<SysOperLog>(Query().Order("oper_id")).value_or({})) out.push_back(r.OperId);
        return out;
    }
};

TEST_F(LogRoutesTest, LoginLogFiltersAndSort) {
    struct Case {
        Json body;
        std::vector<int64_t> ids;
        // Counts the matches before paging: page 2 with size 3 shows just row 1 while the total
        // stays 4.
        int64_t total;
    };
    const Json page = {{"pageNum", 1}, {"pageSize", 10}};
    // Works on a copy of the page, so one case's filters do not leak into the next; update() would
    // overwrite a key already there.
    auto with = [&](Json extra) {
        Json b = page;
        b.update(extra);
        return b;
    };
    // "ler" finds "clerk", so names match by part. A begin without an end filters nothing: row 1
    // is older than the begin and still listed. Sorting accepts the JSON key or the column name in
    // any letter case, with the direction under isAsc or orderRule. By userName descending the
    // order is nobody, clerk, clerk, admin, which gives 4, 2, 3, 1. When the column is refused the
    // direction still counts: with "ascending" the default order turns into 1 to 4.
    const Case cases[] = {
        {page, {4, 3, 2, 1}, 4},  // newest first
        {with({{"userName", "ler"}}), {3, 2}, 2},
        {with({{"status", "1"}}), {4, 2}, 2},
        // A bare-date end takes in the whole day.
        {with({{"loginTimeBegin", "2024-03-02 00:00:00"}, {"loginTimeEnd", "2024-03-02"}}), {3, 2}, 2},
        {with({{"loginTimeBegin", "2024-03-02 00:00:00"}}), {4, 3, 2, 1}, 4},
        {with({{"orderByColumn", "loginTime"}, {"isAsc", "ascending"}}), {1, 2, 3, 4}, 4},
        {with({{"orderByColumn", "userName"}, {"isAsc", "descending"}}), {4, 2, 3, 1}, 4},
        {with({{"orderByColumn", "infoId"}, {"orderRule", "asc"}}), {1, 2, 3, 4}, 4},
        {with({{"orderByColumn", "INFO_ID"}, {"OrderRule", "ASC"}}), {1, 2, 3, 4}, 4},
        // Anything but a column name sorts by the default column.
        {with({{"orderByColumn", "login_time; DROP TABLE sys_logininfor"}, {"isAsc", "ascending"}}), {1, 2, 3, 4}, 4},
        {with({{"orderByColumn", "(CASE WHEN 1 THEN info_id END)"}}), {4, 3, 2, 1}, 4},
        {{{"pageNum", 2}, {"pageSize", 3}}, {1}, 4},
        {{{"pageNum", 1}, {"pageSize", 10}, {"userName", "%' OR 1=1 --"}}, {}, 0},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/system/logininfor/list", c.body);
        EXPECT_ANSWER(a, 200, "成功");
        EXPECT_EQ(ids(a["rows"], "infoId"), c.ids) << c.body.dump();
        EXPECT_EQ(a["total"], c.total) << c.body.dump();
    }
    // The statement text sent as a sort column above must not have run: the four rows are still
    // there.
    EXPECT_EQ(storedLoginIds().size(), 4u);
    Answer a = call("GET", "/system/logininfor/list", page);
    // The first row is login row 4, a failed login. Its status comes back as text here, while the
    // operation log answers a number.
    EXPECT_EQ(a["rows"][0]["status"], "1");
    EXPECT_EQ(a["rows"][0]["loginTime"], "2024-03-03 10:00:00");
    // An unreadable body lists without filters.
    EXPECT_EQ(callText("GET", "/system/logininfor/list", "{oops")["total"], 4);
}

TEST_F(LogRoutesTest, OperationLogFiltersAndSort) {
    struct Case {
        Json body;
        // No separate total is needed: each result fits on one page of 10, so the total must equal
        // the number of ids.
        std::vector<int64_t> ids;
    };
    const Json page = {{"pageNum", 1}, {"pageSize", 10}};
    auto with = [&](Json extra) {
        Json b = page;
        b.update(extra);
        return b;
    };
    // The title filter finds rows 1 and 3, whose titles both contain the word. Row 4 is from 10:00
    // on 2024-03-03, so the end "2024-03-03" leaves it out and "2024-03-03 23:59:59" takes it in.
    // Sorting by operName puts the empty name first, then admin's 1 and 2, then clerk's 3 and 4;
    // the types 0, 1, 3, 5, 6 happen to give the same order.
    const Case cases[] = {
        {page, {5, 4, 3, 2, 1}},
        {with({{"title", "用户"}}), {3, 1}},
        {with({{"operName", "cle"}}), {4, 3}},
        // The page sends these as numbers; texts work alike.
        {with({{"status", 1}}), {2}},
        {with({{"status", "0"}}), {5, 4, 3, 1}},
        {with({{"businessType", 5}}), {3}},
        {with({{"businessType", "0"}}), {5}},
        // The end is compared as sent: a bare date stops at that day's midnight.
        {with({{"operTimeBegin", "2024-03-02 00:00:00"}, {"operTimeEnd", "2024-03-03"}}), {3, 2}},
        {with({{"operTimeBegin", "2024-03-02 00:00:00"}, {"operTimeEnd", "2024-03-03 23:59:59"}}), {4, 3, 2}},
        {with({{"orderByColumn", "operName"}, {"isAsc", "ascending"}}), {5, 1, 2, 3, 4}},
        {with({{"orderByColumn", "businessType"}, {"isAsc", "ascending"}}), {5, 1, 2, 3, 4}},
        {with({{"orderByColumn", "oper_time desc, (SELECT 1)"}, {"isAsc", "ascending"}}), {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", "/system/operlog/list", c.body);
        EXPECT_ANSWER(a, 200, "成功");
        EXPECT_EQ(ids(a["rows"], "operId"), c.ids) << c.body.dump();
        EXPECT_EQ(a["total"], static_cast<int64_t>(c.ids.size())) << c.body.dump();
    }
    // The home page's five newest, with the row keys it reads.
    Answer a = call("GET", "/system/operlog/list", {{"pageNum", 1}, {"pageSize", 2}});
    EXPECT_EQ(a["total"], 5);
    // With newest first, index 1 is row 4. Its status was stored as the text "0" and is answered
    // as the number 0.
    const Json& row = a["rows"][1];
    EXPECT_EQ(row["title"], "其它操作");
    EXPECT_EQ(row["businessType"], 6);
    EXPECT_EQ(row["operName"], "clerk");
    EXPECT_EQ(row["status"], 0);
    EXPECT_EQ(row["operTime"], "2024-03-03 10:00:00");
}

TEST_F(LogRoutesTest, ExportsChooseRowsAndWriteLabels) {
    struct Case {
        const char* path;
        Json body;
        // The heading cell first, then the ids in sheet order.
        std::vector<std::string> firstColumn;
    };
    // Empty or absent selections export the requested page: operation rows 5 and 4 fill page 1 of
    // size 2, so page 2 holds 3 and 2. "all" ignores paging but keeps the filters, so status 0
    // drops row 2. In an id list, spaces are trimmed and unreadable items skipped, and the sheet
    // stays newest first whatever order was sent. A list without one readable id exports
    // everything, whereas an id that matches nothing leaves the heading alone.
    const Case cases[] = {
        {"/system/logininfor/export", {{"pageNum", 1}, {"pageSize", 2}, {"selections", ""}}, {"访问编号", "4", "3"}},
        {"/system/logininfor/export", {{"pageNum", 1}, {"pageSize", 2}, {"selections", "all"}},
         {"访问编号", "4", "3", "2", "1"}},
        {"/system/logininfor/export", {{"selections", "1, 3,x"}}, {"访问编号", "3", "1"}},
        {"/system/logininfor/export", {{"selections", "x,y"}}, {"访问编号", "4", "3", "2", "1"}},
        {"/system/logininfor/export", {{"selections", "99"}}, {"访问编号"}},
        {"/system/operlog/export", {{"pageNum", 2}, {"pageSize", 2}}, {"日志序号", "3", "2"}},
        {"/system/operlog/export", {{"selections", "all"}, {"status", 0}}, {"日志序号", "5", "4", "3", "1"}},
    };
    for (const auto& c : cases) {
        Answer a = call("GET", c.path, c.body);
        EXPECT_ANSWER(a, 200, "操作成功");
        std::vector<std::string> first;
        // An empty row becomes "" so that r[0] is not read past its end.
        for (const auto& r : workbookRows(a)) first.push_back(r.empty() ? "" : r[0]);
        EXPECT_EQ(first, c.firstColumn) << c.path << " " << c.body.dump();
    }
    XlsxRows logins = workbookRows(call("GET", "/system/logininfor/export", {{"selections", "2"}}));
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0], (std::vector<std::string>{"访问编号", "操作用户", "状态", "描述", "访问时间"}));
    EXPECT_EQ(logins[1], (std::vector<std::string>{"2", "clerk", "失败", "用户名或密码错误", "2024-03-02 09:00:00"}));
    XlsxRows opers = workbookRows(call("GET", "/system/operlog/export", {{"selections", "all"}}));
    ASSERT_EQ(opers.size(), 6u);
    EXPECT_EQ(opers[0], (std::vector<std::string>{"日志序号", "日志内容", "操作类型", "操作人员", "操作状态", "操作时间"}));
    std::vector<std::string> types, states;
    // Starts at 1 to pass over the heading row.
    for (size_t i = 1; i < opers.size(); ++i) {
        types.push_back(opers[i][2]);
        states.push_back(opers[i][4]);
    }
    // Newest first, the stored types are 0, 6, 5, 3, 1. Types 0 and 6 share one label, which is
    // why it appears twice.
    EXPECT_EQ(types, (std::vector<std::string>{"其它", "其它", "导入", "删除", "新增"}));
    EXPECT_EQ(states, (std::vector<std::string>{"正常", "正常", "正常", "失败", "正常"}));
    EXPECT_EQ(operRows().size(), 5u);  // exports write no log row
}

// A name typed at the login, or a title naming many entries, may be longer
// than a cell holds: the row keeps what a cell holds, and the exports work.
TEST_F(LogRoutesTest, RowsLongerThanACellDoNotBreakTheExports) {
    // The name belongs to no user, so the login fails, yet the attempt still leaves a login row
    // carrying the long name.
    EXPECT_EQ(AnswerMsg(call("POST", "/login", {{"username", std::string(40000, 'n')}, {"password", "x"}})),
              "用户名或密码错误");
    std::string names;
    // The first entry takes 8 characters and the other 3999 take 10 with their separator: 8 +
    // 39990 = 39998, above the limit of 32767 even without the words put in front.
    for (int i = 0; i < 4000; ++i) names += (i ? ", [" : "[") + std::to_string(100000 + i) + "]";
    OperLogService(db).Log("删除民族类型" + names, 3, true);
    // The maxima below are read straight from the tables, so pending log writes must have landed
    // first.
    WaitForPendingLogWrites();
    auto longest = [&](const char* sql) {
        auto n = db->QueryInt(sql);
        EXPECT_TRUE(n.ok());
        return n.value_or(0);
    };
    // The seeded names are short, so the maximum belongs to the long row. Exactly 32767 shows that
    // the text was cut to the limit and the row was not dropped.
    EXPECT_EQ(longest("SELECT MAX(length(user_name)) FROM sys_logininfor"), 32767);
    EXPECT_EQ(longest("SELECT MAX(length(title)) FROM sys_oper_log"), 32767);
    for (const char* path : {"/system/logininfor/export", "/system/operlog/export"})
        EXPECT_ANSWER(call("GET", path, {{"selections", "all"}}), 200, "操作成功");
}

TEST_F(LogRoutesTest, DeletesByIdsAndCleans) {
    // "x" is skipped and 7 matches nothing, so row 5 alone goes and the answer is still a success.
    EXPECT_ANSWER(call("DELETE", "/system/operlog/5,x,7"), 200, "成功");
    EXPECT_EQ(storedOperIds(), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_ANSWER(call("DELETE", "/system/operlog/2"), 200, "成功");
    EXPECT_EQ(storedOperIds(), (std::vector<int64_t>{1, 3, 4}));
    // The path holds no readable id here, so the ids come from the body's array.
    EXPECT_ANSWER(callText("DELETE", "/system/logininfor/abc", "[3,4]"), 200, "成功");
    EXPECT_EQ(storedLoginIds(), (std::vector<int64_t>{1, 2}));
    EXPECT_ANSWER(call("DELETE", "/system/logininfor/abc"), 500, "未指定要删除的日志ID");
    // One text element spoils the whole array: row 1 is named properly and still stays, as the
    // check below shows.
    EXPECT_ANSWER(callText("DELETE", "/system/logininfor/abc", "[1,\"2\"]"), 500, "未指定要删除的日志ID");
    EXPECT_EQ(storedLoginIds(), (std::vector<int64_t>{1, 2}));

    struct Case {
        const char* method;
        const char* path;
        const char* msg;
    };
    // A last segment that is no known action for the method is named in the message; with no
    // segment at all the answer speaks of missing parameters.
    const Case refused[] = {
        {"GET", "/system/operlog/5", "未知操作: 5"},
        {"POST", "/system/logininfor/remove", "未知操作: remove"},
        {"GET", "/system/operlog", "参数不足"},
        {"DELETE", "/system/logininfor", "参数不足"},
    };
    for (const auto& c : refused) EXPECT_ANSWER(call(c.method, c.path), 500, c.msg);
    EXPECT_EQ(storedOperIds().size(), 3u);

    // "clean" wins over the delete by ids, whatever the method.
    EXPECT_ANSWER(call("DELETE", "/system/operlog/clean"), 200, "成功");
    EXPECT_TRUE(storedOperIds().empty());
    EXPECT_ANSWER(call("GET", "/system/logininfor/clean"), 200, "成功");
    EXPECT_TRUE(storedLoginIds().empty());
    EXPECT_TRUE(operRows().empty());  // none of these writes a log row
}

TEST_F(LogRoutesTest, CleanHistoryKeepsTheLastDays) {
    clearLogs();
    TimeValue now = TimeValue::Now();
    // Steps back whole calendar days, then shifts by minutes, where a positive shift is later.
    // daysAgo(7, 5) is thus just inside a seven-day limit and daysAgo(7, -5) just outside. The
    // five minutes leave room for the clock moving on between here and the request.
    auto daysAgo = [&](int d, int minutes) {
        return Datetime(TimeValue::FromUnix(now.AddDate(0, 0, -d).Unix() + minutes * 60)).Text();
    };
    addOper("八天前", 1, "admin", "0", daysAgo(8, 0));
    addOper("差一点七天", 1, "admin", "0", daysAgo(7, -5));
    addOper("七天内", 1, "admin", "0", daysAgo(7, 5));
    addOper("今天", 1, "admin", "0", daysAgo(0, -5));
    addLogin("a", "0", "登录成功", daysAgo(3, 0));
    addLogin("b", "0", "登录成功", daysAgo(1, 0));

    EXPECT_ANSWER(call("DELETE", "/system/operlog/cleanHistory", {{"days", "7"}}), 200, "成功");
    auto rows = operRows();
    std::vector<std::string> titles;
    for (const auto& r : rows) titles.push_back(r.title);
    // The cleaning's own row comes last because it is written after the old rows are removed; it
    // is not subject to its own limit.
    EXPECT_EQ(titles, (std::vector<std::string>{"七天内", "今天", "清理操作日志[保留7天内]"}));
    EXPECT_EQ(rows.back(), (OperRow{"清理操作日志[保留7天内]", 7, "0", "admin"}));

    // A leading plus sign is accepted and the log title shows the parsed number, 2. Of the two
    // added logins, "a" at three days goes and "b" at one day stays.
    EXPECT_ANSWER(call("DELETE", "/system/logininfor/cleanHistory", {{"days", "+2"}}), 200, "成功");
    auto logins = loginRowsNow();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].UserName, "b");
    EXPECT_EQ(operRows().back(), (OperRow{"清理登录日志[保留2天内]", 7, "0", "admin"}));

    struct Case {
        Json body;
        const char* msg;
    };
    // Only text is read as days, so the number 7 counts as not given, the same as an empty text or
    // no body. Text has to be a whole number from end to end: "7d" and "1.5" are format errors.
    const Case refused[] = {
        {{{"days", 7}}, "未指定保留天数"},
        {{{"days", ""}}, "未指定保留天数"},
        {nullptr, "未指定保留天数"},
        {{{"days", "x"}}, "天数参数格式错误"},
        {{{"days", "7d"}}, "天数参数格式错误"},
        {{{"days", "1.5"}}, "天数参数格式错误"},
    };
    size_t before = operRows().size();
    for (const auto& c : refused) EXPECT_ANSWER(call("DELETE", "/system/operlog/cleanHistory", c.body), 500, c.msg);
    // A refused cleaning neither removes rows nor logs itself.
    EXPECT_EQ(operRows().size(), before);

    // Zero or fewer days removes everything older than now; the cleaning's own row stays.
    EXPECT_ANSWER(call("DELETE", "/system/operlog/cleanHistory", {{"days", "-1"}}), 200, "成功");
    rows = operRows();
    // Four rows stood before this call: two added above and two written by the earlier cleanings.
    // They go too, leaving one.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "清理操作日志[保留-1天内]");
}

TEST_F(LogRoutesTest, GuardedRoutesRefuseWithoutThePermission) {
    // A button entry carrying just the operation log's export permission, so the login log's
    // export must still refuse the clerk.
    addMenu(4000, "日志导出", 1, 9, "F", "", "", "system:operlog:export");
    grant(kClerkRole, 4000);
    actAs(kClerk);
    struct Case {
        const char* method;
        const char* path;
        int code;
    };
    const Case cases[] = {
        {"GET", "/system/operlog/export", 200},      {"GET", "/system/logininfor/export", 403},
        {"DELETE", "/system/operlog/clean", 403},    {"DELETE", "/system/logininfor/clean", 403},
        {"DELETE", "/system/operlog/cleanHistory", 403}, {"DELETE", "/system/logininfor/1", 403},
        {"DELETE", "/system/operlog/1,2", 403},      {"GET", "/system/operlog/list", 200},
        {"GET", "/system/logininfor/list", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // With "days" of "0", a cleanHistory call that slipped past the guard would empty the
        // table and show up in the counts below.
        Answer a = callText(c.method, c.path, R"({"days":"0"})");
        EXPECT_EQ(AnswerCode(a), c.code);
        if (c.code == 403) EXPECT_EQ(AnswerMsg(a), "当前操作没有权限");
    }
    EXPECT_EQ(storedOperIds().size(), 5u);
    EXPECT_EQ(storedLoginIds().size(), 4u);
    EXPECT_EQ(operRows().size(), 5u);
}

}  // namespace
}  // namespace corvex
