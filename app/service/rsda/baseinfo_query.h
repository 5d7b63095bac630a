#pragma once
// Pieces of SQL shared by the personnel service's sources: conditions built
// from fixed column names with bound values, and the one person row that a
// write by employee number touches.
#include <string>
#include <vector>

#include "app/model/rsda/baseinfo.h"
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

// Whether a person in service bears the number. A strict count: a failed read
// fails the write it guards.
inline Result<bool> servingPersonBears(Database& tx, const std::string& bid) {
    auto n = tx.Count<BaseInfo>("bid = ? AND sflz = ?", {bid, false});
    if (!n) return n.error();
    return *n > 0;
}

// A check run inside a write's transaction: a refusal text ("" for none)
// marks the write refused and ends the transaction with that text.
inline Status refuseIf(const Result<std::string>& refusal, bool& refused) {
    if (!refusal) return refusal.error();
    if (refusal->empty()) return {};
    refused = true;
    return Error(*refusal);
}

}  // namespace corvex
