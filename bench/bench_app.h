#pragma once
// The program on a fresh database (or a copy of one) in a temporary folder, as the benchmarks
// drive it: the application object for ApiCall, a bare SQLite handle on the
// same file to fill it and to time the bare statements, and the administrator
// logged in; the exports' cell look for the bare workbooks.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "framework/datetime/datetime.h"
#include "framework/session/current_user.h"

namespace bench {

class NullRuntime : public corvex::ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

struct BenchApp {
    std::string dir;
    std::unique_ptr<corvex::App> app;
    NullRuntime runtime;
    sqlite3* bare = nullptr;

    // On a copy of the database file seed, or on an empty file.
    explicit BenchApp(const std::string& seed = "") {
        corvex::PinLocalZone();  // as the program does at start
        char tmpl[] = "/tmp/corvex-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string db = dir + "/corvexarc.db";
        if (seed.empty()) std::fclose(std::fopen(db.c_str(), "w"));
        else std::filesystem::copy_file(seed, db);
        app = std::make_unique<corvex::App>(dir);
        app->Startup(&runtime);  // migrates the tables and their indexes
        sqlite3_open(db.c_str(), &bare);
        auto admin = std::make_shared<corvex::UserTokenResponse>();
        admin->UserId = 1;
        admin->UserName = "admin";
        corvex::SetCurrentUser(admin);
    }
    ~BenchApp() {
        sqlite3_close(bare);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// A bare workbook written as the exports write theirs: row by row, each row
// going to disk once the next begins.
inline lxw_workbook* bareWorkbook(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    return workbook_new_opt(path.c_str(), &options);
}

// A cell format of the exports' standard look, for the bare workbooks.
inline lxw_format* cellFormat(lxw_workbook* wb, bool header, lxw_color_t fill) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_size(f, 12);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, fill);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f, LXW_BORDER_THIN);
    if (header) {
        format_set_bold(f);
        format_set_font_color(f, LXW_COLOR_BLACK);
        format_set_border_color(f, LXW_COLOR_BLACK);
    } else {
        format_set_border_color(f, 0xCCCCCC);
    }
    return f;
}

// One bare export: a workbook of the exports' look at path, the captions in
// row 1 over columns of the given widths, then one data row per row of the
// prepared statement, its cells written by cells(sheet, row, format). The
// statement is reset for the next run.
template <typename Cells>
void writeBareExport(benchmark::State& state, const std::string& path, const std::vector<std::string>& captions,
                     const std::vector<double>& widths, sqlite3_stmt* rows, Cells cells) {
    lxw_workbook* wb = bareWorkbook(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* header = cellFormat(wb, true, 0xE7E7ED);
    lxw_format* odd = cellFormat(wb, false, 0xFFFFFF);
    lxw_format* even = cellFormat(wb, false, 0xF2F2F2);
    for (size_t c = 0; c < captions.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_write_string(ws, 0, col, captions[c].c_str(), header);
        worksheet_set_column(ws, col, col, widths[c], nullptr);
    }
    worksheet_set_row(ws, 0, 20, nullptr);
    lxw_row_t r = 1;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        cells(ws, r, r % 2 == 0 ? even : odd);
        worksheet_set_row(ws, r, 18, nullptr);
        ++r;
    }
    sqlite3_reset(rows);
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("workbook_close failed");
    benchmark::DoNotOptimize(r);
}

}  // namespace bench
