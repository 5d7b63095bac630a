#include "framework/dal/database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <atomic>

#include <nlohmann/json.hpp>

namespace corvex {

namespace {

std::mutex g_sharedMutex;
DB g_shared;

SqlValue readColumn(const SQLite::Column& c) {
    switch (c.getType()) {
        case SQLITE_INTEGER: return static_cast<int64_t>(c.getInt64());
        case SQLITE_FLOAT: return c.getDouble();
        case SQLITE_TEXT: return c.getString();
        case SQLITE_BLOB: {
            const auto* p = static_cast<const uint8_t*>(c.getBlob());
            return std::vector<uint8_t>(p, p + c.getBytes());
        }
        default: return nullptr;
    }
}

// With noCopy the value must outlive the statement's run.
void bindValue(SQLite::Statement& st, int idx, const SqlValue& v, bool noCopy = false) {
    std::visit(
        [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::nullptr_t>) st.bind(idx);
            else if constexpr (std::is_same_v<X, int64_t>) st.bind(idx, static_cast<int64_t>(x));
            else if constexpr (std::is_same_v<X, double>) st.bind(idx, x);
            else if constexpr (std::is_same_v<X, std::string>) noCopy ? st.bindNoCopy(idx, x) : st.bind(idx, x);
            else if (noCopy) st.bindNoCopy(idx, x.data(), static_cast<int>(x.size()));
            else st.bind(idx, x.data(), static_cast<int>(x.size()));
        },
        v);
}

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

Result<std::pair<std::string, std::vector<SqlValue>>> ExpandPlaceholders(const std::string& sql, const SqlArgs& args) {
    std::string out;
    out.reserve(sql.size() + 16);
    std::vector<SqlValue> values;
    size_t next = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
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
        if (n == 0) {
            out += "(NULL)";
            continue;
        }
        // One bound JSON text, whatever the length: SQLite's limit on bound
        // variables never applies, and the statement text stays the same.
        out += "(SELECT value FROM json_each(?))";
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

void Database::Close() {
    std::lock_guard lock(mutex_);
    lastStmt_.reset();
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
    if (conn_ && txDepth_ == 0 && now - openedAt_ >= maxLifetime_) {
        lastStmt_.reset();
        conn_.reset();
    }
    if (!conn_) {
        std::unique_ptr<SQLite::Database> fresh;
        try {
            fresh = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        } catch (const std::exception& e) {
            return Error(e.what());
        }
        if (Status st = configureConnection(*fresh); !st.ok()) return st;
        conn_ = std::move(fresh);
        openedAt_ = now;
    }
    return {};
}

Result<Rows> Database::run(const std::string& sql, const SqlArgs& args, bool wantRows, int64_t* changes) {
    auto expanded = ExpandPlaceholders(sql, args);
    if (!expanded) return expanded.error();
    std::lock_guard lock(mutex_);
    Status st = ensureConnection();
    if (!st.ok()) return st.error();
    try {
        if (!lastStmt_ || lastSql_ != expanded->first) {
            lastStmt_.reset();
            lastStmt_ = std::make_unique<SQLite::Statement>(*conn_, expanded->first);
            lastSql_ = expanded->first;
        }
        SQLite::Statement& stmt = *lastStmt_;
        stmt.clearBindings();
        for (size_t i = 0; i < expanded->second.size(); ++i) bindValue(stmt, static_cast<int>(i + 1), expanded->second[i]);
        Rows rows;
        if (wantRows) {
            for (int c = 0; c < stmt.getColumnCount(); ++c) rows.columns.push_back(stmt.getColumnName(c));
            while (stmt.executeStep()) {
                std::vector<SqlValue> row;
                row.reserve(rows.columns.size());
                for (int c = 0; c < stmt.getColumnCount(); ++c) row.push_back(readColumn(stmt.getColumn(c)));
                rows.values.push_back(std::move(row));
            }
        } else {
            while (stmt.executeStep()) {
            }
        }
        if (changes) *changes = sqlite3_changes(conn_->getHandle());
        stmt.tryReset();
        return rows;
    } catch (const std::exception& e) {
        lastStmt_.reset();  // a failed statement is prepared anew
        return Error(e.what());
    }
}

Result<int64_t> Database::Exec(const std::string& sql, const SqlArgs& args) {
    int64_t changes = 0;
    auto r = run(sql, args, false, &changes);
    if (!r) return r.error();
    return changes;
}

Result<Rows> Database::QueryRows(const std::string& sql, const SqlArgs& args) { return run(sql, args, true, nullptr); }

Result<int64_t> Database::QueryInt(const std::string& sql, const SqlArgs& args) {
    auto rows = QueryRows(sql, args);
    if (!rows) return rows.error();
    if (rows->values.empty() || rows->values[0].empty()) return int64_t{0};
    int64_t out = 0;
    Status st = detail::intFromSql(out, rows->values[0][0]);
    if (!st.ok()) return st.error();
    return out;
}

int64_t Database::LastInsertId() {
    std::lock_guard lock(mutex_);
    return conn_ ? conn_->getLastInsertRowid() : 0;
}

Status Database::WithConnection(const std::function<Status(sqlite3*)>& fn) {
    std::lock_guard lock(mutex_);
    if (txDepth_ > 0) return Error("sql: the connection cannot be held inside a transaction");
    Status st = ensureConnection();
    if (!st.ok()) return st;
    lastStmt_.reset();
    try {
        return fn(conn_->getHandle());
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

Status Database::Transaction(const std::function<Status(Database&)>& fn) {
    std::lock_guard lock(mutex_);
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
        if (!conn_) return result.ok() ? Status(Error("sql: transaction has already been committed or rolled back")) : result;
        if (result.ok()) {
            conn_->exec("COMMIT");
        } else {
            conn_->exec("ROLLBACK");
        }
    } catch (const std::exception& e) {
        if (result.ok()) {
            try { conn_->exec("ROLLBACK"); } catch (...) {}
            return Error(e.what());
        }
    }
    return result;
}

// ---- record helpers ----------------------------------------------------------

Result<std::vector<std::vector<SqlValue>>> Database::selectRaw(const RecordDef& def, const Query& q,
                                                              std::vector<std::string>& columns) {
    std::string sql = "SELECT * FROM " + quoteIdent(def.table);
    if (!q.where.empty()) sql += " WHERE " + q.where;
    if (!q.order.empty()) sql += " ORDER BY " + q.order;
    if (q.limit >= 0) sql += " LIMIT " + std::to_string(q.limit);
    if (q.offset > 0) {
        if (q.limit < 0) sql += " LIMIT -1";
        sql += " OFFSET " + std::to_string(q.offset);
    }
    auto rows = QueryRows(sql, q.args);
    if (!rows) return rows.error();
    columns = std::move(rows->columns);
    return std::move(rows->values);
}

namespace {
void* resolvePath(void* rec, const std::vector<const FieldDef*>& path) {
    for (const FieldDef* e : path) rec = e->member(rec);
    return rec;
}
}  // namespace

Status Database::insertRecord(const RecordDef& def, void* rec) { return insertRecords(def, {rec}); }

Status Database::insertRecords(const RecordDef& def, const std::vector<void*>& recs) {
    const auto flat = def.flatten();
    std::lock_guard lock(mutex_);
    Status st = ensureConnection();
    if (!st.ok()) return st;
    const TimeValue now = def.autoTimes ? TimeValue::Now() : TimeValue();
    // One statement serves every record that sets the same columns.
    std::unique_ptr<SQLite::Statement> stmt;
    std::vector<bool> stmtColumns, columns(flat.size());
    std::vector<SqlValue> values;  // bound without a copy, kept until the row is written
    try {
        for (void* rec : recs) {
            const FieldDef* key = nullptr;
            void* keyOwner = nullptr;
            for (size_t i = 0; i < flat.size(); ++i) {
                const FieldDef& f = *flat[i].field;
                void* owner = resolvePath(rec, flat[i].path);
                if (def.autoTimes && (f.column == "create_time" || f.column == "update_time") && f.setTime &&
                    f.isZero(owner))
                    f.setTime(owner, now);
                if (f.primaryKey) {
                    key = &f;
                    keyOwner = owner;
                }
                // The generated key and declared defaults apply to empty fields.
                columns[i] = f.stored() && !((f.primaryKey || f.defaultValue) && f.isZero(owner));
            }
            if (!stmt || columns != stmtColumns) {
                std::string cols, marks;
                for (size_t i = 0; i < flat.size(); ++i) {
                    if (!columns[i]) continue;
                    if (!cols.empty()) { cols += ','; marks += ','; }
                    cols += quoteIdent(flat[i].field->column);
                    marks += '?';
                }
                const std::string sql = "INSERT INTO " + quoteIdent(def.table) +
                                        (cols.empty() ? std::string(" DEFAULT VALUES")
                                                      : " (" + cols + ") VALUES (" + marks + ")");
                stmt.reset();
                stmt = std::make_unique<SQLite::Statement>(*conn_, sql);
                stmtColumns = columns;
            } else {
                stmt->reset();
                stmt->clearBindings();
            }
            values.clear();
            for (size_t i = 0; i < flat.size(); ++i)
                if (columns[i]) values.push_back(flat[i].field->toSql(resolvePath(rec, flat[i].path)));
            for (size_t i = 0; i < values.size(); ++i) bindValue(*stmt, static_cast<int>(i + 1), values[i], true);
            stmt->exec();
            if (key && key->isZero(keyOwner)) {
                Status keySet = key->fromSql(keyOwner, SqlValue(conn_->getLastInsertRowid()));
                if (!keySet.ok()) return keySet;
            }
        }
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    return {};
}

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

Status Database::saveRecord(const RecordDef& def, void* rec) {
    const FieldDef* key = def.keyField();
    if (!key) return Error("sql: record has no key");
    if (key->isZero(rec)) return insertRecord(def, rec);
    ColumnMap cols;
    for (const auto& fl : def.flatten()) {
        const FieldDef& f = *fl.field;
        if (!f.stored() || f.primaryKey) continue;
        if (def.autoTimes && f.column == "update_time" && f.setTime) f.setTime(resolvePath(rec, fl.path), TimeValue::Now());
        cols.emplace_back(f.column, SqlArg(f.toSql(resolvePath(rec, fl.path))));
    }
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
