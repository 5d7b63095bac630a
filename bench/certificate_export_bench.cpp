// The certificate export of every certificate with a review planned in the
// first half of 2026, over 100,000 certificates with two review rows each:
// through ApiCall against the bare SQLite query of the same rows and bare
// libxlsxwriter writing the same cells and styles.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_app.h"

namespace {

// Fills a fresh database once and then times two ways of turning the same rows into a workbook.
// The shared fixture's base class starts the application and gets the tables ready, and then the
// rows go in through the bare handle and are committed. The column list feeds both the stored
// field rows and the captions of the bare workbook. The date range stands in the request body and
// again in the bare query's bindings, so the two must change together or the timings no longer
// compare.
constexpr int kCertificates = 100000;
constexpr int kPeople = 10000;
const char* kBody = R"({"selections":"all","plannedDateBegin":"2026-01-01","plannedDateEnd":"2026-06-30"})";

// The shipped columns of the certificate list: field, caption.
const std::pair<const char*, const char*> kColumns[] = {
    {"bid", "编号"},           {"name", "姓名"},         {"cName", "证件名称"}, {"cNumber", "证件编号"},
    {"cType", "证件类型"},     {"cLssuingDepart", "发证部门"}, {"startDate", "发证日期"}, {"endDate", "有效期至"},
    {"currentStatus", "状态"}, {"remarks", "备注"},
};

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

struct Fixture : bench::BenchApp {
    Fixture() {
        // One transaction around all the inserts spares a disk sync per row; nothing is visible to
        // another connection until the COMMIT at the end.
        exec(bare, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare, "INSERT INTO fieldshow (t_name, field_name, f_name, is_show, index_id) VALUES ('certificate', ?, ?, 1, ?)",
                           -1, &st, nullptr);
        int index = 0;
        for (auto [field, caption] : kColumns) {
            // SQLITE_STATIC is enough here because the pointers lead to string literals, which
            // outlive the statement.
            sqlite3_bind_text(st, 1, field, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, caption, -1, SQLITE_STATIC);
            // Incremented before it is bound, so the ten columns are numbered 1 to 10 in list
            // order.
            sqlite3_bind_int(st, 3, ++index);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(bare, "INSERT INTO baseinfo (bid, name, sflz) VALUES (?, ?, 0)", -1, &st, nullptr);
        for (int i = 0; i < kPeople; ++i) {
            std::string bid = std::to_string(100000 + i), name = "职员" + std::to_string(i);
            // SQLite must take its own copy, since bid and name are rebuilt on each pass.
            sqlite3_bind_text(st, 1, bid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_stmt* cert = nullptr;
        sqlite3_stmt* review = nullptr;
        sqlite3_prepare_v2(bare,
                           "INSERT INTO certificate (bid, c_name, c_number, c_type, c_lssuing_depart, start_date, end_date, "
                           "current_status, remarks) VALUES (?, '电焊操作证书', ?, '职业资格证书', '国家人社部', ?, ?, '有效', '')",
                           -1, &cert, nullptr);
        sqlite3_prepare_v2(bare,
                           "INSERT INTO certificate_review (c_id, planned_review_date, review_date, new_end_date, result, remarks) "
                           "VALUES (?, ?, NULL, NULL, '', '')",
                           -1, &review, nullptr);
        char date[16];
        for (int i = 0; i < kCertificates; ++i) {
            // Numbers wrap at kPeople, giving each person ten certificates: i = 12345 yields bid
            // 102345, number ZS12345, start 2015-10-26 and end 2031-10-26. Days stop at 28, so
            // every month gets a valid date.
            std::string bid = std::to_string(100000 + i % kPeople), number = "ZS" + std::to_string(i);
            sqlite3_bind_text(cert, 1, bid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(cert, 2, number.c_str(), -1, SQLITE_TRANSIENT);
            std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 10 + i % 10, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(cert, 3, date, -1, SQLITE_TRANSIENT);
            std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 26 + i % 10, 1 + i % 12, 1 + i % 28);
            sqlite3_bind_text(cert, 4, date, -1, SQLITE_TRANSIENT);
            sqlite3_step(cert);
            sqlite3_reset(cert);
            // Read before the review inserts, which move the connection's last rowid on; both
            // reviews need the certificate's id.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(bare);
            // One review planned in 2025, one in 2026: about half fall in the range.
            for (int year : {2025, 2026}) {
                std::snprintf(date, sizeof date, "%d-%02d-%02d", year, 1 + i % 12, 1 + i % 28);
                sqlite3_bind_int64(review, 1, id);
                sqlite3_bind_text(review, 2, date, -1, SQLITE_TRANSIENT);
                sqlite3_step(review);
                sqlite3_reset(review);
            }
        }
        sqlite3_finalize(cert);
        sqlite3_finalize(review);
        exec(bare, "COMMIT");
    }
};

Fixture& fixture() {
    // Built on the first call and kept until exit, so repeated runs of either benchmark reuse the
    // rows. Both call it ahead of their timed loop, which keeps the filling out of the
    // measurement.
    static Fixture f;
    return f;
}

void BM_CertificateExportThroughApiCall(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/rsda/certificate/export", kBody);
        benchmark::DoNotOptimize(answer);
        // A failed answer ends the run with its first 200 bytes as the message, so an error is not
        // timed as an export.
        if (answer.find("\"code\":200") == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
    }
}

void BM_CertificateExportBare(benchmark::State& state) {
    auto& f = fixture();
    sqlite3_stmt* rows = nullptr;
    // EXISTS yields a certificate once however many of its reviews match. BETWEEN includes both
    // ends and works on text because the dates are zero-padded, year first. Months 1 to 6 of 2026
    // come from i % 12 below 6, which makes 50,002 rows.
    sqlite3_prepare_v2(f.bare,
                       "SELECT certificate.bid, baseinfo.name, certificate.c_name, certificate.c_number, certificate.c_type, "
                       "certificate.c_lssuing_depart, certificate.start_date, certificate.end_date, "
                       "certificate.current_status, certificate.remarks "
                       "FROM certificate LEFT JOIN baseinfo ON certificate.bid = baseinfo.bid "
                       "WHERE EXISTS (SELECT 1 FROM certificate_review WHERE certificate_review.c_id = certificate.id "
                       "AND certificate_review.planned_review_date BETWEEN ? AND ?) ORDER BY certificate.id",
                       -1, &rows, nullptr);
    const std::string path = f.dir + "/bare.xlsx";
    std::vector<std::string> captions;
    for (auto [field, caption] : kColumns) captions.push_back(caption);
    const std::vector<double> widths(captions.size(), 15);
    for (auto _ : state) {
        // Binding needs a statement that is not mid-run; writeBareExport resets it after each
        // pass, so the next pass can bind again.
        sqlite3_bind_text(rows, 1, "2026-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(rows, 2, "2026-06-30", -1, SQLITE_STATIC);
        auto cells = [&](lxw_worksheet* ws, lxw_row_t r, lxw_format* style) {
            // The count matches both the SELECT list and kColumns; a new column has to be added to
            // all three.
            for (int c = 0; c < 10; ++c) {
                const unsigned char* text = sqlite3_column_text(rows, c);
                const char* cell = text ? reinterpret_cast<const char*>(text) : "";
                // NULL and empty text become a blank cell that still carries the style, so the
                // fill and border run unbroken across the row. The remarks column, filled with ''
                // above, takes this path on every row.
                if (*cell) worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), cell, style);
                else worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c), style);
            }
        };
        bench::writeBareExport(state, path, captions, widths, rows, cells);
    }
    // Finalized here because sqlite3_close in the base destructor refuses to close a handle with
    // open statements.
    sqlite3_finalize(rows);
}

BENCHMARK(BM_CertificateExportBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CertificateExportThroughApiCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
