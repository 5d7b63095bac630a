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

Status migrateOne(Database& db, const RecordDef& def) {
    auto exists = db.QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {def.table});
    if (!exists) return exists.status();
    if (*exists == 0) {
        auto r = db.Exec(CreateTableSql(def));
        if (!r) return r.status();
    } else {
        auto info = db.QueryRows("PRAGMA table_info(`" + def.table + "`)");
        if (!info) return info.status();
        std::set<std::string> have;
        size_t nameCol = 1;
        for (size_t i = 0; i < info->columns.size(); ++i)
            if (info->columns[i] == "name") nameCol = i;
        for (const auto& row : info->values)
            if (auto p = std::get_if<std::string>(&row[nameCol])) have.insert(*p);
        for (const auto& fl : def.flatten()) {
            const FieldDef& f = *fl.field;
            if (!f.stored() || have.count(f.column)) continue;
            auto r = db.Exec("ALTER TABLE `" + def.table + "` ADD COLUMN " + columnSql(f));
            if (!r) return Error("add column " + f.column + ": " + r.message());
        }
    }
    for (const auto& [name, idx] : indexesOf(def)) {
        std::string cols;
        for (const auto& c : idx.columns) cols += (cols.empty() ? "`" : ",`") + c + "`";
        auto r = db.Exec(std::string("CREATE ") + (idx.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS `" + name +
                         "` ON `" + def.table + "`(" + cols + ")");
        if (!r) return Error("index " + name + ": " + r.message());
    }
    return {};
}

}  // namespace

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
    for (const RecordDef* def : defs) {
        Status st = migrateOne(db, *def);
        if (!st.ok()) {
            std::fprintf(stderr, "migration of table %s failed: %s\n", def->table.c_str(), st.message().c_str());
            failures.push_back({def->table, st.message()});
        }
    }
    return failures;
}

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
    std::_Exit(1);
}

void migrateAndSeed() {
    DB db = SharedDB();
    if (db) MigrateRecords(*db, AllTableDefs());
}

}  // namespace corvex
