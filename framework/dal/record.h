#pragma once
// Records are declared once: the declaration gives the table and column names,
// declared types, defaults and indexes, the JSON keys and the export captions.
// Everything else (JSON binding, row mapping, migration, exports) reads it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/datetime/datetime.h"
#include "framework/result/result.h"

namespace corvex {

// Records keep their field order in JSON; maps built by handlers sort their keys.
using Json = nlohmann::ordered_json;
using JsonMap = nlohmann::json;

// A value as SQLite hands it over or takes it.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string, std::vector<uint8_t>>;

// A field's value as the value helpers see it (exports, lookups by key).
struct RecordRef;
using FieldValue = std::variant<std::monostate, int64_t, double, bool, std::string, Date, Datetime,
                                Timestamp, Json>;

enum class FieldKind { Int, Float, Bool, Text, Date, Datetime, Timestamp, Blob, List, Embedded, OptionalInt };

struct RecordDef;

struct FieldDef {
    std::string name;     // PascalCase, as records expose their fields
    std::string column;   // snake_case column; empty for fields that are not stored
    std::string json;     // JSON key; empty for fields that never travel
    std::string sqlType;  // declared type
    FieldKind kind = FieldKind::Text;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool notNull = false;
    bool omitEmpty = false;   // left out of JSON when zero
    bool jsonIn = true;       // bound from request JSON
    std::optional<std::string> defaultValue;
    std::string index;        // index name, empty for none
    bool uniqueIndex = false;
    std::string caption;      // export caption
    double width = 0;         // export column width, 0 = exporter default
    const RecordDef* embedded = nullptr;  // for FieldKind::Embedded

    std::function<Json(const void*)> toJson;
    std::function<Status(void*, const Json&)> fromJson;
    std::function<SqlValue(const void*)> toSql;
    std::function<Status(void*, SqlValue&&)> fromSql;  // texts are taken, not copied
    std::function<bool(const void*)> isZero;
    std::function<FieldValue(const void*)> value;
    std::function<void*(void*)> member;               // address of the member
    std::function<void(void*, const TimeValue&)> setTime;  // time kinds only

    bool stored() const { return !column.empty() && kind != FieldKind::Embedded; }
};

struct RecordDef {
    std::string table;      // empty for request and answer records
    std::string typeName;
    std::vector<FieldDef> fields;
    // Records that declare automatic times get create_time and update_time
    // stamped by inserts, and update_time by column-map updates.
    bool autoTimes = false;

    // Every stored field, embedded records flattened, outer fields first.
    struct Flat {
        const FieldDef* field;
        std::vector<const FieldDef*> path;  // embedded fields leading to it
    };
    std::vector<Flat> flatten() const;
    const FieldDef* keyField() const;
    const FieldDef* findByColumn(const std::string& column) const;
};

// ---- field codecs ----------------------------------------------------------

template <typename M, typename = void>
struct FieldCodec;

namespace detail {
Status typeError(const std::string& jsonType, const std::string& want);
std::string jsonTypeName(const Json& v);
Status intFromSql(int64_t& out, const SqlValue& v);
Status textFromSql(std::string& out, const SqlValue& v);
Status floatFromSql(double& out, const SqlValue& v);
Status boolFromSql(bool& out, const SqlValue& v);
DbTimeInput timeInput(const SqlValue& v);
}  // namespace detail

template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static const char* sqlType() { return "integer"; }
    static Json toJson(const M& v) { return v; }
    static Status fromJson(M& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_number_integer()) return detail::typeError(detail::jsonTypeName(j), "integer");
        v = j.get<M>();
        return {};
    }
    static SqlValue toSql(const M& v) { return static_cast<int64_t>(v); }
    static Status fromSql(M& v, const SqlValue& s) {
        int64_t x = 0;
        Status st = detail::intFromSql(x, s);
        if (st.ok()) v = static_cast<M>(x);
        return st;
    }
    static bool isZero(const M& v) { return v == 0; }
    static FieldValue value(const M& v) { return static_cast<int64_t>(v); }
};

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static const char* sqlType() { return "numeric"; }
    static Json toJson(const bool& v) { return v; }
    static Status fromJson(bool& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_boolean()) return detail::typeError(detail::jsonTypeName(j), "bool");
        v = j.get<bool>();
        return {};
    }
    static SqlValue toSql(const bool& v) { return static_cast<int64_t>(v ? 1 : 0); }
    static Status fromSql(bool& v, const SqlValue& s) { return detail::boolFromSql(v, s); }
    static bool isZero(const bool& v) { return !v; }
    static FieldValue value(const bool& v) { return v; }
};

template <>
struct FieldCodec<double> {
    static constexpr FieldKind kind = FieldKind::Float;
    static const char* sqlType() { return "real"; }
    static Json toJson(const double& v) { return v; }
    static Status fromJson(double& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_number()) return detail::typeError(detail::jsonTypeName(j), "float64");
        v = j.get<double>();
        return {};
    }
    static SqlValue toSql(const double& v) { return v; }
    static Status fromSql(double& v, const SqlValue& s) { return detail::floatFromSql(v, s); }
    static bool isZero(const double& v) { return v == 0; }
    static FieldValue value(const double& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static const char* sqlType() { return "text"; }
    static Json toJson(const std::string& v) { return v; }
    static Status fromJson(std::string& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_string()) return detail::typeError(detail::jsonTypeName(j), "string");
        v = j.get<std::string>();
        return {};
    }
    static SqlValue toSql(const std::string& v) { return v; }
    static Status fromSql(std::string& v, const SqlValue& s) { return detail::textFromSql(v, s); }
    static Status fromSql(std::string& v, SqlValue&& s) {
        if (auto* text = std::get_if<std::string>(&s)) {
            v = std::move(*text);
            return {};
        }
        return detail::textFromSql(v, s);
    }
    static bool isZero(const std::string& v) { return v.empty(); }
    static FieldValue value(const std::string& v) { return v; }
};

template <>
struct FieldCodec<std::vector<uint8_t>> {
    static constexpr FieldKind kind = FieldKind::Blob;
    static const char* sqlType() { return "blob"; }
    static Json toJson(const std::vector<uint8_t>& v);
    static Status fromJson(std::vector<uint8_t>& v, const Json& j);
    static SqlValue toSql(const std::vector<uint8_t>& v) { return v; }
    static Status fromSql(std::vector<uint8_t>& v, const SqlValue& s);
    static bool isZero(const std::vector<uint8_t>& v) { return v.empty(); }
    static FieldValue value(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
};

template <typename T>
struct TimeCodec {
    static Json toJson(const T& v) { return v.ToJson(); }
    static Status fromJson(T& v, const Json& j) { return v.FromJson(j); }
    static SqlValue toSql(const T& v) {
        auto s = v.ToDb();
        if (!s) return nullptr;
        return *s;
    }
    static Status fromSql(T& v, const SqlValue& s) { return v.FromDb(detail::timeInput(s)); }
    static bool isZero(const T& v) { return v.IsZero(); }
    static FieldValue value(const T& v) { return v; }
};
template <>
struct FieldCodec<Date> : TimeCodec<Date> {
    static constexpr FieldKind kind = FieldKind::Date;
    static const char* sqlType() { return "datetime"; }
};
template <>
struct FieldCodec<Datetime> : TimeCodec<Datetime> {
    static constexpr FieldKind kind = FieldKind::Datetime;
    static const char* sqlType() { return "datetime"; }
};
template <>
struct FieldCodec<Timestamp> : TimeCodec<Timestamp> {
    static constexpr FieldKind kind = FieldKind::Timestamp;
    static const char* sqlType() { return "datetime"; }
};

// Nullable integer: absent or null in JSON stays empty; NULL in the database.
template <>
struct FieldCodec<std::optional<int64_t>> {
    static constexpr FieldKind kind = FieldKind::OptionalInt;
    static const char* sqlType() { return "integer"; }
    static Json toJson(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }
    static Status fromJson(std::optional<int64_t>& v, const Json& j) {
        if (j.is_null()) { v.reset(); return {}; }
        if (!j.is_number_integer()) return detail::typeError(detail::jsonTypeName(j), "integer");
        v = j.get<int64_t>();
        return {};
    }
    static SqlValue toSql(const std::optional<int64_t>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
    static Status fromSql(std::optional<int64_t>& v, const SqlValue& s) {
        if (std::holds_alternative<std::nullptr_t>(s)) { v.reset(); return {}; }
        int64_t x = 0;
        Status st = detail::intFromSql(x, s);
        if (st.ok()) v = x;
        return st;
    }
    static bool isZero(const std::optional<int64_t>& v) { return !v; }
    static FieldValue value(const std::optional<int64_t>& v) { return v ? FieldValue(*v) : FieldValue(); }
};

// Nullable number: absent or null in JSON stays empty (a range bound not given).
template <>
struct FieldCodec<std::optional<double>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static const char* sqlType() { return "real"; }
    static Json toJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
    static Status fromJson(std::optional<double>& v, const Json& j) {
        if (j.is_null()) { v.reset(); return {}; }
        if (!j.is_number()) return detail::typeError(detail::jsonTypeName(j), "float64");
        v = j.get<double>();
        return {};
    }
    static SqlValue toSql(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
    static Status fromSql(std::optional<double>& v, const SqlValue& s) {
        if (std::holds_alternative<std::nullptr_t>(s)) { v.reset(); return {}; }
        double x = 0;
        Status st = detail::floatFromSql(x, s);
        if (st.ok()) v = x;
        return st;
    }
    static bool isZero(const std::optional<double>& v) { return !v; }
    static FieldValue value(const std::optional<double>& v) { return v ? FieldValue(*v) : FieldValue(); }
};

// Nullable text: null in JSON and NULL in the database when empty.
template <>
struct FieldCodec<std::optional<std::string>> {
    static constexpr FieldKind kind = FieldKind::Text;
    static const char* sqlType() { return "text"; }
    static Json toJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
    static Status fromJson(std::optional<std::string>& v, const Json& j) {
        if (j.is_null()) { v.reset(); return {}; }
        if (!j.is_string()) return detail::typeError(detail::jsonTypeName(j), "string");
        v = j.get<std::string>();
        return {};
    }
    static SqlValue toSql(const std::optional<std::string>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
    static Status fromSql(std::optional<std::string>& v, const SqlValue& s) {
        if (std::holds_alternative<std::nullptr_t>(s)) { v.reset(); return {}; }
        std::string x;
        Status st = detail::textFromSql(x, s);
        if (st.ok()) v = std::move(x);
        return st;
    }
    static bool isZero(const std::optional<std::string>& v) { return !v; }
    static FieldValue value(const std::optional<std::string>& v) { return v ? FieldValue(*v) : FieldValue(); }
};

template <typename T, typename = void>
struct HasDef : std::false_type {};
template <typename T>
struct HasDef<T, std::void_t<decltype(T::Def())>> : std::true_type {};

// ASCII letters compared without their case, as request keys bind.
bool equalFold(const std::string& a, const std::string& b);

Json RecordToJson(const RecordDef& def, const void* rec);
// Binds a JSON object to a record: keys match JSON names exactly, else
// ignoring letter case; unknown keys are ignored; a wrong-typed value leaves
// its field as it was, the rest are still filled and the first error returned.
Status RecordFromJson(const RecordDef& def, void* rec, const Json& obj);

// Lists: std::optional tells an absent or null list from an empty one.
template <typename E>
struct ListCodec {
    static Json toJson(const std::vector<E>& v) {
        Json arr = Json::array();
        for (const auto& e : v) {
            if constexpr (HasDef<E>::value) arr.push_back(RecordToJson(E::Def(), &e));
            else arr.push_back(FieldCodec<E>::toJson(e));
        }
        return arr;
    }
    static Status fromJson(std::vector<E>& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_array()) return detail::typeError(detail::jsonTypeName(j), "array");
        std::vector<E> out;
        Status first;
        for (const auto& item : j) {
            E e{};
            Status st;
            if constexpr (HasDef<E>::value) {
                if (!item.is_object() && !item.is_null()) st = detail::typeError(detail::jsonTypeName(item), "object");
                else if (item.is_object()) st = RecordFromJson(E::Def(), &e, item);
            } else {
                st = FieldCodec<E>::fromJson(e, item);
            }
            if (!st.ok() && first.ok()) first = st;
            out.push_back(std::move(e));
        }
        v = std::move(out);
        return first;
    }
};

template <typename E>
struct FieldCodec<std::vector<E>, std::enable_if_t<!std::is_same_v<E, uint8_t>>> {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* sqlType() { return "text"; }
    static Json toJson(const std::vector<E>& v) { return ListCodec<E>::toJson(v); }
    static Status fromJson(std::vector<E>& v, const Json& j) { return ListCodec<E>::fromJson(v, j); }
    static SqlValue toSql(const std::vector<E>&) { return nullptr; }
    static Status fromSql(std::vector<E>&, const SqlValue&) { return {}; }
    static bool isZero(const std::vector<E>& v) { return v.empty(); }
    static FieldValue value(const std::vector<E>& v) { return toJson(v); }
};

template <typename E>
struct FieldCodec<std::optional<std::vector<E>>> {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* sqlType() { return "text"; }
    static Json toJson(const std::optional<std::vector<E>>& v) {
        return v ? ListCodec<E>::toJson(*v) : Json(nullptr);
    }
    static Status fromJson(std::optional<std::vector<E>>& v, const Json& j) {
        if (j.is_null()) { v.reset(); return {}; }
        std::vector<E> items;
        Status st = ListCodec<E>::fromJson(items, j);
        if (j.is_array()) v = std::move(items);
        return st;
    }
    static SqlValue toSql(const std::optional<std::vector<E>>&) { return nullptr; }
    static Status fromSql(std::optional<std::vector<E>>&, const SqlValue&) { return {}; }
    static bool isZero(const std::optional<std::vector<E>>& v) { return !v; }
    static FieldValue value(const std::optional<std::vector<E>>& v) { return toJson(v); }
};

// A record nested as a JSON object of its own (not flattened), never stored.
// A record type's FieldCodec derives from it, and may say when a value counts as zero.
template <typename R>
struct NestedRecordCodec {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* sqlType() { return "text"; }
    static Json toJson(const R& v) { return RecordToJson(R::Def(), &v); }
    static Status fromJson(R& v, const Json& j) {
        if (j.is_null()) return {};
        return RecordFromJson(R::Def(), &v, j);
    }
    static SqlValue toSql(const R&) { return nullptr; }
    static Status fromSql(R&, const SqlValue&) { return {}; }
    static bool isZero(const R&) { return false; }
    static FieldValue value(const R& v) { return toJson(v); }
};

// Free-form JSON payload (an object or any value), never stored.
template <>
struct FieldCodec<Json> {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* sqlType() { return "text"; }
    static Json toJson(const Json& v) { return v; }
    static Status fromJson(Json& v, const Json& j) { v = j; return {}; }
    static SqlValue toSql(const Json&) { return nullptr; }
    static Status fromSql(Json&, const SqlValue&) { return {}; }
    static bool isZero(const Json& v) { return v.is_null(); }
    static FieldValue value(const Json& v) { return v; }
};

std::string ToSnakeCase(const std::string& pascal);
std::string ToLowerCamel(const std::string& pascal);

// ---- declaration builder ---------------------------------------------------

template <typename T>
class RecordBuilder {
public:
    explicit RecordBuilder(std::string table, std::string typeName = "") {
        def_.table = std::move(table);
        def_.typeName = std::move(typeName);
    }

    // A stored field; column snake_case of the name, JSON key lowerCamel.
    template <typename M>
    RecordBuilder& field(M T::*member, const std::string& name) {
        using C = FieldCodec<M>;
        FieldDef f;
        f.name = name;
        f.column = (C::kind == FieldKind::List) ? "" : ToSnakeCase(name);
        f.json = ToLowerCamel(name);
        f.sqlType = C::sqlType();
        f.kind = C::kind;
        f.toJson = [member](const void* r) { return C::toJson(static_cast<const T*>(r)->*member); };
        f.fromJson = [member](void* r, const Json& j) { return C::fromJson(static_cast<T*>(r)->*member, j); };
        f.toSql = [member](const void* r) { return C::toSql(static_cast<const T*>(r)->*member); };
        f.fromSql = [member](void* r, SqlValue&& v) { return C::fromSql(static_cast<T*>(r)->*member, std::move(v)); };
        f.isZero = [member](const void* r) { return C::isZero(static_cast<const T*>(r)->*member); };
        f.value = [member](const void* r) { return C::value(static_cast<const T*>(r)->*member); };
        f.member = [member](void* r) -> void* { return &(static_cast<T*>(r)->*member); };
        if constexpr (std::is_base_of_v<TimeValue, M>) {
            f.setTime = [member](void* r, const TimeValue& t) { static_cast<T*>(r)->*member = M(t); };
        }
        def_.fields.push_back(std::move(f));
        return *this;
    }

    // The key: integer PRIMARY KEY AUTOINCREMENT.
    template <typename M>
    RecordBuilder& key(M T::*member, const std::string& name) {
        field(member, name);
        auto& f = last();
        f.primaryKey = true;
        f.autoIncrement = true;
        f.sqlType = "integer PRIMARY KEY AUTOINCREMENT";
        return *this;
    }

    // An embedded record: its fields are the outer record's in JSON and in rows.
    template <typename E>
    RecordBuilder& embed(E T::*member, const std::string& name) {
        FieldDef f;
        f.name = name;
        f.kind = FieldKind::Embedded;
        f.embedded = &E::Def();
        f.member = [member](void* r) -> void* { return &(static_cast<T*>(r)->*member); };
        f.toJson = [](const void*) { return Json(); };
        f.fromJson = [](void*, const Json&) { return Status(); };
        f.toSql = [](const void*) { return SqlValue(nullptr); };
        f.fromSql = [](void*, SqlValue&&) { return Status(); };
        f.isZero = [](const void*) { return false; };
        f.value = [](const void*) { return FieldValue(); };
        def_.fields.push_back(std::move(f));
        return *this;
    }

    // Modifiers of the field declared last.
    RecordBuilder& column(const std::string& c) { last().column = c; return *this; }
    RecordBuilder& json(const std::string& k) { last().json = k; return *this; }
    RecordBuilder& noJson() { last().json.clear(); return *this; }
    RecordBuilder& outputOnly() { last().jsonIn = false; return *this; }
    RecordBuilder& notStored() { last().column.clear(); return *this; }
    RecordBuilder& type(const std::string& t) { last().sqlType = t; return *this; }
    RecordBuilder& notNull() { last().notNull = true; return *this; }
    RecordBuilder& defaultValue(const std::string& v) { last().defaultValue = v; return *this; }
    RecordBuilder& index(const std::string& name) { last().index = name; return *this; }
    RecordBuilder& uniqueIndex(const std::string& name) { last().index = name; last().uniqueIndex = true; return *this; }
    RecordBuilder& omitEmpty() { last().omitEmpty = true; return *this; }
    RecordBuilder& excel(const std::string& caption, double width = 0) {
        last().caption = caption;
        last().width = width;
        return *this;
    }
    RecordBuilder& autoTimes() { def_.autoTimes = true; return *this; }

    RecordDef build() { return std::move(def_); }

private:
    FieldDef& last() { return def_.fields.back(); }
    RecordDef def_;
};

// Declares a field whose exposed name is the member's own name:
//   RecordBuilder<SysUser>("sys_user").REC_KEY(SysUser, UserId).REC_FIELD(SysUser, UserName)
#define REC_FIELD(T, m) field(&T::m, #m)
#define REC_KEY(T, m) key(&T::m, #m)
#define REC_EMBED(T, m) embed(&T::m, #m)

// ---- typed conveniences ------------------------------------------------------

template <typename T>
Json ToJson(const T& rec) {
    return RecordToJson(T::Def(), &rec);
}
template <typename T>
Json ToJson(const std::vector<T>& recs) {
    Json arr = Json::array();
    for (const auto& r : recs) arr.push_back(RecordToJson(T::Def(), &r));
    return arr;
}

// Decodes a request body into a record. An empty body leaves the record as it
// is and succeeds; text that is no JSON, or no object, fails.
Status DecodeJson(const RecordDef& def, void* rec, const std::string& body);
template <typename T>
Status DecodeBody(const std::string& body, T& rec) {
    return DecodeJson(T::Def(), &rec, body);
}

// Maps a result row (column name → value) onto a record; unknown columns are ignored.
Status RecordFromRow(const RecordDef& def, void* rec, const std::vector<std::string>& columns,
                     const std::vector<SqlValue>& values);

// The same for every row of one result: the columns are matched to fields once.
class RowMapper {
public:
    RowMapper(const RecordDef& def, const std::vector<std::string>& columns);
    // The values are taken.
    Status operator()(void* rec, std::vector<SqlValue>& values) const;

private:
    std::vector<std::string> columns_;
    std::vector<std::optional<RecordDef::Flat>> fields_;  // per column; none for an unknown one
};

}  // namespace corvex
