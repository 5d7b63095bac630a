/*
 * Resolves column keys to record fields and turns field values into export cells. FieldReader
 * searches the flattened definition once, in its constructor, and keeps the field with the chain
 * of embedded records leading to it; each call then only walks that chain. An unknown key or a
 * null record yields nullopt, which FormatExportValue shows as empty text.
 */
#include "common/utils/export_values.h"

#include "common/utils/value_helpers.h"

namespace corvex {

FieldReader::FieldReader(const RecordDef& def, const std::string& key) {
    const auto flat = def.flatten();
    // The exact key is tried against the whole list first, so an exact match inside an embedded
    // record wins over a camel-case match further out.
    for (const std::string& name : {key, toCamelCase(key)}) {
        for (const auto& f : flat) {
            if (f.field->name != name) continue;
            field_ = f.field;
            path_ = f.path;
            return;
        }
    }
}

std::optional<FieldValue> FieldReader::operator()(const void* rec) const {
    if (!rec || !field_) return std::nullopt;
    void* owner = const_cast<void*>(rec);
    // Each step moves owner from a record to the one embedded in it, ending at the record that
    // directly holds the field.
    for (const FieldDef* e : path_) owner = e->member(owner);
    return field_->value(owner);
}

std::optional<FieldValue> FindFieldValue(const RecordDef& def, const void* rec, const std::string& key) {
    return FieldReader(def, key)(rec);
}

CellValue FormatExportValue(std::optional<FieldValue> value) {
    if (!value) return std::string();
    return std::visit(
        [](auto& v) -> CellValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return std::string();
            else if constexpr (std::is_same_v<V, Date>) return v.IsZero() ? std::string() : v.DateText();
            else if constexpr (std::is_same_v<V, Datetime>) return v.IsZero() ? std::string() : v.DatetimeText();
            else if constexpr (std::is_same_v<V, Timestamp>) return v.IsZero() ? std::string() : v.DateText();
            else if constexpr (std::is_same_v<V, double>) {
                // Only a floating-point zero is blanked; an int64_t 0 stays a number.
                if (v == 0) return std::string();
                return v;
            } else if constexpr (std::is_same_v<V, bool>) return v ? std::string("是") : std::string();
            else if constexpr (std::is_same_v<V, int64_t>) return v;
            else if constexpr (std::is_same_v<V, std::string>) return std::move(v);
            else return v.is_string() ? v.template get<std::string>() : v.dump();
        },
        *value);
}

Json CellToJson(CellValue cell) {
    return std::visit([](auto& v) { return Json(std::move(v)); }, cell);
}

}  // namespace corvex
