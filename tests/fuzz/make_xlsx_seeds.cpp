// Writes a few workbooks of the program's own writer into a folder, as seeds
// of the workbook reader's fuzz target.
//   make_xlsx_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/utils/excel_exporter.h"

using Json = nlohmann::ordered_json;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_xlsx_seeds DIR\n");
        return 2;
    }
    // Takes the exporter by value because each one is used up by a single export. Returns false
    // when the export yields no bytes.
    auto write = [&](const std::string& name, corvex::ExcelExporter e) {
        auto bytes = e.ExportToBytes();
        if (!bytes) return false;
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << *bytes;
        return true;
    };
    std::vector<Json> people, numbers;
    for (int i = 1; i <= 30; ++i) {
        people.push_back({{"bid", "P" + std::to_string(i)}, {"name", "员工" + std::to_string(i)}, {"address", ""}});
        // The rows vary on purpose: n alternates between fractions and whole numbers (1.5, 3,
        // 4.5), text runs from zero to six characters and is empty at i = 7, and flag flips on
        // each row.
        numbers.push_back({{"n", i * 1.5}, {"text", std::string(i % 7, 'x')}, {"flag", i % 2 == 0}});
    }
    auto personnel = corvex::NewExcelExporter("人员", people);
    personnel.SetHeadersAndFields({"编号", "姓名", "家庭住址"}, {"bid", "name", "address"});
    auto mixed = corvex::NewExcelExporter("数值", numbers);
    mixed.SetHeadersAndFields({"数", "文本", "标记"}, {"n", "text", "flag"});
    // A workbook with a header row and no records.
    auto empty = corvex::NewExcelExporter("空", std::vector<Json>{});
    empty.SetHeadersAndFields({"编号"}, {"bid"});
    // The && chain stops at the first failed export, so later workbooks are not written and the
    // exit status is 1.
    return write("exporter-personnel.xlsx", std::move(personnel)) && write("exporter-mixed.xlsx", std::move(mixed)) &&
                   write("exporter-empty.xlsx", std::move(empty))
               ? 0
               : 1;
}
