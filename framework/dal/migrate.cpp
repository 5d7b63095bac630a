/*
 * Compares the record declarations with the schema an SQLite file already has and issues only the
 * CREATE TABLE, ADD COLUMN and CREATE INDEX statements that are missing. The schema is read once
 * into a snapshot, which each table's step then updates as it goes, so later declarations see what
 * earlier ones made. Nothing is dropped or altered to match a changed declaration. Startup opens
 * the file, publishes the shared handle and then migrates through that handle, so the order
 * matters.
 */
#include "framework/dal/migrate.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace corvex {

namespace {

std::string columnSql(const FieldDef& f) {
    std::string s = "`" + f.column + "` " + f.sqlType;
    if (f.notNull) s += " NOT NULL";
    if (f.defaultValue) s += " DEFAULT " + *f.defaultValue;
    return s;
}

struct IndexDef {
    bool unique = false;
    std::vector<std::string> columns;
};

// Fields naming the same index form one composite index, its columns in flatten() order. One
// unique field makes the whole index unique: a and b both naming ix, with only b unique, give a
// unique ix on (a, b).
std::map<std::string, IndexDef> indexesOf(const RecordDef& def) {
    std::map<std::string, IndexDef> out;
    for (const auto& fl : def.flatten()) {
        const FieldDef& f = *fl.field;
        if (!f.stored() || f.index.empty()) continue;
        auto& idx = out[f.index];
        idx.unique = idx.unique || f.uniqueIndex;
        idx.columns.push_back(f.column);
    }
    return out;
}

// The file's schema as it stands: each table's columns, and every index name.
struct Schema {
    std::map<std::string, std::set<std::string>> tables;
    std::set<std::string> indexes;
};

// One statement: an up-to-date file is read once and compared, never written.
Result<Schema> readSchema(Database& db) {
    auto rows = db.QueryRows(
        "SELECT m.type, m.name, p.name FROM sqlite_master AS m LEFT JOIN pragma_table_info(m.name) AS p "
        "WHERE m.type IN ('table', 'index')");
    if (!rows) return rows.error();
    Schema schema;
    for (const auto& row : rows->values) {
        const auto* type = std::get_if<std::string>(&row[0]);
        const auto* name = std::get_if<std::string>(&row[1]);
        if (!type || !name) continue;
        if (*type == "index") {
            schema.indexes.insert(*name);
            continue;
        }
        auto& columns = schema.tables[*name];
        if (const auto* column = std::get_if<std::string>(&row[2])) columns.insert(*column);
    }
    return schema;
}

// Brings one table to its declaration; only what is missing is made, and the
// schema notes it.
Status migrateOne(Database& db, const RecordDef& def, Schema& schema) {
    auto table = schema.tables.find(def.table);
    if (table == schema.tables.end()) {
        auto r = db.Exec(CreateTableSql(def));
        if (!r) return r.status();
        // Noting the new columns lets a second declaration of the same table add just the columns
        // it lacks.
        auto& columns = schema.tables[def.table];
        for (const auto& fl : def.flatten())
            if (fl.field->stored()) columns.insert(fl.field->column);
    } else {
        for (const auto& fl : def.flatten()) {
            const FieldDef& f = *fl.field;
            if (!f.stored() || table->second.count(f.column)) continue;
            // SQLite accepts a NOT NULL column here only with a non-null default.
            auto r = db.Exec("ALTER TABLE `" + def.table + "` ADD COLUMN " + columnSql(f));
            if (!r) return Error("add column " + f.column + ": " + r.message());
            table->second.insert(f.column);
        }
    }
    for (const auto& [name, idx] : indexesOf(def)) {
        // Index names are unique across an SQLite file, so the lookup is not per table. A known
        // name is skipped even if its columns or uniqueness differ from the declaration.
        if (!schema.indexes.insert(name).second) continue;
        std::string cols;
        for (const auto& c : idx.columns) cols += (cols.empty() ? "`" : ",`") + c + "`";
        auto r = db.Exec(std::string("CREATE ") + (idx.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS `" + name +
                         "` ON `" + def.table + "`(" + cols + ")");
        if (!r) return Error("index " + name + ": " + r.message());
    }
    return {};
}

}  // namespace

// There is no IF NOT EXISTS, so the statement fails on an existing table; migrateOne checks the
// snapshot first.
std::string CreateTableSql(const RecordDef& def) {
    std::string cols;
    for (const auto& fl : def.flatten()) {
        if (!fl.field->stored()) continue;
        if (!cols.empty()) cols += ",";
        cols += columnSql(*fl.field);
    }
    return "CREATE TABLE `" + def.table + "` (" + cols + ")";
}

std::vector<MigrationFailure> MigrateRecords(Database& db, const std::vector<const RecordDef*>& defs) {
    std::vector<MigrationFailure> failures;
    auto schema = readSchema(db);
    if (!schema) {
        std::fprintf(stderr, "migration cannot read the schema: %s\n", schema.message().c_str());
        // Without a snapshot nothing can be compared, so every table is reported as failed and
        // none is touched.
        for (const RecordDef* def : defs) failures.push_back({def->table, schema.message()});
        return failures;
    }
    for (const RecordDef* def : defs) {
        Status st = migrateOne(db, *def, *schema);
        // A failed table does not stop the ones after it.
        if (!st.ok()) {
            std::fprintf(stderr, "migration of table %s failed: %s\n", def->table.c_str(), st.message().c_str());
            failures.push_back({def->table, st.message()});
        }
    }
    return failures;
}

// Only a failure to open is returned, and it leaves the previous shared handle in place. Migration
// failures go to stderr and the result is still success.
Status InitDatabase(const std::string& path) {
    auto opened = Database::Open(path);
    if (!opened) return opened.status();
    (*opened)->SetMaxLifetime(std::chrono::hours(1));
    SetSharedDB(*opened);
    migrateAndSeed();
    return {};
}

void InitDatabaseOrExit(const std::string& path) {
    Status opened = InitDatabase(path);
    if (opened.ok()) return;
    std::fprintf(stderr, "数据库打开失败: %s\n", opened.message().c_str());
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors and may leave streams unflushed, hence
    // the flush before it.
    std::_Exit(1);
}

void migrateAndSeed() {
    DB db = SharedDB();
    if (db) MigrateRecords(*db, AllTableDefs());
}

}  // namespace corvex
