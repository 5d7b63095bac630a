#pragma once
// A workbook of text cells written by the program's own writer, the first row
// as its header: the upload of an import in tests that are not about the file.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/utils/excel_exporter.h"

namespace corvex::testing {

using TextSheet = std::vector<std::vector<std::string>>;

inline std::string TextWorkbook(const TextSheet& sheet) {
    std::vector<std::string> headers, fields;
    for (size_t i = 0; i < sheet[0].size(); ++i) {
        headers.push_back(sheet[0][i]);
        fields.push_back("c" + std::to_string(i));
    }
    std::vector<nlohmann::ordered_json> rows;
    for (size_t r = 1; r < sheet.size(); ++r) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (size_t i = 0; i < sheet[r].size(); ++i) row["c" + std::to_string(i)] = sheet[r][i];
        rows.push_back(std::move(row));
    }
    ExcelExporter e = NewExcelExporter("t", std::move(rows));
    e.SetHeadersAndFields(headers, fields);
    auto bytes = e.ExportToBytes();
    // a failed write (a full disk, say) fails the test that needed the file, not the process
    if (!bytes) {
        ADD_FAILURE() << "could not write the test workbook: " << bytes.message();
        return "";
    }
    return *bytes;
}

}  // namespace corvex::testing
