#pragma once
// Cell values of the configurable exports: a record field found by its column
// key, turned into what the cell shows.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/utils/excel_exporter.h"
#include "framework/dal/record.h"

namespace corvex {

// The record's field named exactly key, else the one named toCamelCase(key);
// embedded records count, outer fields first.
std::optional<FieldValue> FindFieldValue(const RecordDef& def, const void* rec, const std::string& key);

// The same field found once, for reading it from many records of the type.
class FieldReader {
public:
    FieldReader(const RecordDef& def, const std::string& key);
    std::optional<FieldValue> operator()(const void* rec) const;

private:
    const FieldDef* field_ = nullptr;
    std::vector<const FieldDef*> path_;  // the embedded records that lead to it
};
template <typename T>
std::optional<FieldValue> FindFieldValue(const T& rec, const std::string& key) {
    return FindFieldValue(T::Def(), &rec, key);
}

// Dates and date-times become texts, zero times and a floating-point 0 the
// empty text, yes "是" and no the empty text; texts and integers stay.
CellValue FormatExportValue(std::optional<FieldValue> value);

// The JSON form of a cell (texts as strings, numbers as numbers).
Json CellToJson(CellValue cell);

}  // namespace corvex
