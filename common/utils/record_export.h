#pragma once
// Exports of record lists: the rows as cell values keyed by field name, and the
// columns from the records' own export captions and widths.
#include <vector>

#include "common/utils/excel_exporter.h"
#include "common/utils/export_values.h"

namespace corvex {

// Cells of one record under its field names (embedded records flattened).
Json RecordExportRow(const RecordDef& def, const void* rec);

template <typename T>
std::vector<Json> RecordExportRows(const std::vector<T>& recs) {
    std::vector<Json> rows;
    rows.reserve(recs.size());
    for (const auto& r : recs) rows.push_back(RecordExportRow(T::Def(), &r));
    return rows;
}

// Captions, fields and widths from the record type's export captions, in field
// order; fields in the options' ExcludeFields are skipped, and a field without
// a declared width takes DefaultColumnWidth. An empty list still has headers.
void SetAutoHeadersFromStruct(ExcelExporter& exporter, const RecordDef& def);
template <typename T>
void SetAutoHeadersFromStruct(ExcelExporter& exporter) {
    SetAutoHeadersFromStruct(exporter, T::Def());
}

}  // namespace corvex
