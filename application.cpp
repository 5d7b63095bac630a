#include "application.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "app/api/dispatcher.h"
#include "app/service/database/database_backup.h"
#include "app/service/database/restore_gate.h"
#include "app/service/database/restore_hook.h"
#include "app/service/system/log_writer.h"
#include "app/service/system/logininfor_service.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "platform/desktop.h"
#include "platform/memory.h"

namespace corvex {

std::atomic<bool> inMainPage{false};
std::atomic<bool> quitting{false};

App::App(std::string appDir) : appDir_(std::move(appDir)) {}

App::~App() = default;

void App::Startup(ShellRuntime* runtime) {
    runtime_ = runtime;
    InitDatabaseOrExit(DatabaseFilePath(appDir_));
    SetExeDir(appDir_);
    rebuildRouter();
    DatabaseBackupService(SharedDB(), appDir_).InitAutoBackup();
    SetRestoreHook([this] {
        rebuildRouter();
        SetExeDir(appDir_);
    });
}

void App::rebuildRouter() {
    auto api = NewAPI();
    {
        std::lock_guard lock(apiMutex_);
        api_ = std::move(api);
    }
    apiReady_.notify_all();
}

std::shared_ptr<API> App::currentApi() const {
    std::unique_lock lock(apiMutex_);
    // Calls that arrive before the router is built wait for it.
    apiReady_.wait(lock, [this] { return api_ != nullptr; });
    return api_;
}

bool App::Ready() const {
    std::lock_guard lock(apiMutex_);
    return api_ != nullptr;
}

std::string App::ApiCall(const std::string& route, const std::string& body) {
    if (route.empty()) return "";
    std::string answer = dispatchCall(route, body);
    // What the call built and dropped goes back to the system now, not when
    // its thread's pool happens to be reused.
    ReturnFreedMemory();
    return answer;
}

std::string App::dispatchCall(const std::string& route, const std::string& body) {
    auto [method, path] = SplitRouteText(route);
    // A restore runs alone; every other call waits for it here, and only then
    // takes the router (and through it the database handle).
    RestoreGate& gate = DatabaseGate();
    std::unique_lock<RestoreGate> alone(gate, std::defer_lock);
    std::shared_lock<RestoreGate> beside(gate, std::defer_lock);
    if (IsRestoreRoute(path)) alone.lock();
    else beside.lock();
    std::shared_ptr<API> api = currentApi();
    return EncodeAnswer(Dispatch(*api, method, path, body));
}

void App::QuitApp() {
    auto user = GetCurrentUser();
    if (user && user->UserId > 0) {
        // Written through the current handle, which a restore may have replaced.
        LogininforService(SharedDB()).CreateSysLogininfor({user->UserName, "0", "退出成功", Datetime::Now()});
        std::printf("退出日志已保存: %s\n", user->UserName.c_str());
    }
    quitting = true;
    if (ShellRuntime* rt = runtime_.load()) rt->Quit();
}

void App::SetInMainPage(bool flag) { inMainPage = flag; }

std::string App::OpenHelpPdf() {
    const std::string path = appDir_ + "/help.pdf";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return EncodeAnswer(errorMsg("帮助文件不存在: " + path));
    }
    Status started = OpenWithDefaultApp(path);
    if (!started.ok()) return EncodeAnswer(errorMsg("打开帮助文件失败: " + started.message()));
    return EncodeAnswer(successMsg("操作成功"));
}

bool App::BeforeClose() {
    if (quitting) return false;
    if (!inMainPage) return false;
    if (ShellRuntime* rt = runtime_.load()) rt->Emit("window:close-requested");
    return true;
}

void App::DrainPendingWrites() { WaitForPendingLogWrites(); }

}  // namespace corvex
