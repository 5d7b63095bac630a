#pragma once
// The list query of the personnel sub-records: one builder for every kind,
// driven by the kind's table of filters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/service/rsda/baseinfo_query.h"
#include "framework/dal/database.h"

namespace corvex {

// One filter of a kind's list request.
struct ListFilter {
    enum class Kind {
        Text,          // addStringCondition on column
        Range,         // condition with two "?", only when both ends are given
        NumberRange,   // BETWEEN, >= or <= on column, by the bounds given
        IntegerRange,  // the same with whole numbers
        YesNo,         // "是" true, "否" false, anything else nothing
    };
    Kind kind = Kind::Text;
    std::string key;        // the request key; for ranges the begin key
    std::string endKey;     // ranges: the end key
    std::string column;     // Text, NumberRange, IntegerRange, YesNo
    std::string condition;  // Range
    std::string endSuffix;  // Range: appended to the end value
};

ListFilter textFilter(const std::string& key, const std::string& column);
// stem + "Begin" / stem + "End" on "column BETWEEN ? AND ?".
ListFilter dateRange(const std::string& stem, const std::string& column, const std::string& endSuffix = "");
ListFilter rangeCondition(const std::string& beginKey, const std::string& endKey, const std::string& condition);
ListFilter numberRange(const std::string& stem, const std::string& column, bool integer = false);
ListFilter yesNoFilter(const std::string& key, const std::string& column);

// What a kind's list reads and how: the table joined to its person (no join
// for a kind without one), the selected columns, the order, the id column of
// selections, and the filters in order.
struct ListShape {
    PersonJoinedFrom from;
    std::string select;
    std::string order;
    std::string idColumn;
    std::vector<ListFilter> filters;
    bool textSearchMode = false;  // `seachModle` is a text and "1" means LIKE
};

// A list or export request, read by key as the record binding reads it:
// exact key, else ignoring letter case; a value of the wrong JSON type reads
// as absent and is reported once by decodeError.
class ListArgs {
public:
    static ListArgs Parse(const std::string& body);

    std::string text(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<int64_t> integer(const std::string& key) const;
    bool flag(const std::string& key) const;

    int64_t pageNum() const { return integer("pageNum").value_or(0); }
    int64_t pageSize() const { return integer("pageSize").value_or(0); }
    std::string selections() const { return text("selections"); }
    bool isTemplate() const { return flag("isTemplate"); }
    bool like(const ListShape& shape) const;

    // The first decoding failure: no JSON object, or a value of the wrong type
    // for one of the keys read so far.
    const Status& decodeError() const { return error_; }
    // Checks every key a kind reads, so that decodeError tells of any of them.
    void checkKeys(const ListShape& shape) const;

private:
    const Json* find(const std::string& key) const;
    void typeMismatch(const Json& v, const char* want) const;
    Json obj_ = Json::object();
    mutable Status error_;
};

// Every filter of the request, in the kind's order.
SqlConditions buildQuery(const ListShape& shape, const ListArgs& args);

struct RawPage {
    Rows rows;
    int64_t total = 0;
};

// The list: selections that name ids read those rows, unpaged; otherwise the
// filtered rows are counted and, when paged, one page is read. When selections
// is not empty ("all" included), total is the number of rows read.
Result<RawPage> RunListQuery(Database& db, const ListShape& shape, const ListArgs& args, bool paged);

}  // namespace corvex
