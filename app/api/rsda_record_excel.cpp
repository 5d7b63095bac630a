/*
 * Turns uploaded workbooks into rows of key and text, and writes records out as workbooks whose
 * columns follow the field settings of a table name. An import reads and trims the sheet, refuses
 * oversized cells, finds the required columns, then checks each row and collects the errors. The
 * save function runs once, with all the rows, and only if no error was found. The helpers that
 * compare captions or look for empty cells rely on the trimming done while reading. An export
 * sorts the settings by index and feeds the records to the exporter one at a time.
 */
#include "app/api/rsda_record_excel.h"

#include <algorithm>
#include <set>

#include "app/api/rsda.h"
#include "app/dto/system/user_dto.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/export_support.h"
#include "app/service/system/fieldshow_service.h"
#include "common/utils/import_errors.h"
#include "common/utils/import_work_file.h"
#include "common/utils/text_limits.h"
#include "common/utils/value_helpers.h"

namespace corvex {

namespace {

// The import's date check reads the first thirteen text forms of the import date reader.
constexpr size_t kRecordDateForms = 13;
// Used for a column that the caller's width table does not name.
constexpr double kDefaultWidth = 15;

}  // namespace

// ---- shared workbook pieces ------------------------------------------------------------

Result<XlsxRows> readUploadedSheet(const std::string& prefix, const std::string& bytes, UploadFailure& failure) {
    // Each way out sets failure, so the caller can tell which stage went wrong and choose its own
    // wording. The work file lives as long as this local variable, which covers the reading below.
    auto work = ImportWorkFile::Create(prefix, ".xlsx", bytes);
    if (!work) {
        failure = UploadFailure::WorkFile;
        return work.error();
    }
    auto opened = XlsxReader::Open((*work)->path());
    if (!opened) {
        failure = UploadFailure::Open;
        return opened.error();
    }
    (*work)->reader.emplace(std::move(*opened));
    auto rows = (*work)->reader->Rows();
    if (!rows) {
        failure = UploadFailure::Read;
        return rows;
    }
    // Trimming happens here once, so later code can compare captions and test for emptiness
    // directly. The view points into the cell itself, so a new string is built before the cell is
    // overwritten, and only if something was cut off.
    failure = UploadFailure::None;
    for (auto& row : *rows)
        for (auto& cell : row)
            if (std::string_view t = TrimSpaceView(cell); t.size() != cell.size()) cell = std::string(t);
    return rows;
}

std::optional<size_t> findColumn(const std::vector<std::string>& header, const std::string& caption) {
    // The loop runs on after a match, so of two equal captions the right-most counts: 编号, 姓名, 编号
    // gives 2. No match leaves it empty.
    std::optional<size_t> found;
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == caption) found = i;
    return found;
}

std::map<std::string, std::string> captionMap(const std::vector<FieldShowStruct>& columns) {
    // Sorting a copy makes the result depend on the index and not on the order received. If two
    // settings share a caption, with indexes 2 and 5, the assignment below leaves the field of
    // index 5; with equal indexes the later in the list wins.
    std::vector<FieldShowStruct> ordered = columns;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FieldShowStruct& a, const FieldShowStruct& b) { return a.IndexId < b.IndexId; });
    std::map<std::string, std::string> out;
    for (const auto& c : ordered) out[c.FName] = c.FieldName;
    return out;
}

std::vector<std::string> columnKeys(const std::vector<std::string>& header,
                                    const std::map<std::string, std::string>& captions) {
    // Gets one entry for each header cell, so it can be walked alongside a row. A column without a
    // caption, or with one the settings do not know, gets "" and is ignored by mapRowByKeys.
    std::vector<std::string> keys;
    for (const auto& caption : header) {
        auto it = caption.empty() ? captions.end() : captions.find(caption);
        keys.push_back(it == captions.end() ? "" : it->second);
    }
    return keys;
}

std::string cellAt(const std::vector<std::string>& cells, std::optional<size_t> column) {
    // Covers both a column that was not found and a row shorter than the header.
    if (!column || *column >= cells.size()) return "";
    return cells[*column];
}

bool isBlankRow(const std::vector<std::string>& cells) {
    // Tests for empty text only, so cells holding spaces must have been trimmed before. A row with
    // no cells is blank too.
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

void mapRowByKeys(const std::vector<std::string>& keys, const std::vector<std::string>& cells, ImportRow& row) {
    // Stops at the shorter of the two lists. A value already in the row under the same key is
    // replaced, even by an empty cell.
    for (size_t i = 0; i < cells.size() && i < keys.size(); ++i)
        if (!keys[i].empty()) row[keys[i]] = cells[i];
}

Answer importErrorsAnswer(const std::vector<std::string>& errors, const char* counted) {
    ImportErrors listed;
    for (const auto& e : errors) listed.Add(e);
    // The caller's word follows the number: three errors with 条错误 read 共 3 条错误.
    return errorMsg("导入失败，共 " + std::to_string(listed.Count()) + " " + counted + "：<br/>" + listed.Joined());
}

std::optional<Answer> oversizedCellsAnswer(const XlsxRows& rows) {
    if (rows.empty()) return std::nullopt;
    const std::vector<std::string>& header = rows[0];
    std::vector<std::string> errors;
    // Starts at 0, so the captions are measured as well as the data.
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        for (size_t c = 0; c < cells.size(); ++c) {
            if (FitsInCell(cells[c])) continue;
            // The column is named by its caption only if that caption fits in a cell itself;
            // otherwise the message would carry the oversized text. The fallback counts from 1, so
            // c = 2 becomes 第 3 列.
            const std::string caption = r > 0 && c < header.size() && FitsInCell(header[c])
                                            ? header[c]
                                            : "第 " + std::to_string(c + 1) + " 列";
            errors.push_back("第 " + std::to_string(r + 1) + " 行的" +
                             CheckCellText({{caption, cells[c]}}).message());
            // One error for each row is enough; further long cells in the same row are not listed.
            break;
        }
    }
    if (errors.empty()) return std::nullopt;
    return importErrorsAnswer(errors);
}

// ---- the helpers ---------------------------------------------------------------------

bool validateDateFields(const ImportRow& row, const std::vector<std::string>& dateKeys,
                        const std::vector<FieldShowStruct>& columns, int64_t rowNumber,
                        std::vector<std::string>& errors) {
    // The short form is tied to thirteen forms, while genericImport calls the long one with
    // kImportDateFormCount.
    return validateDateFields(row, dateKeys, columns, rowNumber, errors, kRecordDateForms, true);
}

bool validateDateFields(const ImportRow& row, const std::vector<std::string>& dateKeys,
                        const std::vector<FieldShowStruct>& columns, int64_t rowNumber,
                        std::vector<std::string>& errors, size_t forms, bool serialNumbers) {
    // Field name to caption, the reverse of captionMap, so that messages show what the user sees
    // in the sheet. A key without a setting is shown as it is.
    std::map<std::string, std::string> captions;
    for (const auto& c : columns) captions[c.FieldName] = c.FName;
    for (const auto& key : dateKeys) {
        auto it = row.find(key);
        // An absent or empty date passes; whether a date is required is for the caller to check.
        if (it == row.end() || it->second.empty()) continue;
        if (ParseDate(it->second, forms, serialNumbers)) continue;
        auto caption = captions.find(key);
        errors.push_back("第 " + std::to_string(rowNumber) + " 行的 " +
                         (caption != captions.end() ? caption->second : key) + " 格式不正确！");
        // Stops at the first bad date, so false means that exactly one error was added for this
        // row.
        return false;
    }
    return true;
}

Answer RsdaAPI::exportRecordsByField(const std::string& tName, bool isTemplate, const RecordDef& def,
                                     const RecordSource& records, const std::vector<std::string>& redKeys,
                                     const std::map<std::string, double>& widths) {
    // A template lists hidden columns as well, while an export of records keeps only those set to
    // show.
    std::vector<FieldShowStruct> columns;
    for (auto& c : fieldShow->GetFieldShowList(tName))
        if (isTemplate || c.IsShow) columns.push_back(std::move(c));
    std::stable_sort(columns.begin(), columns.end(),
                     [](const FieldShowStruct& a, const FieldShowStruct& b) { return a.IndexId < b.IndexId; });

    ExportOptions options = ExportOptions::Standard();
    std::vector<std::string> headers, fields;
    for (const auto& c : columns) {
        headers.push_back(c.FName);
        fields.push_back(c.FieldName);
        auto w = widths.find(c.FieldName);
        // Filled in the same pass as headers and fields, so the three lists stay aligned.
        options.ColumnWidths.push_back(w != widths.end() ? w->second : kDefaultWidth);
    }
    // Only the template marks columns in red.
    if (isTemplate) options.RedFontFields = redKeys;

    // One reader for each column, in column order, built once before any record is read; that
    // order is what puts the values under the right headers.
    std::vector<FieldReader> readers;
    for (const auto& f : fields) readers.emplace_back(def, f);
    ExcelExporter exporter = NewExcelExporter(MillisFileName(tName + "_"));
    // Each record becomes its row and is written before the next is read.
    exporter.SetCellSource([&](const CellSink& sink) {
        // The row buffer is shared by all records and cleared for each. The functions here hold
        // references to local variables, so the exporter has to run before this method returns, as
        // it does below.
        CellRow row;
        return records([&](const void* rec) {
            row.clear();
            for (const auto& read : readers) row.push_back(FormatExportValue(read(rec)));
            return sink(row);
        });
    });
    exporter.SheetName = "Sheet1";
    exporter.SetOptions(std::move(options));
    // The names are moved away here, so the readers had to be built from fields earlier.
    exporter.SetHeadersAndFields(std::move(headers), std::move(fields));
    auto bytes = exporter.ExportToBytes();
    if (!bytes) return errorMsg(bytes.message());
    return successData(FileBytes(*bytes));
}

Answer RsdaAPI::genericImport(const std::string& body, const std::string& tName,
                              const std::vector<std::string>& requiredKeys, const ImportRowCheck& check,
                              const std::vector<std::string>& requiredCaptions, const ImportRowSave& save,
                              const std::vector<std::string>& dateKeys) {
    UploadFileRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    // Undecodable data is not reported by itself: the workbook then fails to open.
    const std::string bytes = DecodeBase64(req.FileData).value_or("");
    UploadFailure failure = UploadFailure::None;
    auto sheet = readUploadedSheet(tName + "_import_", bytes, failure);
    if (failure == UploadFailure::WorkFile || failure == UploadFailure::Open)
        return errorMsg("打开Excel文件失败: " + sheet.message());
    // A failure while reading the rows was not answered above; it becomes an empty sheet here and
    // gets the message for a file without data.
    const XlsxRows rows = sheet.value_or({});
    if (rows.size() < 2) return errorMsg("Excel文件没有数据！");
    if (auto refused = oversizedCellsAnswer(rows)) return *refused;

    const std::vector<std::string>& header = rows[0];
    // Parallel to requiredKeys. A key without a caption of its own is searched for by its own
    // name. The loop returns at the first missing column, so after it each entry holds a value and
    // can be dereferenced.
    std::vector<std::optional<size_t>> required;
    for (size_t i = 0; i < requiredKeys.size(); ++i) {
        const std::string& caption = i < requiredCaptions.size() ? requiredCaptions[i] : requiredKeys[i];
        required.push_back(findColumn(header, caption));
        if (!required.back()) return errorMsg("Excel表头中未找到 “" + caption + "” 列！");
    }

    // Every employee number of the file is looked up in one read, resigned people included.
    std::optional<size_t> bidColumn;
    for (size_t i = 0; i < requiredKeys.size(); ++i)
        if (requiredKeys[i] == "bid") bidColumn = required[i];
    std::vector<std::string> bids;
    if (bidColumn)
        for (size_t r = 1; r < rows.size(); ++r)
            if (std::string bid = cellAt(rows[r], bidColumn); !bid.empty()) bids.push_back(bid);
    // Without a required bid column, or with that column empty throughout, no number is compared.
    const bool checkBids = !bids.empty();
    // A failed lookup counts as no known numbers, so each row that carries one is refused.
    const std::set<std::string> known = checkBids ? baseinfo->bidsOnRecord(bids).value_or({}) : std::set<std::string>{};

    const std::vector<FieldShowStruct> settings = fieldShow->GetFieldShowList(tName);
    // Worked out once from the header and then used for each row.
    const auto keys = columnKeys(header, captionMap(settings));
    std::vector<std::string> errors;
    std::vector<ImportRow> accepted;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        if (isBlankRow(cells)) continue;
        const std::string n = std::to_string(r + 1);
        ImportRow row;
        // Only the required cells go in at first, under the caller's keys. A row too short for one
        // leaves that key out instead of storing an empty text.
        for (size_t i = 0; i < requiredKeys.size(); ++i)
            if (*required[i] < cells.size()) row[requiredKeys[i]] = cellAt(cells, required[i]);
        if (checkBids) {
            const std::string bid = cellAt(cells, bidColumn);
            // A row without a number is not refused here; that is left to the caller's check.
            if (!bid.empty() && !known.count(bid)) {
                errors.push_back("第 " + n + " 行的编号在人员档案中不存在！");
                continue;
            }
        }
        // The caller's check is optional. It sees the required keys only, because the other
        // columns are added after it.
        if (auto refusal = check ? check(row) : std::nullopt) {
            errors.push_back("第 " + n + " 行的" + *refusal);
            continue;
        }
        // Adds the columns known to the settings, and has to come before the date check, since a
        // date key may belong to an optional column.
        mapRowByKeys(keys, cells, row);
        // A date the save cannot read would be stored as no date.
        if (!validateDateFields(row, dateKeys, settings, static_cast<int64_t>(r + 1), errors, kImportDateFormCount, true))
            continue;
        accepted.push_back(std::move(row));
    }
    // Accepted rows are dropped if any other row failed, so a corrected file can be uploaded
    // whole.
    if (!errors.empty()) return importErrorsAnswer(errors);
    if (accepted.empty()) return errorMsg("没有有效数据需要导入！");
    // One call with all the rows; the number it returns is the one reported to the user.
    auto saved = save(accepted);
    if (!saved) return errorMsg("导入失败：" + saved.message());
    return successMsg("导入成功，共 " + std::to_string(*saved) + " 条数据");
}

}  // namespace corvex
