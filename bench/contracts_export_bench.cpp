// The contract export of every row (selections "all") over 100,000 contracts
// of 50,000 people: through ApiCall against the bare SQLite query of the same
// rows and bare libxlsxwriter writing the same cells and styles.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>

#include "bench/bench_app.h"

namespace {

// Loads people and contracts into a fresh database once, then times the application's export and a
// hand-written one over them. Every value is computed from the loop index, so each run sees
// identical data. The bare side prepares its query once, and writeBareExport steps through it,
// calls back for the cells of each row and resets it for the next pass. Captions, widths, SELECT
// list and cell callback all go by the same column positions and must be kept in step.
constexpr int kPeople = 50000;
constexpr int kContracts = 100000;

struct Fixture : bench::BenchApp {
    Fixture() {
        // The base constructor has already run, so the tables exist by now. A single transaction
        // keeps 150,000 inserts from syncing one by one.
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* person = nullptr;
        sqlite3_prepare_v2(bare,
                           "INSERT INTO baseinfo (bid, name, department, employ_date, sflz) VALUES (?, ?, ?, ?, 0)", -1,
                           &person, nullptr);
        const char* const departments[] = {"行政部/人事科", "技术部/研发组", "财务部", "生产部/一车间"};
        char text[64];
        for (int i = 0; i < kPeople; ++i) {
            std::snprintf(text, sizeof text, "P%06d", i);
            // text is overwritten several times per row, hence the copy made by SQLITE_TRANSIENT;
            // the department names below are literals and need none.
            sqlite3_bind_text(person, 1, text, -1, SQLITE_TRANSIENT);
            std::string name = "职工" + std::to_string(i);
            sqlite3_bind_text(person, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(person, 3, departments[i % 4], -1, SQLITE_STATIC);
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2000 + i % 24, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(person, 4, text, -1, SQLITE_TRANSIENT);
            sqlite3_step(person);
            sqlite3_reset(person);
        }
        sqlite3_finalize(person);
        sqlite3_stmt* contract = nullptr;
        sqlite3_prepare_v2(bare,
                           "INSERT INTO contracts (bid, contract_number, contract_type, sign_date, effective_date, "
                           "expiry_date, salary, special_terms, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &contract, nullptr);
        const char* const types[] = {"固定期限", "无固定期限", "完成特定任务"};
        const char* const statuses[] = {"履行中", "已到期", "已续签", "已终止"};
        for (int i = 0; i < kContracts; ++i) {
            // The same format as the people's bid, so the join finds a match. Contracts i and i +
            // 50000 belong to one person: 7 and 50007 both give P000007.
            std::snprintf(text, sizeof text, "P%06d", i % kPeople);
            sqlite3_bind_text(contract, 1, text, -1, SQLITE_TRANSIENT);
            std::snprintf(text, sizeof text, "HT-%07d", i);
            sqlite3_bind_text(contract, 2, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(contract, 3, types[i % 3], -1, SQLITE_STATIC);
            // Signing years run from 2015 to 2024 and expiry falls three years later to the day: i
            // = 100 is signed on 2015-05-17 and expires on 2018-05-17. The signing date also
            // serves as the effective date.
            const int year = 2015 + i % 10;
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(contract, 4, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(contract, 5, text, -1, SQLITE_TRANSIENT);
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", year + 3, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(contract, 6, text, -1, SQLITE_TRANSIENT);
            // Every seventh contract has salary 0, which the bare export writes as a blank cell.
            // The others run from 3000 to 7924.5; i = 10 gives 3000 + 10 * 100.5 = 4005.
            sqlite3_bind_double(contract, 7, i % 7 ? 3000 + (i % 50) * 100.5 : 0);
            // Only multiples of 5 carry a text, so 80,000 of the rows exercise the empty cell.
            sqlite3_bind_text(contract, 8, i % 5 ? "" : "竞业限制两年", -1, SQLITE_STATIC);
            // The status cycles by index and does not follow the dates: contract 0 is 履行中 although
            // it expires on 2018-01-01.
            sqlite3_bind_text(contract, 9, statuses[i % 4], -1, SQLITE_STATIC);
            sqlite3_step(contract);
            sqlite3_reset(contract);
        }
        sqlite3_finalize(contract);
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
    }
};

Fixture& fixture() {
    // A function-local static, so the 100,000 contracts are inserted once, however often the
    // library reruns the benchmarks to settle the iteration count.
    static Fixture f;
    return f;
}

void BM_ContractExportThroughApiCall(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/rsda/labor/export", R"({"selections":"all"})");
        benchmark::DoNotOptimize(answer);
        // With position 0, rfind tests the start of the answer only, so a matching text deeper in
        // the body does not count as success.
        if (answer.rfind("{\"code\":200", 0) != 0) state.SkipWithError(answer.substr(0, 200).c_str());
    }
}

void BM_ContractExportBare(benchmark::State& state) {
    auto& f = fixture();
    const std::vector<std::string> captions = {"编号",     "姓名",     "合同编号", "合同类型", "签订日期",
                                               "生效日期", "到期日期", "基本工资", "特别条款", "状态"};
    const std::vector<double> widths = {12, 12, 18, 12, 15, 15, 15, 15, 30, 10};
    sqlite3_stmt* rows = nullptr;
    // The CASE sorts the 25,000 contracts with status 履行中 ahead of the rest, and each group then
    // runs by expiry date. The LEFT JOIN keeps a contract even if no person has its bid; its name
    // is then NULL.
    sqlite3_prepare_v2(f.bare,
                       "SELECT contracts.bid, baseinfo.name, contracts.contract_number, contracts.contract_type, "
                       "contracts.sign_date, contracts.effective_date, contracts.expiry_date, contracts.salary, "
                       "contracts.special_terms, contracts.status FROM contracts "
                       "LEFT JOIN baseinfo ON contracts.bid = baseinfo.bid "
                       "ORDER BY CASE WHEN contracts.status = '履行中' THEN 0 ELSE 1 END, contracts.expiry_date ASC",
                       -1, &rows, nullptr);
    const std::string path = f.dir + "/bare.xlsx";
    for (auto _ : state) {
        auto cells = [&](lxw_worksheet* ws, lxw_row_t r, lxw_format* style) {
            for (int c = 0; c < 10; ++c) {
                // Salary is the one numeric column, at index 7 in the SELECT list.
                // sqlite3_column_double returns 0 for NULL too, so a missing salary and a zero one
                // both end as a styled blank.
                if (c == 7) {
                    double salary = sqlite3_column_double(rows, c);
                    if (salary == 0) worksheet_write_blank(ws, r, c, style);
                    else worksheet_write_number(ws, r, c, salary, style);
                    continue;
                }
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
                if (!text || !*text) worksheet_write_blank(ws, r, c, style);
                else worksheet_write_string(ws, r, c, text, style);
            }
        };
        bench::writeBareExport(state, path, captions, widths, rows, cells);
    }
    // Must come before the fixture is destroyed, since its base closes the handle this statement
    // belongs to.
    sqlite3_finalize(rows);
}

// Registered first, so in a default run this benchmark triggers the filling of the database.
BENCHMARK(BM_ContractExportBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractExportThroughApiCall)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main(), so this source needs an executable of its own.
BENCHMARK_MAIN();
