// The personnel list, export and import through ApiCall against the bare
// work they stand on, in one run:
//   - the list over 100,000 people (first page unfiltered; a middle page of
//     50 by name and department) against the bare SQLite count and page query;
//   - the export of a table of 10,000 people against a bare libxlsxwriter
//     loop writing the same cells with the same formats to a file;
//   - the import of that workbook into an empty table against a bare
//     XlsxReader read of its cells plus a bare prepared insert of the rows in
//     one transaction;
//   - the export of 100,000 people, each call on a thread of its own as the
//     window makes it, against a bare SQLite read of the same rows written by
//     a bare libxlsxwriter loop: the peak memory of each run, the answer's
//     size, and the resident size the process keeps after each call.
// Run one pair at a time (--benchmark_filter=List, 'Export(ApiCall|Bare)',
// ExportMany or Import) to read each run's peak resident memory, reported as
// the counter peak_rss_mb. The large export's counters come from
// /proc/self/status, each run starting with the freed memory of the earlier
// ones given back: peak_mb is the process's peak during the run (VmHWM, reset
// at its start) and peak_per_answer its ratio to the answer's size;
// rss_after_mb is the resident size once the answer has gone, and
// rss_over_first_mb how much that grew since the first such call.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/service/system/log_writer.h"
#include "bench/bench_app.h"
#include "common/utils/base64.h"
#include "common/utils/xlsx_reader.h"
#include "platform/memory.h"

namespace {

constexpr int kListed = 100000;    // one in fifty resigned
constexpr int kExported = 10000;   // all in service
constexpr int kExportedMany = 100000;
const char* const kFirstPage = R"({"pageNum":1,"pageSize":10})";
const char* const kExportBody = R"({"selections":"all"})";

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A line of /proc/self/status ("VmHWM:", "VmRSS:") in MB.
double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

// Starts a run from a clean slate: what earlier runs freed goes back to the
// system, and VmHWM starts again from the resident size now.
void resetPeak() {
    corvex::ReturnFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Fixture : bench::BenchApp {
    std::string middlePage;       // the list body of the middle page
    int64_t middleOffset = 0;
    std::vector<std::string> shownFields;    // the export's columns, in order
    std::vector<std::string> shownColumns;   // and their table columns
    std::vector<std::string> shownCaptions;
    std::vector<std::vector<std::string>> cells;  // the exported people's cells, as the export writes them
    std::string exported;         // the exported workbook's bytes
    std::string exportedPath;

    // The column-display rows come with the shipped database.
    Fixture(int people, bool someResigned) : BenchApp(std::string(CORVEX_BINARY_DIR) + "/corvexarc.db") {
        sqlite3_busy_timeout(bare, 5000);
        fill(people, someResigned);
        readColumns();
    }

    void fill(int people, bool someResigned) {
        static const char* const surnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
        static const char* const depts[] = {"技术部/研发组", "财务部", "技术部/测试组", "行政部"};
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(bare,
                           "INSERT INTO baseinfo (bid, name, cym, sex, nation, birth_date, native_place, political, "
                           "political_date, marriage, address, hukou, educational, major, school, bysj, code_id, "
                           "mobile, interest, jiankang, job_date, gl, employ_date, bdwgl, hksfgk, trade, department, "
                           "professional, position, jobtitle, gongzi, grjl, jtcy, dah, sflz, create_by, create_time) "
                           "VALUES (?,?,'',?,'汉',?,'山东济南','群众','2000.1','已婚','济南市历下区某路某号','山东济南',"
                           "'大学','工商管理','山东建筑大学','2000.7',?,?,'阅读','健康',?,?,?,?,?,?,?,'工程师','职员',"
                           "'文员','5000','2000年毕业后参加工作','父亲：某某','DA',?,'admin','2020-01-01')",
                           -1, &ins, nullptr);
        char date[16], code[24], mobile[16], bid[16];
        for (int i = 0; i < people; ++i) {
            std::snprintf(bid, sizeof bid, "%06d", i + 1);
            std::string name = std::string(surnames[i % 10]) + "某" + std::to_string(i % 997);
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1960 + i % 40, 1 + i % 12, 1 + i % 28);
            std::snprintf(code, sizeof code, "3701021980%08d", i);
            std::snprintf(mobile, sizeof mobile, "138%08d", i);
            int c = 1;
            sqlite3_bind_text(ins, c++, bid, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, c++, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, c++, i % 2 ? "女" : "男", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, c++, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, c++, code, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, c++, mobile, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, c++, "2000-08-01", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, c++, 25);
            sqlite3_bind_text(ins, c++, "2011-04-01", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, c++, 14);
            sqlite3_bind_int(ins, c++, i % 3 == 0);
            sqlite3_bind_text(ins, c++, i % 10 == 0 ? "电工" : "正式工", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, c++, depts[i % 4], -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, c++, someResigned && i % 50 == 49);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);

        // The middle page of the people named 张… in a 技术 department.
        sqlite3_stmt* n = nullptr;
        sqlite3_prepare_v2(bare,
                           "SELECT count(*) FROM baseinfo WHERE name LIKE '%张%' AND department LIKE '%技术%' AND sflz = 0",
                           -1, &n, nullptr);
        sqlite3_step(n);
        const int64_t matches = sqlite3_column_int64(n, 0);
        sqlite3_finalize(n);
        const int64_t page = (matches / 50) / 2 + 1;
        middleOffset = (page - 1) * 50;
        middlePage = R"({"pageNum":)" + std::to_string(page) + R"(,"pageSize":50,"name":"张","department":"技术"})";
    }

    void readColumns() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare,
                           "SELECT field_name, f_name FROM fieldshow WHERE t_name = 'baseinfo' AND is_show = 1 "
                           "ORDER BY index_id",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            shownFields.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            shownCaptions.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            std::string column;  // snake_case
            for (char ch : shownFields.back()) {
                if (ch >= 'A' && ch <= 'Z') column += '_', column += static_cast<char>(ch - 'A' + 'a');
                else column += ch;
            }
            shownColumns.push_back(column);
        }
        sqlite3_finalize(st);
    }

    // The workbook the import reads and the cells the bare writer writes:
    // those of one export through ApiCall.
    bool ensureExported() {
        if (exported.empty()) keepExport(app->ApiCall("GET:/rsda/baseinfo/export", kExportBody));
        return cells.size() == static_cast<size_t>(kExported);
    }
    void keepExport(const std::string& answer) {
        const auto parsed = nlohmann::json::parse(answer, nullptr, false);
        // A refused export (a row that cannot be read) keeps no workbook and no cells.
        exported.clear();
        cells.clear();
        if (!parsed.is_object() || !parsed.contains("data") || !parsed["data"].is_string()) return;
        exported = corvex::DecodeBase64(parsed["data"].get<std::string>()).value_or("");
        exportedPath = dir + "/exported.xlsx";
        std::ofstream(exportedPath, std::ios::binary) << exported;
        auto reader = corvex::XlsxReader::Open(exportedPath);
        auto rows = reader->Rows();
        cells.assign(rows->begin() + 1, rows->end());
    }
};

// Two applications on two databases: each one's services keep their own handle.
Fixture& listFixture() {
    static Fixture f(kListed, true);
    return f;
}
Fixture& excelFixture() {
    static Fixture f(kExported, false);
    return f;
}
Fixture& manyFixture() {
    static Fixture f(kExportedMany, false);
    return f;
}

void checkAnswer(benchmark::State& state, const std::string& answer, const char* want) {
    if (answer.find(want) == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
}

// ---- the list ----

void runBareList(benchmark::State& state, const std::string& where, const std::vector<std::string>& binds,
                 int64_t limit, int64_t offset) {
    auto& f = listFixture();
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(f.bare, ("SELECT count(*) FROM baseinfo WHERE " + where).c_str(), -1, &count, nullptr);
    sqlite3_prepare_v2(f.bare,
                       ("SELECT * FROM baseinfo WHERE " + where + " ORDER BY id ASC LIMIT " + std::to_string(limit) +
                        " OFFSET " + std::to_string(offset))
                           .c_str(),
                       -1, &page, nullptr);
    for (auto _ : state) {
        int64_t total = 0, bytes = 0;
        for (sqlite3_stmt* st : {count, page}) {
            for (size_t i = 0; i < binds.size(); ++i)
                sqlite3_bind_text(st, static_cast<int>(i + 1), binds[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(st, static_cast<int>(binds.size() + 1), 0);
            while (sqlite3_step(st) == SQLITE_ROW) {
                total += sqlite3_column_int64(st, 0);
                for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += sqlite3_column_bytes(st, c);
            }
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(page);
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ListFirstPageBare(benchmark::State& state) { runBareList(state, "sflz = ?", {}, 10, 0); }

void BM_ListFirstPageApiCall(benchmark::State& state) {
    auto& f = listFixture();
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/rsda/baseinfo/list", kFirstPage);
        benchmark::DoNotOptimize(answer);
        checkAnswer(state, answer, "\"total\":98000");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ListMiddlePageBare(benchmark::State& state) {
    auto& f = listFixture();
    runBareList(state, "name LIKE ? AND department LIKE ? AND sflz = ?", {"%张%", "%技术%"}, 50, f.middleOffset);
}

void BM_ListMiddlePageApiCall(benchmark::State& state) {
    auto& f = listFixture();
    for (auto _ : state) {
        std::string answer = f.app->ApiCall("GET:/rsda/baseinfo/list", f.middlePage);
        benchmark::DoNotOptimize(answer);
        checkAnswer(state, answer, "\"code\":200");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

// ---- the export ----

void BM_ExportApiCall(benchmark::State& state) {
    auto& f = excelFixture();
    std::string answer;
    for (auto _ : state) {
        answer = f.app->ApiCall("GET:/rsda/baseinfo/export", kExportBody);
        benchmark::DoNotOptimize(answer);
        checkAnswer(state, answer, "\"code\":200");
    }
    f.keepExport(answer);
    if (!f.ensureExported()) state.SkipWithError("the export holds another number of people");
    state.counters["peak_rss_mb"] = peakRssMb();
}

lxw_format* cellFormat(lxw_workbook* wb, uint32_t fill, double size, bool header) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_size(f, size);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, fill);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, header ? LXW_COLOR_BLACK : 0xCCCCCC);
    if (header) format_set_bold(f);
    return f;
}

void BM_ExportBareXlsxwriter(benchmark::State& state) {
    auto& f = excelFixture();
    if (!f.ensureExported()) {
        state.SkipWithError("the export holds another number of people");
        return;
    }
    const std::string path = f.dir + "/bare.xlsx";
    for (auto _ : state) {
        lxw_workbook* wb = bench::bareWorkbook(path);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        lxw_format* header = cellFormat(wb, 0xE7E7ED, 12, true);
        lxw_format* odd = cellFormat(wb, 0xFFFFFF, 12, false);
        lxw_format* even = cellFormat(wb, 0xF2F2F2, 12, false);
        for (size_t c = 0; c < f.shownCaptions.size(); ++c) {
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), f.shownCaptions[c].c_str(), header);
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 15, nullptr);
        }
        worksheet_set_row(ws, 0, 20, nullptr);
        for (size_t r = 0; r < f.cells.size(); ++r) {
            lxw_format* fmt = r % 2 ? even : odd;
            const auto& row = f.cells[r];
            for (size_t c = 0; c < f.shownFields.size(); ++c) {
                const std::string text = c < row.size() ? row[c] : "";
                auto col = static_cast<lxw_col_t>(c);
                if (text.empty()) worksheet_write_blank(ws, static_cast<lxw_row_t>(r + 1), col, fmt);
                else if (f.shownFields[c] == "gl" || f.shownFields[c] == "bdwgl")
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), col, std::stod(text), fmt);
                else worksheet_write_string(ws, static_cast<lxw_row_t>(r + 1), col, text.c_str(), fmt);
            }
            worksheet_set_row(ws, static_cast<lxw_row_t>(r + 1), 18, nullptr);
        }
        workbook_close(wb);
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

// ---- the export of 100,000 people ----

// One bridge call as the window makes it: on a thread of its own.
std::string callOnOwnThread(corvex::App& app, const char* route, const char* body) {
    std::string answer;
    std::thread([&] { answer = app.ApiCall(route, body); }).join();
    return answer;
}

void BM_ExportManyApiCall(benchmark::State& state) {
    auto& f = manyFixture();
    static double firstRss = 0;
    resetPeak();
    const double before = statusMb("VmRSS:");
    size_t answerBytes = 0;
    for (auto _ : state) {
        std::string answer = callOnOwnThread(*f.app, "GET:/rsda/baseinfo/export", kExportBody);
        benchmark::DoNotOptimize(answer);
        checkAnswer(state, answer, "\"code\":200");
        answerBytes = answer.size();
    }
    const double peak = statusMb("VmHWM:");
    const double after = statusMb("VmRSS:");
    if (firstRss == 0) firstRss = after;
    const double answerMb = static_cast<double>(answerBytes) / (1024.0 * 1024.0);
    state.counters["answer_mb"] = answerMb;
    state.counters["rss_before_mb"] = before;
    state.counters["peak_mb"] = peak;
    state.counters["peak_per_answer"] = answerMb > 0 ? peak / answerMb : 0;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_over_first_mb"] = after - firstRss;
}

// How the export turns a stored column into its cell.
enum class ManyCell { Text, Number, Flag, Date };

void BM_ExportManyBare(benchmark::State& state) {
    auto& f = manyFixture();
    std::string cols;
    std::vector<ManyCell> kinds;
    for (size_t c = 0; c < f.shownFields.size(); ++c) {
        const std::string& field = f.shownFields[c];
        cols += (cols.empty() ? "" : ",") + f.shownColumns[c];
        kinds.push_back(field == "gl" || field == "bdwgl" ? ManyCell::Number
                        : field == "hksfgk"               ? ManyCell::Flag
                        : field == "birthDate" || field == "jobDate" || field == "employDate" ? ManyCell::Date
                                                                                             : ManyCell::Text);
    }
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(f.bare, ("SELECT " + cols + " FROM baseinfo WHERE sflz = 0 ORDER BY id").c_str(), -1, &rows,
                       nullptr);
    const std::string path = f.dir + "/bare-many.xlsx";
    const std::vector<double> widths(f.shownCaptions.size(), 15);
    resetPeak();
    const double before = statusMb("VmRSS:");
    for (auto _ : state) {
        auto cells = [&](lxw_worksheet* ws, lxw_row_t r, lxw_format* fmt) {
            for (size_t c = 0; c < kinds.size(); ++c) {
                const int col = static_cast<int>(c);
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, col));
                const auto at = static_cast<lxw_col_t>(c);
                switch (kinds[c]) {
                    case ManyCell::Number: {
                        const double v = sqlite3_column_double(rows, col);
                        if (v == 0) worksheet_write_blank(ws, r, at, fmt);
                        else worksheet_write_number(ws, r, at, v, fmt);
                        break;
                    }
                    case ManyCell::Flag:
                        if (sqlite3_column_int(rows, col)) worksheet_write_string(ws, r, at, "是", fmt);
                        else worksheet_write_blank(ws, r, at, fmt);
                        break;
                    case ManyCell::Date:
                        if (!text || !*text) worksheet_write_blank(ws, r, at, fmt);
                        else worksheet_write_string(ws, r, at, std::string(text, 10).c_str(), fmt);
                        break;
                    case ManyCell::Text:
                        if (!text || !*text) worksheet_write_blank(ws, r, at, fmt);
                        else worksheet_write_string(ws, r, at, text, fmt);
                        break;
                }
            }
        };
        bench::writeBareExport(state, path, f.shownCaptions, widths, rows, cells);
    }
    sqlite3_finalize(rows);
    state.counters["rss_before_mb"] = before;
    state.counters["peak_mb"] = statusMb("VmHWM:");
}

// ---- the import ----

// The log row of the last import is written by a task of its own; it goes first.
void emptyTable(sqlite3* db) {
    corvex::WaitForPendingLogWrites();
    sqlite3_exec(db, "DELETE FROM baseinfo", nullptr, nullptr, nullptr);
}

void BM_ImportApiCall(benchmark::State& state) {
    auto& f = excelFixture();
    if (!f.ensureExported()) {
        state.SkipWithError("the export holds another number of people");
        return;
    }
    const std::string body =
        nlohmann::json{{"fileName", "人员.xlsx"}, {"fileData", corvex::EncodeBase64(f.exported)}}.dump();
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(f.bare);
        state.ResumeTiming();
        std::string answer = f.app->ApiCall("POST:/rsda/baseinfo/importData", body);
        benchmark::DoNotOptimize(answer);
        checkAnswer(state, answer, "导入成功，共 10000 条数据");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ImportBareReadAndInsert(benchmark::State& state) {
    auto& f = excelFixture();
    if (!f.ensureExported()) {
        state.SkipWithError("the export holds another number of people");
        return;
    }
    std::string cols, marks;
    for (const auto& column : f.shownColumns) {
        cols += (cols.empty() ? "" : ",") + column;
        marks += marks.empty() ? "?" : ",?";
    }
    const std::string sql = "INSERT INTO baseinfo (" + cols + ") VALUES (" + marks + ")";
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(f.bare);
        state.ResumeTiming();
        auto reader = corvex::XlsxReader::Open(f.exportedPath);
        auto rows = reader->Rows();
        sqlite3_stmt* ins = nullptr;
        sqlite3_exec(f.bare, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(f.bare, sql.c_str(), -1, &ins, nullptr);
        for (size_t r = 1; r < rows->size(); ++r) {
            const auto& row = (*rows)[r];
            for (size_t c = 0; c < f.shownFields.size(); ++c)
                sqlite3_bind_text(ins, static_cast<int>(c + 1), c < row.size() ? row[c].c_str() : "", -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(f.bare, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

BENCHMARK(BM_ListFirstPageBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFirstPageApiCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMiddlePageBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMiddlePageApiCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportApiCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBareXlsxwriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportManyApiCall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportManyBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBareReadAndInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportApiCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
