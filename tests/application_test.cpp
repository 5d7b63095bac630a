// The application object as a shell drives it: start-up, bridge calls, the
// close protocol and the restore hook.
#include "application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/model/system/sys_log.h"
#include "app/service/database/database_backup.h"
#include "app/service/database/restore_hook.h"
#include "app/service/system/log_writer.h"
#include "framework/dal/database.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// Takes the place of the window: it counts quit requests and keeps emitted events in order, so
// tests can see what the application asked of its shell.
class RecordingRuntime : public ShellRuntime {
public:
    void Quit() override { ++quits; }
    void Emit(const std::string& event) override { events.push_back(event); }
    std::atomic<int> quits{0};
    std::vector<std::string> events;
};

// This process's resident size in MB.
double residentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    ADD_FAILURE() << "no VmRSS line";
    return 0;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SQLite takes a file of zero length as an empty database.
        std::ofstream(dir.file("corvexarc.db")).close();
        inMainPage = false;
        quitting = false;
    }
    // The App of a test is a local and already destroyed here, so the restore hook must not
    // outlive it. Queued log writes are waited for before the shared database is let go, since
    // they still need it.
    void TearDown() override {
        StopAutoBackup();
        SetRestoreHook(nullptr);
        ClearCurrentUser();
        WaitForPendingLogWrites();
        SetSharedDB(nullptr);
        inMainPage = false;
        quitting = false;
    }
    // Log rows are written in the background; without the wait the count could miss a row that is
    // still queued.
    int64_t loginRows() {
        WaitForPendingLogWrites();
        return *SharedDB()->Count<SysLogininfor>("msg = ?", {"退出成功"});
    }
    testing::TempFolder dir;
    RecordingRuntime runtime;
};

TEST_F(AppTest, CallsBeforeStartupWaitForTheRouter) {
    App app(dir.path());
    // Declared after app, so if the test ends early the future is destroyed first and waits for
    // the call while app still exists.
    auto pending = std::async(std::launch::async, [&] { return app.ApiCall("GET:/nowhere", ""); });
    // A timeout here means that the call is blocked, not refused; Startup then releases it and it
    // gets the ordinary answer for an unknown path.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    app.Startup(&runtime);
    EXPECT_EQ(pending.get(), R"({"code":404,"msg":": /nowhere"})");
    EXPECT_EQ(app.ApiCall("", ""), "");
}

TEST_F(AppTest, CloseProtocol) {
    App app(dir.path());
    app.Startup(&runtime);
    EXPECT_FALSE(app.BeforeClose());  // the login page closes at once
    app.SetInMainPage(true);
    EXPECT_TRUE(app.BeforeClose());  // past it, only the page is asked
    EXPECT_EQ(runtime.events, (std::vector<std::string>{"window:close-requested"}));
    app.QuitApp();
    EXPECT_EQ(runtime.quits, 1);
    EXPECT_FALSE(app.BeforeClose());  // quitting lets every close pass
}

TEST_F(AppTest, QuitWritesTheExitRowOnlyForALoggedInUser) {
    App app(dir.path());
    app.Startup(&runtime);
    // Nobody is logged in yet, so this quit leaves no row and the single row found later must come
    // from the second one.
    app.QuitApp();
    EXPECT_EQ(loginRows(), 0);
    auto user = std::make_shared<UserTokenResponse>();
    user->UserId = 3;
    user->UserName = "zhang";
    SetCurrentUser(user);
    app.QuitApp();
    EXPECT_EQ(loginRows(), 1);
    auto row = SharedDB()->First<SysLogininfor>();
    EXPECT_EQ(row->UserName, "zhang");
    EXPECT_EQ(row->Status, "0");
}

TEST_F(AppTest, HelpFileMissingNamesTheFullPath) {
    App app(dir.path());
    app.Startup(&runtime);
    EXPECT_EQ(app.OpenHelpPdf(), R"({"code":500,"msg":"帮助文件不存在: )" + dir.file("help.pdf") + "\"}");
}

TEST_F(AppTest, RestoreHookRebuildsTheRouterOnTheReopenedDatabase) {
    App app(dir.path());
    app.Startup(&runtime);
    DB before = SharedDB();
    auto reopened = Database::Open(dir.file("corvexarc.db"));
    SetSharedDB(*reopened);
    // The swap alone leaves the router as it was built at start-up; the hook is what rebuilds it
    // for the new database.
    RunRestoreHook();
    EXPECT_NE(SharedDB(), before);
    EXPECT_EQ(app.ApiCall("GET:", ""), R"({"code":200,"msg":"成功"})");
}

// What a call built and dropped on its thread does not stay with that
// thread's allocator pool: 240 MB freed there between blocks still in use go
// back to the system with the next call, from any thread.
TEST_F(AppTest, ACallGivesFreedMemoryBackToTheSystem) {
    App app(dir.path());
    app.Startup(&runtime);
    std::vector<std::unique_ptr<char[]>> kept;
    std::thread([&] {
        // 65536 blocks of 4096 bytes make 256 MB. Keeping every sixteenth leaves 4096 blocks, or
        // 16 MB, in use and frees 240 MB in the gaps between them.
        constexpr size_t kBlocks = 64 * 1024, kBlock = 4096;
        std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
        for (auto& b : blocks) {
            b.reset(new char[kBlock]);
            // Writing to the memory makes its pages resident; untouched pages would not show in
            // the measurement.
            std::memset(b.get(), 1, kBlock);
        }
        for (size_t i = 0; i < kBlocks; i += 16) kept.push_back(std::move(blocks[i]));
    }).join();
    const double before = residentMb();
    EXPECT_EQ(app.ApiCall("GET:", ""), R"({"code":200,"msg":"成功"})");
    // The limit of 150 MB stays well under the 240 MB freed, which leaves room for what the call
    // itself allocates.
    EXPECT_LT(residentMb(), before - 150) << "the freed blocks stayed resident";
}

}  // namespace
}  // namespace corvex
