// A restore that cannot write the whole backup, and backups and restores
// among clients that keep reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "tests/fault/fault_host.h"

namespace corvex::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Reads the names straight from the file with SQLite, not through the host's routes. A file that
// cannot be opened or queried gives an empty list. The finalize and close calls accept null, so
// the failure paths need no branch of their own.
std::vector<std::string> nations(const std::string& path) {
    std::vector<std::string> out;
    sqlite3* db = openReadOnly(path);
    sqlite3_stmt* st = nullptr;
    if (db && sqlite3_prepare_v2(db, "SELECT nation FROM nation_set", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement goes before its connection, because sqlite3_close refuses while one is still
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The live file is small, the backup large; the host may not write a file
// past the middle of the two, so the copy fails part of the way.
TEST(RestoreFaultTest, ACopyThatCannotFinishLeavesTheOldDatabaseOpen) {
    FaultHost host(std::string(CORVEX_BINARY_DIR) + "/corvexarc.db");
    ASSERT_TRUE(host.Start());
    ASSERT_EQ(host.Call("POST:/baseset/nation/addNation", R"({"nation":"留下"})").value("code", 0), 200);
    const std::string before = ContentDigest(host.dbPath());
    const auto small = fs::file_size(host.dbPath()), large = fs::file_size(host.backupDir() + "/fixture.db");
    // With the backup more than four times the live file, the limit lies above 2.5 times the live
    // size, leaving room for ordinary writes, and well below the backup. Files of 1 MB and 110 MB
    // would give 55.5 MB.
    ASSERT_LT(small * 4, large);
    ASSERT_TRUE(host.LimitFileSize((small + large) / 2));

    Json a = host.Call("PUT:/database/restore/databaseRestore", R"({"filename":"fixture.db"})");
    ASSERT_TRUE(a.is_object()) << "the host must survive the failed write";
    EXPECT_EQ(a["code"], 500);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(a.value("msg", "").rfind("复制数据库文件失败：", 0), 0u) << a.dump();
    std::printf("a restore past the size limit answered: %s\n", a.dump().c_str());
    EXPECT_EQ(host.Call("GET:/baseset/nation/list", R"({"pageNum":1,"pageSize":10})")["rows"][0]["nation"], "留下");
    // This write runs with the limit still set, so it shows that the old database was left open
    // for writing as well as reading.
    EXPECT_EQ(host.Call("POST:/baseset/nation/addNation", R"({"nation":"之后"})").value("code", 0), 200);
    EXPECT_EQ(IntegrityOf(host.dbPath()), "ok");
    EXPECT_LT(fs::file_size(host.dbPath()), large);

    // A limit of 0 lifts the restriction, which the full copy in the next restore depends on.
    ASSERT_TRUE(host.LimitFileSize(0));
    EXPECT_EQ(host.Call("PUT:/database/restore/databaseRestore", R"({"filename":"fixture.db"})").value("code", 0), 200);
    EXPECT_EQ(ContentDigest(host.dbPath()), ContentDigest(host.backupDir() + "/fixture.db"));
    // Without this the equal digests would prove little, since the live file might have matched
    // the backup from the start.
    EXPECT_NE(ContentDigest(host.dbPath()), before);
}

// The write took effect at some moment between sent and answered, so it can be placed before or
// after another event only when both times lie on the same side of it.
struct Write {
    std::string name;
    Clock::time_point sent, answered;
};

// Two writers and a reader keep going while a backup and then its restore run.
TEST(RestoreFaultTest, ClientsMeetNoDatabaseErrorAndKeepTheirLaterWrites) {
    FaultHost host;
    ASSERT_TRUE(host.Start());
    std::atomic<bool> stop{false};
    // Guards writes and failures, which the client threads and the main thread share until the
    // join.
    std::mutex m;
    std::vector<Write> writes;
    std::vector<std::string> failures;
    // Returns whether the answer was a 200 and notes anything else, a missing answer included. The
    // lock is released on return, so a writer can take the same mutex right afterwards.
    auto record = [&](const std::string& what, const Json& a) {
        if (a.is_object() && a.value("code", 0) == 200) return true;
        std::lock_guard lock(m);
        failures.push_back(what + ": " + a.dump());
        return false;
    };
    std::vector<std::thread> clients;
    for (int w = 0; w < 2; ++w)
        clients.emplace_back([&, w] {
            for (int i = 0; !stop; ++i) {
                // Writer and counter make each name unique, such as 写1-0, so finding a name in a
                // file means that very write.
                std::string name = "写" + std::to_string(w) + "-" + std::to_string(i);
                auto sent = Clock::now();
                Json a = host.Call("POST:/baseset/nation/addNation", Json{{"nation", name}}.dump());
                if (record(name, a)) {
                    std::lock_guard lock(m);
                    writes.push_back({name, sent, Clock::now()});
                }
            }
        });
    clients.emplace_back([&] {
        while (!stop) record("list", host.Call("GET:/baseset/nation/list", R"({"pageNum":1,"pageSize":20})"));
    });

    // Each phase lasts until a few writes have been answered in it (at least
    // 300 ms): on a busy machine one write can take longer than that.
    auto answeredSince = [&](Clock::time_point since) {
        std::lock_guard lock(m);
        return std::count_if(writes.begin(), writes.end(), [&](const Write& w) { return w.sent > since; });
    };
    // If the 30 seconds run out the phase simply ends, and the counts at the end of the test
    // report the empty group.
    auto phase = [&](Clock::time_point since) {
        std::this_thread::sleep_for(300ms);
        for (auto end = Clock::now() + 30s; answeredSince(since) < 3 && Clock::now() < end;)
            std::this_thread::sleep_for(50ms);
    };
    // The clock's zero point precedes every write, so the first phase counts them all.
    phase(Clock::time_point{});
    // The time is taken before the call and again after it, so the two enclose the whole backup;
    // the restore is timed the same way.
    const auto backupSent = Clock::now();
    Json backup = host.Call("POST:/database/backup/startBackup");
    const auto backupAnswered = Clock::now();
    record("backup", backup);
    phase(backupAnswered);
    const auto restoreSent = Clock::now();
    record("restore", host.Call("PUT:/database/restore/databaseRestore",
                                Json{{"filename", backup.value("fileName", "")}}.dump()));
    const auto restoreAnswered = Clock::now();
    phase(restoreAnswered);
    stop = true;
    // After the join no thread touches writes or failures, so they are read below without the
    // lock.
    for (auto& t : clients) t.join();

    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    const auto inBackup = nations(host.backupDir() + "/" + backup.value("fileName", ""));
    const auto live = nations(host.dbPath());
    auto has = [](const std::vector<std::string>& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    int before = 0, between = 0, after = 0;
    // Writes that overlap the backup or the restore fall into no group, since either outcome is
    // right for them. With a backup from 1000 to 1400 ms, a write sent at 1390 and answered at
    // 1410 is left unchecked.
    for (const Write& w : writes) {
        if (w.answered < backupSent) {
            ++before;
            EXPECT_TRUE(has(inBackup, w.name)) << w.name << " was answered before the backup began";
            EXPECT_TRUE(has(live, w.name)) << w.name << " is in the restored backup";
        } else if (w.sent > backupAnswered && w.answered < restoreSent) {
            ++between;
            EXPECT_FALSE(has(live, w.name)) << w.name << " came after the backup that was restored";
        } else if (w.sent > restoreAnswered) {
            ++after;
            EXPECT_TRUE(has(live, w.name)) << w.name << " came after the restore";
        }
    }
    std::printf("writes answered before the backup %d, between backup and restore %d, after the restore %d\n", before,
                between, after);
    // An empty group would let the loop pass without having checked anything.
    EXPECT_GT(before, 0);
    EXPECT_GT(between, 0);
    EXPECT_GT(after, 0);
    EXPECT_EQ(IntegrityOf(host.dbPath()), "ok");
    EXPECT_EQ(IntegrityOf(host.backupDir() + "/" + backup.value("fileName", "")), "ok");
}

}  // namespace
}  // namespace corvex::testing
