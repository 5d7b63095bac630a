#include "framework/dal/migrate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// The default for Title is SQL text: the two single quotes are an empty string literal. The index
// name given here is what the tests look up in sqlite_master.
struct Note {
    int64_t Id = 0;
    std::string Title;
    std::string Body;
    int64_t Rank = 0;
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<Note>("note")
                                         .REC_KEY(Note, Id)
                                         .REC_FIELD(Note, Title).notNull().defaultValue("''").index("idx_note_title")
                                         .REC_FIELD(Note, Body)
                                         .REC_FIELD(Note, Rank).defaultValue("0")
                                         .build();
        return def;
    }
};

// Declared with REC_FIELD alone and no REC_KEY, so nothing in the definition makes a pair unique.
struct Link {
    int64_t A = 0;
    int64_t B = 0;
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<Link>("link").REC_FIELD(Link, A).REC_FIELD(Link, B).build();
        return def;
    }
};

// A declaration SQLite refuses, to prove the other tables still get made.
struct Broken {
    int64_t Id = 0;
    static const RecordDef& Def() {
        // The parenthesis after DEFAULT is never closed, which makes the column definition a
        // syntax error for SQLite.
        static const RecordDef def = RecordBuilder<Broken>("broken").REC_FIELD(Broken, Id).type("integer DEFAULT (").build();
        return def;
    }
};

std::vector<std::string> columnsOf(Database& db, const std::string& table) {
    auto rows = db.QueryRows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
    std::vector<std::string> out;
    for (const auto& r : rows->values) out.push_back(std::get<std::string>(r[0]));
    return out;
}

class MigrateTest : public ::testing::Test {
protected:
    void SetUp() override { db = *Database::Open(dir.file("m.db")); }
    // Declared before db, so db is destroyed first and the folder object outlives the database
    // handle.
    testing::TempFolder dir;
    DB db;
};

TEST_F(MigrateTest, FreshFileGetsTablesColumnsAndIndexesButNoRows) {
    EXPECT_TRUE(MigrateRecords(*db, {&Note::Def(), &Link::Def()}).empty());
    EXPECT_EQ(columnsOf(*db, "note"), (std::vector<std::string>{"id", "title", "body", "rank"}));
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='idx_note_title'"), 1);
    EXPECT_EQ(*db->Count<Note>(), 0);
    // Link tables have no key: the same pair goes in twice.
    Link l{1, 2};
    ASSERT_TRUE(db->Insert(l).ok());
    ASSERT_TRUE(db->Insert(l).ok());
    EXPECT_EQ(*db->Count<Link>(), 2);
}

TEST_F(MigrateTest, RerunChangesNothing) {
    ASSERT_TRUE(MigrateRecords(*db, {&Note::Def()}).empty());
    Note n;
    n.Title = "t";
    ASSERT_TRUE(db->Insert(n).ok());
    // The stored SQL text of tables and indexes is the fingerprint compared below; ordering by
    // name keeps the two readings comparable.
    auto before = db->QueryRows("SELECT sql FROM sqlite_master ORDER BY name");
    EXPECT_TRUE(MigrateRecords(*db, {&Note::Def()}).empty());
    auto after = db->QueryRows("SELECT sql FROM sqlite_master ORDER BY name");
    EXPECT_EQ(before->values, after->values);
    // The row inserted between the runs must survive, which rules out dropping and recreating the
    // table.
    EXPECT_EQ(*db->Count<Note>(), 1);
}

// An up-to-date file costs one read of its schema: with every write refused,
// the migration still succeeds, through a single statement of its own.
TEST_F(MigrateTest, UpToDateFileIsReadOnceAndNotWritten) {
    ASSERT_TRUE(MigrateRecords(*db, {&Note::Def(), &Link::Def()}).empty());
    ASSERT_TRUE(db->Exec("PRAGMA query_only = ON").ok());
    int statements = 0;
    ASSERT_TRUE(db->WithConnection([&](sqlite3* c) {
                      // The trace stays installed once this callback returns, and so counts the
                      // statements of the migration below. SQLite takes a plain function pointer,
                      // so the lambda captures nothing and reaches the counter through the context
                      // argument.
                      sqlite3_trace_v2(
                          c, SQLITE_TRACE_STMT,
                          [](unsigned, void* n, void*, void* sql) {
                              // "-- …" marks a step inside a statement, not one of its own
                              if (std::string_view(static_cast<const char*>(sql)).rfind("--", 0) != 0)
                                  ++*static_cast<int*>(n);
                              return 0;
                          },
                          &statements);
                      return Status();
                  })
                    .ok());
    EXPECT_TRUE(MigrateRecords(*db, {&Note::Def(), &Link::Def()}).empty());
    EXPECT_EQ(statements, 1);
}

TEST_F(MigrateTest, OldFileMissingColumnsGetsThemAndKeepsRowsAndUnknownColumns) {
    // Lacks body, rank and the title index, and has a legacy column that Note does not declare.
    ASSERT_TRUE(db->Exec("CREATE TABLE note (id integer PRIMARY KEY AUTOINCREMENT, title text, legacy text)").ok());
    ASSERT_TRUE(db->Exec("INSERT INTO note (title, legacy) VALUES ('old', 'keep me')").ok());
    EXPECT_TRUE(MigrateRecords(*db, {&Note::Def()}).empty());
    // Added columns go to the end of the table, so body and rank follow legacy instead of taking
    // their declared places.
    EXPECT_EQ(columnsOf(*db, "note"), (std::vector<std::string>{"id", "title", "legacy", "body", "rank"}));
    EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='idx_note_title'"), 1);
    auto row = db->QueryRows("SELECT title, legacy, rank FROM note");
    EXPECT_EQ(std::get<std::string>(row->values[0][0]), "old");
    EXPECT_EQ(std::get<std::string>(row->values[0][1]), "keep me");
    // The old row had no rank; the 0 comes from the declared default.
    EXPECT_EQ(std::get<int64_t>(row->values[0][2]), 0);
}

TEST_F(MigrateTest, FailingTableIsReportedAndTheRestGoOn) {
    // The bad definition sits in the middle, so the checks cover a table before it and one after
    // it.
    auto failures = MigrateRecords(*db, {&Note::Def(), &Broken::Def(), &Link::Def()});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].table, "broken");
    EXPECT_FALSE(columnsOf(*db, "link").empty());
    EXPECT_FALSE(columnsOf(*db, "note").empty());
}

}  // namespace
}  // namespace corvex
