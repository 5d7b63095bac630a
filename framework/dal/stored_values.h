#pragma once
// The duplicate checks of the imports: which of a file's values a column
// already holds, read in one statement whatever their number, so that an
// import's time grows with its rows and not with rows × table.
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/dal/database.h"

namespace corvex {

// The values among `values` that table.column holds, under the extra
// condition `where` (with its arguments) when one is given. Table, column and
// condition are the caller's own texts, never the page's.
Result<std::unordered_set<std::string>> StoredValues(Database& db, const std::string& table, const std::string& column,
                                                     const std::vector<std::string>& values,
                                                     const std::string& where = "", const SqlArgs& whereArgs = {});

}  // namespace corvex
