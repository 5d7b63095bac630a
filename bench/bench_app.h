#pragma once
// The program on a fresh database (or a copy of one) in a temporary folder, as the benchmarks
// drive it: the application object for ApiCall, a bare SQLite handle on the
// same file to fill it and to time the bare statements, and the administrator
// logged in.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/api/current_user.h"
#include "application.h"
#include "framework/datetime/datetime.h"

namespace bench {

class NullRuntime : public corvex::ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

struct BenchApp {
    std::string dir;
    std::unique_ptr<corvex::App> app;
    NullRuntime runtime;
    sqlite3* bare = nullptr;

    // On a copy of the database file seed, or on an empty file.
    explicit BenchApp(const std::string& seed = "") {
        corvex::PinLocalZone();  // as the program does at start
        char tmpl[] = "/tmp/corvex-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string db = dir + "/corvexarc.db";
        if (seed.empty()) std::fclose(std::fopen(db.c_str(), "w"));
        else std::filesystem::copy_file(seed, db);
        app = std::make_unique<corvex::App>(dir);
        app->Startup(&runtime);  // migrates the tables and their indexes
        sqlite3_open(db.c_str(), &bare);
        auto admin = std::make_shared<corvex::UserTokenResponse>();
        admin->UserId = 1;
        admin->UserName = "admin";
        corvex::SetCurrentUser(admin);
    }
    ~BenchApp() {
        sqlite3_close(bare);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace bench
