/*
 * Turns a JSON list request into SQL, guided by a ListShape that says which keys filter which
 * columns. ListArgs::Parse keeps the request object, and its typed getters return an empty value
 * and record the first error when a key has the wrong type. The buildQuery function maps the
 * filters to conditions with bound values, and RunListQuery adds selected ids, counting, order and
 * paging. RunListQuery does not look at the recorded error, so a caller that wants to refuse bad
 * input has to run checkKeys and test the error beforehand.
 */
#include "app/service/rsda/record_list.h"

#include <cctype>

#include "app/service/system/parse_ids.h"

namespace corvex {

ListFilter textFilter(const std::string& key, const std::string& column) {
    ListFilter f;
    f.kind = ListFilter::Kind::Text;
    f.key = key;
    f.column = column;
    return f;
}

// The stem yields both request keys: "injuryDate" reads injuryDateBegin and injuryDateEnd. The
// suffix is added to the end value when the query is built.
ListFilter dateRange(const std::string& stem, const std::string& column, const std::string& endSuffix) {
    ListFilter f = rangeCondition(stem + "Begin", stem + "End", column + " BETWEEN ? AND ?");
    f.endSuffix = endSuffix;
    return f;
}

// The condition needs exactly two placeholders, the begin value first, because buildQuery binds
// the pair in that order.
ListFilter rangeCondition(const std::string& beginKey, const std::string& endKey, const std::string& condition) {
    ListFilter f;
    f.kind = ListFilter::Kind::Range;
    f.key = beginKey;
    f.endKey = endKey;
    f.condition = condition;
    return f;
}

// Stores the column and no ready condition, since buildQuery picks the operator by which ends were
// sent.
ListFilter numberRange(const std::string& stem, const std::string& column, bool integer) {
    ListFilter f;
    f.kind = integer ? ListFilter::Kind::IntegerRange : ListFilter::Kind::NumberRange;
    f.key = stem + "Begin";
    f.endKey = stem + "End";
    f.column = column;
    return f;
}

ListFilter yesNoFilter(const std::string& key, const std::string& column) {
    ListFilter f;
    f.kind = ListFilter::Kind::YesNo;
    f.key = key;
    f.column = column;
    return f;
}

// ---- request ---------------------------------------------------------------------

ListArgs ListArgs::Parse(const std::string& body) {
    // A blank body or a JSON null means a request without filters and is no error; an array,
    // string or number is a type error.
    ListArgs args;
    bool blank = true;
    for (char c : body)
        if (!std::isspace(static_cast<unsigned char>(c))) blank = false;
    if (blank) return args;
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // next.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        args.error_ = Error("invalid character in JSON body");
    } else if (parsed.is_object()) {
        args.obj_ = std::move(parsed);
    } else if (!parsed.is_null()) {
        args.error_ = detail::typeError(detail::jsonTypeName(parsed), "object");
    }
    return args;
}

// An exact key wins; only then are keys compared without regard to case, so "BID" answers for
// "bid" when "bid" itself is absent. The pointer refers into obj_ and must not outlive this
// object.
const Json* ListArgs::find(const std::string& key) const {
    auto exact = obj_.find(key);
    if (exact != obj_.end()) return &*exact;
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
        if (equalFold(it.key(), key)) return &it.value();
    return nullptr;
}

void ListArgs::typeMismatch(const Json& v, const char* want) const {
    // Only the first mismatch is kept, so the order in which keys are read decides which one is
    // reported.
    if (error_.ok()) error_ = detail::typeError(detail::jsonTypeName(v), want);
}

std::string ListArgs::text(const std::string& key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return "";
    if (!v->is_string()) {
        typeMismatch(*v, "string");
        return "";
    }
    return v->get<std::string>();
}

// An absent bound is nullopt and not 0, so that a bound of 0 still filters.
std::optional<double> ListArgs::number(const std::string& key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number()) {
        typeMismatch(*v, "float64");
        return std::nullopt;
    }
    return v->get<double>();
}

std::optional<int64_t> ListArgs::integer(const std::string& key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    // The JSON library goes by how the number is written: 3 is accepted, while 3.0 is a
    // floating-point value and is refused.
    if (!v->is_number_integer()) {
        typeMismatch(*v, "integer");
        return std::nullopt;
    }
    return v->get<int64_t>();
}

bool ListArgs::flag(const std::string& key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return false;
    if (!v->is_boolean()) {
        typeMismatch(*v, "bool");
        return false;
    }
    return v->get<bool>();
}

bool ListArgs::like(const ListShape& shape) const {
    if (shape.textSearchMode) return text("seachModle") == "1";
    return integer("seachModle").value_or(0) == 1;
}

// The values read here are thrown away; the calls matter because a wrong type is recorded by
// typeMismatch. Each filter kind must be read with the same getters as in buildQuery, or a type
// error would first show up there.
void ListArgs::checkKeys(const ListShape& shape) const {
    pageNum();
    pageSize();
    selections();
    isTemplate();
    like(shape);
    for (const auto& f : shape.filters) {
        switch (f.kind) {
            case ListFilter::Kind::Text:
            case ListFilter::Kind::YesNo: text(f.key); break;
            case ListFilter::Kind::Range:
                text(f.key);
                text(f.endKey);
                break;
            case ListFilter::Kind::NumberRange:
                number(f.key);
                number(f.endKey);
                break;
            case ListFilter::Kind::IntegerRange:
                integer(f.key);
                integer(f.endKey);
                break;
        }
    }
}

// ---- query -----------------------------------------------------------------------

namespace {

// Both ends are inclusive and either may be missing: 3 and 10 give BETWEEN, 5 alone gives ">= 5",
// and neither adds nothing.
template <typename N>
void addBounds(SqlConditions& w, const std::string& column, const std::optional<N>& lo, const std::optional<N>& hi) {
    if (lo && hi) w.add(column + " BETWEEN ? AND ?", {*lo, *hi});
    else if (lo) w.add(column + " >= ?", {*lo});
    else if (hi) w.add(column + " <= ?", {*hi});
}

}  // namespace

SqlConditions buildQuery(const ListShape& shape, const ListArgs& args) {
    SqlConditions w;
    const bool like = args.like(shape);
    for (const auto& f : shape.filters) {
        switch (f.kind) {
            case ListFilter::Kind::Text: w.addStringCondition(f.column, args.text(f.key), like); break;
            case ListFilter::Kind::Range: {
                std::string lo = args.text(f.key), hi = args.text(f.endKey);
                // A text range needs both ends; one alone is ignored, unlike the number ranges.
                // The suffix goes on the end value only.
                if (!lo.empty() && !hi.empty()) w.add(f.condition, {lo, hi + f.endSuffix});
                break;
            }
            case ListFilter::Kind::NumberRange:
                addBounds(w, f.column, args.number(f.key), args.number(f.endKey));
                break;
            case ListFilter::Kind::IntegerRange:
                addBounds(w, f.column, args.integer(f.key), args.integer(f.endKey));
                break;
            case ListFilter::Kind::YesNo: {
                std::string v = args.text(f.key);
                if (v == "是") w.add(f.column + " = ?", {true});
                else if (v == "否") w.add(f.column + " = ?", {false});
                break;
            }
        }
    }
    return w;
}

Result<RawPage> RunListQuery(Database& db, const ListShape& shape, const ListArgs& args, bool paged) {
    SqlConditions w = buildQuery(shape, args);
    const std::string selections = args.selections();
    const bool byIds = !selections.empty() && selections != "all";
    // Selected ids narrow the filters and do not replace them, so a chosen row that fails a filter
    // is not returned.
    if (byIds) {
        std::vector<int64_t> ids = parseIds(selections);
        if (!ids.empty()) w.add(shape.idColumn + " IN ?", {ids});
    }
    const std::string where = w.parts.empty() ? "" : " WHERE " + w.where();
    RawPage page;
    // With selections the total is the number of rows read, so nothing is counted.
    if (selections.empty()) {
        // Uses the same condition and values as the row query below, so that the total agrees with
        // what the pages list.
        auto counted = db.QueryInt("SELECT count(*) FROM " + shape.from.counted(where) + where, w.args);
        if (!counted) return counted.error();
        page.total = *counted;
    }
    std::string sql = "SELECT " + shape.select + " FROM " + shape.from.rows() + where + " ORDER BY " + shape.order;
    // Works on a copy, with limit and offset appended last to match their placeholders at the end
    // of the SQL.
    SqlArgs sqlArgs = w.args;
    // A selection by ids is never cut into pages, whereas "all" still follows the paged argument.
    if (!byIds && paged) {
        Query q;
        q.Page(args.pageNum(), args.pageSize());
        sql += " LIMIT ? OFFSET ?";
        sqlArgs.emplace_back(q.limit);
        sqlArgs.emplace_back(q.offset);
    }
    auto rows = db.QueryRows(sql, sqlArgs);
    if (!rows) return rows.error();
    page.rows = std::move(*rows);
    if (!selections.empty()) page.total = static_cast<int64_t>(page.rows.values.size());
    return page;
}

}  // namespace corvex
