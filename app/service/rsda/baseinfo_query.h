#pragma once
// Pieces of SQL shared by the personnel service's sources: conditions built
// from fixed column names with bound values, and the one person row that a
// write by employee number touches.
#include <string>
#include <vector>

#include "framework/dal/database.h"

namespace corvex {

// Conditions joined by AND, in the order added.
struct SqlConditions {
    std::vector<std::string> parts;
    SqlArgs args;

    void add(std::string condition, SqlArgs values) {
        parts.push_back(std::move(condition));
        for (auto& v : values) args.push_back(std::move(v));
    }
    // Nothing for an empty value; LIKE '%value%' or equality otherwise. The
    // value is bound as it is, so "%" and "_" typed by the user act as wildcards.
    void addStringCondition(const std::string& column, const std::string& value, bool substring) {
        if (value.empty()) return;
        if (substring) add(column + " LIKE ?", {"%" + value + "%"});
        else add(column + " = ?", {value});
    }
    std::string where() const {
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "" : " AND ") + p;
        return out;
    }
};

// Among the rows of one employee number, the person in service (the newest
// when several), else the newest row: a condition binding the number once.
inline constexpr const char* kOnePersonOfBid =
    "id = (SELECT id FROM baseinfo WHERE bid = ? ORDER BY sflz ASC, id DESC LIMIT 1)";

}  // namespace corvex
