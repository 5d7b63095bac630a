/*
 * Moves record contents between C++ members, JSON and SQL rows by walking a RecordDef, whose
 * fields carry type-erased functions that take a record's address. For request binding and rows,
 * the walk through embedded records collects a path of embedded fields, and resolve turns it into
 * the address those functions need. Request bodies go from DecodeJson through RecordFromJson to
 * the codecs; rows go through RowMapper, which matches columns first and fills records afterwards.
 * A record's own fields are listed before embedded ones, so an outer column wins over an embedded
 * one of the same name.
 */
#include "framework/dal/record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <sodium.h>

namespace corvex {

// An underscore goes before a capital that follows a lower-case letter or digit, and before the
// last capital of a run when a lower-case letter comes next. So Md5Hash gives md5_hash, but IDs
// gives i_ds, because the D is followed by a lower-case s.
std::string ToSnakeCase(const std::string& s) {
    // UserId → user_id, ID → id, CertificateID → certificate_id, CId → c_id, TName → t_name
    std::string out;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        // The cast matters: the cctype functions are undefined for negative values, which a plain
        // char can hold.
        bool upper = std::isupper(static_cast<unsigned char>(c));
        if (upper && i > 0) {
            bool prevLower = std::islower(static_cast<unsigned char>(s[i - 1])) ||
                             std::isdigit(static_cast<unsigned char>(s[i - 1]));
            bool nextLower = i + 1 < n && std::islower(static_cast<unsigned char>(s[i + 1]));
            bool prevUpper = std::isupper(static_cast<unsigned char>(s[i - 1]));
            if (prevLower || (prevUpper && nextLower)) out += '_';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Lowers the first character alone, so UserId becomes userId and ID becomes iD.
std::string ToLowerCamel(const std::string& s) {
    if (s.empty()) return s;
    std::string out = s;
    out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

namespace detail {

std::string jsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        default: return "null";
    }
}

Status typeError(const std::string& jsonType, const std::string& want) {
    return Error("json: cannot unmarshal " + jsonType + " into value of type " + want);
}

// NULL and empty text count as 0, and fractions are cut off toward zero. On an error out keeps its
// old value.
Status intFromSql(int64_t& out, const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) { out = 0; return {}; }
    if (auto p = std::get_if<int64_t>(&v)) { out = *p; return {}; }
    if (auto p = std::get_if<double>(&v)) { out = static_cast<int64_t>(*p); return {}; }
    std::string text;
    if (auto p = std::get_if<std::string>(&v)) text = *p;
    else if (auto b = std::get_if<std::vector<uint8_t>>(&v)) text.assign(b->begin(), b->end());
    if (text.empty()) { out = 0; return {}; }
    char* end = nullptr;
    long long x = std::strtoll(text.c_str(), &end, 10);
    // Accepted only if the whole text was consumed. For "12.7" strtoll stops at the dot, so strtod
    // reads it again and the result is 12; "12x" fails both and is an error.
    if (end && *end == '\0') { out = x; return {}; }
    double d = std::strtod(text.c_str(), &end);
    if (end && *end == '\0') { out = static_cast<int64_t>(d); return {}; }
    return Error("converting \"" + text + "\" to integer is unsupported");
}

Status floatFromSql(double& out, const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) { out = 0; return {}; }
    if (auto p = std::get_if<int64_t>(&v)) { out = static_cast<double>(*p); return {}; }
    if (auto p = std::get_if<double>(&v)) { out = *p; return {}; }
    std::string text;
    if (auto p = std::get_if<std::string>(&v)) text = *p;
    else if (auto b = std::get_if<std::vector<uint8_t>>(&v)) text.assign(b->begin(), b->end());
    if (text.empty()) { out = 0; return {}; }
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end && *end == '\0') { out = d; return {}; }
    return Error("converting \"" + text + "\" to float is unsupported");
}

Status textFromSql(std::string& out, const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) { out.clear(); return {}; }
    if (auto p = std::get_if<std::string>(&v)) { out = *p; return {}; }
    if (auto p = std::get_if<int64_t>(&v)) { out = std::to_string(*p); return {}; }
    if (auto p = std::get_if<double>(&v)) {
        // Goes through the JSON writer for a short form that reads back as the same number: 0.1
        // gives "0.1", where std::to_string would give "0.100000".
        Json j = *p;
        out = j.dump();
        return {};
    }
    // A blob is the one alternative left here; a new SqlValue type would make this std::get throw.
    const auto& b = std::get<std::vector<uint8_t>>(v);
    out.assign(b.begin(), b.end());
    return {};
}

Status boolFromSql(bool& out, const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) { out = false; return {}; }
    if (auto p = std::get_if<int64_t>(&v)) { out = *p != 0; return {}; }
    if (auto p = std::get_if<double>(&v)) { out = *p != 0; return {}; }
    std::string text;
    // Numbers and NULL have returned already, and textFromSql succeeds for the remaining text and
    // blobs, so its status is dropped.
    textFromSql(text, v).ok();
    // Spellings are matched exactly: "True" is in neither list and ends in the error below.
    if (text == "1" || text == "true" || text == "TRUE" || text == "t" || text == "T") { out = true; return {}; }
    if (text.empty() || text == "0" || text == "false" || text == "FALSE" || text == "f" || text == "F") {
        out = false;
        return {};
    }
    return Error("sql/driver: couldn't convert \"" + text + "\" into type bool");
}

// Converts nothing, just rewraps the value for the time types' FromDb. Blobs get their own
// wrapper, which keeps them distinct from text.
DbTimeInput timeInput(const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) return std::monostate{};
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    if (auto p = std::get_if<double>(&v)) return *p;
    return DbBlob{std::get<std::vector<uint8_t>>(v)};
}

}  // namespace detail

Json FieldCodec<std::vector<uint8_t>>::toJson(const std::vector<uint8_t>& v) {
    if (v.empty()) return nullptr;
    // The length from libsodium includes a terminating NUL: 3 bytes need 4 characters plus 1. The
    // resize below removes it, or it would end up in the JSON string.
    std::string out(sodium_base64_encoded_len(v.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), v.data(), v.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

Status FieldCodec<std::vector<uint8_t>>::fromJson(std::vector<uint8_t>& v, const Json& j) {
    if (j.is_null()) return {};
    if (!j.is_string()) return detail::typeError(detail::jsonTypeName(j), "[]uint8");
    const std::string s = j.get<std::string>();
    // Decoded data is shorter than its text, so this is ample; the extra byte keeps the buffer
    // non-empty for an empty string.
    std::vector<uint8_t> out(s.size() + 1);
    size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), s.data(), s.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return Error("illegal base64 data");
    }
    // Cuts the buffer to the decoded length: "AQI=" allocates 5 bytes and keeps 2. The field is
    // replaced only after decoding succeeded.
    out.resize(len);
    v = std::move(out);
    return {};
}

Status FieldCodec<std::vector<uint8_t>>::fromSql(std::vector<uint8_t>& v, const SqlValue& s) {
    if (std::holds_alternative<std::nullptr_t>(s)) { v.clear(); return {}; }
    if (auto b = std::get_if<std::vector<uint8_t>>(&s)) { v = *b; return {}; }
    // A number is stored as the bytes of its decimal text, so 12 becomes the two characters 1 and
    // 2.
    std::string text;
    Status st = detail::textFromSql(text, s);
    v.assign(text.begin(), text.end());
    return st;
}

// ---- record definitions -----------------------------------------------------

static void flattenInto(const RecordDef& def, std::vector<const FieldDef*>& path,
                        std::vector<RecordDef::Flat>& out) {
    // Own fields go out before embedded ones are entered, whatever the declaration order. Lookups
    // take the first match and depend on this.
    for (const auto& f : def.fields) {
        if (f.kind == FieldKind::Embedded) continue;
        out.push_back({&f, path});
    }
    for (const auto& f : def.fields) {
        if (f.kind != FieldKind::Embedded) continue;
        // One path vector serves the whole recursion; entries copy it when added, so the pop below
        // does not affect them.
        path.push_back(&f);
        flattenInto(*f.embedded, path, out);
        path.pop_back();
    }
}

std::vector<RecordDef::Flat> RecordDef::flatten() const {
    std::vector<Flat> out;
    std::vector<const FieldDef*> path;
    flattenInto(*this, path, out);
    return out;
}

// Looks at direct fields only: a key inside an embedded record is not found, and the result is
// then null.
const FieldDef* RecordDef::keyField() const {
    for (const auto& f : fields)
        if (f.primaryKey) return &f;
    return nullptr;
}

// The pointer refers into the definition, not the temporary list. The path is lost, so for an
// embedded column the field's functions need the embedded record's address.
const FieldDef* RecordDef::findByColumn(const std::string& column) const {
    for (const auto& flat : flatten())
        if (flat.field->column == column) return flat.field;
    return nullptr;
}

// Each step turns the enclosing record's address into that of the embedded one; an empty path
// returns rec itself.
static void* resolve(void* rec, const std::vector<const FieldDef*>& path) {
    for (const FieldDef* e : path) rec = e->member(rec);
    return rec;
}

// ---- JSON ---------------------------------------------------------------------

// Embedded records' fields stand where the embedded field stands; an outer
// field shadows an embedded one of the same key.
static void appendJson(const RecordDef& def, const void* rec, Json& out, const std::vector<std::string>& shadowed) {
    // Own keys are gathered before anything is written, so an outer field hides an embedded one
    // even if declared later or left out by omitEmpty.
    std::vector<std::string> names = shadowed;
    for (const auto& f : def.fields)
        if (f.kind != FieldKind::Embedded && !f.json.empty()) names.push_back(f.json);
    for (const auto& f : def.fields) {
        if (f.kind == FieldKind::Embedded) {
            // The cast is there because member takes a mutable pointer; the record is only read.
            appendJson(*f.embedded, f.member(const_cast<void*>(rec)), out, names);
            continue;
        }
        if (f.json.empty()) continue;
        if (f.omitEmpty && f.isZero(rec)) continue;
        bool hidden = false;
        for (const auto& n : shadowed) hidden = hidden || n == f.json;
        // The contains check settles keys shared by two embedded records side by side: the first
        // one written stays.
        if (hidden || out.contains(f.json)) continue;
        out[f.json] = f.toJson(rec);
    }
}

Json RecordToJson(const RecordDef& def, const void* rec) {
    Json out = Json::object();
    appendJson(def, rec, out, {});
    return out;
}

namespace {

// A bindable field with the embedded fields to step through before its fromJson can be called.
struct JsonTarget {
    const FieldDef* field;
    std::vector<const FieldDef*> path;
};

void collectJsonTargets(const RecordDef& def, std::vector<const FieldDef*>& path, std::vector<JsonTarget>& out) {
    for (const auto& f : def.fields)
        if (f.kind != FieldKind::Embedded && !f.json.empty() && f.jsonIn) out.push_back({&f, path});
    for (const auto& f : def.fields) {
        if (f.kind != FieldKind::Embedded) continue;
        path.push_back(&f);
        collectJsonTargets(*f.embedded, path, out);
        path.pop_back();
    }
}

}  // namespace

bool equalFold(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Status RecordFromJson(const RecordDef& def, void* rec, const Json& obj) {
    if (!obj.is_object()) return detail::typeError(detail::jsonTypeName(obj), "object");
    std::vector<JsonTarget> targets;
    std::vector<const FieldDef*> path;
    collectJsonTargets(def, path, targets);
    Status first;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const JsonTarget* hit = nullptr;
        // Exact names are tried on all targets before letter case is ignored, so a loose match
        // cannot take a key that another field matches exactly. If a body holds both "userId" and
        // "userid" for one field, the later one overwrites the earlier.
        for (const auto& t : targets)
            if (t.field->json == it.key()) { hit = &t; break; }
        if (!hit)
            for (const auto& t : targets)
                if (equalFold(t.field->json, it.key())) { hit = &t; break; }
        if (!hit) continue;
        Status st = hit->field->fromJson(resolve(rec, hit->path), it.value());
        if (!st.ok() && first.ok()) first = st;
    }
    return first;
}

Status DecodeJson(const RecordDef& def, void* rec, const std::string& body) {
    bool blank = true;
    for (char c : body)
        if (!std::isspace(static_cast<unsigned char>(c))) { blank = false; break; }
    if (blank) return {};
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return Error("invalid character in JSON body");
    if (parsed.is_null()) return {};
    return RecordFromJson(def, rec, parsed);
}

// ---- rows -----------------------------------------------------------------------

Status RecordFromRow(const RecordDef& def, void* rec, const std::vector<std::string>& columns,
                     const std::vector<SqlValue>& values) {
    // The mapper moves values out, so the caller's const row is copied first. For many rows, keep
    // one RowMapper instead.
    std::vector<SqlValue> copy = values;
    return RowMapper(def, columns)(rec, copy);
}

// Keeps one slot per column, in the same order. The slots point into the definition, which must
// outlive the mapper.
RowMapper::RowMapper(const RecordDef& def, const std::vector<std::string>& columns) : columns_(columns) {
    const auto flat = def.flatten();
    for (const auto& column : columns) {
        auto it = std::find_if(flat.begin(), flat.end(), [&](const RecordDef::Flat& f) { return f.field->column == column; });
        fields_.push_back(it == flat.end() ? std::nullopt : std::optional<RecordDef::Flat>(*it));
    }
}

Status RowMapper::operator()(void* rec, std::vector<SqlValue>& values) const {
    // Stops at the shorter list, so a row with too few values leaves the remaining fields
    // untouched.
    for (size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
        if (!fields_[i]) continue;
        Status st = fields_[i]->field->fromSql(resolve(rec, fields_[i]->path), std::move(values[i]));
        // Unlike RecordFromJson, this ends at the first error; fields filled before it keep their
        // new values.
        if (!st.ok()) return Error("sql: Scan error on column \"" + columns_[i] + "\": " + st.message());
    }
    return {};
}

}  // namespace corvex
