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

}  // namespace corvex
