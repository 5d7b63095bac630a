/*
 * Builds an .xlsx workbook from headers, field names and rows and returns its bytes. The chained
 * setters only store their input; ExportToBytes does the work from top to bottom: title, notice
 * line, header row, column widths, then data rows. Rows come from Source if set, else Cells, else
 * Data, and all three pass through one row writer that picks the stripe style and counts the rows.
 * The first failure ends the export and is returned as its error. Options are held by shared
 * pointer, and making styles fills empty alignments in them, so exporters sharing one options
 * object see that change.
 */
#include "common/utils/excel_exporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <xlsxwriter.h>

#include "common/utils/workbook_file.h"

namespace corvex {

namespace {

using Json = nlohmann::ordered_json;

// The result is a view into the caller's text and must not outlive it. Text made only of blanks
// gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool Contains(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::string LxwError(lxw_error err) { return lxw_strerror(err); }

// Takes six hex digits with or without a leading '#': "#FF8000" becomes 0xFF8000. Parsing stops at
// the first non-hex character, so comparing end with the text's end is what rejects "12345G"; the
// length test rejects short forms such as "FFF".
Result<lxw_color_t> ParseColor(const std::string& text) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    unsigned int rgb = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), rgb, 16);
    if (s.size() != 6 || ec != std::errc() || end != s.data() + s.size())
        return Error("无效的颜色值 \"" + text + "\"");
    // 0 means "no colour" to libxlsxwriter; black has its own constant.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

// Words must match exactly, case included. An empty word is an error here, so setDefaults has to
// run before the options' alignments reach this point.
Result<uint8_t> HorizontalAlign(const std::string& a) {
    if (a == "left") return uint8_t(LXW_ALIGN_LEFT);
    if (a == "center") return uint8_t(LXW_ALIGN_CENTER);
    if (a == "right") return uint8_t(LXW_ALIGN_RIGHT);
    if (a == "fill") return uint8_t(LXW_ALIGN_FILL);
    if (a == "justify") return uint8_t(LXW_ALIGN_JUSTIFY);
    if (a == "centerContinuous") return uint8_t(LXW_ALIGN_CENTER_ACROSS);
    if (a == "distributed") return uint8_t(LXW_ALIGN_DISTRIBUTED);
    return Error("无效的水平对齐方式 \"" + a + "\"");
}

Result<uint8_t> VerticalAlign(const std::string& a) {
    if (a == "top") return uint8_t(LXW_ALIGN_VERTICAL_TOP);
    if (a == "center") return uint8_t(LXW_ALIGN_VERTICAL_CENTER);
    if (a == "bottom") return uint8_t(LXW_ALIGN_VERTICAL_BOTTOM);
    if (a == "justify") return uint8_t(LXW_ALIGN_VERTICAL_JUSTIFY);
    if (a == "distributed") return uint8_t(LXW_ALIGN_VERTICAL_DISTRIBUTED);
    return Error("无效的垂直对齐方式 \"" + a + "\"");
}

// Both words are resolved before the format is touched, so a bad vertical word leaves it
// unchanged. The two format_set_align calls do not overwrite each other: libxlsxwriter has
// separate constants for the horizontal and vertical axes and stores them apart.
Status SetAlign(lxw_format* f, const std::string& h, const std::string& v) {
    auto ha = HorizontalAlign(h);
    if (!ha) return ha.status();
    auto va = VerticalAlign(v);
    if (!va) return va.status();
    format_set_align(f, *ha);
    format_set_align(f, *va);
    return Status::Ok();
}

Status SetThinBorders(lxw_format* f, const std::string& color) {
    auto c = ParseColor(color);
    if (!c) return c.status();
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, *c);
    return Status::Ok();
}

// Setting the background colour is enough here: libxlsxwriter paints a solid cell with it when no
// foreground colour is given.
Status SetSolidFill(lxw_format* f, const std::string& color) {
    auto c = ParseColor(color);
    if (!c) return c.status();
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, *c);
    return Status::Ok();
}

// The workbook owns the format and frees it on closing, so callers never free it and must not use
// it after that.
lxw_format* NewFormat(lxw_workbook* wb) { return workbook_add_format(wb); }

// Scales with the header font: a HeaderFontSize of 12 gives a 14.4 point title. Alignment is
// fixed, so the options need no defaults filled first.
Result<lxw_format*> createTitleStyle(lxw_workbook* wb, const ExportOptions& o) {
    lxw_format* f = NewFormat(wb);
    if (!f) return Error(LxwError(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(f);
    format_set_font_size(f, o.HeaderFontSize * 1.2);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    return f;
}

Result<lxw_format*> createNoticeStyle(lxw_workbook* wb) {
    lxw_format* f = NewFormat(wb);
    if (!f) return Error(LxwError(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(f);
    format_set_font_size(f, 16);
    format_set_font_color(f, 0xFF0000);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    return f;
}

// Shared by the normal and the red header, which differ only in fontColor. Defaults are filled
// first because SetAlign rejects empty words; this writes into the caller's options. If a later
// step fails, the half-made format simply stays with the workbook.
Result<lxw_format*> headerStyle(lxw_workbook* wb, ExportOptions& o, const std::string& fontColor) {
    o.setDefaults();
    lxw_format* f = NewFormat(wb);
    if (!f) return Error(LxwError(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(f);
    format_set_font_size(f, o.HeaderFontSize);
    auto fc = ParseColor(fontColor);
    if (!fc) return fc.error();
    format_set_font_color(f, *fc);
    if (Status s = SetSolidFill(f, o.HeaderBgColor); !s) return s.error();
    if (Status s = SetAlign(f, o.HeaderAlignH, o.HeaderAlignV); !s) return s.error();
    if (Status s = SetThinBorders(f, "000000"); !s) return s.error();
    return f;
}

Result<lxw_format*> createHeaderStyle(lxw_workbook* wb, ExportOptions& o) {
    return headerStyle(wb, o, o.HeaderFontColor);
}

Result<lxw_format*> createRedFontStyle(lxw_workbook* wb, ExportOptions& o) {
    return headerStyle(wb, o, "#FF0000");
}

// Called once per stripe colour, with fill as the only difference between the two styles. Like
// headerStyle, it fills empty alignments in o before using them.
Result<lxw_format*> createDataStyle(lxw_workbook* wb, ExportOptions& o, const std::string& fill) {
    o.setDefaults();
    lxw_format* f = NewFormat(wb);
    if (!f) return Error(LxwError(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_font_size(f, o.DataFontSize);
    if (Status s = SetSolidFill(f, fill); !s) return s.error();
    if (Status s = SetAlign(f, o.DataAlignH, o.DataAlignV); !s) return s.error();
    if (Status s = SetThinBorders(f, "CCCCCC"); !s) return s.error();
    return f;
}

// The text a value shows when it has to be handled as text (masking, nested values).
std::string PlainText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    // Numbers and booleans become their JSON spelling, such as 5 or true; arrays and objects
    // become compact JSON.
    return v.dump();
}

// A missing field (null pointer), a JSON null and "" all count as empty. Zero and false do not,
// and are written as values.
bool IsEmptyValue(const Json* v) {
    return v == nullptr || v->is_null() || (v->is_string() && v->get_ref<const std::string&>().empty());
}

// Picks the cell type from the JSON type. Every branch passes the format on, so a row keeps its
// fill and borders whatever it holds.
Status WriteValue(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const Json* v, lxw_format* f) {
    lxw_error err = LXW_NO_ERROR;
    // A blank cell still carries its format; skipping the write would leave a hole in the row's
    // fill and borders.
    if (IsEmptyValue(v)) {
        err = worksheet_write_blank(ws, row, col, f);
    } else if (v->is_string()) {
        // Always a text cell: "=1+1" from a user must never become a formula.
        err = worksheet_write_string(ws, row, col, v->get_ref<const std::string&>().c_str(), f);
    } else if (v->is_number_integer() || v->is_number_unsigned()) {
        // Unsigned values are read as uint64_t so that those above the int64_t maximum do not turn
        // negative. Cells store doubles, so integers beyond 2^53 may be rounded: 9007199254740993
        // becomes 9007199254740992.
        double d = v->is_number_unsigned() ? static_cast<double>(v->get<uint64_t>())
                                           : static_cast<double>(v->get<int64_t>());
        err = worksheet_write_number(ws, row, col, d, f);
    } else if (v->is_number_float()) {
        double d = v->get<double>();
        // A spreadsheet cannot hold NaN or infinities; leave such a cell blank.
        err = std::isfinite(d) ? worksheet_write_number(ws, row, col, d, f)
                               : worksheet_write_blank(ws, row, col, f);
    } else if (v->is_boolean()) {
        err = worksheet_write_boolean(ws, row, col, v->get<bool>() ? 1 : 0, f);
    } else {
        // Arrays and objects end up here and are shown as compact JSON text.
        err = worksheet_write_string(ws, row, col, v->dump().c_str(), f);
    }
    // Sheet indexes are 0-based, while the message uses the names a user sees: row 4, column 2 is
    // reported as C5.
    if (err != LXW_NO_ERROR)
        return Status("写入单元格 " + ExcelColumnName(col + 1) + std::to_string(row + 1) +
                      " 失败: " + LxwError(err));
    return Status::Ok();
}

// Counterpart of WriteValue for typed cells, with the same rules: an empty text or a non-finite
// number gives a formatted blank, and text is never parsed as a formula.
Status WriteCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const CellValue& cell, lxw_format* f) {
    lxw_error err = std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The visitor is compiled once for each alternative, so the test must be constexpr: a
            // string has no cast to double, and a number has no empty().
            if constexpr (std::is_same_v<V, std::string>) {
                return v.empty() ? worksheet_write_blank(ws, row, col, f) : worksheet_write_string(ws, row, col, v.c_str(), f);
            } else {
                const double d = static_cast<double>(v);
                return std::isfinite(d) ? worksheet_write_number(ws, row, col, d, f) : worksheet_write_blank(ws, row, col, f);
            }
        },
        cell);
    if (err != LXW_NO_ERROR)
        return Status("写入单元格 " + ExcelColumnName(col + 1) + std::to_string(row + 1) + " 失败: " + LxwError(err));
    return Status::Ok();
}

Status Check(lxw_error err) {
    return err == LXW_NO_ERROR ? Status::Ok() : Status(LxwError(err));
}

// A text line across all columns (title or notice): merged, or a single cell
// when there is only one column.
Status WriteBanner(lxw_worksheet* ws, lxw_row_t row, lxw_col_t lastCol, const std::string& text,
                   lxw_format* f) {
    // libxlsxwriter refuses to merge a range of one cell, so a one-column sheet needs a plain
    // write.
    if (lastCol == 0) return Check(worksheet_write_string(ws, row, 0, text.c_str(), f));
    return Check(worksheet_merge_range(ws, row, 0, row, lastCol, text.c_str(), f));
}

}  // namespace

// An empty word means "not chosen". Words already set are left alone, so running this again for
// each style changes nothing further.
void ExportOptions::setDefaults() {
    if (HeaderAlignH.empty()) HeaderAlignH = "center";
    if (HeaderAlignV.empty()) HeaderAlignV = "center";
    if (DataAlignH.empty()) DataAlignH = "left";
    if (DataAlignV.empty()) DataAlignV = "center";
}

// Header alignments stay empty and are centred later by setDefaults. Data alignment is set
// outright because the default there would be left.
ExportOptions ExportOptions::Standard() {
    ExportOptions o;
    o.HeaderRowHeight = 20;
    o.DataRowHeight = 18;
    o.HeaderFontSize = 12;
    o.DataFontSize = 12;
    o.HeaderBgColor = "#E7E7ED";
    o.HeaderFontColor = "#000000";
    o.DataBgColorEven = "#F2F2F2";
    o.DataBgColorOdd = "#FFFFFF";
    o.DefaultColumnWidth = 15;
    o.EnableStripe = true;
    o.DataAlignH = "center";
    o.DataAlignV = "center";
    return o;
}

ExcelExporter& ExcelExporter::SetFileName(std::string name) {
    FileName = std::move(name);
    return *this;
}

// An empty vector still leaves an empty array in Data, so the export gives a sheet with headers
// and no rows instead of the "no data" error.
ExcelExporter& ExcelExporter::SetData(std::vector<nlohmann::ordered_json> rows) {
    Data = Json::array();
    for (auto& r : rows) Data->push_back(std::move(r));
    return *this;
}

// A null also drops rows set earlier. Other kinds are stored unchecked; a non-array is refused
// only at export, and only when neither Source nor Cells takes its place.
ExcelExporter& ExcelExporter::SetData(nlohmann::ordered_json data) {
    if (data.is_null()) Data.reset();
    else Data = std::move(data);
    return *this;
}

ExcelExporter& ExcelExporter::SetCells(std::vector<CellRow> rows) {
    Cells = std::move(rows);
    return *this;
}

// The source is stored here and runs inside ExportToBytes, so whatever it captures by reference
// must still be alive then.
ExcelExporter& ExcelExporter::SetCellSource(CellSource source) {
    Source = std::move(source);
    return *this;
}

ExcelExporter& ExcelExporter::ClearData() {
    Data.reset();
    return *this;
}

// Moves the options into a new object, so an exporter that shared the previous one is not
// affected.
ExcelExporter& ExcelExporter::SetOptions(ExportOptions options) {
    Options = std::make_shared<ExportOptions>(std::move(options));
    return *this;
}

// The object is shared, not copied: changes made to it before the export take effect, and the
// export fills its empty alignments. A null pointer is replaced by default options, so Options can
// still be dereferenced afterwards.
ExcelExporter& ExcelExporter::SetOptions(std::shared_ptr<ExportOptions> options) {
    Options = options ? std::move(options) : std::make_shared<ExportOptions>();
    return *this;
}

// The lists pair up by index. The number of headers decides the number of columns: surplus fields
// are ignored, and a header without a field gets blank cells when the rows are JSON.
ExcelExporter& ExcelExporter::SetHeadersAndFields(std::vector<std::string> headers,
                                                  std::vector<std::string> fields) {
    Headers = std::move(headers);
    Fields = std::move(fields);
    return *this;
}

ExcelExporter& ExcelExporter::SetWidths(std::vector<double> widths) {
    Widths = std::move(widths);
    return *this;
}

// The three lists are built aside and grow together, one entry per kept field, so index i means
// the same column in each. Options must be set beforehand, since exclusions and the default width
// are read now and not again at export.
ExcelExporter& ExcelExporter::SetHeadersFromExportTags(const std::vector<ExportFieldTag>& fields) {
    std::vector<std::string> headers, names;
    std::vector<double> widths;
    const ExportOptions& o = *Options;
    for (const auto& f : fields) {
        std::string caption = parseExportTag(f.tag, "name");
        // A field whose tag has no name, or an empty one, gets no column.
        if (caption.empty() || Contains(o.ExcludeFields, f.field)) continue;
        headers.push_back(caption);
        names.push_back(f.field);
        std::string w = parseExportTag(f.tag, "width");
        double width = 0;
        // Reads a leading number without throwing: "15" and "15px" both give 15, while an empty or
        // non-numeric text sets ec and falls back to DefaultColumnWidth. The isfinite test is
        // needed because from_chars also accepts "inf" and "nan".
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), width);
        widths.push_back(ec == std::errc() && std::isfinite(width) ? width : o.DefaultColumnWidth);
    }
    Headers = std::move(headers);
    Fields = std::move(names);
    Widths = std::move(widths);
    return *this;
}

Result<std::string> ExcelExporter::ExportToBytes() {
    // A row source that is set but yields nothing passes this test; only the absence of all three
    // is refused.
    if (!Data && !Cells && !Source) return Error("数据不能为空");
    if (Headers.empty() || Fields.empty()) return Error("表头或字段名不能为空");
    // Options is a public member, so it can be null here even though the setters never leave it
    // so.
    if (!Options) Options = std::make_shared<ExportOptions>();
    ExportOptions& o = *Options;

    WorkbookFile file;
    if (Status s = file.Create(true); !s) return s.error();  // every row is written in order
    lxw_workbook* wb = file.get();

    std::string sheetName = SheetName.empty() ? "Sheet1" : SheetName;
    // Validated separately because workbook_add_worksheet answers a bad name with just a null
    // pointer, which would lose the reason.
    if (lxw_error err = workbook_validate_sheet_name(wb, sheetName.c_str()); err != LXW_NO_ERROR)
        return Error(LxwError(err));
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.c_str());
    if (!ws) return Error(LxwError(LXW_ERROR_MEMORY_MALLOC_FAILED));

    const size_t ncols = Headers.size();
    // This bound makes the later casts to lxw_col_t lossless. Headers is known to be non-empty, so
    // ncols - 1 cannot wrap.
    if (ncols > LXW_COL_MAX) return Error(LxwError(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    const lxw_col_t lastCol = static_cast<lxw_col_t>(ncols - 1);
    lxw_row_t row = 0;  // 0-based sheet row of the next line

    // The title and the notice each take a row only when present, so the header lands on sheet row
    // 0, 1 or 2. With the default header height of 25 the title row is 37.5 points high.
    if (!Title.empty()) {
        auto style = createTitleStyle(wb, o);
        if (!style) return style.error();
        if (Status s = WriteBanner(ws, row, lastCol, Title, *style); !s) return s.error();
        if (Status s = Check(worksheet_set_row(ws, row, o.HeaderRowHeight * 1.5, nullptr)); !s)
            return s.error();
        ++row;
    }
    // The watermark is an ordinary line of red text above the header, not a page background.
    if (!o.WatermarkText.empty()) {
        auto style = createNoticeStyle(wb);
        if (!style) return style.error();
        if (Status s = WriteBanner(ws, row, lastCol, o.WatermarkText, *style); !s) return s.error();
        if (Status s = Check(worksheet_set_row(ws, row, 30, nullptr)); !s) return s.error();
        ++row;
    }

    auto headerStyleId = createHeaderStyle(wb, o);
    if (!headerStyleId) return headerStyleId.error();
    // Stays null when no red fields are configured, which also switches off the lookup in the
    // header loop.
    lxw_format* redStyle = nullptr;
    if (!o.RedFontFields.empty()) {
        auto red = createRedFontStyle(wb, o);
        if (!red) return red.error();
        redStyle = *red;
    }
    for (size_t i = 0; i < ncols; ++i) {
        // Red is decided by field name, not by caption; a header with no matching field keeps the
        // normal style.
        bool red = redStyle && i < Fields.size() && Contains(o.RedFontFields, Fields[i]);
        // Wrapped as JSON so that captions follow WriteValue's rules, including a styled blank for
        // an empty caption.
        Json caption = Headers[i];
        if (Status s = WriteValue(ws, row, static_cast<lxw_col_t>(i), &caption,
                                  red ? redStyle : *headerStyleId);
            !s)
            return s.error();
    }
    // The row counter is not advanced after the header, so from here on it names the header's row
    // and data begins at row + 1.
    if (Status s = Check(worksheet_set_row(ws, row, o.HeaderRowHeight, nullptr)); !s) return s.error();

    // A non-empty Widths replaces ColumnWidths entirely, and columns past its end keep the
    // library's own width. Otherwise ColumnWidths applies first and DefaultColumnWidth covers the
    // rest: with 2 widths and 5 columns, columns 0 and 1 are set singly and 2 to 4 in one call.
    if (!Widths.empty()) {
        for (size_t i = 0; i < Widths.size() && i < ncols; ++i) {
            auto c = static_cast<lxw_col_t>(i);
            if (Status s = Check(worksheet_set_column(ws, c, c, Widths[i], nullptr)); !s) return s.error();
        }
    } else {
        size_t i = 0;
        for (; i < o.ColumnWidths.size() && i < ncols; ++i) {
            auto c = static_cast<lxw_col_t>(i);
            if (Status s = Check(worksheet_set_column(ws, c, c, o.ColumnWidths[i], nullptr)); !s)
                return s.error();
        }
        if (i < ncols) {
            if (Status s = Check(worksheet_set_column(ws, static_cast<lxw_col_t>(i), lastCol,
                                                      o.DefaultColumnWidth, nullptr));
                !s)
                return s.error();
        }
    }

    // Data can be dereferenced here: with Source and Cells both unset, the first check has already
    // proved that it is set.
    if (!Source && !Cells && !Data->is_array()) return Error("数据必须是切片类型");

    // Two fills at most, so each data style is made once, not per row.
    lxw_format* oddStyle = nullptr;
    lxw_format* evenStyle = nullptr;
    // Drives both the stripe and the sheet position, so it must grow by exactly one for each row
    // written.
    size_t written = 0;  // data rows so far
    // One data row: its stripe's style, its cells, its height.
    auto writeRow = [&](const auto& writeCells) -> Status {
        // The count starts at 0, so the first row takes the odd colour and the second, with
        // written == 1, the even one. Without striping every row uses the odd colour.
        const bool even = o.EnableStripe && written % 2 == 1;
        // A reference to the pointer, so the style made for the first row of a stripe is kept for
        // the later ones.
        lxw_format*& style = even ? evenStyle : oddStyle;
        if (!style) {
            auto made = createDataStyle(wb, o, even ? o.DataBgColorEven : o.DataBgColorOdd);
            if (!made) return made.status();
            style = *made;
        }
        // Computed in 64 bits so the sum cannot wrap before the comparison. With the header on row
        // 0, the last accepted row has written == 1048574, which allows 1048575 data rows.
        if (static_cast<uint64_t>(row) + 1 + written >= LXW_ROW_MAX)
            return Status(LxwError(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        const auto sheetRow = static_cast<lxw_row_t>(row + 1 + written);
        if (Status s = writeCells(sheetRow, style); !s) return s;
        ++written;
        return Check(worksheet_set_row(ws, sheetRow, o.DataRowHeight, nullptr));
    };
    // Stands in for cells a short row lacks. It is declared outside the lambda so that the
    // reference taken in the loop binds to it without a copy.
    const CellValue noCell = std::string();
    auto writeCellRow = [&](const CellRow& cells) {
        return writeRow([&](lxw_row_t sheetRow, lxw_format* style) -> Status {
            for (size_t j = 0; j < ncols; ++j) {
                // Rows are fitted to the header count: 2 cells under 4 headers get two blanks, and
                // cells beyond the last header are dropped.
                const CellValue& cell = j < cells.size() ? cells[j] : noCell;
                const auto col = static_cast<lxw_col_t>(j);
                const bool masked = !o.MaskFields.empty() && j < Fields.size() && Contains(o.MaskFields, Fields[j]);
                const auto* text = std::get_if<std::string>(&cell);
                Status s = masked && text && !text->empty()
                               ? WriteCell(ws, sheetRow, col, CellValue(maskSensitiveValue(*text)), style)
                               : WriteCell(ws, sheetRow, col, cell, style);
                if (!s) return s;
            }
            return Status::Ok();
        });
    };
    auto writeJsonRow = [&](const Json& item) {
        return writeRow([&](lxw_row_t sheetRow, lxw_format* style) -> Status {
            for (size_t j = 0; j < ncols; ++j) {
                // Stays null, and so gives a blank cell, when the item is not an object, the
                // column has no field, or the key is absent.
                const Json* v = nullptr;
                if (item.is_object() && j < Fields.size()) {
                    auto it = item.find(Fields[j]);
                    if (it != item.end()) v = &*it;
                }
                // Declared outside the if because v may point to it until WriteValue has run.
                Json masked;
                // The order of tests matters: a non-empty v can only come from the lookup above,
                // which proves that j is a valid index into Fields.
                if (!o.MaskFields.empty() && !IsEmptyValue(v) && Contains(o.MaskFields, Fields[j])) {
                    masked = maskSensitiveValue(PlainText(*v));
                    v = &masked;
                }
                if (Status s = WriteValue(ws, sheetRow, static_cast<lxw_col_t>(j), v, style); !s) return s;
            }
            return Status::Ok();
        });
    };
    Status rows;
    if (Source) {
        // The source pushes rows through writeCellRow, which refers to locals of this call, so it
        // must not keep the sink after returning. Its own status becomes the result.
        rows = (*Source)(writeCellRow);
    } else if (Cells) {
        for (const CellRow& cells : *Cells)
            if (!(rows = writeCellRow(cells))) break;
    } else {
        for (const Json& item : *Data)
            if (!(rows = writeJsonRow(item))) break;
    }
    if (!rows) return rows.error();

    // libxlsxwriter assembles the file on closing, so this has to come after the last write, and
    // no format or sheet pointer may be used afterwards.
    return file.CloseAndRead();
}

ExcelExporter NewExcelExporter(std::string fileName) { return ExcelExporter(std::move(fileName)); }

// Goes through SetData, so an empty list still counts as data.
ExcelExporter NewExcelExporter(std::string fileName, std::vector<nlohmann::ordered_json> rows) {
    ExcelExporter e(std::move(fileName));
    e.SetData(std::move(rows));
    return e;
}

ExcelExporter NewExcelExporter(std::string fileName, nlohmann::ordered_json data) {
    ExcelExporter e(std::move(fileName));
    e.SetData(std::move(data));
    return e;
}

// One separator serves the whole tag: if a ';' occurs anywhere, commas belong to the values, so
// "name=A,B;width=15" gives the name "A,B". Only the first '=' of a part divides key from value,
// the key is case-sensitive, and the first matching part wins.
std::string parseExportTag(std::string_view tag, std::string_view key) {
    if (tag.empty()) return "";
    char sep = tag.find(';') == std::string_view::npos ? ',' : ';';
    size_t start = 0;
    // start may equal the size after a trailing separator; substr then gives an empty part, and
    // the next step moves past the end and stops the loop.
    while (start <= tag.size()) {
        size_t end = tag.find(sep, start);
        if (end == std::string_view::npos) end = tag.size();
        std::string_view part = TrimBlanks(tag.substr(start, end - start));
        size_t eq = part.find('=');
        if (eq != std::string_view::npos && TrimBlanks(part.substr(0, eq)) == key)
            return std::string(TrimBlanks(part.substr(eq + 1)));
        start = end + 1;
    }
    return "";
}

namespace {
// Also true for an empty text, so callers test the length first.
bool AllBytes(std::string_view s, bool (*ok)(char)) {
    return std::all_of(s.begin(), s.end(), ok);
}
// Byte offsets of the UTF-8 characters of s.
std::vector<size_t> CharStarts(std::string_view s) {
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a character, so only the others start one: two
    // three-byte characters give the offsets 0 and 3.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}
}  // namespace

// Tries the fixed forms first, by byte length and content, then falls back to keeping the first
// and last character. "12345678901" becomes "123****01"; a match of 15 or 18 keeps its length,
// with 10 or 13 stars; "abcd" becomes "a***d". Texts of one or two characters come back unchanged.
std::string maskSensitiveValue(std::string_view text) {
    const size_t n = text.size();
    if (n <= 2) return std::string(text);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto idChar = [](char c) { return (c >= '0' && c <= '9') || c == 'X' || c == 'x'; };
    if (n == 11 && AllBytes(text, digit))
        return std::string(text.substr(0, 3)) + "****" + std::string(text.substr(9));
    if ((n == 15 || n == 18) && AllBytes(text, idChar))
        return std::string(text.substr(0, 3)) + std::string(n - 5, '*') + std::string(text.substr(n - 2));
    std::vector<size_t> starts = CharStarts(text);
    if (starts.size() <= 2) return std::string(text);
    // Cuts fall on character starts, so a multi-byte first or last character is kept whole.
    size_t firstEnd = starts[1];
    size_t lastStart = starts.back();
    return std::string(text.substr(0, firstEnd)) + "***" + std::string(text.substr(lastStart));
}

// Base 26 without a zero digit, built from the last letter forward. For 28, q is 27 / 26 = 1 and
// the letter is 28 - 26 + 64 = 'B'; then 1 gives 'A', making "AB". Subtracting 1 before dividing
// keeps 52 at "AZ". Zero or a negative number gives an empty name.
std::string ExcelColumnName(int column) {
    std::string name;
    for (int n = column; n > 0;) {
        int q = (n - 1) / 26;
        name.insert(name.begin(), static_cast<char>(n - 26 * q + 64));
        n = q;
    }
    return name;
}

}  // namespace corvex
