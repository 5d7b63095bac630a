// The test host killed with kill -9 in the middle of a backup, a restore, a
// personnel import or a stream of single writes, at a fixed table of moments:
// whatever the moment, the restarted program opens a sound database holding
// either what it held or (a restore) the whole backup, an import whole or not
// at all, every write it answered, and lists only whole backups. Each case
// records what the kill left.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "common/utils/base64.h"
#include "tests/fault/fault_host.h"
#include "tests/support/text_workbook.h"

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

// One operation under way on the host: polled until the kill, then checked
// on the restarted program.
class Work {
public:
    virtual ~Work() = default;
    // Whether the operation's own request has been answered.
    virtual bool Answered() = 0;
    // After the kill: gathers what the requests answered.
    virtual void Finish() = 0;
    // On the restarted program; note names the case.
    virtual void Check(FaultHost& host, const std::string& note) = 0;
};

// One request; what the live file and every listed backup may hold after it.
class DigestRun : public Work {
public:
    DigestRun(FaultHost& h, std::set<std::string> live, std::set<std::string> backups, const std::string& route,
              const std::string& body)
        : live_(std::move(live)), backups_(std::move(backups)), answer_(h.CallAsync(route, body)) {}
    bool Answered() override { return answer_.wait_for(0ms) == std::future_status::ready; }
    void Finish() override { answer_.get(); }
    void Check(FaultHost& host, const std::string& note) override {
        const std::string live = ContentDigest(host.dbPath());
        EXPECT_TRUE(live_.count(live)) << "the live file is neither before nor backup: " << note;
        std::printf("%s: the program then opened %s\n", note.c_str(),
                    live == *backups_.begin() && live_.size() > 1 ? "the backup" : "the data as before");
        for (const auto& name : host.ListedBackups()) {
            if (name == "fixture.db") continue;
            EXPECT_TRUE(backups_.count(ContentDigest(host.backupDir() + "/" + name)))
                << "a listed backup is not whole: " << name << ": " << note;
        }
    }

private:
    std::set<std::string> live_, backups_;
    std::future<Json> answer_;
};

// A personnel workbook of some thousands of new people: after the kill it is
// there whole or not at all, and whole when it was answered 200.
class ImportRun : public Work {
public:
    static constexpr int kRows = 8000;

    explicit ImportRun(FaultHost& h) : answer_(h.CallAsync("POST:/rsda/baseinfo/importData", body())) {}
    bool Answered() override { return answer_.wait_for(0ms) == std::future_status::ready; }
    void Finish() override {
        const Json a = answer_.get();
        acknowledged_ = a.is_object() && a.value("code", 0) == 200;
    }
    void Check(FaultHost& host, const std::string& note) override {
        Json list = host.Call("GET:/rsda/baseinfo/list", Json{{"bid", "K"}, {"pageNum", 1}, {"pageSize", kRows * 2}}.dump());
        ASSERT_EQ(list.value("code", 0), 200) << note;
        const int64_t total = list.value("total", int64_t{-1});
        EXPECT_TRUE(total == 0 || total == kRows) << total << " of the import's rows: " << note;
        if (acknowledged_) {
            EXPECT_EQ(total, kRows) << "an answered import is gone: " << note;
        }
        std::set<std::string> seen;
        for (const auto& r : list["rows"]) {
            const std::string bid = r.value("bid", "");
            const int i = std::atoi(bid.c_str() + 1);
            EXPECT_EQ(r.value("name", ""), "导入" + std::to_string(i)) << bid << ": " << note;
            EXPECT_EQ(r.value("address", ""), "住址" + std::to_string(i)) << bid << ": " << note;
            seen.insert(bid);
        }
        EXPECT_EQ(static_cast<int64_t>(seen.size()), total) << note;
        std::printf("%s: the program then held %lld of the import's %d rows\n", note.c_str(),
                    static_cast<long long>(total), kRows);
    }

private:
    static const std::string& body() {
        static const std::string text = [] {
            TextSheet sheet = {{"编号", "姓名", "家庭住址"}};
            for (int i = 1; i <= kRows; ++i)
                sheet.push_back({"K" + std::to_string(100000 + i), "导入" + std::to_string(100000 + i),
                                 "住址" + std::to_string(100000 + i)});
            return Json{{"fileName", "人员.xlsx"}, {"fileData", EncodeBase64(TextWorkbook(sheet))}}.dump();
        }();
        return text;
    }
    std::future<Json> answer_;
    bool acknowledged_ = false;
};

// Single writes one after another on three modules until the kill: each one
// answered 200 is there afterwards, read back whole through its list route.
class WritesRun : public Work {
public:
    explicit WritesRun(FaultHost& h) {
        writer_ = std::thread([this, &h] {
            for (int i = 1;; ++i) {
                const std::string n = std::to_string(i);
                const Write w = i % 3 == 0   ? Write{"POST:/baseset/nation", {{"nation", "写入" + n}}, n}
                                : i % 3 == 1 ? Write{"POST:/rsda/baseinfo/addBaseInfo",
                                                     {{"bid", "W" + n}, {"name", "写入" + n}, {"address", "址" + n}}, n}
                                             : Write{"POST:/rsda/training/addTraining",
                                                     {{"trainingId", "W" + n}, {"trainingName", "课" + n}}, n};
                Json a = h.Call(w.route, w.body.dump());
                if (a.is_null()) return;  // killed
                std::lock_guard lock(mutex_);
                if (a.value("code", 0) == 200) acknowledged_.push_back(w);
                else refused_.push_back(a.dump());
            }
        });
    }
    ~WritesRun() override {
        if (writer_.joinable()) writer_.join();
    }
    bool Answered() override { return false; }
    void Finish() override { writer_.join(); }
    void Check(FaultHost& host, const std::string& note) override {
        EXPECT_EQ(refused_, std::vector<std::string>{}) << note;
        // What each list route shows of the stream: number → the fields that must read back.
        auto listed = [&](const std::string& route, Json filter, const char* key, std::vector<const char*> fields) {
            filter["pageNum"] = 1;
            filter["pageSize"] = 100000;
            std::map<std::string, std::vector<std::string>> out;
            const Json answer = host.Call(route, filter.dump());
            EXPECT_EQ(answer.value("code", 0), 200) << route << ": " << answer.dump().substr(0, 300);
            for (const auto& r : answer["rows"]) {
                std::vector<std::string> values;
                for (const char* f : fields) values.push_back(r.value(f, ""));
                out[r.value(key, "")] = values;
            }
            return out;
        };
        const auto nations = listed("GET:/baseset/nation/list", {{"nation", "写入"}}, "nation", {});
        const auto people = listed("GET:/rsda/baseinfo/list", {{"bid", "W"}}, "bid", {"name", "address"});
        const auto courses = listed("GET:/rsda/training/list", {{"trainingId", "W"}, {"seachModle", "1"}}, "trainingId", {"trainingName"});
        for (const Write& w : acknowledged_) {
            const std::string n = w.n;
            if (w.route == "POST:/baseset/nation")
                EXPECT_TRUE(nations.count("写入" + n)) << "nation 写入" << n << " is gone: " << note;
            else if (w.route == "POST:/rsda/baseinfo/addBaseInfo")
                EXPECT_EQ(people.count("W" + n) ? people.at("W" + n) : std::vector<std::string>{},
                          (std::vector<std::string>{"写入" + n, "址" + n}))
                    << "person W" << n << ": " << note;
            else
                EXPECT_EQ(courses.count("W" + n) ? courses.at("W" + n) : std::vector<std::string>{},
                          std::vector<std::string>{"课" + n})
                    << "course W" << n << ": " << note;
        }
        std::printf("%s: the program then held all %zu writes answered before the kill\n", note.c_str(),
                    acknowledged_.size());
    }

private:
    struct Write {
        std::string route;
        Json body;
        std::string n;
    };
    std::mutex mutex_;
    std::thread writer_;
    std::vector<Write> acknowledged_;
    std::vector<std::string> refused_;
};

// Sets the scene on the started host and starts the operation.
using Operation = std::function<std::unique_ptr<Work>(FaultHost&)>;

const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> ops = {
        {"backup",
         [](FaultHost& h) -> std::unique_ptr<Work> {
             std::string before = ContentDigest(h.dbPath());
             return std::make_unique<DigestRun>(h, std::set{before}, std::set{before}, "POST:/database/backup/startBackup", "");
         }},
        {"restore",
         [](FaultHost& h) -> std::unique_ptr<Work> {
             // the live file differs from the backup by one row
             EXPECT_EQ(h.Call("POST:/baseset/nation/addNation", R"({"nation":"恢复前"})").value("code", 0), 200);
             std::string backup = ContentDigest(h.backupDir() + "/fixture.db");
             return std::make_unique<DigestRun>(h, std::set{ContentDigest(h.dbPath()), backup}, std::set{backup},
                                                "PUT:/database/restore/databaseRestore", R"({"filename":"fixture.db"})");
         }},
        {"import", [](FaultHost& h) -> std::unique_ptr<Work> { return std::make_unique<ImportRun>(h); }},
        {"writes", [](FaultHost& h) -> std::unique_ptr<Work> { return std::make_unique<WritesRun>(h); }},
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
    {"import", Anchor::Request, 0},      {"import", Anchor::Request, 40},   {"import", Anchor::Request, 100},
    {"import", Anchor::Request, 200},    {"import", Anchor::Journal, 0},    {"import", Anchor::Journal, 5},
    {"import", Anchor::Journal, 20},     {"import", Anchor::Request, 1000},
    {"writes", Anchor::Request, 300},    {"writes", Anchor::Journal, 0},    {"writes", Anchor::Request, 1000},
    {"writes", Anchor::Request, 2000},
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
    FaultHost host;
    ASSERT_TRUE(host.Start());
    std::unique_ptr<Work> run = operations().at(c.operation)(host);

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
    // A stream of writes is never answered: its anchor is waited for a while only.
    while (!anchorSeen() && !(answered = run->Answered()) && std::chrono::steady_clock::now() - sent < 20s)
        std::this_thread::sleep_for(200us);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    answered = run->Answered();
    const auto killedAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    host.Kill();
    run->Finish();
    const std::string left = host.Leftovers();
    const std::string note = std::string(c.operation) + " killed " + std::to_string(c.delayMs) + " ms after the " +
                             anchorName(c.anchor) + " (" + std::to_string(killedAt.count()) + " ms in, " +
                             (answered ? "after" : "before") + " its answer): left " + left;
    std::printf("%s\n", note.c_str());
    RecordProperty("left", note);

    ASSERT_TRUE(host.Start()) << note;
    EXPECT_EQ(IntegrityOf(host.dbPath()), "ok") << note;
    run->Check(host, note);
    for (const auto& name : host.ListedBackups()) {
        if (name == "fixture.db") continue;  // the fixture's own, never written
        EXPECT_EQ(IntegrityOf(host.backupDir() + "/" + name), "ok") << name << ": " << note;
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
