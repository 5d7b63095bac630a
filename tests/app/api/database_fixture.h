#pragma once
// The database-maintenance routes as the page reaches them: through the
// application object's ApiCall, on the access-control fixture plus the three
// maintenance screens with their two buttons, and users who hold one each.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "application.h"
#include "framework/datetime/clock.h"
#include "tests/app/api/access_fixture.h"

namespace corvex::testing {

class DatabaseFixture : public AccessFixture {
public:
    // Users who hold one maintenance screen (or button) each, by their role.
    static constexpr int64_t kBackupUser = 5, kRestoreUser = 6, kClearUser = 7, kViewUser = 8, kAutosetUser = 9;

protected:
    void SetUp() override {
        AccessFixture::SetUp();
        addMenu(4, "数据维护", 0, 4, "M", "database", "");
        addMenu(400, "数据备份", 4, 1, "C", "databackup", "database/databackup/index");
        addMenu(401, "数据恢复", 4, 2, "C", "datarestore", "database/datarestore/index");
        addMenu(402, "数据清理", 4, 3, "C", "dataclear", "database/dataclear/index");
        addMenu(1010, "查看备份文件", 400, 1, "F", "", "", "database:databackup:view");
        addMenu(1011, "自动备份设置", 400, 2, "F", "", "", "database:databackup:autoset");
        const std::pair<const char*, std::vector<int64_t>> holders[] = {
            {"backup", {4, 400}}, {"restore", {4, 401}}, {"clear", {4, 402}}, {"viewer", {1010}}, {"autoset", {1011}}};
        int64_t user = kBackupUser;
        for (const auto& [name, menus] : holders) {
            addUser(name, "pw123456", "0");
            int64_t role = addRole(std::string(name) + "角色", "0", 10);
            link(user++, role);
            for (int64_t m : menus) grant(role, m);
        }
        // The application opens the file itself, as at start-up.
        db->Close();
        SetSharedDB(nullptr);
        app = std::make_unique<App>(dir.path());
        app->Startup(&runtime);
        db = SharedDB();
    }
    void TearDown() override {
        StopAutoBackup();
        // A stopped loop may still be inside a backup: the folder goes only once it has ended.
        EXPECT_TRUE(eventually([] { return RunningAutoBackupLoops() == 0; }, std::chrono::seconds(10)))
            << "an automatic backup outlived its test";
        SetAutoBackupPeriod(std::chrono::seconds(60));
        SetRestoreHook(nullptr);
        ResetClock();
        app.reset();
        AccessFixture::TearDown();
    }

    // The answer of one bridge call, decoded (compared whatever the key order).
    JsonMap bridge(const std::string& route, const std::string& body = "") {
        std::string text = app->ApiCall(route, body);
        WaitForPendingLogWrites();
        db = SharedDB();  // a restore reopens it
        return JsonMap::parse(text);
    }
    JsonMap bridge(const std::string& route, const char* body) { return bridge(route, std::string(body)); }
    JsonMap bridge(const std::string& route, const JsonMap& body) { return bridge(route, body.dump()); }

    std::string backupDir() const { return dir.file("upFiles/backup"); }
    std::vector<std::string> backupNames() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(backupDir(), ec))
            if (e.is_regular_file()) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void writeFile(const std::string& rel, const std::string& content = "x") {
        std::filesystem::create_directories(std::filesystem::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel), std::ios::binary) << content;
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(dir.file(rel)); }

    static void setClock(int y, int mo, int d, int h, int mi, int s) {
        SetClock(TimeValue::FromLocal(y, mo, d, h, mi, s));
    }
    // Waits until the condition holds, at most the given time; answers it.
    static bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    class NoWindow : public ShellRuntime {
    public:
        void Quit() override {}
        void Emit(const std::string&) override {}
    } runtime;
    std::unique_ptr<App> app;
};

}  // namespace corvex::testing
