/*
 * Collects in a set the texts that one SELECT finds in the column; an empty list returns early
 * without a query, and a failed query returns its error.
 */
#include "framework/dal/stored_values.h"

namespace corvex {

Result<std::unordered_set<std::string>> StoredValues(Database& db, const std::string& table, const std::string& column,
                                                     const std::vector<std::string>& values,
                                                     const std::string& where, const SqlArgs& whereArgs) {
    std::unordered_set<std::string> found;
    if (values.empty()) return found;
    std::string sql = "SELECT DISTINCT " + column + " FROM " + table + " WHERE " + column + " IN ?";
    // The parentheses keep an OR inside the condition from admitting rows outside the list.
    if (!where.empty()) sql += " AND (" + where + ")";
    // The list goes first because its placeholder precedes those of the condition.
    SqlArgs args{values};
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    auto rows = db.QueryRows(sql, args);
    if (!rows) return rows.error();
    for (const auto& row : rows->values)
        if (!row.empty())
            if (const auto* text = std::get_if<std::string>(&row[0])) found.insert(*text);
    return found;
}

}  // namespace corvex
