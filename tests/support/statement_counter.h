#pragma once
// Counts the statements that read a table while it lives: a check that a route
// reads a table once, whatever the number of rows it handles.
#include <sqlite3.h>

#include <atomic>
#include <string>

#include "framework/dal/database.h"

namespace corvex::testing {

class TableReadCounter {
public:
    TableReadCounter(Database& db, std::string table) : db_(db), table_(std::move(table)) {
        db_.WithConnection([this](sqlite3* c) {
               sqlite3_trace_v2(c, SQLITE_TRACE_STMT, &TableReadCounter::onStatement, this);
               return Status();
           })
            .ok();
    }
    ~TableReadCounter() {
        db_.WithConnection([](sqlite3* c) {
               sqlite3_trace_v2(c, 0, nullptr, nullptr);
               return Status();
           })
            .ok();
    }
    TableReadCounter(const TableReadCounter&) = delete;
    TableReadCounter& operator=(const TableReadCounter&) = delete;

    int reads() const { return reads_; }

private:
    static int onStatement(unsigned, void* self, void*, void* sqlText) {
        auto* me = static_cast<TableReadCounter*>(self);
        const std::string sql = static_cast<const char*>(sqlText);
        if (sql.rfind("SELECT", 0) == 0 && sql.find(me->table_) != std::string::npos) ++me->reads_;
        return 0;
    }

    Database& db_;
    std::string table_;
    std::atomic<int> reads_{0};
};

}  // namespace corvex::testing
