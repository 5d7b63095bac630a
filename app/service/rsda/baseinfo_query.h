#pragma once
// Pieces of SQL shared by the personnel service's sources: conditions built
// from fixed column names with bound values, and the one person row that an
// employee number names, for the writes by number and the records' joins.
#include <cctype>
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

// A condition on the personnel row `alias`: it is the one row that its
// employee number names, the person in service (the newest when several),
// else the newest row. Exactly one row of each number meets it. It reads the
// number's index once; the row itself is passed over by its id alone.
inline std::string IsOnePersonOfItsNumber(const std::string& alias) {
    const std::string serving = "IFNULL(p.sflz, 0)", mine = "IFNULL(" + alias + ".sflz, 0)";
    return "NOT EXISTS (SELECT 1 FROM baseinfo AS p WHERE p.bid = " + alias + ".bid AND p.id <> " + alias +
           ".id AND (" + serving + " < " + mine + " OR (" + serving + " = " + mine + " AND p.id > " + alias +
           ".id)))";
}

// The same row as a condition of a write on baseinfo, binding the number once.
inline const std::string kOnePersonOfBid = "bid = ? AND " + IsOnePersonOfItsNumber("baseinfo");

// A record table joined to its person by employee number, one personnel row
// per number, so that a number borne again after a resignation lists each
// record once: " LEFT JOIN baseinfo [AS alias] ON alias.bid = … AND …".
inline std::string JoinOnePerson(const std::string& bidColumn, const std::string& alias = "baseinfo") {
    return " LEFT JOIN baseinfo" + (alias == "baseinfo" ? std::string() : " AS " + alias) + " ON " + alias +
           ".bid = " + bidColumn + " AND " + IsOnePersonOfItsNumber(alias);
}

// Whether a condition names a column of the joined person `alias`.
inline bool NamesPerson(const std::string& where, const std::string& alias = "baseinfo") {
    const std::string key = alias + ".";
    for (size_t at = where.find(key); at != std::string::npos; at = where.find(key, at + 1)) {
        const char before = at == 0 ? ' ' : where[at - 1];
        if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_') return true;
    }
    return false;
}

// A list's from-clause (the text after FROM) around the join of its records'
// person: the table with any joins before the person's, the person's join
// ("" for records of nobody), and the joins after it. The rows take the
// person's join; a count, since the join adds no row, only for a condition on it.
struct PersonJoinedFrom {
    std::string table;
    std::string person;
    std::string after;
    std::string alias = "baseinfo";

    std::string rows() const { return table + person + after; }
    std::string counted(const std::string& where) const {
        return table + (NamesPerson(where, alias) ? person : "") + after;
    }
};

// The records of table joined to their one person by bidColumn.
inline PersonJoinedFrom JoinedToPerson(const std::string& table, const std::string& bidColumn,
                                       const std::string& alias = "baseinfo", const std::string& after = "") {
    return {table, JoinOnePerson(bidColumn, alias), after, alias};
}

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
