// The statistics charts and the dashboard's stat cards, through ApiCall.
#include <string>
#include <vector>

#include "tests/app/api/statistics_fixture.h"

namespace corvex {
namespace {

struct Bucket {
    std::string name;
    int64_t count;
    bool operator==(const Bucket&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Bucket& b) { return os << "{" << b.name << ", " << b.count << "}"; }

class ChartRoutes : public testing::StatisticsFixture {
protected:
    // The buckets of one chart; every share is checked against count / total × 100
    // computed the same way, bit for bit.
    std::vector<Bucket> chart(const std::string& body, int64_t total) {
        Json a = call("POST:/rsda/baseinfo/getChartDataByType", body);
        EXPECT_EQ(a["code"], 200) << a.dump();
        EXPECT_EQ(a["msg"], "成功");
        std::vector<Bucket> out;
        if (a["data"].is_null()) return out;
        for (const auto& b : a["data"]) {
            const int64_t n = b["count"].get<int64_t>();
            EXPECT_EQ(b["percentage"].get<double>(), total == 0 ? 0.0 : static_cast<double>(n) / total * 100)
                << b.dump();
            std::vector<std::string> keys;
            for (const auto& [k, v] : b.items()) keys.push_back(k);
            EXPECT_EQ(keys, (std::vector<std::string>{"name", "count", "percentage"}));
            out.push_back({b["name"].get<std::string>(), n});
        }
        return out;
    }
    std::vector<Bucket> chartOf(const std::string& type, int64_t total) {
        return chart(Json{{"type", type}}.dump(), total);
    }
    void dictionaryEntry(const std::string& table, const std::string& column, SqlArg name) {
        insert(table, {{column, std::move(name)}});
    }
    void department(int64_t id, const std::string& name, const std::string& ancestors) {
        insert("department_set", {{"dept_id", id}, {"parent_id", 100}, {"ancestors", ancestors}, {"dept_name", name}});
    }
};

TEST_F(ChartRoutes, AnyOtherTypeIsTheSexChartInAFixedOrder) {
    person("1", "甲", {{"sex", "女"}});
    person("2", "乙", {{"sex", "男"}});
    person("3", "丙", {{"sex", "男"}});
    person("4", "丁", {{"sex", ""}});
    person("5", "戊", {{"sex", nullptr}});
    person("6", "己", {{"sex", "其他"}});               // counts in no bucket, but in the total
    person("7", "庚", {{"sex", "男"}, {"sflz", true}});  // resigned
    const std::vector<Bucket> want = {{"男", 2}, {"女", 1}, {"未知", 2}};
    for (const std::string body : {R"({"type":"sex"})", R"({"type":""})", R"({"type":"bogus"})", R"({"type":"Sex"})",
                                   "", "not json", R"({"type":7})"})
        EXPECT_EQ(chart(body, 6), want) << body;

    // 2 of 6: the share as the shortest text that reads back as the same double.
    const std::string text = callText("GET:/rsda/baseinfo/getChartDataByType", R"({"type":"sex"})");
    EXPECT_NE(text.find(R"({"name":"男","count":2,"percentage":33.33333333333333})"), std::string::npos) << text;
}

TEST_F(ChartRoutes, DictionaryBucketsInTableOrderThenUnknown) {
    for (SqlArg name : {SqlArg("汉族"), SqlArg(nullptr), SqlArg("回族"), SqlArg("汉族"), SqlArg("满族")})
        dictionaryEntry("nation_set", "nation", name);
    person("1", "甲", {{"nation", "汉族"}, {"political", "群众"}});
    person("2", "乙", {{"nation", "回族"}});
    person("3", "丙", {{"nation", "汉族"}});
    person("4", "丁", {{"nation", ""}});
    person("5", "戊", {{"nation", nullptr}});
    person("6", "己", {{"nation", "苗族"}});  // held by no entry
    person("7", "庚", {{"nation", "回族"}, {"sflz", true}});
    // Two entries of one name count alike; an entry nobody holds, and the NULL
    // entry, give no bucket; the NULL entry does not hide the unknowns either.
    EXPECT_EQ(chartOf("nation", 6), (std::vector<Bucket>{{"汉族", 2}, {"回族", 1}, {"汉族", 2}, {"未知", 3}}));
    // An empty dictionary: everyone is unknown, whatever they hold.
    EXPECT_EQ(chartOf("political", 6), (std::vector<Bucket>{{"未知", 6}}));
}

TEST_F(ChartRoutes, EveryDictionaryReadsItsOwnTableAndField) {
    const std::vector<std::string> fields = {"nation", "political", "marriage", "educational", "major",
                                             "trade",  "professional", "position", "jobtitle"};
    std::vector<std::pair<std::string, SqlArg>> cols;
    for (const auto& f : fields) {
        dictionaryEntry(f + "_set", f, f + "值");
        cols.push_back({f, f + "值"});
    }
    person("1", "甲", cols);
    person("2", "乙");
    for (const auto& f : fields)
        EXPECT_EQ(chartOf(f, 2), (std::vector<Bucket>{{f + "值", 1}, {"未知", 1}})) << f;
}

TEST_F(ChartRoutes, DepartmentsCountByWholePathElements) {
    department(101, "研发", "0,100");
    department(102, "质检_", "0,100");
    department(103, "一组", "0,100,101");  // below 研发: no bucket of its own
    department(104, "无人部", "0,100");
    for (auto [bid, dept] : std::vector<std::pair<const char*, SqlArg>>{{"1", "研发"},
                                                                       {"2", "研发/一组"},
                                                                       {"3", "研发部"},
                                                                       {"4", ""},
                                                                       {"5", "质检X/一组"},
                                                                       {"6", "质检_/二组"},
                                                                       {"7", nullptr},
                                                                       {"8", "一组"}})
        person(bid, "某", {{"department", dept}});
    person("9", "离", {{"department", "研发"}, {"sflz", true}});
    EXPECT_EQ(chartOf("department", 8), (std::vector<Bucket>{{"研发", 2}, {"质检_", 1}, {"未知", 5}}));
}

TEST_F(ChartRoutes, YesNoBucketsLeaveOutEmptyOnes) {
    person("1", "甲", {{"hksfgk", true}});
    person("2", "乙", {{"hksfgk", true}});
    person("3", "丙", {{"hksfgk", false}});
    EXPECT_EQ(chartOf("hksfgk", 3), (std::vector<Bucket>{{"是", 2}, {"否", 1}}));
    exec("UPDATE baseinfo SET hksfgk = 0");
    EXPECT_EQ(chartOf("hksfgk", 3), (std::vector<Bucket>{{"否", 3}}));
}

TEST_F(ChartRoutes, WorkingYearBandsKeepTheirGaps) {
    int i = 0;
    for (double years : {10.0, 11.0, 41.0, 10.5, -1.0, 0.0, 20.0, 40.0, 30.5}) {
        ++i;
        person(std::to_string(i), "某", {{"gl", years}, {"bdwgl", years >= 41 ? 0.0 : 41.0}});
    }
    EXPECT_EQ(chartOf("gl", 9), (std::vector<Bucket>{{"0~10年", 2}, {"11~20年", 2}, {"21~30年", 0}, {"31~40年", 1},
                                                     {"41年以上", 1}}));
    EXPECT_EQ(chartOf("bdwgl", 9), (std::vector<Bucket>{{"0~10年", 1}, {"11~20年", 0}, {"21~30年", 0}, {"31~40年", 0},
                                                        {"41年以上", 8}}));
}

TEST_F(ChartRoutes, AgeBandsCountCompletedYearsOnTodaysDate) {
    const std::vector<std::string> bands = {"20岁以下", "20-29岁", "30-39岁", "40-49岁", "50-59岁", "60岁以上"};
    struct Case {
        int year, month, day;  // today
        const char* born;      // nullptr for NULL
        std::string band;      // "" for none
    };
    const std::vector<Case> cases = {
        {2025, 3, 7, "1985-07-20", "30-39岁"},  // 39 until 20 July, whatever the year says
        {2025, 7, 20, "1985-07-20", "40-49岁"},
        {2025, 3, 7, "1985-03-07", "40-49岁"},  // the birthday itself completes the year
        {2025, 3, 7, "1985-03-08", "30-39岁"},
        {2025, 3, 7, "2005-03-07", "20-29岁"},
        {2025, 3, 7, "2005-03-08", "20岁以下"},
        {2025, 3, 7, "1965-03-07", "60岁以上"},
        {2025, 3, 7, "1965-03-08", "50-59岁"},
        {2026, 12, 31, "2006-12-31", "20-29岁"},
        {2027, 1, 1, "2007-01-01", "20-29岁"},
        {2026, 12, 31, "2007-01-01", "20岁以下"},
        {2026, 2, 28, "1996-02-29", "20-29岁"},  // no 29 February in 2026: 30 on 1 March
        {2026, 3, 1, "1996-02-29", "30-39岁"},
        {2025, 3, 7, "2030-01-01", "20岁以下"},  // not yet born
        {2025, 3, 7, nullptr, ""},
        {2025, 3, 7, "", ""},
        {2025, 3, 7, "不详", ""},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM baseinfo");
        person("1", "某", {{"birth_date", c.born ? SqlArg(c.born) : SqlArg(nullptr)}});
        setToday(c.year, c.month, c.day);
        std::vector<Bucket> want;
        for (const auto& b : bands) want.push_back({b, b == c.band ? 1 : 0});
        EXPECT_EQ(chartOf("nl", 1), want) << (c.born ? c.born : "NULL") << " on " << c.year << "-" << c.month << "-"
                                          << c.day;
    }
    // Resigned people count nowhere.
    exec("DELETE FROM baseinfo");
    person("1", "某", {{"birth_date", "1990-01-01"}});
    person("2", "离", {{"birth_date", "1990-01-01"}, {"sflz", true}});
    EXPECT_EQ(chartOf("nl", 1)[2], (Bucket{"30-39岁", 1}));
}

TEST_F(ChartRoutes, NobodyInServiceGivesNullOrZeroBands) {
    dictionaryEntry("nation_set", "nation", "汉族");
    department(101, "研发", "0,100");
    person("1", "离", {{"sex", "男"}, {"nation", "汉族"}, {"department", "研发"}, {"hksfgk", true}, {"gl", 5.0},
                       {"birth_date", "1990-01-01"}, {"sflz", true}});
    for (const char* type : {"sex", "nation", "department", "hksfgk"}) {
        Json a = callJson("GET:/rsda/baseinfo/getChartDataByType", Json{{"type", type}});
        EXPECT_TRUE(a.contains("data") && a["data"].is_null()) << type << ": " << a.dump();
    }
    EXPECT_EQ(chartOf("gl", 0).size(), 5u);
    EXPECT_EQ(chartOf("bdwgl", 0).size(), 5u);
    EXPECT_EQ(chartOf("nl", 0), (std::vector<Bucket>{{"20岁以下", 0}, {"20-29岁", 0}, {"30-39岁", 0}, {"40-49岁", 0},
                                                     {"50-59岁", 0}, {"60岁以上", 0}}));
}

// ---- stat cards ------------------------------------------------------------------------

class StatCards : public testing::StatisticsFixture {
protected:
    Json cards() {
        Json a = call("GET:/rsda/baseinfo/dashboardStats", "ignored");
        EXPECT_EQ(a["code"], 200);
        EXPECT_EQ(a["msg"], "成功");
        return a["data"];
    }
    static Json card(int64_t value, int64_t trend, const std::string& text) {
        return Json{{"value", value}, {"trend", trend}, {"trendText", text}};
    }
};

TEST_F(StatCards, MonthEdgesStatusesAndRowsWithoutDates) {
    // Today is 15 May 2026.
    int i = 0;
    for (SqlArg created : {SqlArg("2026-05-01"), SqlArg("2026-05-15"), SqlArg("2026-05-31"), SqlArg("2026-04-01"),
                           SqlArg("2026-04-10"), SqlArg("2026-04-20"), SqlArg("2026-04-25"), SqlArg("2026-04-30"),
                           SqlArg("2026-03-31"), SqlArg("2026-06-01"), SqlArg(nullptr)})
        person(std::to_string(++i), "某", {{"create_time", created}});
    person("r", "离", {{"create_time", "2026-05-02"}, {"sflz", true}});

    for (auto [status, signed_] : std::vector<std::pair<const char*, SqlArg>>{{"履行中", "2026-05-03"},
                                                                             {"履行中", "2026-04-03"},
                                                                             {"履行中", nullptr},
                                                                             {"已到期", "2026-05-04"},
                                                                             {"已终止", "2026-04-04"}})
        insert("contracts", {{"bid", "1"}, {"status", status}, {"sign_date", signed_}});

    for (SqlArg start : {SqlArg("2026-05-20"), SqlArg("2026-05-01"), SqlArg(nullptr), SqlArg("2025-05-10")})
        insert("training", {{"training_name", "课"}, {"start_time", start}});

    for (auto [status, end] : std::vector<std::pair<const char*, const char*>>{{"有效", "2026-05-31"},
                                                                              {"即将到期", "2026-05-01"},
                                                                              {"有效", "2026-04-30"},
                                                                              {"已过期", "2026-05-10"},
                                                                              {"待复审", "2026-05-11"},
                                                                              {"有效", "2026-06-01"}})
        insert("certificate", {{"bid", "1"}, {"current_status", status}, {"end_date", end}});

    // Every certificate ending in a month counts, also one that has run out or awaits review.
    const Json want = {{"staffTotal", card(11, -2, "本月新增3，上月新增5")},
                       {"laborContract", card(3, 0, "本月新增1，上月新增1")},
                       {"trainingCount", card(4, 2, "本月新增2，上月新增0")},
                       {"certExpiryCount", card(4, 3, "较上月新增3")}};
    EXPECT_EQ(cards(), want);
}

TEST_F(StatCards, JanuaryComparesWithDecemberOfTheYearBefore) {
    setToday(2027, 1, 10);
    person("1", "甲", {{"create_time", "2027-01-01"}});
    person("2", "乙", {{"create_time", "2026-12-31"}});
    person("3", "丙", {{"create_time", "2026-12-01"}});
    person("4", "丁", {{"create_time", "2026-01-15"}});  // January of the year before: neither month
    EXPECT_EQ(cards()["staffTotal"], card(4, -1, "本月新增1，上月新增2"));
}

TEST_F(StatCards, CertificateCardTexts) {
    struct Case {
        int thisMonth, lastMonth;
        Json want;
    };
    const std::vector<Case> cases = {{2, 2, card(2, 0, "需尽快处理持平")},
                                     {4, 1, card(4, 3, "较上月新增3")},
                                     {1, 4, card(1, -3, "较上月减少3")},
                                     {0, 0, card(0, 0, "需尽快处理持平")}};
    // The status plays no part: the refresh moves a certificate on as its month goes by.
    const std::vector<SqlArg> statuses = {"已过期", "待复审", "有效", "即将到期", nullptr};
    for (const auto& c : cases) {
        exec("DELETE FROM certificate");
        for (int n = 0; n < c.thisMonth; ++n)
            insert("certificate", {{"current_status", statuses[n % statuses.size()]}, {"end_date", "2026-05-20"}});
        for (int n = 0; n < c.lastMonth; ++n)
            insert("certificate", {{"current_status", statuses[(n + 1) % statuses.size()]}, {"end_date", "2026-04-20"}});
        EXPECT_EQ(cards()["certExpiryCount"], c.want) << c.thisMonth << " / " << c.lastMonth;
    }
}

}  // namespace
}  // namespace corvex
