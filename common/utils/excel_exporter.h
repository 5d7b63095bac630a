#pragma once
// The one Excel writer behind every export route: rows of key → value maps in,
// the bytes of a finished .xlsx file out.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result/result.h"

namespace corvex {

// A cell given by value: a text (empty for a blank cell) or a number.
using CellValue = std::variant<std::string, int64_t, double>;
// One row's cells in column order.
using CellRow = std::vector<CellValue>;
// Writes one row; fails when the workbook cannot take it.
using CellSink = std::function<Status(const CellRow& row)>;
// Hands every row to the sink in order, stopping at (and answering) the first
// failure, its own or the sink's.
using CellSource = std::function<Status(const CellSink& sink)>;

// Sizes in points, widths in the workbook's character units, colours as
// "#RRGGBB". The member defaults are those of a freshly made exporter.
struct ExportOptions {
    double HeaderRowHeight = 25;
    double DataRowHeight = 20;
    double HeaderFontSize = 12;
    double DataFontSize = 10;
    std::string HeaderBgColor = "#366092";
    std::string HeaderFontColor = "#FFFFFF";
    std::string DataBgColorEven = "#F2F2F2";
    std::string DataBgColorOdd = "#FFFFFF";
    std::vector<double> ColumnWidths;
    double DefaultColumnWidth = 15;
    bool EnableStripe = false;
    std::string HeaderAlignH;
    std::string HeaderAlignV;
    std::string DataAlignH;
    std::string DataAlignV;
    std::vector<std::string> RedFontFields;
    std::vector<std::string> ExcludeFields;
    std::string WatermarkText;
    std::vector<std::string> MaskFields;

    // Fills empty alignments: header centre/centre, data left/centre.
    void setDefaults();

    // The look every exporting route of the system shares: header 20pt on
    // "#E7E7ED" in black bold 12pt, striped centred data rows 18pt high in 12pt.
    static ExportOptions Standard();
};

// One record field as the record layer describes it: its own name and its
// `export` tag text ("name=用户账号,width=15").
struct ExportFieldTag {
    std::string field;
    std::string tag;
};

class ExcelExporter {
public:
    std::string SheetName;
    std::string Title;
    std::string FileName;
    std::vector<std::string> Headers;
    std::vector<std::string> Fields;
    std::vector<double> Widths;
    // The rows: a JSON array of objects keyed by Fields. Unset means no data
    // list at all; any other JSON kind is "not a list" and refused when exporting.
    std::optional<nlohmann::ordered_json> Data;
    // Or the rows as cells in column order, lighter for large exports; taken
    // in place of Data when set.
    std::optional<std::vector<CellRow>> Cells;
    // Or the rows as a source hands them over, each written as it comes and
    // none kept; taken in place of Data and Cells when set.
    std::optional<CellSource> Source;
    std::shared_ptr<ExportOptions> Options = std::make_shared<ExportOptions>();

    ExcelExporter() = default;
    explicit ExcelExporter(std::string fileName) : FileName(std::move(fileName)) {}

    ExcelExporter& SetFileName(std::string name);
    ExcelExporter& SetData(std::vector<nlohmann::ordered_json> rows);
    // A JSON null leaves the data unset.
    ExcelExporter& SetData(nlohmann::ordered_json data);
    ExcelExporter& ClearData();
    ExcelExporter& SetCells(std::vector<CellRow> rows);
    ExcelExporter& SetCellSource(CellSource source);
    ExcelExporter& SetOptions(ExportOptions options);
    ExcelExporter& SetOptions(std::shared_ptr<ExportOptions> options);
    ExcelExporter& SetHeadersAndFields(std::vector<std::string> headers,
                                       std::vector<std::string> fields);
    ExcelExporter& SetWidths(std::vector<double> widths);

    // Replaces Headers, Fields and Widths from the fields' `export` tags, in
    // the given order, honouring ExcludeFields and DefaultColumnWidth of the
    // options in place now. The record layer calls it with its field list.
    ExcelExporter& SetHeadersFromExportTags(const std::vector<ExportFieldTag>& fields);

    Result<std::string> ExportToBytes();
};

ExcelExporter NewExcelExporter(std::string fileName);
ExcelExporter NewExcelExporter(std::string fileName, std::vector<nlohmann::ordered_json> rows);
ExcelExporter NewExcelExporter(std::string fileName, nlohmann::ordered_json data);

// Value of `key` in an export tag, or "" (parts split on ";", else on ",").
std::string parseExportTag(std::string_view tag, std::string_view key);

// Hides the middle of a mobile number, an identity number or any other text.
std::string maskSensitiveValue(std::string_view text);

// Spreadsheet column name of a 1-based column number: 1 → "A", 27 → "AA".
std::string ExcelColumnName(int column);

}  // namespace corvex
