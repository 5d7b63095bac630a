// What the imports cost where a workbook or a table is large, through ApiCall:
//   - the peak memory of a dictionary import of a small workbook whose
//     shared-strings part unpacks to 63 MiB of empty items (the counter
//     peak_growth_mb: the highest resident size during the call less the
//     size before it);
//   - a second import of 100,000 new names into a dictionary that already
//     holds 100,000 (the first import is set-up, not timed);
//   - an import of 10,000 user accounts.
// Each runs once: --benchmark_filter=Memory|Dictionary|User picks one.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_app.h"
#include "common/utils/base64.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace {

namespace xlsxtest = corvex::xlsxtest;
using Json = nlohmann::json;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

// The workbook of one column with this header and these cells, as the page sends it.
std::string columnWorkbook(const std::string& path, const std::string& header, const std::string& prefix, int rows,
                           const std::string& second = "") {
    std::vector<std::vector<std::string>> cells;
    cells.push_back(second.empty() ? std::vector<std::string>{header} : std::vector<std::string>{header, second});
    for (int i = 0; i < rows; ++i) {
        std::string v = prefix + std::to_string(i);
        cells.push_back(second.empty() ? std::vector<std::string>{v} : std::vector<std::string>{v, "名" + v});
    }
    if (!xlsxtest::WriteRowsWorkbook(path, cells).ok()) return "";
    return corvex::EncodeBase64(readFile(path));
}

std::string importBody(const std::string& data) { return Json{{"fileName", "in.xlsx"}, {"fileData", data}}.dump(); }

void expectMsg(benchmark::State& state, const std::string& answer, const std::string& msg) {
    if (Json::parse(answer).value("msg", "") != msg) state.SkipWithError(answer.substr(0, 300).c_str());
}

// Times the import call alone; its answer is checked outside the timing.
void timeImport(benchmark::State& state, corvex::App& app, const std::string& route, const std::string& body,
                const std::string& msg) {
    for (auto _ : state) {
        std::string answer = app.ApiCall(route, body);
        state.PauseTiming();
        expectMsg(state, answer, msg);
        state.ResumeTiming();
    }
}

void BM_MemoryOfImportWithHugeSharedStrings(benchmark::State& state) {
    bench::BenchApp f(CORVEX_BINARY_DIR "/corvexarc.db");
    std::string data;
    {
        auto parts = xlsxtest::MinimalParts();
        std::string items;
        for (size_t i = 0; i < (63u << 20) / 5; ++i) items += "<si/>";
        parts["xl/sharedStrings.xml"] = xlsxtest::SharedStringsXml(items);
        parts["xl/worksheets/sheet1.xml"] = xlsxtest::SheetXml(xlsxtest::InlineRows({{"民族类型"}, {"=s:0"}}));
        const std::string path = f.dir + "/crafted.xlsx";
        if (!xlsxtest::WriteWorkbook(path, parts).ok()) state.SkipWithError("could not write the workbook");
        data = corvex::EncodeBase64(readFile(path));
        state.counters["workbook_kb"] = static_cast<double>(readFile(path).size()) / 1024;
    }
    const std::string body = importBody(data);
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const long before = statusKb("VmRSS");
        std::string answer = f.app->ApiCall("POST:/baseset/nation/importData", body);
        state.counters["peak_growth_mb"] = static_cast<double>(statusKb("VmHWM") - before) / 1024;
        benchmark::DoNotOptimize(answer);
        state.SetLabel(Json::parse(answer).value("msg", "").substr(0, 120));
    }
}
BENCHMARK(BM_MemoryOfImportWithHugeSharedStrings)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecondDictionaryImportOf100000Rows(benchmark::State& state) {
    bench::BenchApp f(CORVEX_BINARY_DIR "/corvexarc.db");
    const std::string first = importBody(columnWorkbook(f.dir + "/first.xlsx", "民族类型", "甲", 100000));
    const std::string second = importBody(columnWorkbook(f.dir + "/second.xlsx", "民族类型", "乙", 100000));
    expectMsg(state, f.app->ApiCall("POST:/baseset/nation/importData", first), "成功导入100000条数据");
    timeImport(state, *f.app, "POST:/baseset/nation/importData", second, "成功导入100000条数据");
}
BENCHMARK(BM_SecondDictionaryImportOf100000Rows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UserImportOf10000Rows(benchmark::State& state) {
    bench::BenchApp f(CORVEX_BINARY_DIR "/corvexarc.db");
    const std::string body = importBody(columnWorkbook(f.dir + "/users.xlsx", "用户账号", "user", 10000, "用户昵称"));
    timeImport(state, *f.app, "POST:/system/user/importData", body, "导入成功，共 10000 条数据");
}
BENCHMARK(BM_UserImportOf10000Rows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
