#pragma once
// A filter value that the page sends as a text or as a number; both read as text.
#include <string>

#include "framework/dal/record.h"

namespace corvex {

struct LooseText {
    std::string Value;
};

template <>
struct FieldCodec<LooseText> {
    static constexpr FieldKind kind = FieldKind::Text;
    static const char* sqlType() { return "text"; }
    static Json toJson(const LooseText& v) { return v.Value; }
    static Status fromJson(LooseText& v, const Json& j) {
        if (j.is_null()) return {};
        if (j.is_string()) v.Value = j.get<std::string>();
        else if (j.is_number_integer() || j.is_number_unsigned()) v.Value = j.dump();
        else return detail::typeError(detail::jsonTypeName(j), "string");
        return {};
    }
    static SqlValue toSql(const LooseText& v) { return v.Value; }
    static Status fromSql(LooseText& v, const SqlValue& s) { return detail::textFromSql(v.Value, s); }
    static bool isZero(const LooseText& v) { return v.Value.empty(); }
    static FieldValue value(const LooseText& v) { return v.Value; }
};

}  // namespace corvex
