#pragma once
// The data-mapping layer over SQLite: one connection for the whole process,
// statements built from fragments with `?` placeholders, transactions as
// callbacks, and record helpers driven by the record declarations.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/dal/record.h"

namespace SQLite {
class Database;
}
struct sqlite3;
struct sqlite3_stmt;

namespace corvex {

// One argument of a statement. A list becomes a sub-select over one bound JSON
// text, "(SELECT value FROM json_each(?))", of any length; an empty list
// becomes (NULL), which matches nothing, also under NOT IN.
struct SqlArg {
    using List = std::variant<std::vector<int64_t>, std::vector<std::string>>;
    std::variant<SqlValue, List> v;

    SqlArg() : v(SqlValue(nullptr)) {}
    SqlArg(std::nullptr_t) : v(SqlValue(nullptr)) {}
    SqlArg(int x) : v(SqlValue(static_cast<int64_t>(x))) {}
    SqlArg(long x) : v(SqlValue(static_cast<int64_t>(x))) {}
    SqlArg(long long x) : v(SqlValue(static_cast<int64_t>(x))) {}
    SqlArg(unsigned x) : v(SqlValue(static_cast<int64_t>(x))) {}
    SqlArg(bool x) : v(SqlValue(static_cast<int64_t>(x ? 1 : 0))) {}
    SqlArg(double x) : v(SqlValue(x)) {}
    SqlArg(const char* x) : v(SqlValue(std::string(x))) {}
    SqlArg(std::string x) : v(SqlValue(std::move(x))) {}
    SqlArg(const Date& d) : v(d.ToDb() ? SqlValue(*d.ToDb()) : SqlValue(nullptr)) {}
    SqlArg(const Datetime& d) : v(d.ToDb() ? SqlValue(*d.ToDb()) : SqlValue(nullptr)) {}
    SqlArg(const Timestamp& d) : v(d.ToDb() ? SqlValue(*d.ToDb()) : SqlValue(nullptr)) {}
    SqlArg(SqlValue x) : v(std::move(x)) {}
    SqlArg(std::vector<int64_t> xs) : v(List(std::move(xs))) {}
    SqlArg(std::vector<std::string> xs) : v(List(std::move(xs))) {}
};
using SqlArgs = std::vector<SqlArg>;

// Column → value pairs of an update, in order. Zero values are written.
using ColumnMap = std::vector<std::pair<std::string, SqlArg>>;

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> values;
};

// One result row while its statement steps; valid only during the call that
// receives it. Read each column once: a text read converts the value in place.
class RowView {
public:
    explicit RowView(sqlite3_stmt* st) : st_(st) {}
    int size() const;
    bool isText(int col) const;
    SqlValue value(int col) const;
    // The column's text ("" for NULL, numbers as SQLite writes them).
    std::string_view text(int col) const;

private:
    sqlite3_stmt* st_;
};

// A query on one record type, built by parts.
struct Query {
    std::string where;   // fragment with `?` placeholders, may be empty
    SqlArgs args;
    std::string order;   // e.g. "id DESC"
    int64_t limit = -1;
    int64_t offset = -1;

    Query() = default;
    Query(std::string w, SqlArgs a = {}) : where(std::move(w)), args(std::move(a)) {}
    Query& Order(std::string o) { order = std::move(o); return *this; }
    Query& Limit(int64_t n) { limit = n; return *this; }
    Query& Offset(int64_t n) { offset = n; return *this; }
    // (pageNum−1)×pageSize skipped, pageSize taken; a page size of 0 or less
    // takes nothing, and a page beyond any table is simply empty.
    Query& Page(int64_t pageNum, int64_t pageSize) {
        if (pageNum < 1) pageNum = 1;
        if (pageSize <= 0) {
            limit = 0;
            offset = 0;
            return *this;
        }
        limit = pageSize;
        offset = pageNum - 1 > INT64_MAX / pageSize ? INT64_MAX : (pageNum - 1) * pageSize;
        return *this;
    }
};

// Expands `?` placeholders (outside quoted text) for the given arguments and
// returns the statement text and the flat list of bound values.
Result<std::pair<std::string, std::vector<SqlValue>>> ExpandPlaceholders(const std::string& sql, const SqlArgs& args);

class Database {
public:
    ~Database();

    // Opens the file read-write (creating it when missing) with a busy timeout
    // of 5000 ms, a rollback journal (journal_mode DELETE) and synchronous FULL;
    // a replacement connection gets the same, and fails when it cannot.
    static Result<std::shared_ptr<Database>> Open(const std::string& path);

    const std::string& Path() const { return path_; }
    // Closes the connection; later statements fail until the process reopens a handle.
    void Close();
    bool IsClosed() const;
    // Connections older than this are replaced between statements.
    void SetMaxLifetime(std::chrono::seconds s);

    Result<int64_t> Exec(const std::string& sql, const SqlArgs& args = {});
    Result<Rows> QueryRows(const std::string& sql, const SqlArgs& args = {});
    // Hands each result row to fn as it is stepped, without gathering the rows
    // (large reads that keep little of each row). fn runs under the connection lock.
    Status ForEachRow(const std::string& sql, const SqlArgs& args, const std::function<void(const RowView&)>& fn);
    // First column of the first row as an integer (0 when there is no row).
    Result<int64_t> QueryInt(const std::string& sql, const SqlArgs& args = {});
    int64_t LastInsertId();

    // Runs fn with the raw connection under the connection lock, so that no
    // other statement runs meanwhile (backups and restores). Refused inside a
    // transaction.
    Status WithConnection(const std::function<Status(sqlite3*)>& fn);

    // Runs fn inside one transaction: commits when it succeeds, rolls back when
    // it fails. A call made inside a running transaction joins it.
    Status Transaction(const std::function<Status(Database&)>& fn);
    bool InTransaction() const;

    // ---- record helpers ----
    Result<std::vector<std::vector<SqlValue>>> selectRaw(const RecordDef& def, const Query& q,
                                                        std::vector<std::string>& columns);
    // Each row of the query, its values taken by fn, with the mapper of its columns.
    using MappedRowStep = std::function<Status(const RowMapper& map, std::vector<SqlValue>& values)>;
    Status selectEach(const RecordDef& def, const Query& q, const MappedRowStep& fn);
    Status insertRecord(const RecordDef& def, void* rec);
    // Inserts the records in order, preparing the statement once for records
    // that set the same columns; stops at the first failure.
    Status insertRecords(const RecordDef& def, const std::vector<void*>& recs);
    Result<int64_t> updateColumns(const RecordDef& def, const ColumnMap& cols, const std::string& where,
                                  const SqlArgs& args);
    Status saveRecord(const RecordDef& def, void* rec);
    Result<int64_t> deleteWhere(const RecordDef& def, const std::string& where, const SqlArgs& args);
    Result<int64_t> countWhere(const RecordDef& def, const std::string& where, const SqlArgs& args);

    template <typename T>
    Result<std::vector<T>> Find(const Query& q = {}) {
        std::vector<std::string> columns;
        auto raw = selectRaw(T::Def(), q, columns);
        if (!raw) return raw.error();
        return mapRows<T>(columns, std::move(*raw));
    }
    // Maps each row onto a record and hands it to fn while the statement
    // steps, none gathered (large reads such as exports). Stops at fn's first
    // failure and answers it. fn runs under the connection lock.
    template <typename T>
    Status ForEach(const Query& q, const std::function<Status(T& rec)>& fn) {
        return selectEach(T::Def(), q, [&](const RowMapper& map, std::vector<SqlValue>& values) -> Status {
            T rec{};
            if (Status st = map(&rec, values); !st.ok()) return st;
            return fn(rec);
        });
    }
    template <typename T>
    Result<T> First(Query q = {}) {
        if (q.order.empty() && T::Def().keyField()) q.order = T::Def().keyField()->column + " ASC";
        q.limit = 1;
        auto rows = Find<T>(q);
        if (!rows) return rows.error();
        if (rows->empty()) return NotFoundError();
        return std::move(rows->front());
    }
    template <typename T>
    Result<T> Last(Query q = {}) {
        if (q.order.empty() && T::Def().keyField()) q.order = T::Def().keyField()->column + " DESC";
        q.limit = 1;
        auto rows = Find<T>(q);
        if (!rows) return rows.error();
        if (rows->empty()) return NotFoundError();
        return std::move(rows->front());
    }
    template <typename T>
    Result<T> FindByKey(int64_t id) {
        return First<T>(Query(T::Def().keyField()->column + " = ?", {id}));
    }
    template <typename T>
    Result<int64_t> Count(const std::string& where = "", const SqlArgs& args = {}) {
        return countWhere(T::Def(), where, args);
    }
    // Any statement whose result columns are mapped onto T by column name.
    template <typename T>
    Result<std::vector<T>> Select(const std::string& sql, const SqlArgs& args = {}) {
        auto rows = QueryRows(sql, args);
        if (!rows) return rows.error();
        return mapRows<T>(rows->columns, std::move(rows->values));
    }
    template <typename T>
    Status Insert(T& rec) {
        return insertRecord(T::Def(), &rec);
    }
    // Every record in one transaction; a failure keeps none of them.
    template <typename T>
    Status InsertAll(std::vector<T>& recs) {
        std::vector<void*> ptrs;
        ptrs.reserve(recs.size());
        for (auto& r : recs) ptrs.push_back(&r);
        return Transaction([&](Database& tx) { return tx.insertRecords(T::Def(), ptrs); });
    }
    template <typename T>
    Result<int64_t> Update(const ColumnMap& cols, const std::string& where, const SqlArgs& args) {
        return updateColumns(T::Def(), cols, where, args);
    }
    // Writes every stored column of the record by its key.
    template <typename T>
    Status Save(T& rec) {
        return saveRecord(T::Def(), &rec);
    }
    template <typename T>
    Result<int64_t> Delete(const std::string& where, const SqlArgs& args) {
        return deleteWhere(T::Def(), where, args);
    }

private:
    Database() = default;
    template <typename T>
    Result<std::vector<T>> mapRows(const std::vector<std::string>& columns,
                                   std::vector<std::vector<SqlValue>>&& values) {
        std::vector<T> out;
        out.reserve(values.size());
        const RowMapper map(T::Def(), columns);
        for (auto& row : values) {
            T rec{};
            Status st = map(&rec, row);
            if (!st.ok()) return st.error();
            out.push_back(std::move(rec));
        }
        return out;
    }
    Status ensureConnection();  // under mutex_
    using StatementStep = std::function<void(sqlite3_stmt*)>;
    // Called for each result row; false stops the stepping.
    using RowStep = std::function<bool(sqlite3_stmt*)>;
    Status run(const std::string& sql, const SqlArgs& args, const StatementStep& onPrepared, const RowStep& onRow,
               int64_t* changes);

    std::string path_;
    mutable std::recursive_mutex mutex_;
    std::unique_ptr<SQLite::Database> conn_;
    std::chrono::steady_clock::time_point openedAt_;
    std::chrono::seconds maxLifetime_{3600};
    int txDepth_ = 0;
    bool closed_ = false;
};

using DB = std::shared_ptr<Database>;

// The one shared handle of the process. Replaced atomically by InitDatabase;
// a caller keeps the handle it took.
DB SharedDB();
void SetSharedDB(DB db);

}  // namespace corvex
