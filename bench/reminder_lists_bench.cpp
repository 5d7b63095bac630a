// The four reminder lists over 100,000 people in service, each with one
// contract in force, one certificate with one planned review and one open
// leave: through ApiCall against the bare SQLite statements that read the same
// candidates and look up the same keys, with the stored windows and with the
// whole year as range.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "framework/datetime/clock.h"
#include "framework/datetime/datetime.h"

namespace {

// The fixture sets the clock to a fixed day and seeds people, contracts, certificates, reviews and
// leaves around it, once for all benchmarks. On the bare side keptEvents writes the date
// condition, keysOf turns the matching rows into a JSON key list before timing starts, and runBare
// times the candidate scan plus the look-ups with those keys. On the other side runApi sends the
// window or the range body to a list's route. State argument 0 or 1 makes the same choice on both
// sides, so the bounds in the bodies, the stored windows and keptEvents must agree.
constexpr int kPeople = 100000;
const char* kWindowBody = R"({"pageNum":1,"pageSize":10})";
const char* kRangeBody = R"({"pageNum":1,"pageSize":10,"startDay":"01-01","endDay":"12-31"})";

// Seeded dates and window bounds both come through here, so BETWEEN compares texts of one form.
// Negative days go back.
std::string dayText(const corvex::TimeValue& base, int days) { return base.AddDate(0, 0, days).DateText(); }

struct Fixture : bench::BenchApp {
    corvex::TimeValue today = corvex::TimeValue::FromLocal(2026, 5, 15, 10);

    Fixture() {
        // The clock, the seeded dates and the bounds from keptEvents share this one day, whatever
        // day the benchmark is run.
        corvex::SetClock(today);
        exec("BEGIN");
        // The bare benchmarks repeat these windows as the upper bounds they pass to keptEvents: 30
        // for contracts and reviews, 7 for leaves. A change here needs the same change there.
        exec("INSERT INTO baseset (birthday_reminder_days, labor_reminder_days, review_reminder_days, "
             "leave_reminder_days) VALUES (7, 30, 30, 7)");
        sqlite3_stmt* person = prepare(
            "INSERT INTO baseinfo (bid, name, sex, birth_date, department, sflz) VALUES (?, ?, ?, ?, '研发/一组', 0)");
        sqlite3_stmt* contract = prepare(
            "INSERT INTO contracts (bid, contract_number, contract_type, sign_date, expiry_date, status) "
            "VALUES (?, ?, '固定期限', ?, ?, '履行中')");
        sqlite3_stmt* certificate = prepare(
            "INSERT INTO certificate (id, bid, c_name, c_number, c_type, start_date, end_date, current_status) "
            "VALUES (?, ?, '电工证', ?, '特种', '2020-01-01', '2030-01-01', '有效')");
        // review_date is left out of the insert, as the bare candidates want only reviews where it
        // is NULL or empty.
        sqlite3_stmt* review = prepare("INSERT INTO certificate_review (c_id, planned_review_date) VALUES (?, ?)");
        sqlite3_stmt* leave = prepare(
            "INSERT INTO leave_manage (bid, leave_type, leave_start_date, leave_end_date, current_status) "
            "VALUES (?, '年假', ?, ?, '已批准')");
        const corvex::TimeValue jan1 = corvex::TimeValue::FromLocal(1970, 1, 1);
        for (int i = 0; i < kPeople; ++i) {
            char bid[16];
            std::snprintf(bid, sizeof bid, "E%06d", i);
            // Birthdays over the whole year; events from a year back to a year ahead.
            const std::string birth = dayText(jan1.AddDate(i % 40, 0, 0), i % 366);
            // The offset runs from -365 (i = 0) to 364 (i = 729) and then repeats; person 365 has
            // a contract and a leave that end today. Each offset up to 354 occurs 137 times in the
            // 100,000 rows, the last ten 136 times.
            const int offset = i % 730 - 365;
            bind(person, {bid, "员工" + std::to_string(i), i % 2 ? "男" : "女", birth});
            bind(contract, {bid, std::string("HT-") + bid, dayText(today, offset - 730), dayText(today, offset)});
            // The id is set by hand so that the review below can name its certificate by the same
            // i + 1. It has to be bound before bind(), which runs the insert.
            sqlite3_bind_int(certificate, 1, i + 1);
            bind(certificate, {bid, std::string("DG-") + bid}, 2);
            sqlite3_bind_int(review, 1, i + 1);
            // 7 and 730 share no factor, so the reviews still meet every offset but in another
            // order than the contracts: person 1 has a review at -358 and a contract at -364.
            bind(review, {dayText(today, (i * 7) % 730 - 365)}, 2);
            bind(leave, {bid, dayText(today, offset - 3), dayText(today, offset)});
        }
        for (sqlite3_stmt* st : {person, contract, certificate, review, leave}) sqlite3_finalize(st);
        exec("COMMIT");
    }

    void exec(const char* sql) { sqlite3_exec(bare, sql, nullptr, nullptr, nullptr); }
    // The caller owns the statement and must finalize it. SQLite keeps its own copy of the SQL, so
    // a temporary string will do.
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare, sql.c_str(), -1, &st, nullptr);
        return st;
    }
    // Binds texts from parameter `first` on, runs the insert and resets it.
    static void bind(sqlite3_stmt* st, const std::vector<std::string>& texts, int first = 1) {
        // Bindings outlive sqlite3_reset, while the callers' texts are temporaries;
        // SQLITE_TRANSIENT makes SQLite copy them.
        for (size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(st, first + static_cast<int>(i), texts[i].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
};

Fixture& fixture() {
    // Built on the first call, which the benchmarks make ahead of their timed loops, and kept
    // until the program exits.
    static Fixture f;
    return f;
}

// ---- the bare statements -----------------------------------------------------------------

// Steps through every row, reading every column.
int64_t readAll(sqlite3_stmt* st) {
    int64_t bytes = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            // Asking for the text first makes the byte count that of the UTF-8 form, for numbers
            // too. A NULL column adds 0.
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    }
    // The reset keeps the bindings, so a look-up has its keys again in the next pass.
    sqlite3_reset(st);
    return bytes;
}

// The first column of a query's rows as the JSON list that a look-up binds.
std::string keysOf(const std::string& sql, bool quoted) {
    auto& f = fixture();
    sqlite3_stmt* st = f.prepare(sql);
    std::string out = "[";
    while (sqlite3_step(st) == SQLITE_ROW) {
        // A length above 1 means that a key already follows the bracket. No rows give [], for
        // which json_each yields nothing.
        if (out.size() > 1) out += ",";
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Text keys need quotes, giving ["E000000","E000001"]; integer ids go bare, as [1,2], to
        // compare as numbers. Nothing is escaped, so a key must hold no quote or backslash, and it
        // must not be NULL.
        out += quoted ? "\"" + std::string(v) + "\"" : std::string(v);
    }
    sqlite3_finalize(st);
    return out + "]";
}

// The events a list keeps: inside its window (`lowest` to `highest` days from
// today) or, for the whole-year range, those of this year.
std::string keptEvents(const std::string& dateColumn, int lowest, int highest, bool range) {
    auto& f = fixture();
    if (range) {
        const std::string year = std::to_string(f.today.Year());
        return dateColumn + " BETWEEN '" + year + "-01-01' AND '" + year + "-12-31'";
    }
    // Both ends count. With -365 and 30 the window is 2025-05-15 to 2026-06-14, and its lower end
    // is the earliest date seeded.
    return dateColumn + " BETWEEN '" + dayText(f.today, lowest) + "' AND '" + dayText(f.today, highest) + "'";
}

// The candidates read, then each look-up with the keys the list keeps.
void runBare(benchmark::State& state, const std::string& candidatesSql,
             const std::vector<std::pair<std::string, std::string>>& lookups) {
    auto& f = fixture();
    sqlite3_stmt* candidates = f.prepare(candidatesSql);
    std::vector<sqlite3_stmt*> statements;
    for (const auto& [sql, keys] : lookups) {
        statements.push_back(f.prepare(sql));
        // The keys are not copied: they live in the caller's lookups, which outlast the statements
        // finalized below.
        sqlite3_bind_text(statements.back(), 1, keys.c_str(), static_cast<int>(keys.size()), SQLITE_STATIC);
    }
    for (auto _ : state) {
        int64_t bytes = readAll(candidates);
        for (sqlite3_stmt* st : statements) bytes += readAll(st);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(candidates);
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
}

// One parameter carries the whole key list as JSON, so the statement is the same for any number of
// keys. A key listed twice still gives its person once.
const char* kPeopleLookup =
    "SELECT bid, name, department FROM baseinfo WHERE bid IN (SELECT value FROM json_each(?)) ORDER BY bid, id";

// Name and department are in the scanned table, so no look-up follows. The scan has no date bound
// and would be the same for either argument.
void BM_BirthdayBare(benchmark::State& state) {
    runBare(state,
            "SELECT bid, name, sex, birth_date, department FROM baseinfo WHERE sflz = 0 AND birth_date IS NOT NULL "
            "ORDER BY id",
            {});
}

void BM_LaborBare(benchmark::State& state) {
    const bool range = state.range(0);
    // The window keeps 396 offsets of 137 contracts each, 54252 keys; the year 2026 keeps offsets
    // -134 to 230, 50005 keys. The candidate scan reads all 100,000 either way.
    const std::string kept = keptEvents("expiry_date", -365, 30, range);
    runBare(state,
            "SELECT bid, expiry_date, contract_number, contract_type, sign_date FROM contracts "
            "WHERE status = '履行中' AND expiry_date IS NOT NULL ORDER BY id",
            {{kPeopleLookup, keysOf("SELECT bid FROM contracts WHERE status = '履行中' AND " + kept, true)}});
}

void BM_ReviewBare(benchmark::State& state) {
    const bool range = state.range(0);
    // This subquery serves twice: its ids are the keys of the certificate look-up, and inside the
    // DISTINCT query they lead on to the people.
    const std::string kept = "SELECT c_id FROM certificate_review WHERE " + keptEvents("planned_review_date", -365, 30, range);
    runBare(state,
            "SELECT c_id, planned_review_date FROM certificate_review WHERE planned_review_date IS NOT NULL "
            "AND (review_date IS NULL OR review_date = '') ORDER BY id",
            {{"SELECT id, bid, c_name, c_number, c_type, start_date, end_date FROM certificate "
              "WHERE id IN (SELECT value FROM json_each(?)) ORDER BY id",
              keysOf(kept, false)},
             {kPeopleLookup, keysOf("SELECT DISTINCT bid FROM certificate WHERE id IN (" + kept + ")", true)}});
}

void BM_LeaveBare(benchmark::State& state) {
    const bool range = state.range(0);
    // Seven days ahead instead of 30 leaves 373 offsets, so 51101 keys for the window.
    const std::string kept = keptEvents("leave_end_date", -365, 7, range);
    runBare(state,
            "SELECT bid, leave_type, leave_start_date, leave_end_date FROM leave_manage "
            "WHERE current_status <> '已销假' AND leave_end_date IS NOT NULL ORDER BY id",
            {{kPeopleLookup, keysOf("SELECT bid FROM leave_manage WHERE current_status <> '已销假' AND " + kept, true)}});
}

// ---- through ApiCall -----------------------------------------------------------------------

void runApi(benchmark::State& state, const std::string& route) {
    auto& f = fixture();
    const char* body = state.range(0) ? kRangeBody : kWindowBody;
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/rsda/baseinfo/" + route, body);
        benchmark::DoNotOptimize(answer);
        // An answer without a total is taken as a failure and marks the run with its text, so that
        // an error reply is not reported as a fast list.
        if (answer.find("\"total\"") == std::string::npos) state.SkipWithError(answer.c_str());
    }
}

void BM_BirthdayApi(benchmark::State& state) { runApi(state, "birthdayRemindersList"); }
void BM_LaborApi(benchmark::State& state) { runApi(state, "laborRemindersList"); }
void BM_ReviewApi(benchmark::State& state) { runApi(state, "reviewRemindersList"); }
void BM_LeaveApi(benchmark::State& state) { runApi(state, "leaveRemindersList"); }

// Argument 0: the stored windows; 1: the range 01-01 to 12-31.
BENCHMARK(BM_BirthdayBare)->Arg(0)->Unit(benchmark::kMillisecond);
// runApi reads state.range(0), so each registration must give an argument.
BENCHMARK(BM_BirthdayApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaborBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaborApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaveBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaveApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
