#pragma once
// Schema migration: creates missing tables, adds missing columns and indexes,
// drops nothing and inserts no rows.
#include <string>
#include <vector>

#include "framework/dal/database.h"

namespace corvex {

struct MigrationFailure {
    std::string table;
    std::string message;
};

// Migrates table by table, in order; a failing table is reported and the rest
// go on, so one bad table does not leave the others missing.
std::vector<MigrationFailure> MigrateRecords(Database& db, const std::vector<const RecordDef*>& defs);

// The CREATE TABLE statement of a record.
std::string CreateTableSql(const RecordDef& def);

// The record declarations of every table, in migration order.
const std::vector<const RecordDef*>& AllTableDefs();

// Opens the database file, publishes it as the shared handle and migrates it.
// Returns the open error; the caller ends the program on failure.
Status InitDatabase(const std::string& path);
// InitDatabase, or an orderly end of the program when the file cannot be
// opened: nothing works without it.
void InitDatabaseOrExit(const std::string& path);
// Migrates the shared handle; failures are printed and otherwise ignored.
void migrateAndSeed();

}  // namespace corvex
