#pragma once
// Sort order and filters shared by the two log lists.
#include <string>
#include <vector>

#include "framework/dal/database.h"

namespace corvex {

// "loginTime" → "login_time": every ASCII capital after the first character
// becomes "_" and its small letter.
std::string camelToSnake(const std::string& text);

// "column ASC|DESC" from the page's sort fields. The column must be one of
// allowed (letter case ignored), else def; the direction is isAsc
// "ascending"/"descending", else orderRule ASC/DESC in any case, else DESC.
std::string logOrderClause(const std::string& orderByColumn, const std::string& isAsc, const std::string& orderRule,
                           const std::vector<std::string>& allowed, const std::string& def);

// AND-joined conditions and their bound values.
struct Conditions {
    std::string where;
    SqlArgs args;
    void add(const std::string& cond, SqlArgs values);
};

// One log list: the filtered total, then the ordered rows, paged when asked.
template <typename Row>
Status SelectLogList(Database& db, const std::string& table, const std::string& columns, const Conditions& c,
                     const std::string& order, bool paged, int64_t pageNum, int64_t pageSize, std::vector<Row>& rows,
                     int64_t& total) {
    const std::string where = c.where.empty() ? "" : " WHERE " + c.where;
    auto counted = db.QueryInt("SELECT count(*) FROM " + table + where, c.args);
    if (!counted) return counted.status();
    total = *counted;
    std::string sql = "SELECT " + columns + " FROM " + table + where + " ORDER BY " + order;
    SqlArgs args = c.args;
    if (paged) {
        Query q;
        q.Page(pageNum, pageSize);
        sql += " LIMIT ? OFFSET ?";
        args.emplace_back(q.limit);
        args.emplace_back(q.offset);
    }
    auto selected = db.Select<Row>(sql, args);
    if (!selected) return selected.status();
    rows = std::move(*selected);
    return {};
}

}  // namespace corvex
