#pragma once
// Excel helpers of the record modules (RsdaAPI::exportByField and
// RsdaAPI::genericImport in rsda.h), and the workbook pieces that the
// personnel import shares with them.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dto/system/fieldshow_dto.h"
#include "common/utils/xlsx_reader.h"
#include "framework/response/response.h"

namespace corvex {

// One imported row: field key → the trimmed cell text; a key not set reads as "".
using ImportRow = std::map<std::string, std::string>;
inline std::string importValue(const ImportRow& row, const std::string& key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}
// nullopt when the row (holding the required keys only) is acceptable, else the message.
using ImportRowCheck = std::function<std::optional<std::string>(const ImportRow& row)>;
// Builds and saves every accepted row in one transaction; the number saved.
using ImportRowSave = std::function<Result<int64_t>(const std::vector<ImportRow>& rows)>;

// True when every listed date of the row is empty, an Excel serial day number
// (0 < v < 100000) or a text in one of the thirteen date forms; otherwise
// appends "第 %d 行的 %s 格式不正确！" (the key's caption from columns, else
// the key) for the first bad one and answers false.
bool validateDateFields(const ImportRow& row, const std::vector<std::string>& dateKeys,
                        const std::vector<FieldShowStruct>& columns, int64_t rowNumber,
                        std::vector<std::string>& errors);
// The same check against what an import's own date reader takes: the first
// `forms` text forms of ParseDate, and serial day numbers when serialNumbers.
bool validateDateFields(const ImportRow& row, const std::vector<std::string>& dateKeys,
                        const std::vector<FieldShowStruct>& columns, int64_t rowNumber,
                        std::vector<std::string>& errors, size_t forms, bool serialNumbers);

// ---- pieces shared with the personnel import ----

// Where reading an uploaded workbook stopped.
enum class UploadFailure { None, WorkFile, Open, Read };

// The first sheet of the workbook bytes, every cell trimmed, read through a
// private work file named prefix + a unique part + ".xlsx" that is gone when
// this returns.
Result<XlsxRows> readUploadedSheet(const std::string& prefix, const std::string& bytes, UploadFailure& failure);

// The column of the last header cell equal to caption.
std::optional<size_t> findColumn(const std::vector<std::string>& header, const std::string& caption);

// Caption → field key over every column-display row, a later row in index_id order winning.
std::map<std::string, std::string> captionMap(const std::vector<FieldShowStruct>& columns);

// The field key of each header cell that is a known caption, "" for the others.
std::vector<std::string> columnKeys(const std::vector<std::string>& header,
                                    const std::map<std::string, std::string>& captions);

// A row's cell, "" past its end.
std::string cellAt(const std::vector<std::string>& cells, std::optional<size_t> column);
bool isBlankRow(const std::vector<std::string>& cells);

// Every cell under a known caption, by its field key (a later column of the same key winning).
void mapRowByKeys(const std::vector<std::string>& keys, const std::vector<std::string>& cells, ImportRow& row);

// {500, "导入失败，共 %d 条数据错误：<br/>…"} with the errors numbered "%d、%s",
// the first ImportErrors::kMaxListed of them listed; `counted` names what is
// counted ("条错误" in the contract imports).
Answer importErrorsAnswer(const std::vector<std::string>& errors, const char* counted = "条数据错误");

// The rows holding a cell longer than a cell holds, as importErrorsAnswer
// answers them ("第 %d 行的<header caption>不能超过32767个字符"); nothing when
// every cell fits. Asked before the rows are read: once stored, such a text
// makes every later export fail.
std::optional<Answer> oversizedCellsAnswer(const XlsxRows& rows);

}  // namespace corvex
