/*
 * Builds the ORDER BY text and the filter text with its values for the log lists. A column name
 * cannot be bound as a value, so it is taken from a fixed list, while filter values travel in
 * args.
 */
#include "app/service/system/log_query.h"

#include <algorithm>
#include <cctype>

namespace corvex {

std::string camelToSnake(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The first character is left alone, so "LoginTime" gives "Login_time", which the caseless
        // comparison in logOrderClause still matches.
        if (i > 0 && c >= 'A' && c <= 'Z') {
            out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

std::string logOrderClause(const std::string& orderByColumn, const std::string& isAsc, const std::string& orderRule,
                           const std::vector<std::string>& allowed, const std::string& def) {
    std::string column = def;
    if (!orderByColumn.empty()) {
        std::string wanted = camelToSnake(orderByColumn);
        // Only a known column name reaches the statement; anything else sorts by the default.
        for (const auto& c : allowed)
            if (equalFold(c, wanted)) column = c;
    }
    std::string direction = "DESC";
    if (isAsc == "ascending") direction = "ASC";
    else if (isAsc == "descending") direction = "DESC";
    else if (equalFold(orderRule, "ASC")) direction = "ASC";
    else if (equalFold(orderRule, "DESC")) direction = "DESC";
    return column + " " + direction;
}

void Conditions::add(const std::string& cond, SqlArgs values) {
    if (!where.empty()) where += " AND ";
    where += cond;
    // Values must be added in the order of the ? marks in where.
    for (auto& v : values) args.push_back(std::move(v));
}

}  // namespace corvex
