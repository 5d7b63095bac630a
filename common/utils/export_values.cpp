#include "common/utils/export_values.h"

#include "common/utils/value_helpers.h"

namespace corvex {

namespace {

// The field named so: the record's own fields first, then those of its
// embedded records in order (the order of RecordDef::flatten), found without
// building the flattened list, since exports ask once per cell.
std::optional<FieldValue> exposed(const RecordDef& def, const void* rec, const std::string& name) {
    for (const auto& f : def.fields)
        if (f.kind != FieldKind::Embedded && f.name == name) return f.value(rec);
    for (const auto& f : def.fields) {
        if (f.kind != FieldKind::Embedded) continue;
        if (auto v = exposed(*f.embedded, f.member(const_cast<void*>(rec)), name)) return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FieldValue> FindFieldValue(const RecordDef& def, const void* rec, const std::string& key) {
    if (!rec) return std::nullopt;
    if (auto v = exposed(def, rec, key)) return v;
    const std::string camel = toCamelCase(key);
    if (auto v = exposed(def, rec, camel)) return v;
    for (const auto& f : def.fields) {
        if (f.kind != FieldKind::Embedded) continue;
        const void* inner = f.member(const_cast<void*>(rec));
        if (auto v = FindFieldValue(*f.embedded, inner, key)) return v;
        if (auto v = FindFieldValue(*f.embedded, inner, camel)) return v;
    }
    return std::nullopt;
}

CellValue FormatExportValue(const std::optional<FieldValue>& value) {
    if (!value) return std::string();
    return std::visit(
        [](const auto& v) -> CellValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return std::string();
            else if constexpr (std::is_same_v<V, Date>) return v.IsZero() ? std::string() : v.DateText();
            else if constexpr (std::is_same_v<V, Datetime>) return v.IsZero() ? std::string() : v.DatetimeText();
            else if constexpr (std::is_same_v<V, Timestamp>) return v.IsZero() ? std::string() : v.DateText();
            else if constexpr (std::is_same_v<V, double>) {
                if (v == 0) return std::string();
                return v;
            } else if constexpr (std::is_same_v<V, bool>) return v ? std::string("是") : std::string();
            else if constexpr (std::is_same_v<V, int64_t>) return v;
            else if constexpr (std::is_same_v<V, std::string>) return v;
            else return v.is_string() ? v.template get<std::string>() : v.dump();
        },
        *value);
}

Json CellToJson(const CellValue& cell) {
    return std::visit([](const auto& v) { return Json(v); }, cell);
}

}  // namespace corvex
