// The operation-log list, filtered and paged, over 1,000,000 rows: through
// ApiCall against the bare SQLite statements that fetch the same rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_app.h"

namespace {

// Both timings ask one question of one seeded table, so their difference is what ApiCall adds to
// the SQL. The shared fixture fills sys_oper_log in its constructor, before either timed loop
// starts. The filter, the page and the order are written twice, as JSON in kBody and as SQL with
// bound values in the bare benchmark, and the two must be changed together.
constexpr int kRows = 1000000;
const char* kBody =
    R"({"pageNum":3,"pageSize":10,"businessType":2,"status":"0","operTimeBegin":"2025-03-01 00:00:00","operTimeEnd":"2025-03-31 23:59:59"})";

struct Fixture : bench::BenchApp {
    Fixture() {
        // One transaction around the inserts spares a commit for each of the million rows.
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(bare,
                           "INSERT INTO sys_oper_log (title, business_type, oper_name, status, oper_time) VALUES (?,?,?,?,?)",
                           -1, &ins, nullptr);
        char when[32];
        for (int i = 0; i < kRows; ++i) {
            // Two years of rows, about one a minute.
            long minute = i;
            // 525600 minutes make a year of 365 days and 43800 a twelfth of it; the day wraps at
            // 28 so that it exists in every month. Row 613200 gives 2025-03-18 00:00:00, and the
            // last, 999999, gives 2025-11-23 10:39:00.
            std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:00", 2024 + static_cast<int>(minute / 525600),
                          1 + static_cast<int>(minute / 43800 % 12), 1 + static_cast<int>(minute / 1440 % 28),
                          static_cast<int>(minute / 60 % 24), static_cast<int>(minute % 60));
            std::string title = "修改人员" + std::to_string(i);
            sqlite3_bind_text(ins, 1, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, i % 8);
            sqlite3_bind_text(ins, 3, i % 3 ? "admin" : "clerk", -1, SQLITE_STATIC);
            // Of 40 rows in a row, five have type 2 and one of those (i % 40 == 10) has status 1.
            // The 43800 rows of March 2025 thus hold 4380 matches.
            sqlite3_bind_text(ins, 4, i % 10 ? "0" : "1", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 5, when, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_OperLogListThroughApiCall(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/system/operlog/list", kBody);
        benchmark::DoNotOptimize(answer);
        if (answer.find("\"total\"") == std::string::npos) state.SkipWithError(answer.c_str());
    }
}

void BM_OperLogListBareQuery(benchmark::State& state) {
    auto& f = fixture();
    const char* where =
        " WHERE business_type = ? AND status = ? AND oper_time BETWEEN ? AND ?";
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(f.bare, (std::string("SELECT count(*) FROM sys_oper_log") + where).c_str(), -1, &count, nullptr);
    // OFFSET 20 is page 3 of kBody at ten rows a page: (3 - 1) * 10.
    sqlite3_prepare_v2(f.bare,
                       (std::string("SELECT oper_id, title, business_type, oper_name, status, oper_time FROM sys_oper_log") +
                        where + " ORDER BY oper_time DESC LIMIT 10 OFFSET 20")
                           .c_str(),
                       -1, &page, nullptr);
    for (auto _ : state) {
        int64_t total = 0, sum = 0;
        // Both statements end in the same WHERE text, so one set of four binds serves either. The
        // sums only make use of the columns read.
        for (sqlite3_stmt* st : {count, page}) {
            sqlite3_bind_int(st, 1, 2);
            sqlite3_bind_text(st, 2, "0", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, "2025-03-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, "2025-03-31 23:59:59", -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                total += sqlite3_column_int64(st, 0);
                sum += sqlite3_column_bytes(st, sqlite3_column_count(st) - 1);
            }
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(page);
}

BENCHMARK(BM_OperLogListBareQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OperLogListThroughApiCall)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
