/*
 * Exercises the database layer against real SQLite files, from placeholder expansion and typed
 * records to transactions, journal settings and connection replacement. The fixture opens a new
 * file in its own folder for each of its tests and creates two tables from record definitions, one
 * with automatic times and one without. Tests write through the typed calls or raw SQL and read
 * back through another route, so a value has to survive storage to pass. Some open a second
 * connection or a second handle to show what is kept in the file and what belongs to one
 * connection.
 */
#include "framework/dal/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <sqlite3.h>

#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// The record most tests store. Raw SQL in the tests uses the column names in lower case with
// underscores, so UpdateTime is update_time.
struct Widget {
    int64_t Id = 0;
    std::string Name;
    std::string Kind;  // declared default 'plain'
    int64_t Count = 0;
    bool Active = false;
    double Weight = 0;
    Date Made;
    Datetime CreateTime;
    Datetime UpdateTime;

    static const RecordDef& Def() {
        using S = Widget;
        // Built on first use and shared from then on; initialising a function's static is
        // thread-safe, so the concurrent writers may all ask for it. A default is SQL text for the
        // field just before it, which is why 'plain' carries its own quotes and 7 does not.
        static const RecordDef def = RecordBuilder<S>("widget")
                                         .REC_KEY(S, Id)
                                         .REC_FIELD(S, Name)
                                         .REC_FIELD(S, Kind).defaultValue("'plain'")
                                         .REC_FIELD(S, Count).defaultValue("7")
                                         .REC_FIELD(S, Active)
                                         .REC_FIELD(S, Weight)
                                         .REC_FIELD(S, Made)
                                         .REC_FIELD(S, CreateTime)
                                         .REC_FIELD(S, UpdateTime)
                                         .build();
        return def;
    }
};

// Same table shape, but declaring automatic times.
struct StampedWidget : Widget {
    // Hides the base Def rather than overriding it, so the calls made with StampedWidget as their
    // type pick this table. It changes a copy, because the definition of Widget is const and
    // shared.
    static const RecordDef& Def() {
        static const RecordDef def = [] {
            RecordDef d = Widget::Def();
            d.table = "stamped";
            d.autoTimes = true;
            return d;
        }();
        return def;
    }
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Database::Open(dir.file("t.db"));
        ASSERT_TRUE(opened.ok()) << opened.message();
        db = *opened;
        ASSERT_TRUE(MigrateRecords(*db, {&Widget::Def(), &StampedWidget::Def()}).empty());
    }
    // Returns the record with the key that Insert filled in. The count is 1 unless given, since a
    // 0 would be stored as the declared default 7.
    Widget add(const std::string& name, int64_t count = 1) {
        Widget w;
        w.Name = name;
        w.Count = count;
        EXPECT_TRUE(db->Insert(w).ok());
        return w;
    }
    // Declared before db and so destroyed after it: the fixture lets go of its handle before the
    // folder is removed.
    testing::TempFolder dir;
    DB db;
};

TEST(Placeholders, ExpandsListsAndSkipsQuotedText) {
    struct Case {
        std::string sql;
        SqlArgs args;
        std::string want;
        size_t values;
    };
    // A filled list becomes one bound JSON array whatever its length, so three ids count as one
    // value. An empty list turns into NULL and binds nothing, and a question mark inside quotes is
    // left alone.
    const Case cases[] = {
        {"id = ?", {5}, "id = ?", 1},
        {"id IN ?", {std::vector<int64_t>{1, 2, 3}}, "id IN (SELECT value FROM json_each(?))", 1},
        {"id IN ?", {std::vector<int64_t>{}}, "id IN (NULL)", 0},
        {"name NOT IN ? AND x = ?", {std::vector<std::string>{"a"}, 1},
         "name NOT IN (SELECT value FROM json_each(?)) AND x = ?", 2},
        {"a = '?' AND b = ?", {1}, "a = '?' AND b = ?", 1},
    };
    for (const auto& c : cases) {
        auto r = ExpandPlaceholders(c.sql, c.args);
        ASSERT_TRUE(r.ok()) << c.sql;
        EXPECT_EQ(r->first, c.want);
        EXPECT_EQ(r->second.size(), c.values) << c.sql;
    }
    // Too few and too many arguments are both errors, found before any SQL runs.
    EXPECT_FALSE(ExpandPlaceholders("a = ? AND b = ?", {1}).ok());
    EXPECT_FALSE(ExpandPlaceholders("a = ?", {1, 2}).ok());
}

TEST_F(DatabaseTest, EmptyListMatchesNothingEvenWithNotIn) {
    add("a");
    add("b");
    EXPECT_EQ(*db->Count<Widget>("id IN ?", {std::vector<int64_t>{}}), 0);
    // In SQL, id NOT IN (NULL) is neither true nor false, so neither of the two rows passes. Code
    // that means to exclude nothing must leave the condition out.
    EXPECT_EQ(*db->Count<Widget>("id NOT IN ?", {std::vector<int64_t>{}}), 0);
    EXPECT_EQ(*db->Count<Widget>("name IN ?", {std::vector<std::string>{"a", "zz"}}), 1);
}

TEST_F(DatabaseTest, ListsOfAnyLengthAndAnyTextBindAsOneValue) {
    add("a");
    add("it's \"quoted\" \\ 名");
    add("c");
    // Far past the variable limit, lowered here so the test does not depend on the build's.
    ASSERT_TRUE(db->WithConnection([](sqlite3* h) -> Status {
                      // The limit belongs to this one SQLite connection, so it holds for the
                      // queries below as long as the handle keeps the same connection. With one
                      // variable per id they would fail at the eleventh.
                      sqlite3_limit(h, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
                      return {};
                  }).ok());
    // The list runs from 3 to 299999 while the table holds ids 1 to 3, so IN finds one row and NOT
    // IN the other two.
    std::vector<int64_t> ids;
    for (int64_t i = 3; i < 300000; ++i) ids.push_back(i);
    EXPECT_EQ(*db->Count<Widget>("id IN ?", {ids}), 1);
    EXPECT_EQ(*db->Count<Widget>("id NOT IN ?", {ids}), 2);
    // Quotes, a backslash and a character outside ASCII must come through the JSON encoding
    // unchanged for both names to match.
    EXPECT_EQ(*db->Count<Widget>("name IN ?", {std::vector<std::string>{"it's \"quoted\" \\ 名", "a"}}), 2);
    EXPECT_EQ(*db->Count<Widget>("name NOT IN ?", {std::vector<std::string>{"a"}}), 2);
}

TEST_F(DatabaseTest, RowsStreamedOrGatheredReadTheSameValues) {
    add("a");
    add("名字");
    const std::string sql = "SELECT id, name, NULL, 2.5, x'00ff', ? FROM widget WHERE id > ? ORDER BY id";
    // The first argument fills the sixth column with bytes that include a zero, the second is the
    // bound of id > ?.
    const SqlArgs args = {SqlValue(std::vector<uint8_t>{1, 0, 2}), 0};
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<SqlValue>> values;
    ASSERT_TRUE(db->ForEachRow(sql, args, [&](const RowView& r) {
                      texts.emplace_back();
                      values.emplace_back();
                      for (int c = 0; c < r.size(); ++c) {
                          // Each column once: its value, or (for a second look) its text.
                          if (c % 2) values.back().push_back(r.value(c));
                          else texts.back().emplace_back(r.text(c));
                      }
                  }).ok());
    // The even columns are the id, the NULL and the blob: NULL reads as empty text, and the blob
    // keeps its zero byte, hence the explicit length 2.
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"1", "", std::string("\0\xff", 2)},
                                                           {"2", "", std::string("\0\xff", 2)}}));
    const std::vector<uint8_t> bound = {1, 0, 2};
    EXPECT_EQ(values, (std::vector<std::vector<SqlValue>>{{std::string("a"), 2.5, bound},
                                                         {std::string("名字"), 2.5, bound}}));
    auto gathered = db->QueryRows(sql, args);
    ASSERT_TRUE(gathered.ok()) << gathered.message();
    // The second row with all six columns as values: here NULL stays distinct from empty text, and
    // the id is an integer instead of text.
    EXPECT_EQ(gathered->values[1], (std::vector<SqlValue>{int64_t{2}, std::string("名字"), nullptr, 2.5,
                                                         std::vector<uint8_t>{0, 0xff}, bound}));

    // An empty result still names its columns; failures carry SQLite's text.
    auto none = db->QueryRows("SELECT id, name FROM widget WHERE id < 0");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->columns, (std::vector<std::string>{"id", "name"}));
    // This statement fails while it is prepared; the next one prepares well and fails only when a
    // row is evaluated, as the stored names are not JSON. Both report through the same status.
    EXPECT_EQ(db->ForEachRow("SELECT nope FROM widget", {}, [](const RowView&) {}).message(), "no such column: nope");
    EXPECT_EQ(db->ForEachRow("SELECT json(name) FROM widget", {}, [](const RowView&) {}).message(), "malformed JSON");
}

TEST_F(DatabaseTest, ForEachHandsOverRecordsAsTheyAreReadAndStopsAtTheFirstFailure) {
    for (const char* name : {"a", "b", "c", "d"}) add(name, 3);
    ASSERT_TRUE(db->Exec("UPDATE widget SET made = '2024-03-05' WHERE name = 'b'").ok());
    std::vector<std::string> names;
    // Returning an empty Status asks for the next record; the date is added only where one was
    // set.
    auto collect = [&](Widget& w) {
        names.push_back(w.Name + (w.Made.IsZero() ? "" : " " + w.Made.DateText()));
        return Status();
    };
    // The condition and the order apply before the limit: descending ids give d, c, b, a, c is
    // filtered out, and the first two left are d and b.
    ASSERT_TRUE(db->ForEach<Widget>(Query("name <> ?", {"c"}).Order("id DESC").Limit(2), collect).ok());
    EXPECT_EQ(names, (std::vector<std::string>{"d", "b 2024-03-05"}));

    names.clear();
    Status stopped = db->ForEach<Widget>(Query().Order("id"), [&](Widget& w) -> Status {
        names.push_back(w.Name);
        // A Status made from text is a failure, and ForEach passes it back unchanged. It is
        // returned at the second name, so c and d are never handed over.
        return names.size() == 2 ? Status("停在这里") : Status();
    });
    EXPECT_EQ(stopped.message(), "停在这里");
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"})) << "no record after the failure";

    // A row that does not map onto the record, and a statement that fails, answer their errors.
    ASSERT_TRUE(db->Exec("UPDATE widget SET weight = 'heavy' WHERE name = 'c'").ok());
    names.clear();
    EXPECT_EQ(db->ForEach<Widget>(Query().Order("id"), collect).message(),
              "sql: Scan error on column \"weight\": converting \"heavy\" to float is unsupported");
    // The records before the bad row have already been handed over, so a caller must expect to
    // have handled part of the result when an error comes back.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b 2024-03-05"}));
    EXPECT_EQ(db->ForEach<Widget>(Query("nope = 1"), collect).message(), "no such column: nope");
    EXPECT_EQ(*db->Count<Widget>(), 4) << "the connection serves on";
}

// Another process that holds the file in write-ahead mode while reading: no
// connection can switch it back to the rollback journal until it lets go.
class WalReader {
public:
    explicit WalReader(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // BEGIN alone takes no lock in SQLite; the SELECT after it starts the read that holds the
        // file.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                     nullptr);
    }
    ~WalReader() { sqlite3_close(db_); }
    // Ends the read transaction only. The connection stays open until the destructor closes it.
    void LetGo() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(DatabaseTest, EveryConnectionUsesARollbackJournalAndFullSyncOrFails) {
    struct Case {
        const char* name;
        bool recycled;
    };
    // A new connection arises in two ways, by Database::Open and by a handle replacing its old
    // connection, and both must apply the settings or fail.
    for (const Case c : {Case{"fresh", false}, Case{"recycled", true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".db");
        DB conn = *Database::Open(path);
        ASSERT_TRUE(conn->Exec("CREATE TABLE t (x)").ok());
        // Reads both settings through the current connection; a failed read gives an empty mode or
        // -1, which cannot match the expected pair.
        auto settings = [&] {
            auto mode = conn->QueryRows("PRAGMA journal_mode");
            auto sync = conn->QueryInt("PRAGMA synchronous");
            EXPECT_TRUE(mode.ok() && sync.ok());
            return std::make_pair(mode ? std::get<std::string>(mode->values.at(0).at(0)) : "", sync.value_or(-1));
        };
        // Changed on the old connection, so that only a new setting shows.
        ASSERT_TRUE(conn->Exec("PRAGMA synchronous=OFF").ok());
        if (!c.recycled) {
            conn->Close();
            auto reopened = Database::Open(path);
            ASSERT_TRUE(reopened.ok()) << reopened.message();
            conn = *reopened;
        }
        {
            // The reader can switch the file to write-ahead mode because conn holds no lock
            // between statements.
            WalReader reader(path);
            if (c.recycled) {
                // A lifetime of zero makes the connection too old at the next statement, so the
                // query has to replace it and meets the reader's lock.
                conn->SetMaxLifetime(std::chrono::seconds(0));
                EXPECT_EQ(conn->QueryInt("SELECT count(*) FROM t").message(), "database is locked");
            } else {
                conn->Close();
                EXPECT_EQ(Database::Open(path).message(), "database is locked");
            }
            reader.LetGo();
        }
        // Only the fresh case needs reopening. The recycled handle was never closed and replaces
        // its connection by itself at the next statement.
        if (!c.recycled) conn = *Database::Open(path);
        // SQLite numbers full synchronisation as 2, and delete is its name for the rollback
        // journal that is removed after each commit.
        EXPECT_EQ(settings(), std::make_pair(std::string("delete"), int64_t{2}));
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
    // A database that cannot keep a rollback journal is refused.
    EXPECT_EQ(Database::Open(":memory:").message(), "sql: journal mode stays memory");
}

TEST_F(DatabaseTest, TheConnectionIsHeldOnlyOutsideTransactions) {
    bool ran = false;
    EXPECT_TRUE(db->WithConnection([&](sqlite3* h) -> Status {
                      ran = h != nullptr;
                      return {};
                  }).ok());
    EXPECT_TRUE(ran);
    // The inner callback itself succeeds, so the failure can come only from WithConnection
    // refusing to run within a transaction.
    Status inside = db->Transaction([&](Database& tx) -> Status {
        return tx.WithConnection([](sqlite3*) -> Status { return {}; });
    });
    EXPECT_FALSE(inside.ok());
    // Outside a transaction the callback's own failure becomes the result of the call.
    EXPECT_FALSE(db->WithConnection([](sqlite3*) -> Status { return Status("held and failed"); }).ok());
}

TEST(QueryPage, SkipsAndTakesWithoutOverflow) {
    struct Case {
        int64_t pageNum, pageSize, limit, offset;
    };
    // The offset is (page - 1) * size, so page 3 of 10 skips 20. Pages below 1 count as the first,
    // and sizes below 1 give a limit and offset of 0. An offset past 64 bits stops at INT64_MAX,
    // while the last product still fits; its LL suffixes keep the test's own multiplication from
    // overflowing an int.
    const Case cases[] = {
        {1, 10, 10, 0},
        {3, 10, 10, 20},
        {0, 10, 10, 0},
        {-5, 10, 10, 0},
        {2, 0, 0, 0},
        {2, -3, 0, 0},
        {INT64_MAX, 50, 50, INT64_MAX},
        {2147483647, 2147483647, 2147483647, 2147483646LL * 2147483647LL},
    };
    for (const auto& c : cases) {
        Query q;
        q.Page(c.pageNum, c.pageSize);
        EXPECT_EQ(q.limit, c.limit) << c.pageNum << "/" << c.pageSize;
        EXPECT_EQ(q.offset, c.offset) << c.pageNum << "/" << c.pageSize;
    }
}

TEST_F(DatabaseTest, InsertHandsBackKeyAndAppliesDeclaredDefaultsToEmptyFields) {
    // With a count of 0 and no kind, both declared defaults step in, so Insert cannot store a zero
    // in a field that declares another default; Update can.
    Widget w = add("first", 0);
    EXPECT_EQ(w.Id, 1);
    auto back = db->FindByKey<Widget>(w.Id);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->Kind, "plain");
    EXPECT_EQ(back->Count, 7);  // zero with a default: the default applies
    EXPECT_TRUE(back->Made.IsZero());
    EXPECT_TRUE(back->CreateTime.IsZero());  // no automatic times declared
    Widget second = add("second", 3);
    EXPECT_EQ(second.Id, 2);
    EXPECT_EQ(db->FindByKey<Widget>(2)->Count, 3);
}

TEST_F(DatabaseTest, InsertAllKeepsEachRecordsOwnColumnsAndKeysAndStopsAtAFailure) {
    // The records differ in which fields are set: the second brings its own kind and count, the
    // fourth its own key. One column list for the whole batch would lose either the defaults or
    // these values.
    std::vector<Widget> batch(4);
    batch[0].Name = "a";
    batch[1].Name = "b";
    batch[1].Kind = "special";
    batch[1].Count = 2;
    batch[2].Name = "c";
    batch[3].Name = "d";
    batch[3].Id = 40;
    ASSERT_TRUE(db->InsertAll(batch).ok());
    EXPECT_EQ(batch[0].Id, 1);
    EXPECT_EQ(batch[2].Id, 3);
    auto rows = db->Find<Widget>(Query().Order("id"));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].Kind, "plain");
    EXPECT_EQ((*rows)[1].Kind, "special");
    EXPECT_EQ((*rows)[1].Count, 2);
    EXPECT_EQ((*rows)[2].Count, 7);
    EXPECT_EQ((*rows)[3].Id, 40);

    std::vector<Widget> clash(2);
    clash[0].Name = "e";
    // The first record has no conflict and fails only with its batch, which is why the count must
    // still be 4 afterwards.
    clash[1].Id = 40;  // the key is taken: nothing of the batch stays
    EXPECT_FALSE(db->InsertAll(clash).ok());
    EXPECT_EQ(db->Count<Widget>().value_or(-1), 4);
}

TEST_F(DatabaseTest, AStatementRunsAgainAfterItFailed) {
    const std::string sql = "INSERT INTO widget (id, name) VALUES (?, ?)";
    ASSERT_TRUE(db->Exec(sql, {100, "x"}).ok());
    // The same SQL text fails twice on the taken key 100 and must still work with 101, so a failed
    // run may leave nothing behind in a statement that is used again.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(db->Exec(sql, {100, "again"}).ok());
    EXPECT_TRUE(db->Exec(sql, {101, "y"}).ok());
    // A read kept prepared holds no lock: another connection can write between two runs.
    EXPECT_EQ(db->QueryInt("SELECT count(*) FROM widget").value_or(-1), 2);
    // A second handle on the same file has its own connection. Its DELETE could not commit while
    // the first one still held a read lock from the count.
    auto other = Database::Open(dir.file("t.db"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE((*other)->Exec("DELETE FROM widget WHERE id = 101").ok());
    EXPECT_EQ(db->QueryInt("SELECT count(*) FROM widget").value_or(-1), 1);
}

TEST_F(DatabaseTest, UpdatesWriteZeroValuesAndStampOnlyDeclaredAutoTimes) {
    Widget w = add("x", 5);
    // Update writes exactly the columns it is given, so the 0 is stored as 0 and the declared
    // default 7 stays out of it.
    ASSERT_TRUE(db->Update<Widget>({{"count", 0}, {"name", ""}}, "id = ?", {w.Id}).ok());
    auto back = db->FindByKey<Widget>(w.Id);
    EXPECT_EQ(back->Count, 0);
    EXPECT_EQ(back->Name, "");
    EXPECT_TRUE(back->UpdateTime.IsZero());

    StampedWidget s;
    s.Name = "s";
    ASSERT_TRUE(db->Insert(s).ok());
    EXPECT_FALSE(s.CreateTime.IsZero());
    // Insert may have set this time already, so it is cleared with raw SQL; a value found later
    // can then come only from Update.
    ASSERT_TRUE(db->Exec("UPDATE stamped SET update_time = NULL").ok());
    ASSERT_TRUE(db->Update<StampedWidget>({{"name", "t"}}, "id = ?", {s.Id}).ok());
    auto stamped = db->FindByKey<StampedWidget>(s.Id);
    EXPECT_FALSE(stamped->UpdateTime.IsZero());
    auto raw = db->QueryRows("SELECT update_time FROM stamped");
    const auto& text = std::get<std::string>(raw->values[0][0]);
    EXPECT_EQ(text.size(), 19u) << text;  // YYYY-MM-DD hh:mm:ss
}

TEST_F(DatabaseTest, FirstAndLastTellNotFoundFromOtherFailures) {
    auto none = db->First<Widget>(Query("name = ?", {"nobody"}));
    ASSERT_FALSE(none.ok());
    // Callers can treat a missing row as a normal answer, while a faulty query must not pass for
    // one; both are failures, and only IsNotFound tells them apart.
    EXPECT_TRUE(none.IsNotFound());
    EXPECT_EQ(none.message(), "record not found");
    auto broken = db->First<Widget>(Query("no_such_column = 1"));
    ASSERT_FALSE(broken.ok());
    EXPECT_FALSE(broken.IsNotFound());
    add("a");
    add("b");
    // Called without a query, First and Last go by the key: a has id 1 and b has id 2.
    EXPECT_EQ(db->First<Widget>()->Name, "a");
    EXPECT_EQ(db->Last<Widget>()->Name, "b");
}

TEST_F(DatabaseTest, TransactionCommitsOrRollsBackAndNestedCallsJoin) {
    Status ok = db->Transaction([&](Database& tx) -> Status {
        Widget w;
        w.Name = "kept";
        return tx.Insert(w);
    });
    EXPECT_TRUE(ok.ok());
    Status failed = db->Transaction([&](Database& tx) -> Status {
        Widget w;
        w.Name = "dropped";
        if (!tx.Insert(w).ok()) return Error("insert");
        // A nested call joins the running transaction, so its write goes too.
        Status inner = tx.Transaction([](Database& t2) -> Status {
            Widget w2;
            w2.Name = "inner";
            return t2.Insert(w2);
        });
        EXPECT_TRUE(inner.ok());
        return Error("boom");
    });
    EXPECT_EQ(failed.message(), "boom");
    EXPECT_EQ(*db->Count<Widget>(), 1);
    EXPECT_EQ(db->First<Widget>()->Name, "kept");
}

TEST_F(DatabaseTest, ConcurrentWritersAreSerialised) {
    std::vector<std::thread> threads;
    // Eight threads with 25 transactions each share one handle and must end with exactly 200 rows,
    // so transactions have to wait for one another instead of failing or mixing.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                Status st = db->Transaction([&](Database& tx) -> Status {
                    Widget w;
                    w.Name = "n";
                    return tx.Insert(w);
                });
                EXPECT_TRUE(st.ok()) << st.message();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(*db->Count<Widget>(), 200);
}

TEST_F(DatabaseTest, OldConnectionIsReplacedBetweenStatements) {
    add("a");
    ASSERT_TRUE(db->Exec("PRAGMA user_version = 3").ok());
    ASSERT_TRUE(db->Exec("CREATE TEMP TABLE scratch (x)").ok());
    // From here on each statement finds its connection too old and gets a new one, so nothing kept
    // per connection lasts from one call to the next.
    db->SetMaxLifetime(std::chrono::seconds(0));
    // A fresh connection sees the file but not the old connection's temp table.
    EXPECT_EQ(*db->QueryInt("PRAGMA user_version"), 3);
    EXPECT_FALSE(db->Exec("INSERT INTO scratch VALUES (1)").ok());
    EXPECT_EQ(*db->Count<Widget>(), 1);
}

TEST_F(DatabaseTest, DeleteNeedsACondition) {
    add("a");
    // An empty condition is refused instead of emptying the table. Whoever means every row has to
    // say so, as the id > 0 below does, and gets back the number of rows deleted.
    EXPECT_FALSE(db->Delete<Widget>("", {}).ok());
    EXPECT_EQ(*db->Delete<Widget>("id > ?", {0}), 1);
}

TEST_F(DatabaseTest, ClosedHandleFailsCleanly) {
    // Once closed, the handle still accepts calls and answers each with a failed status, for
    // single queries and transactions alike.
    db->Close();
    EXPECT_FALSE(db->Count<Widget>().ok());
    EXPECT_FALSE(db->Transaction([](Database&) { return Status(); }).ok());
}

TEST(SharedHandle, CallerKeepsTheHandleItTook) {
    testing::TempFolder dir;
    auto a = Database::Open(dir.file("a.db"));
    auto b = Database::Open(dir.file("b.db"));
    SetSharedDB(*a);
    // Takes its own hold on the current handle, so replacing the shared one neither closes it nor
    // redirects it: taken stays on a.db while new callers get b.db.
    DB taken = SharedDB();
    SetSharedDB(*b);
    EXPECT_EQ(taken->Path(), dir.file("a.db"));
    EXPECT_EQ(SharedDB()->Path(), dir.file("b.db"));
    // The shared handle outlives the test, so it is cleared; otherwise it would keep b.db open
    // after the folder is gone and be passed on to later tests.
    SetSharedDB(nullptr);
}

}  // namespace
}  // namespace corvex
