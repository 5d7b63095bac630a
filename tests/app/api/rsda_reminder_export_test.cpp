// The four reminder exports through ApiCall, read back by our own reader and by openpyxl.
#include <string>
#include <vector>

#include "common/utils/excel_exporter.h"
#include "common/utils/xlsx_reader.h"
#include "tests/app/api/statistics_fixture.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace corvex {
namespace {

using PlainJson = nlohmann::json;

// The expected layout of one export. The widths run parallel to the headers, one for each column.
struct Sheet {
    std::string route;
    std::string name;
    std::vector<std::string> headers;
    std::vector<double> widths;
    int numericColumn;  // 0-based, -1 for none
};

// The order matters, since the row test picks the birthday and contract headers by index 0 and 1.
// The round brackets in the width vectors mean eight or nine times 15; braces would make a vector
// of two numbers. Column 6 of the leave sheet is the number of days, the one column written as a
// number.
const std::vector<Sheet> kSheets = {
    {"exportBirthdayReminders", "生日提醒", {"编号", "姓名", "性别", "出生日期", "部门", "距离生日(天)"},
     {15, 12, 8, 14, 20, 14}, -1},
    {"exportLaborReminders", "合同到期提醒",
     {"编号", "姓名", "部门", "合同编号", "合同类型", "签订日期", "到期日期", "距离到期(天)"}, std::vector<double>(8, 15), -1},
    {"exportReviewReminders", "证件复审提醒",
     {"编号", "姓名", "证件名称", "证件编号", "证件类型", "发证日期", "有效期至", "计划复审日期", "距离复审(天)"},
     std::vector<double>(9, 15), -1},
    {"exportLeaveReminders", "请假提醒",
     {"编号", "姓名", "部门", "请假类型", "开始日期", "结束日期", "天数", "距离销假(天)"}, std::vector<double>(8, 15), 6},
};

// The usual path of a test is to insert people with everyKind, fetch an answer with exportOf, then
// read the workbook with rowsOf for its texts or with inspect for its styles and cell types.
class ReminderExports : public testing::StatisticsFixture {
protected:
    // The base set-up comes first because the update needs its database. The birthday window is
    // kept shorter than the other three, so that an event 20 days ahead can fall outside it alone.
    void SetUp() override {
        StatisticsFixture::SetUp();
        exec("UPDATE baseset SET birthday_reminder_days = 7, labor_reminder_days = 30, review_reminder_days = 30, "
             "leave_reminder_days = 30");
    }
    // Counts from the application's own clock, so the expected dates and the due-day texts agree.
    // Negative days lie in the past.
    static std::string daysFromToday(int days) { return TimeValue::Now().AddDate(0, 0, days).DateText(); }

    // One person with an event of every kind `days` ahead; the leave started 3 days before it ends.
    void everyKind(const std::string& bid, int days) {
        // Replaces the year of the target date and keeps month and day, so the birthday falls on
        // it: 2026-05-12 becomes 1990-05-12.
        person(bid, "人" + bid, {{"sex", "男"}, {"birth_date", "1990" + daysFromToday(days).substr(4)}, {"department", "研发"}});
        insert("contracts", {{"bid", bid}, {"contract_number", "HT-" + bid}, {"contract_type", "固定期限"},
                             {"sign_date", "2024-01-02"}, {"expiry_date", daysFromToday(days)}, {"status", "履行中"}});
        insert("certificate", {{"bid", bid}, {"c_name", "电工证"}, {"c_number", "DG-" + bid}, {"c_type", "特种"},
                               {"start_date", "2020-03-04"}, {"end_date", "2030-03-04"}});
        // The review refers to its certificate by the id just inserted, so no other insert may
        // come between the two. The certificate's own end date is far off and fixed, which leaves
        // the planned review date as the one that moves with `days`.
        insert("certificate_review", {{"c_id", db->LastInsertId()}, {"planned_review_date", daysFromToday(days)}});
        insert("leave_manage", {{"bid", bid}, {"leave_type", "年假"}, {"leave_start_date", daysFromToday(days - 3)},
                                {"leave_end_date", daysFromToday(days)}, {"current_status", "已批准"}});
    }

    Json exportOf(const std::string& route, const std::string& body = "") {
        return call("GET:/rsda/baseinfo/" + route, body);
    }
    // If the workbook doesn't open, the failure is recorded and no rows are returned, so the
    // caller's size assertion stops the test before it indexes anything.
    XlsxRows rowsOf(const Json& answer) {
        auto reader = XlsxReader::Open(workbookFile(answer));
        EXPECT_TRUE(reader.ok()) << (reader.ok() ? "" : reader.message());
        if (!reader) return {};
        EXPECT_EQ(reader->SheetNames().size(), 1u);
        return reader->Rows().value_or(XlsxRows{});
    }
    // Has a Python script describe the workbook as JSON, as a second opinion independent of our
    // own reader. It uses its own file name, and a failed run gives an empty object.
    PlainJson inspect(const Json& answer) {
        auto out = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", workbookFile(answer, "inspect.xlsx")});
        EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.message());
        return out.ok() ? PlainJson::parse(*out) : PlainJson::object();
    }
};

TEST_F(ReminderExports, SheetsHeadersStylesWidthsAndCellKinds) {
    // Both 2 and 5 days lie inside even the 7-day birthday window, so each of the four sheets has
    // a header and two data rows.
    everyKind("1", 2);
    everyKind("2", 5);
    for (const Sheet& s : kSheets) {
        Json a = exportOf(s.route);
        // The answer carries the whole workbook, so only its first 200 characters go into the
        // message.
        ASSERT_EQ(a["code"], 200) << s.route << " " << a.dump().substr(0, 200);
        EXPECT_EQ(a["msg"], "成功");
        XlsxRows rows = rowsOf(a);
        ASSERT_EQ(rows.size(), 3u) << s.route;
        EXPECT_EQ(rows[0], s.headers) << s.route;

        PlainJson x = inspect(a);
        EXPECT_EQ(x["sheets"], PlainJson::array({s.name}));
        EXPECT_EQ(x["merged"], PlainJson::array());
        EXPECT_EQ(x["rows"], PlainJson::object()) << "no row heights";
        for (size_t c = 0; c < s.headers.size(); ++c) {
            // The column name counts from 1 and the loop from 0, so index 0 becomes A.
            const std::string col = ExcelColumnName(static_cast<int>(c) + 1);
            const PlainJson& h = x["cells"][col + "1"];
            EXPECT_EQ(h["value"], s.headers[c]);
            EXPECT_EQ(h["type"], "s");
            EXPECT_EQ(h["bold"], true) << col;
            EXPECT_EQ(h["size"], 12) << col;
            EXPECT_EQ(h["pattern"], "solid") << col;
            EXPECT_EQ(h["fill"], "#E7E7ED") << col;
            EXPECT_EQ(h["h"], "center") << col;
            EXPECT_EQ(h["v"], "center") << col;
            EXPECT_EQ(h["border"]["left"]["style"], nullptr) << col;
            // The stored width may exceed the requested one by less than a full unit: 15 passes as
            // 15.7 but not as 16.
            EXPECT_GE(x["cols"][col].get<double>(), s.widths[c]) << s.route << " " << col;
            EXPECT_LT(x["cols"][col].get<double>(), s.widths[c] + 1) << s.route << " " << col;
            for (int row : {2, 3}) {
                const PlainJson& d = x["cells"][col + std::to_string(row)];
                // Dates and due-day texts must be stored as strings; only the leave days are a
                // number.
                EXPECT_EQ(d["type"], static_cast<int>(c) == s.numericColumn ? "n" : "s") << s.route << " " << col << row;
                EXPECT_EQ(d["bold"], false) << col;
                EXPECT_EQ(d["pattern"], nullptr) << col;
                EXPECT_EQ(d["h"], "center") << col;
                EXPECT_EQ(d["v"], "center") << col;
                EXPECT_EQ(d["border"]["left"]["style"], nullptr) << col;
            }
        }
    }
    // G is column index 6. The leave starts 3 days before it ends and both end days count, hence
    // 4.
    EXPECT_EQ(inspect(exportOf("exportLeaveReminders"))["cells"]["G2"]["value"], 4);
}

TEST_F(ReminderExports, RowsAndDueDayTexts) {
    // Today, tomorrow, later and overdue. The overdue case matters only for contracts, reviews and
    // leaves: a birthday 12 days ago has its next occurrence almost a year away, so person 4 is
    // missing from that sheet.
    for (auto [bid, days] : std::vector<std::pair<std::string, int>>{{"1", 0}, {"2", 1}, {"3", 6}, {"4", -12}})
        everyKind(bid, days);
    // Shortens the leave of person 1 to a single day, which must count as 1 and not 0.
    exec("UPDATE leave_manage SET leave_start_date = leave_end_date WHERE bid = '1'");
    const std::string d0 = daysFromToday(0), d1 = daysFromToday(1), d6 = daysFromToday(6), dm12 = daysFromToday(-12);

    EXPECT_EQ(rowsOf(exportOf("exportBirthdayReminders")),
              (XlsxRows{kSheets[0].headers,
                        {"1", "人1", "男", "1990" + d0.substr(4), "研发", "今天"},
                        {"2", "人2", "男", "1990" + d1.substr(4), "研发", "明天"},
                        {"3", "人3", "男", "1990" + d6.substr(4), "研发", "6天后"}}));
    // Rows are sorted by due date, so the overdue contract of person 4 comes first. One day ahead
    // reads "1天后" here but "明天" for a birthday.
    EXPECT_EQ(rowsOf(exportOf("exportLaborReminders")),
              (XlsxRows{kSheets[1].headers,
                        {"4", "人4", "研发", "HT-4", "固定期限", "2024-01-02", dm12, "已过期12天"},
                        {"1", "人1", "研发", "HT-1", "固定期限", "2024-01-02", d0, "今天"},
                        {"2", "人2", "研发", "HT-2", "固定期限", "2024-01-02", d1, "1天后"},
                        {"3", "人3", "研发", "HT-3", "固定期限", "2024-01-02", d6, "6天后"}}));
    XlsxRows review = rowsOf(exportOf("exportReviewReminders"));
    ASSERT_EQ(review.size(), 5u);
    EXPECT_EQ(review[1], (std::vector<std::string>{"4", "人4", "电工证", "DG-4", "特种", "2020-03-04", "2030-03-04", dm12,
                                                   "已过期12天"}));
    // In the order 4, 1, 2, 3 the third data row is person 2, due tomorrow.
    EXPECT_EQ(review[3][8], "1天后");
    XlsxRows leave = rowsOf(exportOf("exportLeaveReminders"));
    ASSERT_EQ(leave.size(), 5u);
    EXPECT_EQ(leave[2], (std::vector<std::string>{"1", "人1", "研发", "年假", d0, d0, "1", "今天"}));
    // Person 3's leave ends in 6 days and so began on day 6 - 3 = 3; days 3 to 6 make 4.
    EXPECT_EQ(leave[4], (std::vector<std::string>{"3", "人3", "研发", "年假", daysFromToday(3), d6, "4", "6天后"}));
}

TEST_F(ReminderExports, CarriedOutReviewsRemindNowhere) {
    person("1", "甲");
    struct Case {
        SqlArg reviewDate;
        bool reminds;
    };
    // Null and empty text both mean that the review has not been carried out. A date means it has,
    // whether it is in the past or today.
    const std::vector<Case> cases = {{nullptr, true}, {"", true}, {"2026-05-10", false}, {daysFromToday(0), false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        insert("certificate", {{"bid", "1"}, {"c_name", "证" + std::to_string(i)}});
        // The planned dates rise with the index, one day apart, so sorting by due date keeps the
        // order of the cases and `want` can be compared directly.
        insert("certificate_review", {{"c_id", db->LastInsertId()},
                                      {"planned_review_date", daysFromToday(static_cast<int>(i) + 1)},
                                      {"review_date", cases[i].reviewDate}});
    }
    std::vector<std::string> want;
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].reminds) want.push_back("证" + std::to_string(i));
    auto names = [](const Json& rows, const char* key) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r[key].get<std::string>());
        return out;
    };
    // The dashboard, the list and the export must agree on what is still due. They name the
    // certificate under different keys, which is why the helper takes the key.
    EXPECT_EQ(names(call("GET:/rsda/baseinfo/dashboardReminders")["data"]["reviewReminders"], "desc"), want);
    Json listed = call("GET:/rsda/baseinfo/reviewRemindersList");
    EXPECT_EQ(names(listed["rows"], "cName"), want);
    EXPECT_EQ(listed["total"], want.size());
    std::vector<std::string> exported;
    // The header row is read along with the others, so its title heads the expected names.
    for (const auto& row : rowsOf(exportOf("exportReviewReminders"))) exported.push_back(row[2]);
    EXPECT_EQ(exported, (std::vector<std::string>{"证件名称", "证0", "证1"}));
}

TEST_F(ReminderExports, NothingToExport) {
    everyKind("1", 20);  // outside the birthday window only
    // Compared as raw text, which also rules out a data field beside the message.
    EXPECT_EQ(callText("GET:/rsda/baseinfo/exportBirthdayReminders"), R"({"code":500,"msg":"暂无数据可导出"})");
    exec("DELETE FROM contracts");
    exec("DELETE FROM certificate");
    exec("DELETE FROM leave_manage");
    for (const char* route : {"exportLaborReminders", "exportReviewReminders", "exportLeaveReminders"})
        EXPECT_EQ(callText(std::string("GET:/rsda/baseinfo/") + route), R"({"code":500,"msg":"暂无数据可导出"})") << route;
}

TEST_F(ReminderExports, EveryRowOfTheRangeWhateverThePagingOrABadBody) {
    // Due days run from 11 down to 0, so people are inserted in the reverse of the due order and a
    // sheet left in insertion order would fail.
    for (int i = 0; i < 12; ++i) everyKind("p" + std::to_string(i), 11 - i);
    for (const Sheet& s : kSheets) {
        if (s.route == "exportBirthdayReminders") continue;  // its window is 7 days
        const std::string list = s.route == "exportLaborReminders"    ? "laborRemindersList"
                                 : s.route == "exportReviewReminders" ? "reviewRemindersList"
                                                                      : "leaveRemindersList";
        // A page larger than the 12 rows gives the full list as the reference.
        Json listed = call("GET:/rsda/baseinfo/" + list, R"({"pageSize":100})");
        // Page 3 of size 5 would hold only 2 of the 12 rows. Neither this paging, nor broken JSON,
        // nor a page number of the wrong type may shorten the export, so each gives 12 rows and a
        // header.
        for (const std::string body : {R"({"pageNum":3,"pageSize":5})", "{bad json", R"({"pageNum":"x"})"}) {
            XlsxRows rows = rowsOf(exportOf(s.route, body));
            ASSERT_EQ(rows.size(), 13u) << s.route << " " << body;
            for (size_t i = 0; i < 12; ++i) EXPECT_EQ(rows[i + 1][0], listed["rows"][i]["bid"]) << s.route << " " << body;
        }
    }
    // The range still holds when the paging fields fail to read.
    const std::string md = daysFromToday(3).substr(5);
    // Both ends of the range are the same month and day, 3 days ahead. Only p8 is due then (11 - 8
    // = 3), so the sheet has its header and one row even though the page size is text.
    XlsxRows rows = rowsOf(exportOf("exportLaborReminders", R"({"startDay":")" + md + R"(","endDay":")" + md +
                                                                R"(","pageSize":"x"})"));
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(ReminderExports, AFailedWorkbookNamesTheLibrarysText) {
    // An Excel cell holds at most 32767 characters, so a name of 40000 makes the writing fail. The
    // birthday must lie inside the 7-day window of the test clock, or the export would stop
    // earlier for lack of data.
    person("1", std::string(40000, 'x'), {{"birth_date", "1990-05-16"}});
    Json a = exportOf("exportBirthdayReminders");
    EXPECT_EQ(a["code"], 500);
    const std::string msg = a["msg"].get<std::string>();
    // The prefix sets this failure apart from the no-data answer, which has code 500 as well. Of
    // the library's own text only its presence is checked, not its wording.
    EXPECT_EQ(msg.rfind("导出失败: ", 0), 0u) << msg;
    EXPECT_GT(msg.size(), std::string("导出失败: ").size()) << msg;
    EXPECT_FALSE(a.contains("data"));
}

}  // namespace
}  // namespace corvex
