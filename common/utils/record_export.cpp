/*
 * Derives export rows and columns from a record definition. Both functions walk the same flattened
 * field list and use the field name as key, so each column finds its value in the row.
 */
#include "common/utils/record_export.h"

#include <algorithm>

namespace corvex {

Json RecordExportRow(const RecordDef& def, const void* rec) {
    Json row = Json::object();
    for (const auto& flat : def.flatten()) {
        void* owner = const_cast<void*>(rec);
        for (const FieldDef* e : flat.path) owner = e->member(owner);
        // The first field of a name wins, so an embedded record's field does not overwrite an
        // outer one.
        if (row.contains(flat.field->name)) continue;
        row[flat.field->name] = CellToJson(FormatExportValue(flat.field->value(owner)));
    }
    return row;
}

void SetAutoHeadersFromStruct(ExcelExporter& exporter, const RecordDef& def) {
    std::vector<std::string> headers, fields;
    std::vector<double> widths;
    const auto& excluded = exporter.Options->ExcludeFields;
    for (const auto& flat : def.flatten()) {
        const FieldDef& f = *flat.field;
        // A field without a caption gets no column, though RecordExportRow still includes its
        // value.
        if (f.caption.empty()) continue;
        if (std::find(excluded.begin(), excluded.end(), f.name) != excluded.end()) continue;
        headers.push_back(f.caption);
        fields.push_back(f.name);
        widths.push_back(f.width > 0 ? f.width : exporter.Options->DefaultColumnWidth);
    }
    exporter.SetHeadersAndFields(std::move(headers), std::move(fields));
    exporter.SetWidths(std::move(widths));
}

}  // namespace corvex
