#pragma once
// The statistics, dashboard and reminder routes as the page reaches them:
// ApiCall on a copy of the shipped database, the administrator logged in,
// the program clock stopped at a chosen day, rows written as plain SQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "app/service/system/log_writer.h"
#include "application.h"
#include "common/utils/base64.h"
#include "framework/dal/database.h"
#include "framework/datetime/clock.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

class NullRuntime : public ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

class StatisticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string shipped = std::string(CORVEX_BINARY_DIR) + "/corvexarc.db";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " is missing: build the shipped_db target";
        std::filesystem::copy_file(shipped, dir.file("corvexarc.db"));
        setToday(2026, 5, 15);
        app = std::make_unique<App>(dir.path());
        app->Startup(&runtime);
        db = SharedDB();
        auto admin = std::make_shared<UserTokenResponse>();
        admin->UserId = 1;
        admin->UserName = "admin";
        admin->Status = "0";
        SetCurrentUser(admin);
    }
    void TearDown() override {
        StopAutoBackup();
        SetRestoreHook(nullptr);
        ClearCurrentUser();
        WaitForPendingLogWrites();
        app.reset();
        SetSharedDB(nullptr);
        ResetClock();
    }

    // Stops the program clock at that local day and time.
    static void setToday(int year, int month, int day, int hour = 10, int minute = 0) {
        SetClock(TimeValue::FromLocal(year, month, day, hour, minute));
    }

    // The answer text of one bridge call, and that text decoded.
    std::string callText(const std::string& route, const std::string& body = "") { return app->ApiCall(route, body); }
    Json call(const std::string& route, const std::string& body = "") {
        const std::string text = callText(route, body);
        Json parsed = Json::parse(text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << text;
        return parsed;
    }
    Json callJson(const std::string& route, const Json& body) { return call(route, body.dump()); }

    // One row of plain SQL, columns in the order given.
    void insert(const std::string& table, const std::vector<std::pair<std::string, SqlArg>>& cols) {
        std::string names, marks;
        SqlArgs args;
        for (const auto& [name, value] : cols) {
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            args.push_back(value);
        }
        auto r = db->Exec("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", args);
        ASSERT_TRUE(r.ok()) << table << ": " << r.message();
    }
    void exec(const std::string& sql, const SqlArgs& args = {}) {
        auto r = db->Exec(sql, args);
        ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
    }
    // A person in service unless the columns say otherwise.
    void person(const std::string& bid, const std::string& name,
                std::vector<std::pair<std::string, SqlArg>> more = {}) {
        std::vector<std::pair<std::string, SqlArg>> cols = {{"bid", bid}, {"name", name}, {"sflz", false}};
        for (auto& c : more) {
            auto same = std::find_if(cols.begin(), cols.end(), [&](const auto& x) { return x.first == c.first; });
            if (same != cols.end()) same->second = c.second;
            else cols.push_back(std::move(c));
        }
        insert("baseinfo", cols);
    }

    // The workbook bytes of an export answer, written to a file in the test's folder.
    std::string workbookFile(const Json& answer, const std::string& name = "export.xlsx") {
        auto bytes = DecodeBase64(answer.value("data", std::string()));
        EXPECT_TRUE(bytes.ok()) << answer.dump();
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << (bytes ? *bytes : std::string());
        return path;
    }

    TempFolder dir;
    NullRuntime runtime;
    std::unique_ptr<App> app;
    DB db;
};

}  // namespace corvex::testing
