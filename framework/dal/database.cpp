/*
 * Runs SQL against one SQLite file and maps records described by a RecordDef to rows and back.
 * Exec, QueryRows, ForEachRow and selectEach go through run, which expands the placeholders, takes
 * mutex_, lets ensureConnection open or replace the connection, then prepares, binds and steps.
 * insertRecords prepares its own statements so that several records can share one. Transaction
 * holds the same mutex while it calls back into these methods, so the mutex has to be recursive,
 * and other threads wait until the commit or rollback.
 */
#include "framework/dal/database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <atomic>
#include <optional>

#include <nlohmann/json.hpp>

namespace corvex {

namespace {

std::mutex g_sharedMutex;
DB g_shared;

SqlValue readColumn(sqlite3_stmt* st, int c) {
    switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(st, c));
        case SQLITE_FLOAT: return sqlite3_column_double(st, c);
        case SQLITE_TEXT: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            // The length comes from SQLite and not from a terminator, so a text with a zero byte
            // inside stays whole.
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
            return std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, c));
        }
        default: return nullptr;
    }
}

// The values outlive the statement's steps, so texts are bound without a copy.
int bindValue(sqlite3_stmt* st, int idx, const SqlValue& v) {
    // idx counts from 1. SQLITE_STATIC leaves the bytes with the caller, so v must stay unchanged
    // until the binding is cleared or the statement finalized.
    return std::visit(
        [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::nullptr_t>) return sqlite3_bind_null(st, idx);
            else if constexpr (std::is_same_v<X, int64_t>) return sqlite3_bind_int64(st, idx, x);
            else if constexpr (std::is_same_v<X, double>) return sqlite3_bind_double(st, idx, x);
            else if constexpr (std::is_same_v<X, std::string>)
                return sqlite3_bind_text(st, idx, x.data(), static_cast<int>(x.size()), SQLITE_STATIC);
            else return sqlite3_bind_blob(st, idx, x.data(), static_cast<int>(x.size()), SQLITE_STATIC);
        },
        v);
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

std::string quoteIdent(const std::string& name) { return "`" + name + "`"; }

// Every connection, the first and each replacement, writes through a rollback
// journal and waits for the disk at each commit, whatever the build's defaults:
// the database stays one file that a crash cannot leave half-written.
Status configureConnection(SQLite::Database& conn) {
    try {
        std::string mode = conn.execAndGet("PRAGMA journal_mode=DELETE").getString();
        if (mode != "delete") return Error("sql: journal mode stays " + mode);
        conn.exec("PRAGMA synchronous=FULL");
        if (conn.execAndGet("PRAGMA synchronous").getInt() != 2) return Error("sql: synchronous FULL cannot be set");
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    return {};
}

}  // namespace

DB SharedDB() {
    std::lock_guard lock(g_sharedMutex);
    return g_shared;
}

void SetSharedDB(DB db) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(db);
}

// Copies the SQL while taking one argument for each ? outside quotes; the values come out in the
// order run binds them. With 7 and the list {3, 5}, a = ? AND b IN ? becomes a = ? AND b IN
// (SELECT value FROM json_each(?)), bound to 7 and the text [3,5].
Result<std::pair<std::string, std::vector<SqlValue>>> ExpandPlaceholders(const std::string& sql, const SqlArgs& args) {
    std::string out;
    out.reserve(sql.size() + 16);
    std::vector<SqlValue> values;
    size_t next = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        // A quoted ? takes no argument. Doubled quotes need no case of their own: in 'it''s ?' the
        // second quote closes, the third opens again at once, and the ? stays quoted.
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        if (next >= args.size()) return Error("sql: expected more arguments for the placeholders");
        const SqlArg& a = args[next++];
        if (auto v = std::get_if<SqlValue>(&a.v)) {
            out += '?';
            values.push_back(*v);
            continue;
        }
        const auto& list = std::get<SqlArg::List>(a.v);
        size_t n = std::visit([](const auto& xs) { return xs.size(); }, list);
        // IN (NULL) is true for no row, so with IN an empty list matches nothing.
        if (n == 0) {
            out += "(NULL)";
            continue;
        }
        // One bound JSON text, whatever the length: SQLite's limit on bound
        // variables never applies, and the statement text stays the same.
        out += "(SELECT value FROM json_each(?))";
        // The replace handler puts U+FFFD in place of bytes that are not UTF-8; the default one
        // would throw, and nothing here catches.
        std::visit([&](const auto& xs) { values.push_back(SqlValue(nlohmann::json(xs).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))); },
                   list);
    }
    if (next != args.size()) return Error("sql: more arguments than placeholders");
    return std::make_pair(out, values);
}

Database::~Database() = default;

Result<std::shared_ptr<Database>> Database::Open(const std::string& path) {
    std::shared_ptr<Database> db(new Database());
    db->path_ = path;
    try {
        // Creates a missing file, and lets a statement wait up to 5000 ms for a lock held by
        // another connection before it fails as busy.
        db->conn_ = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        // Checked once while opening, so an unreadable file fails here.
        db->conn_->exec("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    if (Status st = configureConnection(*db->conn_); !st.ok()) return st.error();
    db->openedAt_ = std::chrono::steady_clock::now();
    return db;
}

// Waits for a running statement or transaction of another thread. closed_ makes this final: with a
// null conn_ alone, ensureConnection would open the file again.
void Database::Close() {
    std::lock_guard lock(mutex_);
    conn_.reset();
    closed_ = true;
}

bool Database::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void Database::SetMaxLifetime(std::chrono::seconds s) {
    std::lock_guard lock(mutex_);
    maxLifetime_ = s;
}

bool Database::InTransaction() const {
    std::lock_guard lock(mutex_);
    return txDepth_ > 0;
}

Status Database::ensureConnection() {
    if (closed_) return Error("sql: database is closed");
    auto now = std::chrono::steady_clock::now();
    // An expired connection is replaced only between transactions, because closing it inside one
    // would lose the uncommitted work.
    if (conn_ && txDepth_ == 0 && now - openedAt_ >= maxLifetime_) conn_.reset();
    if (!conn_) {
        std::unique_ptr<SQLite::Database> fresh;
        try {
            fresh = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        } catch (const std::exception& e) {
            return Error(e.what());
        }
        if (Status st = configureConnection(*fresh); !st.ok()) return st;
        // conn_ takes the new connection only once it is configured; after a failure it stays null
        // and the next call tries again.
        conn_ = std::move(fresh);
        openedAt_ = now;
    }
    return {};
}

// Statements go to the C interface directly: a large read then costs no more
// per column than SQLite itself.
Status Database::run(const std::string& sql, const SqlArgs& args, const StatementStep& onPrepared,
                     const RowStep& onRow, int64_t* changes) {
    // expanded has to outlive the statement, whose bound texts point into it. onPrepared runs once
    // before the first step, so columns are known even when no row comes; onRow ends the read by
    // returning false. Both run with mutex_ held.
    auto expanded = ExpandPlaceholders(sql, args);
    if (!expanded) return expanded.error();
    std::lock_guard lock(mutex_);
    Status st = ensureConnection();
    if (!st.ok()) return st;
    sqlite3* db = conn_->getHandle();
    sqlite3_stmt* raw = nullptr;
    // The tail is not asked for, so only the first statement of a text with several is run.
    if (sqlite3_prepare_v2(db, expanded->first.c_str(), -1, &raw, nullptr) != SQLITE_OK) return Error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
    if (!stmt) return {};  // no statement in the text
    for (size_t i = 0; i < expanded->second.size(); ++i)
        if (bindValue(raw, static_cast<int>(i + 1), expanded->second[i]) != SQLITE_OK) return Error(sqlite3_errmsg(db));
    try {
        if (onPrepared) onPrepared(raw);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            if (onRow && !onRow(raw)) break;
        // rc is still SQLITE_ROW when onRow stopped the loop, which counts as success.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Error(sqlite3_errmsg(db));
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    // This is the count of the latest INSERT, UPDATE or DELETE on the connection, so after a
    // statement such as CREATE TABLE it repeats an older one.
    if (changes) *changes = sqlite3_changes(db);
    return {};
}

Result<int64_t> Database::Exec(const std::string& sql, const SqlArgs& args) {
    int64_t changes = 0;
    Status st = run(sql, args, nullptr, nullptr, &changes);
    if (!st.ok()) return st.error();
    return changes;
}

Result<Rows> Database::QueryRows(const std::string& sql, const SqlArgs& args) {
    Rows rows;
    auto columns = [&](sqlite3_stmt* stmt) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) rows.columns.push_back(sqlite3_column_name(stmt, c));
    };
    auto row = [&](sqlite3_stmt* stmt) {
        std::vector<SqlValue> values;
        values.reserve(rows.columns.size());
        for (int c = 0; c < static_cast<int>(rows.columns.size()); ++c) values.push_back(readColumn(stmt, c));
        rows.values.push_back(std::move(values));
        return true;
    };
    Status st = run(sql, args, columns, row, nullptr);
    if (!st.ok()) return st.error();
    return rows;
}

// The RowView reads the live statement and is good only until fn returns. fn can end the read
// early only by throwing; a std::exception comes back as the error.
Status Database::ForEachRow(const std::string& sql, const SqlArgs& args, const std::function<void(const RowView&)>& fn) {
    return run(
        sql, args, nullptr,
        [&](sqlite3_stmt* stmt) {
            fn(RowView(stmt));
            return true;
        },
        nullptr);
}

int RowView::size() const { return sqlite3_column_count(st_); }

bool RowView::isText(int col) const { return sqlite3_column_type(st_, col) == SQLITE_TEXT; }

SqlValue RowView::value(int col) const { return readColumn(st_, col); }

// SQLite may convert a number to text here, which leaves its type undefined, so ask isText first.
// The view points into SQLite's memory and ends with the next step; NULL gives an empty view.
std::string_view RowView::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));  // before the byte count
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string_view();
}

Result<int64_t> Database::QueryInt(const std::string& sql, const SqlArgs& args) {
    auto rows = QueryRows(sql, args);
    if (!rows) return rows.error();
    if (rows->values.empty() || rows->values[0].empty()) return int64_t{0};
    int64_t out = 0;
    Status st = detail::intFromSql(out, rows->values[0][0]);
    if (!st.ok()) return st.error();
    return out;
}

// The id belongs to the connection, so one replaced since the insert answers 0. Another thread's
// insert can change it in between unless the insert and this call share a Transaction.
int64_t Database::LastInsertId() {
    std::lock_guard lock(mutex_);
    return conn_ ? conn_->getLastInsertRowid() : 0;
}

// fn must not keep the handle: a later ensureConnection or Close may close it.
Status Database::WithConnection(const std::function<Status(sqlite3*)>& fn) {
    std::lock_guard lock(mutex_);
    if (txDepth_ > 0) return Error("sql: the connection cannot be held inside a transaction");
    Status st = ensureConnection();
    if (!st.ok()) return st;
    try {
        return fn(conn_->getHandle());
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

Status Database::Transaction(const std::function<Status(Database&)>& fn) {
    std::lock_guard lock(mutex_);
    // A nested call joins the open transaction and undoes nothing itself; its error leads to a
    // rollback only if the outer fn returns it too.
    if (txDepth_ > 0) return fn(*this);
    Status st = ensureConnection();
    if (!st.ok()) return st;
    try {
        conn_->exec("BEGIN");
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    ++txDepth_;
    Status result;
    try {
        result = fn(*this);
    } catch (const std::exception& e) {
        result = Error(e.what());
    }
    --txDepth_;
    try {
        // fn may have called Close, which drops the open transaction; a reported success then
        // becomes an error, as no COMMIT is possible any more.
        if (!conn_) return result.ok() ? Status(Error("sql: transaction has already been committed or rolled back")) : result;
        if (result.ok()) {
            conn_->exec("COMMIT");
        } else {
            conn_->exec("ROLLBACK");
        }
    } catch (const std::exception& e) {
        // A failed COMMIT, for example on a busy file, can leave the transaction open, so it is
        // rolled back here. If ROLLBACK fails after an error from fn, that first error is
        // returned.
        if (result.ok()) {
            try { conn_->exec("ROLLBACK"); } catch (...) {}
            return Error(e.what());
        }
    }
    return result;
}

// ---- record helpers ----------------------------------------------------------

namespace {
std::string selectSql(const RecordDef& def, const Query& q) {
    std::string sql = "SELECT * FROM " + quoteIdent(def.table);
    if (!q.where.empty()) sql += " WHERE " + q.where;
    if (!q.order.empty()) sql += " ORDER BY " + q.order;
    if (q.limit >= 0) sql += " LIMIT " + std::to_string(q.limit);
    if (q.offset > 0) {
        // SQLite takes OFFSET only after a LIMIT, and a negative LIMIT means none: limit -1 with
        // offset 20 gives LIMIT -1 OFFSET 20. A limit of 0 is kept and reads no rows.
        if (q.limit < 0) sql += " LIMIT -1";
        sql += " OFFSET " + std::to_string(q.offset);
    }
    return sql;
}
}  // namespace

Result<std::vector<std::vector<SqlValue>>> Database::selectRaw(const RecordDef& def, const Query& q,
                                                              std::vector<std::string>& columns) {
    auto rows = QueryRows(selectSql(def, q), q.args);
    if (!rows) return rows.error();
    columns = std::move(rows->columns);
    return std::move(rows->values);
}

// Maps rows while they are read, without collecting them. The mapper is built once from the column
// names, and values is one buffer refilled for each row, so fn must take out what it wants to
// keep.
Status Database::selectEach(const RecordDef& def, const Query& q, const MappedRowStep& fn) {
    std::optional<RowMapper> map;
    std::vector<SqlValue> values;
    Status stopped;
    Status read = run(
        selectSql(def, q), q.args,
        [&](sqlite3_stmt* stmt) {
            std::vector<std::string> columns;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) columns.push_back(sqlite3_column_name(stmt, c));
            map.emplace(def, columns);
        },
        [&](sqlite3_stmt* stmt) {
            values.clear();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) values.push_back(readColumn(stmt, c));
            stopped = fn(*map, values);
            return stopped.ok();
        },
        nullptr);
    // run counts a stop by fn as success, so the error of fn is looked at first.
    return stopped.ok() ? read : stopped;
}

namespace {
// Steps from the record into nested members; an empty path gives the record itself.
void* resolvePath(void* rec, const std::vector<const FieldDef*>& path) {
    for (const FieldDef* e : path) rec = e->member(rec);
    return rec;
}
}  // namespace

Status Database::insertRecord(const RecordDef& def, void* rec) { return insertRecords(def, {rec}); }

// Opens no transaction of its own, so records before a failing one stay written unless the caller
// wraps the call in Transaction. mutex_ is held throughout, so no other thread can insert between
// a row and the reading of its id.
Status Database::insertRecords(const RecordDef& def, const std::vector<void*>& recs) {
    const auto flat = def.flatten();
    std::lock_guard lock(mutex_);
    Status st = ensureConnection();
    if (!st.ok()) return st;
    sqlite3* db = conn_->getHandle();
    const TimeValue now = def.autoTimes ? TimeValue::Now() : TimeValue();
    // One statement serves every record that sets the same columns.
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt;
    std::vector<bool> stmtColumns, columns(flat.size());
    std::vector<SqlValue> values;  // bound without a copy, kept until the row is written
    for (void* rec : recs) {
        const FieldDef* key = nullptr;
        void* keyOwner = nullptr;
        for (size_t i = 0; i < flat.size(); ++i) {
            const FieldDef& f = *flat[i].field;
            void* owner = resolvePath(rec, flat[i].path);
            if (def.autoTimes && (f.column == "create_time" || f.column == "update_time") && f.setTime && f.isZero(owner))
                f.setTime(owner, now);
            if (f.primaryKey) {
                key = &f;
                keyOwner = owner;
            }
            // The generated key and declared defaults apply to empty fields.
            columns[i] = f.stored() && !((f.primaryKey || f.defaultValue) && f.isZero(owner));
        }
        // Take records A and B without a key and C with one, otherwise alike: B reuses A's
        // statement, while C adds the key column and needs a second.
        if (!stmt || columns != stmtColumns) {
            std::string cols, marks;
            for (size_t i = 0; i < flat.size(); ++i) {
                if (!columns[i]) continue;
                if (!cols.empty()) { cols += ','; marks += ','; }
                cols += quoteIdent(flat[i].field->column);
                marks += '?';
            }
            const std::string sql = "INSERT INTO " + quoteIdent(def.table) +
                                    (cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")");
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return Error(sqlite3_errmsg(db));
            stmt.reset(raw);
            stmtColumns = columns;
        } else {
            // A stepped statement must be reset before it is bound again. Clearing the bindings
            // drops the pointers into the old values before values.clear() frees them.
            sqlite3_reset(stmt.get());
            sqlite3_clear_bindings(stmt.get());
        }
        values.clear();
        for (size_t i = 0; i < flat.size(); ++i)
            if (columns[i]) values.push_back(flat[i].field->toSql(resolvePath(rec, flat[i].path)));
        for (size_t i = 0; i < values.size(); ++i)
            if (bindValue(stmt.get(), static_cast<int>(i + 1), values[i]) != SQLITE_OK) return Error(sqlite3_errmsg(db));
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) return Error(sqlite3_errmsg(db));
        // Only a key that was empty is filled from the new rowid. Other fields left to a column
        // default stay empty in the record, though the row holds the default.
        if (key && key->isZero(keyOwner)) {
            Status keySet = key->fromSql(keyOwner, SqlValue(static_cast<int64_t>(sqlite3_last_insert_rowid(db))));
            if (!keySet.ok()) return keySet;
        }
    }
    return {};
}

// Arguments match placeholders by position, so the SET values come first, then the time stamp,
// then those of where: UPDATE `t` SET `name` = ?, `update_time` = ? WHERE `id` = ?. An empty where
// updates every row.
Result<int64_t> Database::updateColumns(const RecordDef& def, const ColumnMap& cols, const std::string& where,
                                        const SqlArgs& args) {
    if (cols.empty()) return int64_t{0};
    std::string sets;
    SqlArgs all;
    bool stampedByCaller = false;
    for (const auto& [c, v] : cols) {
        if (!sets.empty()) sets += ", ";
        sets += quoteIdent(c) + " = ?";
        all.push_back(v);
        if (c == "update_time") stampedByCaller = true;
    }
    if (def.autoTimes && !stampedByCaller && def.findByColumn("update_time")) {
        sets += ", `update_time` = ?";
        all.push_back(SqlArg(Timestamp::Now()));
    }
    std::string sql = "UPDATE " + quoteIdent(def.table) + " SET " + sets;
    if (!where.empty()) sql += " WHERE " + where;
    for (const auto& a : args) all.push_back(a);
    return Exec(sql, all);
}

// An empty key inserts, any other updates by key. The update writes every stored column but the
// key, empty ones included, so a record filled only in part would blank the rest.
Status Database::saveRecord(const RecordDef& def, void* rec) {
    const FieldDef* key = def.keyField();
    if (!key) return Error("sql: record has no key");
    if (key->isZero(rec)) return insertRecord(def, rec);
    ColumnMap cols;
    for (const auto& fl : def.flatten()) {
        const FieldDef& f = *fl.field;
        if (!f.stored() || f.primaryKey) continue;
        // Stamped in the record too, so that it matches the row; updateColumns then finds
        // update_time among the columns and adds none.
        if (def.autoTimes && f.column == "update_time" && f.setTime) f.setTime(resolvePath(rec, fl.path), TimeValue::Now());
        cols.emplace_back(f.column, SqlArg(f.toSql(resolvePath(rec, fl.path))));
    }
    // The count is dropped: a key without a row changes nothing and still answers success.
    auto r = updateColumns(def, cols, quoteIdent(key->column) + " = ?", {SqlArg(key->toSql(rec))});
    return r.status();
}

Result<int64_t> Database::deleteWhere(const RecordDef& def, const std::string& where, const SqlArgs& args) {
    // A delete without a condition is never what a caller meant.
    if (where.empty()) return Error("WHERE conditions required");
    return Exec("DELETE FROM " + quoteIdent(def.table) + " WHERE " + where, args);
}

Result<int64_t> Database::countWhere(const RecordDef& def, const std::string& where, const SqlArgs& args) {
    std::string sql = "SELECT count(*) FROM " + quoteIdent(def.table);
    if (!where.empty()) sql += " WHERE " + where;
    return QueryInt(sql, args);
}

}  // namespace corvex
