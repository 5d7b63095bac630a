// Fuzz target over the bridge: one input is a route text and a body given to
// the application's ApiCall, as the page would send them. The first byte
// chooses who is logged in (odd: the administrator, even: nobody); the rest
// is split at its first NUL into the route text and the body.
//
// The application starts once, on a temporary folder holding a copy of the
// shipped database, and everything it writes stays in that folder: the import
// work files (TMPDIR), backups and uploads. The backup ticker is stopped, and
// a stub xdg-open comes first on PATH, so that opening a file starts nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/service/database/database_backup.h"
#include "app/service/system/log_writer.h"
#include "application.h"
#include "config/config.h"
#include "framework/session/current_user.h"

namespace {

namespace fs = std::filesystem;

class NoRuntime : public corvex::ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

std::string g_dir;
NoRuntime g_runtime;
corvex::App* g_app = nullptr;
std::shared_ptr<const corvex::UserTokenResponse> g_admin;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bridge target: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/corvex-fuzz-bridge-XXXXXX";
    if (!::mkdtemp(tmpl)) fail("no app folder");
    g_dir = tmpl;
    std::error_code ec;
    fs::copy_file(CORVEX_SHIPPED_DB, g_dir + "/corvexarc.db", ec);
    if (ec) fail("cannot copy the shipped database: " + ec.message());
    fs::create_directories(g_dir + "/tmp");
    fs::create_directories(g_dir + "/bin");
    std::ofstream(g_dir + "/bin/xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(g_dir + "/bin/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (g_dir + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    ::setenv("TMPDIR", (g_dir + "/tmp").c_str(), 1);
    if (::chdir(g_dir.c_str()) != 0) fail("cannot enter the app folder");

    corvex::InitConfig();
    corvex::SetExeDir(g_dir);
    g_app = new corvex::App(g_dir);  // lives as long as the process
    g_app->Startup(&g_runtime);
    corvex::StopAutoBackup();
    auto admin = std::make_shared<corvex::UserTokenResponse>();
    admin->UserId = 1;
    admin->UserName = "admin";
    admin->Status = "0";
    g_admin = admin;
    std::atexit([] {
        corvex::WaitForPendingLogWrites();
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) corvex::SetCurrentUser(g_admin);
    else corvex::ClearCurrentUser();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string route = rest.substr(0, nul);
    const std::string body = nul == std::string::npos ? "" : rest.substr(nul + 1);
    const std::string answer = g_app->ApiCall(route, body);
    if (!route.empty() && (answer.empty() || answer.front() != '{')) fail("not a JSON answer: " + answer.substr(0, 200));
    // Log rows are written by tasks of their own; one input's rows are done before the next.
    corvex::WaitForPendingLogWrites();
    return 0;
}
