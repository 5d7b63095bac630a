// Many threads call the application at once for a fixed time, logged in as
// the administrator: reads, exports, adds, edits, deletes and imports on
// several modules, and manual backups. Afterwards every acknowledged write is
// there with its content, every other answer is a refusal the mix provokes on
// purpose, every logged write has its log row, and no call outlived the
// watchdog (which ends the process, a failure, when one does).
//   CORVEX_LOAD_SECONDS (default 8) and CORVEX_LOAD_THREADS (default 8) size the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "app/service/system/log_writer.h"
#include "application.h"
#include "common/utils/base64.h"
#include "framework/dal/database.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_workbook.h"

namespace corvex::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// readPerson draws ids from 1 to kPeople and expects row i to be named 员工i, so the fixture must
// insert exactly this many people.
constexpr int kPeople = 300, kImportRows = 10;
constexpr auto kWatchdog = std::chrono::seconds(60);

// Falls back when the variable is unset, not a number, zero or negative: "abc" and "-3" both give
// the fallback, while "12" gives 12.
int envOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Stands in for the window, which Startup needs, and drops whatever the application sends to it.
class NoRuntime : public ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

// What the acknowledged writes must have left, gathered by all threads.
struct Ledger {
    // Guards every field below while the workers run. The test reads them without it once all
    // workers are joined.
    std::mutex mutex;
    // Renamed and deleted names stay here as false, so that the final check also proves they are
    // gone.
    std::map<std::string, bool> nations;              // name → present
    std::map<std::string, std::string> people;        // bid → address ("" deleted)
    std::set<std::string> trainings;                  // training numbers
    std::set<std::string> backups;                    // file names
    // A multiset, because each import logs the same title and the number of rows has to match too.
    std::multiset<std::string> logTitles;             // of the writes answered 200
    std::map<std::string, int> answers;               // route → calls, for the note
    std::vector<std::string> surprises;               // answers no case allows
    int64_t calls = 0;
    Clock::duration slowest{};
    std::string slowestRoute;
};

// One thread's slot for the watchdog: when its running call began (0 idle).
struct Slot {
    // Atomic, so the watchdog can poll it without the mutex, which guards only the route.
    std::atomic<int64_t> startedNs{0};
    std::mutex mutex;
    std::string route;
};

// Prepares the database file on a connection of its own, then starts one App on it that all worker
// threads share. TearDown takes things apart in the reverse direction.
class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(std::string(CORVEX_BINARY_DIR) + "/corvexarc.db", dir.file("corvexarc.db"));
        fs::create_directories(dir.file("tmp"));
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
        // The fixture rows go in before the application opens the file, and this connection is
        // closed again before Startup.
        DB db = *Database::Open(dir.file("corvexarc.db"));
        // Counts from 1 to kPeople inside SQL, so one statement inserts all rows. For i = 1 the
        // format P%04d gives P0001, the number that duplicate() tries to add again.
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kPeople) + ") ";
        for (const std::string& sql : {
                 n + "INSERT INTO baseinfo (bid, name, sex, department, address, sflz) SELECT printf('P%04d', i),"
                     " '员工' || i, '男', '办公室', '地址' || i, 0 FROM n",
                 n + "INSERT INTO training (training_id, training_name) SELECT printf('T%04d', i), '培训' || i FROM n"
                     " WHERE i <= 30",
                 std::string("INSERT INTO nation_set (nation) VALUES ('负载甲'), ('负载乙')"),
             })
            ASSERT_TRUE(db->Exec(sql).ok()) << sql;
        db->Close();
        app = std::make_unique<App>(dir.path());
        app->Startup(&runtime);
        // Comes after Startup so that timed backups do not join the ones the workers ask for.
        StopAutoBackup();
        auto admin = std::make_shared<UserTokenResponse>();
        admin->UserId = 1;
        admin->UserName = "admin";
        admin->Status = "0";
        // Set once on the main thread; the workers set no user themselves and rely on this login.
        SetCurrentUser(admin);
        // The highest log id before the run; the final check reads only rows above it. On an empty
        // table max gives NULL, which coalesce turns into 0.
        baselineLog = *SharedDB()->QueryInt("SELECT coalesce(max(oper_id), 0) FROM sys_oper_log");
    }
    void TearDown() override {
        // Log rows are written by tasks of their own, so they must finish before the application
        // and the shared database are released below.
        WaitForPendingLogWrites();
        ClearCurrentUser();
        SetRestoreHook(nullptr);
        app.reset();
        SetSharedDB(nullptr);
        ::unsetenv("TMPDIR");
    }

    // Members are destroyed in reverse order, so the application goes before the runtime it was
    // given a pointer to, and the folder goes last.
    TempFolder dir;
    NoRuntime runtime;
    std::unique_ptr<App> app;
    int64_t baselineLog = 0;
};

// One thread's loop: each step is one of a table of actions, chosen at random.
class Worker {
public:
    // Seeding with the id gives each thread its own sequence of actions, the same from run to run;
    // only the interleaving differs.
    Worker(int id, App& app, Ledger& ledger, Slot& slot) : id_(id), app_(app), ledger_(ledger), slot_(slot), rng_(id) {}

    void Run(Clock::time_point until) {
        using Action = void (Worker::*)();
        // Reads outnumber writes, as on a clerk's day.
        static const std::vector<std::pair<Action, int>> actions = {
            {&Worker::listPeople, 4},   {&Worker::readPerson, 4}, {&Worker::listNations, 3},
            {&Worker::listTraining, 2}, {&Worker::listLog, 1},    {&Worker::exportPeople, 1},
            {&Worker::exportNations, 1}, {&Worker::addNation, 3}, {&Worker::editNation, 2},
            {&Worker::deleteNation, 1}, {&Worker::addPerson, 3},  {&Worker::editPerson, 2},
            {&Worker::deletePerson, 1}, {&Worker::importPeople, 1}, {&Worker::addTraining, 2},
            {&Worker::duplicate, 1},    {&Worker::backup, 1},
        };
        // The weights add up to 33, so listPeople with 4 is picked in about 12 of 100 steps. The
        // deadline is checked between actions only, and an action already begun runs to its end.
        std::vector<int> weights;
        for (const auto& a : actions) weights.push_back(a.second);
        std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
        while (Clock::now() < until) (this->*actions[pick(rng_)].first)();
    }

private:
    // One bridge call, timed and watched; the answer decoded.
    Json call(const char* method, const std::string& path, const Json& body = Json::object()) {
        const std::string text = std::string(method) + path;
        // Named without its trailing id, so that the note counts routes.
        const std::string route = text.substr(0, text.find_last_not_of("0123456789") + 1);
        const auto start = Clock::now();
        {
            // The route is stored before the start time, so whenever the watchdog sees a nonzero
            // start, the route it prints belongs to a call already under way.
            std::lock_guard lock(slot_.mutex);
            slot_.route = text;
        }
        slot_.startedNs = start.time_since_epoch().count();
        const std::string answer = app_.ApiCall(text, body.dump());
        // Cleared before waiting for the ledger, so that contention between the threads is not
        // taken for a hanging call.
        slot_.startedNs = 0;
        const auto took = Clock::now() - start;
        std::lock_guard lock(ledger_.mutex);
        ++ledger_.calls;
        ++ledger_.answers[route];
        if (took > ledger_.slowest) {
            ledger_.slowest = took;
            ledger_.slowestRoute = route;
        }
        // With exceptions off, text that is not JSON becomes a discarded value. That is no object,
        // so ok() records it as a surprise instead of the thread dying.
        return Json::parse(answer, nullptr, false);
    }
    // Accepts only an object with code 200; a missing code counts as 0. Anything else is recorded
    // here, so callers just return.
    bool ok(const Json& a, const char* route) {
        if (a.is_object() && a.value("code", 0) == 200) return true;
        surprise(route, a);
        return false;
    }
    void surprise(const char* route, const Json& a) {
        std::lock_guard lock(ledger_.mutex);
        // Cut to 300 bytes, since an export answer can carry a whole workbook.
        ledger_.surprises.push_back(std::string(route) + " → " + a.dump().substr(0, 300));
    }
    // To be called only after an answer of 200, as the final check expects one log row for each
    // title entered here.
    void logged(const std::string& title) {
        std::lock_guard lock(ledger_.mutex);
        ledger_.logTitles.insert(title);
    }
    // Thread id and counter make the name unique across the run: thread 3 with its counter at 5
    // gets 族3-5. One counter serves all prefixes.
    std::string next(const char* prefix) { return prefix + std::to_string(id_) + "-" + std::to_string(++seq_); }
    template <typename T>
    T* anyOf(std::vector<T>& xs) {
        // The pointer leads into the vector itself, which lets editNation rename in place; it
        // holds only until the vector grows. An empty list gives null, and the caller skips its
        // step.
        return xs.empty() ? nullptr : &xs[std::uniform_int_distribution<size_t>(0, xs.size() - 1)(rng_)];
    }
    Json page(int size) { return {{"pageNum", 1}, {"pageSize", size}}; }

    // ---- reads ----
    void listPeople() { ok(call("GET:", "/rsda/baseinfo/list", page(20)), "GET:/rsda/baseinfo/list"); }
    void readPerson() {
        // These fixture people are never edited or deleted, since those actions draw from the
        // thread's own people_. The name can therefore be checked at any moment.
        const int id = std::uniform_int_distribution<int>(1, kPeople)(rng_);
        Json a = call("GET:", "/rsda/baseinfo/" + std::to_string(id));
        if (ok(a, "GET:/rsda/baseinfo/{id}") && a["data"].value("name", "") != "员工" + std::to_string(id))
            surprise("GET:/rsda/baseinfo/{id}", a);
    }
    void listNations() { ok(call("GET:", "/baseset/nation/list", page(50)), "GET:/baseset/nation/list"); }
    void listTraining() { ok(call("GET:", "/rsda/training/list", page(20)), "GET:/rsda/training/list"); }
    void listLog() { ok(call("GET:", "/system/operlog/list", page(10)), "GET:/system/operlog/list"); }
    void exportPeople() {
        Json a = call("GET:", "/rsda/baseinfo/export", {{"selections", "all"}});
        if (ok(a, "GET:/rsda/baseinfo/export") && a.value("data", "").empty()) surprise("export", a);
    }
    void exportNations() { ok(call("POST:", "/baseset/nation/export", {{"selections", "all"}}), "POST:/baseset/nation/export"); }

    // ---- writes ----
    int64_t nationId(const std::string& name) {
        // Only an exact match counts among the rows returned, so a longer name that contains this
        // one is passed over. Without a match the id is 0.
        Json a = call("GET:", "/baseset/nation/list", {{"nation", name}, {"pageNum", 1}, {"pageSize", 5}});
        for (const auto& r : a["rows"])
            if (r.value("nation", "") == name) return r.value("id", int64_t{0});
        return 0;
    }
    void addNation() {
        const std::string name = next("族");
        if (!ok(call("POST:", "/baseset/nation", {{"nation", name}}), "POST:/baseset/nation")) return;
        logged("新增民族类型[" + name + "]");
        // Only this thread edits or deletes the name afterwards, so the ledger's last entry for it
        // comes from one thread and cannot be overtaken by another.
        nations_.push_back(name);
        std::lock_guard lock(ledger_.mutex);
        ledger_.nations[name] = true;
    }
    void editNation() {
        std::string* name = anyOf(nations_);
        if (!name) return;
        const int64_t id = nationId(*name);
        const std::string renamed = next("改");
        if (!ok(call("PUT:", "/baseset/nation", {{"id", id}, {"nation", renamed}}), "PUT:/baseset/nation")) return;
        // Needs the old name, as does the ledger entry below, so the list is updated last.
        logged("修改民族类型[" + *name + "]为[" + renamed + "]");
        std::lock_guard lock(ledger_.mutex);
        ledger_.nations[*name] = false;
        ledger_.nations[renamed] = true;
        *name = renamed;
    }
    void deleteNation() {
        if (nations_.empty()) return;
        // The name leaves the list only after an answer of 200. A refused delete leaves list and
        // ledger agreeing that it is still there.
        const std::string name = nations_.back();
        if (!ok(call("DELETE:", "/baseset/nation/" + std::to_string(nationId(name))), "DELETE:/baseset/nation/{id}")) return;
        logged("删除民族类型[" + name + "]");
        nations_.pop_back();
        std::lock_guard lock(ledger_.mutex);
        ledger_.nations[name] = false;
    }
    void addPerson() {
        const std::string bid = next("A"), name = "新人" + bid;
        Json body = {{"bid", bid}, {"name", name}, {"department", "办公室"}, {"address", "初" + bid}};
        if (!ok(call("POST:", "/rsda/baseinfo/addBaseInfo", body), "POST:/rsda/baseinfo/addBaseInfo")) return;
        logged("新增档案资料[" + bid + "_" + name + "]");
        people_.push_back(bid);
        std::lock_guard lock(ledger_.mutex);
        ledger_.people[bid] = "初" + bid;
    }
    Json personByBid(const std::string& bid) {
        // Returned by value, because the answer it is taken from is a temporary that ends with
        // this statement.
        return call("GET:", "/rsda/baseinfo/getPeapleByBid", {{"bid", bid}})["data"];
    }
    void editPerson() {
        std::string* bid = anyOf(people_);
        if (!bid) return;
        // The full record is fetched and sent back with just the address changed, so the other
        // fields return as they were read.
        Json rec = personByBid(*bid);
        const std::string address = next("址");
        rec["address"] = address;
        if (!ok(call("PUT:", "/rsda/baseinfo/updateBaseInfo", rec), "PUT:/rsda/baseinfo/updateBaseInfo")) return;
        logged("修改档案资料[" + *bid + "_" + rec.value("name", "") + "]");
        std::lock_guard lock(ledger_.mutex);
        ledger_.people[*bid] = address;
    }
    void deletePerson() {
        if (people_.empty()) return;
        const std::string bid = people_.back();
        // Read before the delete, which removes the id and name needed for the call and the log
        // title.
        Json rec = personByBid(bid);
        const std::string id = std::to_string(rec.value("id", int64_t{0}));
        if (!ok(call("DELETE:", "/rsda/baseinfo/" + id), "DELETE:/rsda/baseinfo/{id}")) return;
        logged("删除档案资料[" + bid + "_" + rec.value("name", "") + "]");
        people_.pop_back();
        std::lock_guard lock(ledger_.mutex);
        // An empty address stands for a deleted person, so no action may store an empty one for a
        // person who remains.
        ledger_.people[bid] = "";
    }
    void importPeople() {
        // The first row holds the headings. Batch I3-7 yields the numbers I3-7-0 to I3-7-9, and
        // the loop over the sheet below starts at 1 to skip the headings.
        TextSheet sheet = {{"编号", "姓名", "家庭住址"}};
        const std::string batch = next("I");
        for (int r = 0; r < kImportRows; ++r)
            sheet.push_back({batch + "-" + std::to_string(r), "导入" + std::to_string(r), "导" + batch});
        Json body = {{"fileName", "人员.xlsx"}, {"fileData", EncodeBase64(TextWorkbook(sheet))}};
        if (!ok(call("POST:", "/rsda/baseinfo/importData", body), "POST:/rsda/baseinfo/importData")) return;
        logged("批量导入档案记录，共 " + std::to_string(kImportRows) + " 条");
        std::lock_guard lock(ledger_.mutex);
        // Imported people are not added to people_, so nothing edits or deletes them and this
        // address must still stand at the end.
        for (size_t r = 1; r < sheet.size(); ++r) ledger_.people[sheet[r][0]] = "导" + batch;
    }
    void addTraining() {
        const std::string tid = next("TR"), name = "课程" + tid;
        if (!ok(call("POST:", "/rsda/training/addTraining", {{"trainingId", tid}, {"trainingName", name}}),
                "POST:/rsda/training/addTraining"))
            return;
        logged("新增培训记录[" + name + "]");
        std::lock_guard lock(ledger_.mutex);
        // No action changes or removes a training, so a plain set of numbers is enough.
        ledger_.trainings.insert(tid);
    }
    // The refusals the mix provokes: names and numbers the fixture holds.
    void duplicate() {
        struct Refusal {
            const char* route;
            std::string path;
            Json body;
            std::string msg;
        };
        const Refusal refusals[] = {
            {"POST:", "/baseset/nation", {{"nation", "负载甲"}}, "新增民族类型负载甲失败，该类型已经存在！"},
            {"POST:", "/rsda/baseinfo/addBaseInfo", {{"bid", "P0001"}, {"name", "重复"}},
             "新增档案失败！该编号：P0001已经存在！"},
            {"POST:", "/rsda/training/addTraining", {{"trainingId", "T0001"}, {"trainingName", "重复"}},
             "培训编号：T0001已经存在！"},
        };
        // The upper bound is the last index of refusals and must grow with the table.
        const Refusal& r = refusals[std::uniform_int_distribution<size_t>(0, 2)(rng_)];
        Json a = call(r.route, r.path, r.body);
        // Code and message must both match exactly: a success would mean a duplicate got in, and
        // another message would mean the call failed for a different reason.
        if (!a.is_object() || a.value("code", 0) != 500 || a.value("msg", "") != r.msg) surprise(r.route, a);
    }
    void backup() {
        Json a = call("POST:", "/database/backup/startBackup");
        if (!ok(a, "POST:/database/backup/startBackup")) return;
        std::lock_guard lock(ledger_.mutex);
        // Only the file name is kept; the test opens each copy after the run.
        ledger_.backups.insert(a.value("fileName", ""));
    }

    int id_;
    App& app_;
    Ledger& ledger_;
    Slot& slot_;
    std::mt19937 rng_;
    int seq_ = 0;
    std::vector<std::string> nations_, people_;  // this thread's own entries
};

// Starts the watchdog, lets the workers run until the deadline, joins them, waits for the log rows
// and only then compares the database with the ledger. Checking earlier would count writes still
// on their way.
TEST_F(LoadTest, OverlappingCallsLoseNoWriteAndNeverStall) {
    const int threads = envOr("CORVEX_LOAD_THREADS", 8);
    const auto duration = std::chrono::seconds(envOr("CORVEX_LOAD_SECONDS", 8));
    Ledger ledger;
    // Sized once and never grown: a Slot holds a mutex and cannot be moved, and the workers and
    // the watchdog keep references into this vector.
    std::vector<Slot> slots(threads);
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t now = Clock::now().time_since_epoch().count();
            for (auto& s : slots) {
                const int64_t started = s.startedNs;
                // A start of 0 means idle. A call that hangs cannot be cancelled, and joining its
                // thread would wait forever, so the process is ended after naming the route.
                if (started && std::chrono::nanoseconds(now - started) > kWatchdog) {
                    std::lock_guard lock(s.mutex);
                    std::fprintf(stderr, "watchdog: %s has not answered for %lld s\n", s.route.c_str(),
                                 static_cast<long long>(kWatchdog.count()));
                    std::abort();
                }
            }
        }
    });
    // One deadline, fixed before the first thread starts, so all workers stop at about the same
    // time.
    const auto until = Clock::now() + duration;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] { Worker(i, *app, ledger, slots[i]).Run(until); });
    for (auto& w : workers) w.join();
    // Set only after the last worker has joined, so calls that run past the deadline are still
    // watched.
    done = true;
    watchdog.join();
    WaitForPendingLogWrites(std::chrono::seconds(30));

    const double slowestMs = std::chrono::duration<double, std::milli>(ledger.slowest).count();
    std::printf("load: %zu nations, %zu people, %zu trainings and %zu backups written\n", ledger.nations.size(),
                ledger.people.size(), ledger.trainings.size(), ledger.backups.size());
    std::printf("load: %d threads, %lld s, %lld calls, slowest %.0f ms (%s)\n", threads,
                static_cast<long long>(duration.count()), static_cast<long long>(ledger.calls), slowestMs,
                ledger.slowestRoute.c_str());
    for (const auto& [route, n] : ledger.answers) std::printf("  %6d %s\n", n, route.c_str());
    RecordProperty("calls", std::to_string(ledger.calls));
    RecordProperty("slowest_ms", std::to_string(static_cast<int64_t>(slowestMs)));

    // ADD_FAILURE does not end the test, so every surprise is listed and the checks below still
    // run.
    for (const auto& s : ledger.surprises) ADD_FAILURE() << "unexpected answer: " << s;
    DB db = SharedDB();
    // Demanding exactly one row, or none, catches a write stored twice as well as one lost or a
    // delete that did not hold.
    for (const auto& [name, present] : ledger.nations)
        EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM nation_set WHERE nation = ?", {name}), present ? 1 : 0) << name;
    for (const auto& [bid, address] : ledger.people) {
        auto rows = db->QueryRows("SELECT address FROM baseinfo WHERE bid = ?", {bid});
        ASSERT_TRUE(rows.ok());
        if (address.empty()) EXPECT_TRUE(rows->values.empty()) << bid << " was deleted";
        else EXPECT_EQ(rows->values, (std::vector<std::vector<SqlValue>>{{address}})) << bid;
    }
    for (const auto& tid : ledger.trainings)
        EXPECT_EQ(*db->QueryInt("SELECT count(*) FROM training WHERE training_id = ?", {tid}), 1) << tid;
    // A backup taken while others were writing must open as a database of its own, and
    // integrity_check must return the single row ok.
    for (const auto& name : ledger.backups) {
        auto copy = Database::Open(dir.file("upFiles/backup/" + name));
        ASSERT_TRUE(copy.ok()) << name << ": " << copy.message();
        auto check = (*copy)->QueryRows("PRAGMA integrity_check");
        EXPECT_TRUE(check.ok() && check->values == (std::vector<std::vector<SqlValue>>{{std::string("ok")}})) << name;
        (*copy)->Close();
    }

    std::multiset<std::string> titles;
    auto rows = db->QueryRows("SELECT title FROM sys_oper_log WHERE oper_id > ? AND status = '0'", {baselineLog});
    ASSERT_TRUE(rows.ok());
    for (const auto& r : rows->values) titles.insert(std::get<std::string>(r[0]));
    // Compares counts, so three imports with the same title need exactly three rows; a missing row
    // and an extra one both fail.
    for (const auto& t : ledger.logTitles)
        EXPECT_EQ(titles.count(t), ledger.logTitles.count(t)) << "no log row for " << t;
    // Without this, a run in which no write succeeded would pass the loops above with nothing to
    // compare.
    EXPECT_GT(ledger.logTitles.size(), 0u);
    // TMPDIR pointed at this folder, so work files left by imports would show up here.
    EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << "an import left a work file";
}

}  // namespace
}  // namespace corvex::testing
