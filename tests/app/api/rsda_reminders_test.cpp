// The dashboard's reminder cards, the four reminder lists and the reminder
// windows, through ApiCall.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "tests/app/api/statistics_fixture.h"
#include "tests/support/zone_guard.h"

namespace corvex {
namespace {

using testing::ZoneGuard;

// Each test fills the tables through these helpers, calls a route and compares the JSON answer.
// Dates are mostly written as offsets from the fixture's clock, so a test that moves the clock has
// to think about rows it has already stored. Two families of routes are compared here: the
// dashboard, which answers four short name/desc/days lists, and the paged lists, which answer full
// rows with a total. They differ in default windows, in order and in how they treat a number
// nobody holds.
class ReminderRoutes : public testing::StatisticsFixture {
protected:
    // Today is 15 May 2026 (a Friday) unless a test moves the clock.
    static std::string daysFromToday(int days) {
        // Goes through TimeValue::Now(), so it follows the test clock rather than the machine's.
        // The text is YYYY-MM-DD; callers rely on that when substr(4) takes "-05-15" to build a
        // birth date and substr(5) takes "05-15" for a range.
        return TimeValue::Now().AddDate(0, 0, days).DateText();
    }
    void contract(const std::string& bid, SqlArg expiry, const std::string& status = "履行中",
                  std::vector<std::pair<std::string, SqlArg>> more = {}) {
        // The fixed columns go in front of the caller's extras. Extras add columns and do not
        // replace these three, so a test that needs another status passes it as the argument.
        more.insert(more.begin(), {{"bid", bid}, {"expiry_date", std::move(expiry)}, {"status", status}});
        insert("contracts", more);
    }
    int64_t certificate(const std::string& bid, const std::string& name,
                        std::vector<std::pair<std::string, SqlArg>> more = {}) {
        more.insert(more.begin(), {{"bid", bid}, {"c_name", name}});
        insert("certificate", more);
        // The id has to be read straight after the insert, before another insert on the connection
        // replaces it. review() takes this id to tie a planned date to its certificate.
        return db->LastInsertId();
    }
    void review(int64_t certificateId, SqlArg planned) {
        insert("certificate_review", {{"c_id", certificateId}, {"planned_review_date", std::move(planned)}});
    }
    // Unlike contract(), the status is a SqlArg, so a test can pass nullptr and store a leave with
    // no status at all.
    void leave(const std::string& bid, SqlArg end, SqlArg status = "已批准",
               std::vector<std::pair<std::string, SqlArg>> more = {}) {
        more.insert(more.begin(), {{"bid", bid}, {"leave_end_date", std::move(end)}, {"current_status", std::move(status)}});
        insert("leave_manage", more);
    }
    void windows(int64_t birthday, int64_t labor, int64_t review, int64_t leave) {
        // There is no WHERE, so this changes whatever row baseset holds, and changes nothing once
        // a test has deleted it. The four arguments share a type; their order is birthday, labor,
        // review, leave.
        exec("UPDATE baseset SET birthday_reminder_days = ?, labor_reminder_days = ?, review_reminder_days = ?, "
             "leave_reminder_days = ?",
             {birthday, labor, review, leave});
    }

    Json reminders() {
        // The body is not JSON, and the answer must still be 200: this route takes no options from
        // it. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        Json a = call("POST:/rsda/baseinfo/dashboardReminders", "ignored");
        EXPECT_EQ(a["code"], 200) << a.dump();
        EXPECT_EQ(a["msg"], "成功");
        return a["data"];
    }
    static Json item(const std::string& name, const std::string& desc, int64_t days) {
        return Json{{"name", name}, {"desc", desc}, {"days", days}};
    }

    Json list(const std::string& route, const std::string& body = "") {
        // Returns the whole answer and not just the rows, because total stands beside them and
        // counts matches before paging.
        Json a = call("GET:/rsda/baseinfo/" + route, body);
        EXPECT_EQ(a["code"], 200) << a.dump();
        EXPECT_EQ(a["msg"], "成功");
        EXPECT_TRUE(a["rows"].is_array()) << a.dump();
        return a;
    }
    // One column of a list's rows.
    static std::vector<Json> column(const Json& answer, const std::string& key) {
        std::vector<Json> out;
        for (const auto& r : answer["rows"]) out.push_back(r[key]);
        return out;
    }
};

// ---- dashboard reminders -----------------------------------------------------------------

TEST_F(ReminderRoutes, DashboardWindowsFallBackTo7_30_30_1) {
    // One person for each offset, with a birthday, contract, review and leave all on that day. The
    // offsets sit on both sides of each default window: 1 and 2 for leave, 7 and 8 for birthdays,
    // 30 and 31 for contracts and reviews. Yesterday, -1, must be absent from all four; as a
    // birthday it is next year's, far outside 7 days.
    for (int d : {0, 1, 2, 7, 8, 30, 31, -1}) {
        const std::string tag = std::to_string(d);
        person("p" + tag, "人" + tag, {{"birth_date", "1990" + daysFromToday(d).substr(4)}, {"department", "部" + tag}});
        contract("p" + tag, daysFromToday(d));
        review(certificate("p" + tag, "证" + tag), daysFromToday(d));
        leave("p" + tag, daysFromToday(d), "已批准", {{"leave_type", "假" + tag}});
    }
    auto daysOf = [](const Json& list) {
        std::vector<int64_t> days;
        for (const auto& i : list) days.push_back(i["days"].get<int64_t>());
        return days;
    };
    // Zero, negative and missing windows must all give the same defaults. "no row" has to come
    // last: windows() is an UPDATE and could not bring the deleted row back for a later round.
    for (const char* setup : {"zero", "negative", "no row"}) {
        if (std::string(setup) == "zero") windows(0, 0, 0, 0);
        if (std::string(setup) == "negative") windows(-3, -3, -3, -3);
        if (std::string(setup) == "no row") exec("DELETE FROM baseset");
        Json data = reminders();
        EXPECT_EQ(daysOf(data["birthdayReminders"]), (std::vector<int64_t>{0, 1, 2, 7})) << setup;
        EXPECT_EQ(daysOf(data["laborReminders"]), (std::vector<int64_t>{0, 1, 2, 7, 8, 30})) << setup;
        EXPECT_EQ(daysOf(data["reviewReminders"]), (std::vector<int64_t>{0, 1, 2, 7, 8, 30})) << setup;
        EXPECT_EQ(daysOf(data["leaveReminders"]), (std::vector<int64_t>{0, 1})) << setup;
    }
    // The desc field has a different source in each list: leave type, department, certificate
    // name, department. The tag in the text shows that each entry took its own row's values; index
    // 3 of the reviews is day 7 in 0, 1, 2, 7.
    EXPECT_EQ(reminders()["leaveReminders"][1], item("人1", "假1", 1));
    EXPECT_EQ(reminders()["birthdayReminders"][0], item("人0", "部0", 0));
    EXPECT_EQ(reminders()["reviewReminders"][3], item("人7", "证7", 7));
    EXPECT_EQ(reminders()["laborReminders"][5], item("人30", "部30", 30));
}

TEST_F(ReminderRoutes, DashboardListsAreNullWhenEmptyAndFollowStoredWindows) {
    const Json empty = {{"birthdayReminders", nullptr},
                        {"laborReminders", nullptr},
                        {"reviewReminders", nullptr},
                        {"leaveReminders", nullptr}};
    // An empty dashboard list is null, not []. The paged lists differ: list() expects an array
    // from them even when nothing matches.
    EXPECT_EQ(reminders(), empty);
    person("1", "甲", {{"birth_date", "1990" + daysFromToday(3).substr(4)}});
    // The window's last day counts. A birthday 3 days ahead is outside a window of 2 and inside a
    // window of 3.
    windows(2, 10, 10, 10);
    EXPECT_TRUE(reminders()["birthdayReminders"].is_null());
    windows(3, 10, 10, 10);
    EXPECT_EQ(reminders()["birthdayReminders"], Json::array({item("甲", "", 3)}));
}

TEST_F(ReminderRoutes, DashboardBirthdaysTodayYesterdayAndLeapDays) {
    person("1", "今天", {{"birth_date", "1990-05-15"}});
    person("2", "昨天", {{"birth_date", "1990-05-14"}});
    person("3", "离职", {{"birth_date", "1990-05-15"}, {"sflz", true}});
    person("4", "无日", {{"birth_date", nullptr}});
    person("5", "元年", {{"birth_date", "0001-05-15"}});
    // A window of a full year lets yesterday's birthday in as next year's: 15 May 2026 to 14 May
    // 2027 is 364 days. The resigned person, the missing date and the year 0001 stay out although
    // two of them have today's month and day.
    windows(365, 30, 30, 1);
    EXPECT_EQ(reminders()["birthdayReminders"], Json::array({item("今天", "", 0), item("昨天", "", 364)}));

    // The earlier people go so that the leap-day birthday is the one entry left to compare while
    // the clock moves.
    exec("DELETE FROM baseinfo");
    person("6", "闰日", {{"birth_date", "2000-02-29"}});
    windows(7, 30, 30, 1);
    // Days are calendar days, not spans of 24 hours. At 23:59 on 1 March the birthday is still day
    // 0, and at 00:01 on 28 February it is one day ahead.
    setToday(2027, 3, 1, 23, 59);  // no 29 February in 2027: counted on 1 March
    EXPECT_EQ(reminders()["birthdayReminders"], Json::array({item("闰日", "", 0)}));
    setToday(2027, 2, 28, 0, 1);
    EXPECT_EQ(reminders()["birthdayReminders"], Json::array({item("闰日", "", 1)}));
    setToday(2028, 2, 28);  // a leap year has the day itself
    EXPECT_EQ(reminders()["birthdayReminders"], Json::array({item("闰日", "", 1)}));
}

TEST_F(ReminderRoutes, DashboardContractsAndLeaveNeedAPerson) {
    person("1", "甲", {{"department", "研发/一组"}});
    // A number can have several rows in baseinfo. The lookup must yield one name and department
    // for it, and must not list the contract twice.
    person("1", "甲新", {{"department", "质检"}});  // two rows of one number: the newest speaks
    person("2", "乙", {{"sflz", true}, {"department", "离职部"}});
    contract("1", daysFromToday(3));
    contract("2", daysFromToday(4));            // resigned: still listed
    contract("9", daysFromToday(5));            // nobody holds 9
    contract("1", daysFromToday(-1));           // expired yesterday
    contract("1", daysFromToday(6), "已到期");  // status, not date, decides
    // A leave still in approval is listed, while one with status 已销假 or with none is not. All of
    // these fall today or tomorrow, so the status or the missing person decides here, not the
    // date.
    leave("2", daysFromToday(0), "审批中", {{"leave_type", "事假"}});
    leave("9", daysFromToday(0));
    leave("1", daysFromToday(1), "已销假");
    leave("1", daysFromToday(1), nullptr);  // no status: not read
    Json data = reminders();
    // Contracts and leave of number 9 are dropped because nobody holds it. The resigned 乙 is kept
    // in both, although resigned people are left out of the birthday reminders.
    EXPECT_EQ(data["laborReminders"], Json::array({item("甲新", "质检", 3), item("乙", "离职部", 4)}));
    EXPECT_EQ(data["leaveReminders"], Json::array({item("乙", "事假", 0)}));
}

TEST_F(ReminderRoutes, DashboardReviewsNeedTheirCertificate) {
    person("1", "甲");
    // The certificate's own status plays no part: one marked 已过期 still yields its reviews.
    const int64_t held = certificate("1", "电工证", {{"current_status", "已过期"}});
    const int64_t orphan = certificate("9", "焊工证");
    const int64_t deleted = certificate("1", "已删证");
    // The row is deleted after its id was taken, so the review stored below points at a
    // certificate that no longer exists and must be skipped.
    exec("DELETE FROM certificate WHERE id = ?", {deleted});
    review(held, daysFromToday(2));
    review(held, daysFromToday(9));  // two cycles of one certificate: two entries
    review(orphan, daysFromToday(1));
    review(deleted, daysFromToday(1));
    // An empty, unreadable or null planned date drops that review alone; the answer stays 200 and
    // the other reviews are still listed.
    review(held, "");
    review(held, "明年");
    review(held, nullptr);
    // Two differences from contracts show here. A certificate whose number nobody holds stays,
    // with an empty name, and the entries are not sorted by nearness: the review due in 1 day
    // comes after those due in 2 and 9.
    EXPECT_EQ(reminders()["reviewReminders"],
              Json::array({item("甲", "电工证", 2), item("甲", "电工证", 9), item("", "焊工证", 1)}));
}

TEST_F(ReminderRoutes, PlannedReviewWithAnOffsetKeepsItsOwnDay) {
    person("1", "甲");
    // This moment is 16:00 on 30 April in UTC. Converting it to local time would give day 0 and
    // the date 2026-04-30; the written day, 1 May, must be used instead, in both the dashboard and
    // the list.
    review(certificate("1", "电工证"), "2026-05-01T00:00:00+08:00");
    ZoneGuard zone("UTC");
    setToday(2026, 4, 30, 20, 0);  // 1 May 04:00 in Shanghai, still 30 April here
    EXPECT_EQ(reminders()["reviewReminders"], Json::array({item("甲", "电工证", 1)}));
    Json a = list("reviewRemindersList");
    ASSERT_EQ(a["rows"].size(), 1u);
    EXPECT_EQ(a["rows"][0]["plannedReviewDate"], "2026-05-01");
    EXPECT_EQ(a["rows"][0]["daysUntil"], 1);
}

// ---- reminder lists: paging, sorting, windows ------------------------------------------------

TEST_F(ReminderRoutes, ListPagingDefaultsAndEdges) {
    // Twelve birthdays, two a day from 6 days ahead down to tomorrow, written in that order.
    for (int i = 0; i < 12; ++i)
        person("b" + std::to_string(i), "人" + std::to_string(i), {{"birth_date", "1990" + daysFromToday(6 - i / 2).substr(4)}});
    struct Case {
        std::string body;
        size_t rows;
        std::string first;  // bid of the first row
    };
    // Sorted, the bids run b10, b11, b8, b9, b6, b7, b4, b5, b2, b3, b0, b1. Page 2 of size 5
    // starts at index 5, which is b7; page 3 starts at index 10, b0, with two rows left. Zero and
    // negative values mean page 1 and size 10. In the last case (page - 1) * size does not fit in
    // 64 bits, and the answer must still be an empty page.
    const std::vector<Case> cases = {
        {"", 10, "b10"},
        {R"({"pageNum":0,"pageSize":0})", 10, "b10"},
        {R"({"pageNum":-1,"pageSize":-5})", 10, "b10"},
        {R"({"pageNum":2})", 2, "b0"},
        {R"({"pageNum":2,"pageSize":5})", 5, "b7"},
        {R"({"pageNum":3,"pageSize":5})", 2, "b0"},
        {R"({"pageNum":4,"pageSize":5})", 0, ""},
        {R"({"pageNum":2147483647})", 0, ""},
        {R"({"pageSize":2147483647})", 12, "b10"},
        {R"({"pageNum":2147483647,"pageSize":2147483647})", 0, ""},
        {R"({"pageNum":9223372036854775807,"pageSize":9223372036854775807})", 0, ""},
    };
    for (const auto& c : cases) {
        Json a = list("birthdayRemindersList", c.body);
        // The total stays 12 on each page, also on pages past the end that have no rows.
        EXPECT_EQ(a["total"], 12) << c.body;
        ASSERT_EQ(a["rows"].size(), c.rows) << c.body;
        if (c.rows) EXPECT_EQ(a["rows"][0]["bid"], c.first) << c.body;
    }
    // Nearest first; one day's rows in the order they were written.
    EXPECT_EQ(column(list("birthdayRemindersList", R"({"pageSize":4})"), "bid"),
              (std::vector<Json>{"b10", "b11", "b8", "b9"}));
    EXPECT_EQ(column(list("birthdayRemindersList", R"({"pageSize":4})"), "daysUntil"),
              (std::vector<Json>{1, 1, 2, 2}));
}

TEST_F(ReminderRoutes, ListWindowsReachBack365Days) {
    person("1", "甲");
    // Both ends of the span are tested: 365 days back is in and 366 is out, 30 ahead is in and 31
    // is out. Expired contracts thus appear here with negative days, whereas the dashboard leaves
    // them out.
    for (int d : {-400, -366, -365, 0, 7, 8, 30, 31}) contract("1", daysFromToday(d));
    // The lists' own defaults: 7 days for leave, 30 for contracts.
    windows(0, 0, 0, 0);
    EXPECT_EQ(column(list("laborRemindersList", R"({"pageSize":50})"), "daysUntil"),
              (std::vector<Json>{-365, 0, 7, 8, 30}));
    // A positive stored window moves the future end alone: 8 and 30 drop out, and -365 stays.
    windows(7, 7, 7, 7);
    EXPECT_EQ(column(list("laborRemindersList"), "daysUntil"), (std::vector<Json>{-365, 0, 7}));
    // With a stored 0 the leave list looks 7 days ahead, where the dashboard's own default for
    // leave is 1 day.
    for (int d : {-366, -365, 7, 8}) leave("1", daysFromToday(d));
    windows(0, 0, 0, 0);
    EXPECT_EQ(column(list("leaveRemindersList"), "daysUntil"), (std::vector<Json>{-365, 7}));
    // A range ignores the window but not the year: its days are this year's,
    // so the contract that ran out 400 days ago stays out, one 200 days ahead comes in.
    contract("1", daysFromToday(200));
    // 400 days before 15 May 2026 is 10 April 2025, so the range is "04-10" and is read as 10
    // April 2026, where no contract ends. 200 days ahead is 1 December 2026, still in this year,
    // so that contract is found far beyond the 7-day window.
    const std::string md = daysFromToday(-400).substr(5);
    EXPECT_EQ(list("laborRemindersList", Json{{"startDay", md}, {"endDay", md}}.dump())["total"], 0);
    const std::string ahead = daysFromToday(200).substr(5);
    EXPECT_EQ(column(list("laborRemindersList", Json{{"startDay", ahead}, {"endDay", ahead}}.dump()), "daysUntil"),
              (std::vector<Json>{200}));
}

TEST_F(ReminderRoutes, RangesOfContractsReviewsAndLeaveAreThisYearsDates) {
    setToday(2025, 3, 7);
    person("1", "甲");
    const int64_t c = certificate("1", "电工证");
    // Several dates share a month and day, or nearly so, but lie in other years, such as
    // 2025-11-01 and 2024-11-01. A comparison on month and day alone would let the wrong ones in.
    const char* const dates[] = {"2025-03-07", "2025-03-17", "2025-03-18", "2028-03-14", "2024-03-10", "2025-01-03",
                                 "2025-12-31", "2026-01-01", "2026-01-05", "2026-01-06", "2025-02-28", "2025-03-01",
                                 "2024-02-29", "2025-11-01", "2024-11-01"};
    for (const char* d : dates) {
        contract("1", d);
        review(c, d);
        leave("1", d);
    }
    struct Case {
        std::string start, end;
        std::vector<std::string> want;  // event dates, nearest first
    };
    // An open start means 1 January and an open end 31 December. When the start is later than the
    // end, the end moves to next year: 12-25 to 01-05 covers 2025-12-25 to 2026-01-05, so
    // 2026-01-06 is out. Text that is not MM-DD, such as "3-7" or month 13, gives an empty list
    // and no error.
    const std::vector<Case> cases = {
        // Today to the window's end; the contract of 14 March 2028 is not "1103天后".
        {"03-07", "03-17", {"2025-03-07", "2025-03-17"}},
        // Over the year's end: from this December into next January.
        {"12-25", "01-05", {"2025-12-31", "2026-01-01", "2026-01-05"}},
        {"03-01", "03-01", {"2025-03-01"}},
        {"11-01", "", {"2025-11-01", "2025-12-31"}},
        {"", "01-05", {"2025-01-03"}},
        {"02-28", "03-01", {"2025-02-28", "2025-03-01"}},
        {"02-29", "02-29", {}},  // no such day in 2025
        {"02-29", "03-01", {"2025-03-01"}},
        {"3-7", "03-17", {}},
        {"03-07", "13-01", {}},
    };
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"laborRemindersList", "expiryDate"}, {"reviewRemindersList", "plannedReviewDate"},
        {"leaveRemindersList", "leaveEndDate"}};
    // Contracts, reviews and leave hold the same dates, so one table of cases serves all three;
    // the date's key in the row is what differs.
    for (const auto& [route, key] : kinds) {
        for (const auto& c : cases) {
            Json a = list(route, Json{{"startDay", c.start}, {"endDay", c.end}, {"pageSize", 50}}.dump());
            std::vector<std::string> got;
            for (const auto& v : column(a, key)) got.push_back(v.get<std::string>());
            EXPECT_EQ(got, c.want) << route << " " << c.start << " to " << c.end;
            EXPECT_EQ(a["total"], c.want.size()) << route;
        }
        Json a = list(route, R"({"startDay":"12-25","endDay":"01-05"})");
        // From 7 March 2025 to 31 December is 299 days, and the count runs on over the new year to
        // 300 and 304.
        EXPECT_EQ(column(a, "daysUntil"), (std::vector<Json>{299, 300, 304})) << route;
    }
}

TEST_F(ReminderRoutes, BirthdayRangesUseTheBirthDaysOwnMonthDay) {
    setToday(2027, 2, 20);
    person("1", "闰日", {{"birth_date", "2000-02-29"}});
    person("2", "前日", {{"birth_date", "2001-02-28"}});
    auto bids = [&](const std::string& start, const std::string& end) {
        return column(list("birthdayRemindersList", Json{{"startDay", start}, {"endDay", end}}.dump()), "bid");
    };
    EXPECT_EQ(bids("02-28", "02-28"), (std::vector<Json>{"2"}));
    // Birthday ranges compare the month and day of birth, so 02-29 finds the leap-day person even
    // though 2027 has no such day. The same range on contracts, reviews and leave is empty in a
    // common year.
    EXPECT_EQ(bids("02-29", "02-29"), (std::vector<Json>{"1"}));
    // 28 February is 8 days ahead, 29 February falls on 1 March: 9.
    Json a = list("birthdayRemindersList", R"({"startDay":"02-01"})");
    EXPECT_EQ(column(a, "daysUntil"), (std::vector<Json>{8, 9}));
    EXPECT_EQ(a["rows"][1]["birthDate"], "2000-02-29");
}

// ---- reminder lists: rows ------------------------------------------------------------------

TEST_F(ReminderRoutes, ListRowsCarryEveryKeyInOrder) {
    windows(7, 30, 30, 30);
    person("1", "甲", {{"sex", "女"}, {"birth_date", "1990-05-17"}, {"department", "研发"}});
    // A newer resigned row of the number: the person in service still names the rows.
    person("1", "甲新", {{"sex", "女"}, {"birth_date", "1990-05-18"}, {"department", "质检"}, {"sflz", true}});
    contract("1", "2026-05-20", "履行中", {{"contract_number", "HT-1"}, {"contract_type", "固定期限"}, {"sign_date", "2024-05-20"}});
    contract("9", "2026-05-21", "履行中", {{"contract_number", "HT-9"}});  // nobody holds 9
    const int64_t c = certificate("1", "电工证", {{"c_number", "DG-1"}, {"c_type", "特种"}, {"start_date", "2020-01-02"},
                                                 {"end_date", "2030-01-02"}});
    review(c, "2026-05-25");
    const int64_t bare = certificate("9", "焊工证");
    review(bare, "2026-05-26T08:30:00+08:00");
    leave("1", "2026-05-16", "已批准", {{"leave_type", "年假"}, {"leave_start_date", "2026-05-10"}});
    leave("9", "2026-05-17", "审批中", {{"leave_type", "病假"}});  // no start date, nobody holds 9

    // Rows are compared whole, so a key that is added, lost or renamed fails the test, not just a
    // wrong value.
    EXPECT_EQ(list("birthdayRemindersList")["rows"],
              Json::parse(R"([{"bid":"1","name":"甲","sex":"女","birthDate":"1990-05-17","department":"研发","daysUntil":2}])"));
    // Unlike the dashboard, the lists keep rows whose number nobody holds. The name, the
    // department and the columns never filled in come back as empty strings, not null.
    EXPECT_EQ(list("laborRemindersList")["rows"], Json::parse(R"([
        {"bid":"1","name":"甲","department":"研发","contractNumber":"HT-1","contractType":"固定期限","signDate":"2024-05-20","expiryDate":"2026-05-20","daysUntil":5},
        {"bid":"9","name":"","department":"","contractNumber":"HT-9","contractType":"","signDate":"","expiryDate":"2026-05-21","daysUntil":6}])"));
    // issueDate is read from the certificate's start_date column. The planned date stored with a
    // time and offset is shown as the bare day.
    EXPECT_EQ(list("reviewRemindersList")["rows"], Json::parse(R"([
        {"bid":"1","name":"甲","cName":"电工证","cNumber":"DG-1","cType":"特种","issueDate":"2020-01-02","endDate":"2030-01-02","plannedReviewDate":"2026-05-25","daysUntil":10},
        {"bid":"9","name":"","cName":"焊工证","cNumber":"","cType":"","issueDate":"","endDate":"","plannedReviewDate":"2026-05-26","daysUntil":11}])"));
    // leaveDays counts both ends, so 10 to 16 May is 7. Without a start date it is 0, while
    // daysUntil still works because it needs the end date alone.
    EXPECT_EQ(list("leaveRemindersList")["rows"], Json::parse(R"([
        {"bid":"1","name":"甲","department":"研发","leaveType":"年假","leaveStartDate":"2026-05-10","leaveEndDate":"2026-05-16","leaveDays":7,"daysUntil":1},
        {"bid":"9","name":"","department":"","leaveType":"病假","leaveStartDate":"","leaveEndDate":"2026-05-17","leaveDays":0,"daysUntil":2}])"));
}

TEST_F(ReminderRoutes, LeaveDaysCountBothEndsAsTheLeaveListDoes) {
    struct Case {
        const char* start;
        const char* end;
        int64_t days;
    };
    // An end before its start gives 0, not a negative number. Each start date is different because
    // the results are collected by start date below.
    const std::vector<Case> cases = {{"2026-03-06", "2026-03-08", 3}, {"2026-05-15", "2026-05-15", 1},
                                     {"2026-05-16", "2026-05-12", 0}, {"2025-12-30", "2026-01-02", 4},
                                     {"2026-03-28", "2026-03-30", 3}};
    // Dividing 47 hours by 24 in whole numbers gives 1, and adding the first day makes 2. The
    // expected 3 holds only if the days are counted on the calendar.
    ZoneGuard zone("Europe/Berlin");  // the clocks go forward on 29 March 2026: 47 hours, still 3 days
    person("1", "甲");
    for (const auto& c : cases) leave("1", c.end, "已批准", {{"leave_start_date", c.start}});
    Json a = list("leaveRemindersList", R"({"startDay":"01-01","endDay":"12-31","pageSize":50})");
    std::map<std::string, int64_t> byStart;
    for (const auto& r : a["rows"]) byStart[r["leaveStartDate"].get<std::string>()] = r["leaveDays"].get<int64_t>();
    ASSERT_EQ(byStart.size(), cases.size());
    for (const auto& c : cases) EXPECT_EQ(byStart[c.start], c.days) << c.start << " to " << c.end;
}

TEST_F(ReminderRoutes, ListBodiesThatFailToDecode) {
    for (const char* route : {"birthdayRemindersList", "laborRemindersList", "reviewRemindersList", "leaveRemindersList"}) {
        // Uses call() directly because list() expects code 200.
        Json a = call(std::string("GET:/rsda/baseinfo/") + route, "{not json");
        EXPECT_EQ(a["code"], 500) << route;
        EXPECT_EQ(a["msg"], "invalid character in JSON body") << route;
        a = call(std::string("GET:/rsda/baseinfo/") + route, R"({"pageNum":"2"})");
        EXPECT_EQ(a["code"], 500) << route;
        EXPECT_EQ(a["msg"], "json: cannot unmarshal string into value of type integer") << route;
        // A JSON null is taken like a body without options, not as a decoding error.
        EXPECT_EQ(call(std::string("GET:/rsda/baseinfo/") + route, "null")["code"], 200) << route;
    }
}

TEST_F(ReminderRoutes, LookUpsPastTheVariableLimit) {
    ASSERT_TRUE(db->WithConnection([](sqlite3* c) {
                      // At most 5 bound values per statement now, on this connection. Looking up
                      // 40 people or certificates in a single IN list would fail, so the routes
                      // have to split their lookups. The helpers used below still fit: windows()
                      // binds 4 values.
                      sqlite3_limit(c, SQLITE_LIMIT_VARIABLE_NUMBER, 5);
                      return Status::Ok();
                  }).ok());
    windows(7, 30, 30, 1);
    for (int i = 0; i < 40; ++i) {
        const std::string bid = "p" + std::to_string(i);
        person(bid, "人" + std::to_string(i));
        // Offsets run from 0 to 19, and from 0 to 1 for leave, all inside the windows set above,
        // so all 40 rows of each kind must appear.
        contract(bid, daysFromToday(i % 20));
        review(certificate(bid, "证" + std::to_string(i)), daysFromToday(i % 20));
        leave(bid, daysFromToday(i % 2));
    }
    for (const char* route : {"laborRemindersList", "reviewRemindersList", "leaveRemindersList"}) {
        Json a = list(route, R"({"pageSize":100})");
        EXPECT_EQ(a["total"], 40) << route;
        // Checks each name against its own number: p7 must be 人7. Counts alone would not show a
        // batch that was lost or matched to the wrong rows.
        for (const auto& r : a["rows"]) EXPECT_EQ(r["name"], "人" + r["bid"].get<std::string>().substr(1)) << route;
    }
    Json data = reminders();
    EXPECT_EQ(data["laborReminders"].size(), 40u);
    EXPECT_EQ(data["reviewReminders"].size(), 40u);
    EXPECT_EQ(data["leaveReminders"].size(), 40u);
}

// ---- the windows ---------------------------------------------------------------------------

TEST_F(ReminderRoutes, WindowWriteAndRead) {
    struct Case {
        std::string route;
        std::string body;
        std::string answer;  // the whole answer text
    };
    // The cases share one baseset row and run in order, so each read sees the writes before it.
    // Zero and -4 are stored and read back unchanged; the fallback to a default happens where the
    // lists use the value. Types are case-sensitive. Setting reports a body it cannot decode,
    // while getting treats it as an empty type. The answers are compared as text, so the order of
    // keys counts too.
    const std::vector<Case> cases = {
        {"getReminderDays", R"({"type":"labor"})", R"({"code":200,"days":10,"msg":"成功","type":"labor"})"},
        {"setReminderDays", R"({"type":"labor","days":0})", R"({"code":200,"msg":"成功"})"},
        {"getReminderDays", R"({"type":"labor"})", R"({"code":200,"days":0,"msg":"成功","type":"labor"})"},
        {"setReminderDays", R"({"type":"leave","days":-4})", R"({"code":200,"msg":"成功"})"},
        {"getReminderDays", R"({"type":"leave"})", R"({"code":200,"days":-4,"msg":"成功","type":"leave"})"},
        {"setReminderDays", R"({"type":"birthday","days":12})", R"({"code":200,"msg":"成功"})"},
        {"getReminderDays", R"({"type":"birthday"})", R"({"code":200,"days":12,"msg":"成功","type":"birthday"})"},
        {"getReminderDays", R"({"type":"review"})", R"({"code":200,"days":10,"msg":"成功","type":"review"})"},
        {"setReminderDays", R"({"type":"Birthday","days":3})", R"({"code":500,"msg":"无效的提醒类型: Birthday"})"},
        {"getReminderDays", R"({"type":"Birthday"})", R"({"code":500,"msg":"无效的提醒类型: Birthday"})"},
        {"setReminderDays", "", R"({"code":500,"msg":"unexpected end of JSON input"})"},
        {"setReminderDays", "{", R"({"code":500,"msg":"invalid character in JSON body"})"},
        {"setReminderDays", R"({"type":"labor","days":"7"})",
         R"({"code":500,"msg":"json: cannot unmarshal string into value of type integer"})"},
        {"getReminderDays", "", R"({"code":500,"msg":"无效的提醒类型: "})"},
        {"getReminderDays", "{", R"({"code":500,"msg":"无效的提醒类型: "})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callText("POST:/rsda/baseinfo/" + c.route, c.body), c.answer) << c.route << " " << c.body;
    // The rest of the row is written back as it was.
    auto rest = db->QueryRows("SELECT id_length, left_width, oper_number, labor_reminder_days FROM baseset");
    ASSERT_TRUE(rest.ok());
    EXPECT_EQ(rest->values.size(), 1u);
    // The last value is the labor window of 0 from the second case; the first three must have
    // survived all the writes.
    EXPECT_EQ(rest->values[0], (std::vector<SqlValue>{int64_t{1}, int64_t{16}, int64_t{50}, int64_t{0}}));
    // A stored 0 leaves the lists on their own default.
    person("1", "甲");
    // 30 days is the last day of the default contract window, so this contract appears only if the
    // stored 0 is not taken as a window of no days.
    contract("1", daysFromToday(30));
    EXPECT_EQ(list("laborRemindersList")["total"], 1);

    // Reading or writing a window needs the row, though the dashboard copes without it. The row is
    // looked for before the type is checked, so "bogus" gets the missing-row message too.
    exec("DELETE FROM baseset");
    EXPECT_EQ(callText("POST:/rsda/baseinfo/getReminderDays", R"({"type":"labor"})"),
              R"({"code":500,"msg":"未找到系统配置记录"})");
    EXPECT_EQ(callText("POST:/rsda/baseinfo/setReminderDays", R"({"type":"labor","days":3})"),
              R"({"code":500,"msg":"未找到系统配置记录"})");
    EXPECT_EQ(callText("POST:/rsda/baseinfo/setReminderDays", R"({"type":"bogus","days":3})"),
              R"({"code":500,"msg":"未找到系统配置记录"})");
}

TEST_F(ReminderRoutes, RoutesIgnoreMethodAndTrailingSegmentsButNeedALogin) {
    person("1", "甲", {{"birth_date", "1990-05-16"}});
    // The handler is chosen by path alone: other HTTP methods and the extra "/x/y" reach the same
    // list, which holds the one birthday due tomorrow.
    for (const char* route : {"DELETE:/rsda/baseinfo/birthdayRemindersList", "PUT:/rsda/baseinfo/birthdayRemindersList/x/y"})
        EXPECT_EQ(call(route)["total"], 1) << route;
    ClearCurrentUser();
    // The login check comes before the handler's work. The body would be valid for
    // setReminderDays, so the error can come from nothing but the missing user.
    for (const char* route : {"GET:/rsda/baseinfo/birthdayRemindersList", "GET:/rsda/baseinfo/dashboardStats",
                              "GET:/rsda/baseinfo/setReminderDays"})
        EXPECT_EQ(callText(route, R"({"type":"labor","days":3})"), R"({"code":500,"msg":"用户未登录"})") << route;
}

}  // namespace
}  // namespace corvex
