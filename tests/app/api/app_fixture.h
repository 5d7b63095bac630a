#pragma once
// The routes as the page reaches them: ApiCall of the application object on a
// copy of the shipped database in a private application folder, the program
// clock stopped at a given local time, import work files in a folder of the
// test alone, and the administrator logged in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "app/service/system/log_writer.h"
#include "application.h"
#include "framework/datetime/clock.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

class NullRuntime : public ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

class AppFixture : public ::testing::Test {
protected:
    explicit AppFixture(TimeValue now) : now_(now) {}

    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        savedTmp_ = tmp ? tmp : "";
        std::filesystem::create_directories(workTmp());
        ::setenv("TMPDIR", workTmp().c_str(), 1);

        const std::string shipped = std::string(CORVEX_BINARY_DIR) + "/corvexarc.db";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " is missing: build the shipped_db target";
        std::filesystem::copy_file(shipped, dir.file("corvexarc.db"));
        SetClock(now_);
        app = std::make_unique<App>(dir.path());
        app->Startup(&runtime);
        db = SharedDB();
        actAs(1, "admin");
    }
    void TearDown() override {
        WaitForPendingLogWrites();
        StopAutoBackup();
        SetRestoreHook(nullptr);
        ClearCurrentUser();
        app.reset();
        SetSharedDB(nullptr);
        ResetClock();
        if (savedTmp_.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", savedTmp_.c_str(), 1);
    }

    // Where the imports' work files go while the test runs.
    std::string workTmp() const { return dir.file("tmp"); }
    bool workFilesLeft() const { return !std::filesystem::is_empty(workTmp()); }

    void actAs(int64_t id, const std::string& name) {
        auto u = std::make_shared<UserTokenResponse>();
        u->UserId = id;
        u->UserName = name;
        u->Status = "0";
        SetCurrentUser(u);
    }
    // A clerk whose one enabled role grants exactly these permission strings.
    void actAsClerkWith(const std::vector<std::string>& perms) {
        if (clerk == 0) {
            SysUser u;
            u.UserName = "clerk";
            u.NickName = "职员";
            u.Status = "0";
            ASSERT_TRUE(db->Insert(u).ok());
            clerk = u.UserId;
            SysRole r;
            r.RoleName = "职员";
            r.Status = "0";
            ASSERT_TRUE(db->Insert(r).ok());
            clerkRole = r.RoleId;
            SysUserRole link{clerk, clerkRole};
            ASSERT_TRUE(db->Insert(link).ok());
        }
        ASSERT_TRUE(db->Exec("DELETE FROM sys_role_menu WHERE role_id = ?", {clerkRole}).ok());
        for (const auto& p : perms) {
            int64_t menu = db->QueryInt("SELECT menu_id FROM sys_menu WHERE perms = ?", {p}).value_or(0);
            ASSERT_GT(menu, 0) << "the shipped menus carry " << p;
            ASSERT_TRUE(db->Exec("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?)", {clerkRole, menu}).ok());
        }
        actAs(clerk, "clerk");
    }

    // route: "METHOD:/path" as the page sends it. Log rows are written by
    // detached tasks; waiting after each call keeps them in call order.
    Json call(const std::string& route, const Json& body = nullptr) {
        return callText(route, body.is_null() ? "" : body.dump());
    }
    Json callText(const std::string& route, const std::string& body) {
        std::string answer = app->ApiCall(route, body);
        WaitForPendingLogWrites();
        return Json::parse(answer);
    }

    // A file below the application folder.
    void plant(const std::string& rel, const std::string& content = "x") {
        std::filesystem::create_directories(std::filesystem::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel), std::ios::binary) << content;
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(dir.file(rel)); }

    TempFolder dir;
    NullRuntime runtime;
    std::unique_ptr<App> app;
    DB db;
    int64_t clerk = 0, clerkRole = 0;

private:
    TimeValue now_;
    std::string savedTmp_;
};

}  // namespace corvex::testing
