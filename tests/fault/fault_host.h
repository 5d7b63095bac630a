#pragma once
// The fault tests' test host: a copy of the large fixture database in a folder
// of its own, the test host started on it with the administrator logged in,
// bridge calls that may never be answered, a kill -9 at a chosen moment, and
// what a kill left behind.
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/app_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The folder the fixture test made: corvexarc.db and upFiles/backup/fixture.db.
inline std::string FaultFixtureDir() { return CORVEX_FAULT_FIXTURE; }

// What a file holds, row by row, for the tables a fault must not change
// unexpectedly (the settings row and the accounts are left out: a backup
// stamps the one, every login the other).
inline sqlite3* openReadOnly(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // the host may be writing a log row just then
    sqlite3_busy_timeout(db, 10000);
    return db;
}

inline std::string ContentDigest(const std::string& path) {
    sqlite3* db = openReadOnly(path);
    if (!db) return "cannot open";
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    std::string failure;
    for (const char* table : {"baseinfo", "contracts", "contract_renewals", "contract_terminations", "certificate",
                              "certificate_review", "leave_manage", "training", "position_details",
                              "party_fee_records", "occupation_injury", "info_transfer", "info_resign",
                              "nation_set", "department_set", "sys_role", "sys_menu"}) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(db);
            break;
        }
        int64_t rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const void* p = sqlite3_column_blob(st, c);
                mix(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
                mix("|", 1);
            }
        }
        sqlite3_finalize(st);
        mix(&rows, sizeof rows);
    }
    sqlite3_close(db);
    return failure.empty() ? std::to_string(h) : "unreadable: " + failure;
}

inline std::string IntegrityOf(const std::string& path) {
    sqlite3* db = openReadOnly(path);
    std::string out;
    if (db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            out = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    } else {
        out = "cannot open";
    }
    sqlite3_close(db);
    return out;
}

class FaultHost {
public:
    // On a copy of the fixture database, or of another file (the small shipped one).
    explicit FaultHost(const std::string& liveFrom = FaultFixtureDir() + "/corvexarc.db") {
        const std::string from = FaultFixtureDir();
        fs::copy_file(liveFrom, dbPath());
        fs::create_directories(backupDir());
        // Never written by the program: a link saves copying it for each case.
        std::error_code ec;
        fs::create_hard_link(from + "/upFiles/backup/fixture.db", backupDir() + "/fixture.db", ec);
        if (ec) fs::copy_file(from + "/upFiles/backup/fixture.db", backupDir() + "/fixture.db");
        WriteWeatherOff(dir_.path());
    }

    std::string dbPath() const { return dir_.file("corvexarc.db"); }
    std::string backupDir() const { return dir_.file("upFiles/backup"); }
    const TempFolder& dir() const { return dir_; }
    pid_t pid() const { return host_ ? host_->pid() : -1; }

    // Starts the test host on the folder and logs the administrator in.
    bool Start(std::vector<std::string> extra = {}) {
        // The host's work folder goes inside the case's folder, so that a host
        // killed before it could remove it leaves nothing in the system's.
        const std::string tmp = dir_.file("host-tmp");
        fs::create_directories(tmp);
        std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + tmp, std::string(CORVEX_BINARY_DIR) + "/testhost",
                                         "--app-dir", dir_.path(), "--port", "0"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        host_.emplace(argv);
        address_ = host_->FirstLine(std::chrono::seconds(60));
        if (address_.rfind("http://", 0) != 0) return false;
        address_.pop_back();  // the trailing "/"
        std::ifstream pw(std::string(CORVEX_BINARY_DIR) + "/initial-admin-password.txt");
        std::string password;
        std::getline(pw, password);
        return Call("POST:/login", Json{{"username", "admin"}, {"password", password}}.dump()).value("code", 0) == 200;
    }

    // The decoded answer, or null when none came (the host was killed).
    Json Call(const std::string& route, const std::string& body = "") const {
        httplib::Client client(address_);
        client.set_read_timeout(std::chrono::seconds(120));
        auto res = client.Post("/bridge/ApiCall", Json{route, body}.dump(), "application/json");
        if (!res) return nullptr;
        return Json::parse(res->body, nullptr, false);
    }
    std::future<Json> CallAsync(const std::string& route, const std::string& body = "") const {
        return std::async(std::launch::async, [=, this] { return Call(route, body); });
    }

    void Kill() {
        if (host_) host_->Kill();
        host_.reset();
    }
    void Stop() {
        if (host_) host_->Stop();
        host_.reset();
    }
    // Files above this size can no longer be written by the host; 0 lifts it.
    // Only the soft limit moves, so no privilege is needed to lift it again.
    bool LimitFileSize(uint64_t bytes) const {
        rlimit lim{};
        if (prlimit(pid(), RLIMIT_FSIZE, nullptr, &lim) != 0) return false;
        lim.rlim_cur = bytes ? bytes : lim.rlim_max;
        return prlimit(pid(), RLIMIT_FSIZE, &lim, nullptr) == 0;
    }

    // The names the backup list answers.
    std::vector<std::string> ListedBackups() const {
        std::vector<std::string> out;
        Json a = Call("GET:/database/backup/getBackFiles");
        if (a.is_object() && a["data"].is_array())
            for (const auto& e : a["data"]) out.push_back(e.value("filename", ""));
        return out;
    }

    // What lies around the database and in the backup folder, as a short text.
    std::string Leftovers() const {
        std::vector<std::string> seen;
        if (fs::exists(dbPath() + "-journal")) seen.push_back("hot -journal");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(backupDir() + "/.incomplete", ec))
            seen.push_back("temporary " + e.path().filename().string());
        for (const auto& e : fs::directory_iterator(backupDir(), ec))
            if (e.is_regular_file() && e.path().filename() != "fixture.db")
                seen.push_back("backup " + e.path().filename().string());
        std::string out;
        for (const auto& s : seen) out += (out.empty() ? "" : ", ") + s;
        return out.empty() ? "nothing" : out;
    }

private:
    TempFolder dir_;
    std::optional<ChildProcess> host_;
    std::string address_;
};

}  // namespace corvex::testing
