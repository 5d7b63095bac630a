// The test host killed with kill -9 in the middle of a backup or a restore, at
// a fixed table of moments: whatever the moment, the restarted program opens a
// sound database holding either what it held or (a restore) the whole backup,
// and lists only whole backups. Each case records what the kill left.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "tests/fault/fault_host.h"

namespace corvex::testing {
namespace {

using namespace std::chrono_literals;

// Where a case's delay is counted from: the request, or the first sight of a
// file the operation makes while it works (so a slow machine still kills it
// in the middle).
enum class Anchor { Request, TemporaryFile, Journal, RenamedBackup };

struct KillCase {
    const char* operation;
    Anchor anchor;
    int delayMs;
};

// What the live file and every listed backup may hold after the kill.
struct Allowed {
    std::set<std::string> live;
    std::set<std::string> backups;
};

struct Operation {
    // Sets the scene on the started host; answers the allowed contents.
    std::function<Allowed(FaultHost&)> prepare;
    std::string route;
    std::string body;
};

const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> ops = {
        {"backup",
         {[](FaultHost& h) {
              std::string before = ContentDigest(h.dbPath());
              return Allowed{{before}, {before}};
          },
          "POST:/database/backup/startBackup", ""}},
        {"restore",
         {[](FaultHost& h) {
              // the live file differs from the backup by one row
              EXPECT_EQ(h.Call("POST:/baseset/nation/addNation", R"({"nation":"恢复前"})").value("code", 0), 200);
              std::string backup = ContentDigest(h.backupDir() + "/fixture.db");
              return Allowed{{ContentDigest(h.dbPath()), backup}, {backup}};
          },
          "PUT:/database/restore/databaseRestore", R"({"filename":"fixture.db"})"}},
    };
    return ops;
}

const KillCase kKillCases[] = {
    {"backup", Anchor::Request, 0},      {"backup", Anchor::Request, 100},  {"backup", Anchor::Journal, 20},
    {"backup", Anchor::Request, 400},    {"backup", Anchor::TemporaryFile, 0}, {"backup", Anchor::TemporaryFile, 60},
    {"backup", Anchor::TemporaryFile, 200}, {"backup", Anchor::RenamedBackup, 0}, {"backup", Anchor::Request, 1200},
    {"backup", Anchor::Request, 3000},
    {"restore", Anchor::Request, 0},     {"restore", Anchor::Request, 300}, {"restore", Anchor::Journal, 0},
    {"restore", Anchor::Journal, 40},    {"restore", Anchor::Journal, 120}, {"restore", Anchor::Journal, 300},
    {"restore", Anchor::Request, 1500},  {"restore", Anchor::Request, 3000},
};

std::string anchorName(Anchor a) {
    switch (a) {
        case Anchor::Request: return "request";
        case Anchor::TemporaryFile: return "temporary file";
        case Anchor::Journal: return "journal";
        case Anchor::RenamedBackup: return "renamed backup";
    }
    return "";
}

class KillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillTest, LeavesASoundDatabaseAndOnlyWholeBackups) {
    const KillCase c = GetParam();
    const Operation& op = operations().at(c.operation);
    FaultHost host;
    ASSERT_TRUE(host.Start());
    Allowed allowed = op.prepare(host);

    auto answer = host.CallAsync(op.route, op.body);
    auto sent = std::chrono::steady_clock::now();
    auto anchorSeen = [&] {
        std::error_code ec;
        switch (c.anchor) {
            case Anchor::Request: return true;
            case Anchor::TemporaryFile: return !fs::is_empty(host.backupDir() + "/.incomplete", ec) && !ec;
            case Anchor::Journal: return fs::exists(host.dbPath() + "-journal");
            case Anchor::RenamedBackup: return host.Leftovers().find("backup ") != std::string::npos;
        }
        return true;
    };
    bool answered = false;
    while (!anchorSeen() && !(answered = answer.wait_for(0ms) == std::future_status::ready)) std::this_thread::sleep_for(200us);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    answered = answer.wait_for(0ms) == std::future_status::ready;
    const auto killedAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    host.Kill();
    answer.get();
    const std::string left = host.Leftovers();
    const std::string note = std::string(c.operation) + " killed " + std::to_string(c.delayMs) + " ms after the " +
                             anchorName(c.anchor) + " (" + std::to_string(killedAt.count()) + " ms in, " +
                             (answered ? "after" : "before") + " its answer): left " + left;
    std::printf("%s\n", note.c_str());
    RecordProperty("left", note);

    ASSERT_TRUE(host.Start()) << note;
    EXPECT_EQ(IntegrityOf(host.dbPath()), "ok") << note;
    const std::string live = ContentDigest(host.dbPath());
    EXPECT_TRUE(allowed.live.count(live)) << "the live file is neither before nor backup: " << note;
    std::printf("%s: the program then opened %s\n", note.c_str(),
                live == *allowed.backups.begin() && std::string(c.operation) == "restore" ? "the backup" : "the data as before");
    for (const auto& name : host.ListedBackups()) {
        if (name == "fixture.db") continue;  // the fixture's own, never written
        EXPECT_EQ(IntegrityOf(host.backupDir() + "/" + name), "ok") << name << ": " << note;
        EXPECT_TRUE(allowed.backups.count(ContentDigest(host.backupDir() + "/" + name)))
            << "a listed backup is not whole: " << name << ": " << note;
    }
    // the program goes on: the next backup clears what a killed one left
    Json next = host.Call("POST:/database/backup/startBackup");
    ASSERT_EQ(next.value("code", 0), 200) << next.dump();
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(host.backupDir() + "/.incomplete", ec)) << note;
    EXPECT_EQ(ContentDigest(host.backupDir() + "/" + next.value("fileName", "")), ContentDigest(host.dbPath()));
}

std::string caseName(const ::testing::TestParamInfo<KillCase>& info) {
    const char* anchors[] = {"Request", "TemporaryFile", "Journal", "RenamedBackup"};
    const KillCase& c = info.param;
    return std::string(c.operation) + "_" + anchors[static_cast<int>(c.anchor)] + "_" + std::to_string(c.delayMs) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Table, KillTest, ::testing::ValuesIn(kKillCases), caseName);

}  // namespace
}  // namespace corvex::testing
