// The program's entry: one running window per machine, on the database file
// beside the executable.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "application.h"
#include "common/utils/import_work_file.h"
#include "config/config.h"
#include "framework/datetime/datetime.h"
#include "platform/desktop.h"
#include "platform/window.h"

namespace {

// Claims the machine-wide lock or ends the process: a second copy only says
// that the first one runs.
corvex::SingleInstanceLock checkSingleInstance() {
    auto lock = corvex::ClaimSingleInstance(corvex::kSingleInstanceName);
    if (!lock) {
        corvex::ShowErrorDialog("提示", "程序已经在运行中，请勿重复打开！");
        std::exit(0);
    }
    return std::move(lock.value());
}

}  // namespace

int main() {
    corvex::PinLocalZone();
    // A write past the file-size limit fails with an error the program
    // answers (a backup or restore that cannot finish), instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Held until the process ends.
    corvex::SingleInstanceLock instance = checkSingleInstance();
    // No other copy runs now: the work files of imports that a crash left
    // behind can go.
    auto workFolder = corvex::ProgramImportWorkFolder();
    corvex::Status workReady = workFolder ? corvex::UseImportWorkFolder(*workFolder) : workFolder.status();
    if (!workReady.ok()) std::fprintf(stderr, "import work folder: %s\n", workReady.message().c_str());

    corvex::InitConfig();

    auto exePath = corvex::ExecutablePath();
    if (!exePath) {
        corvex::ShowErrorDialog("错误", "无法获取程序路径");
        return 1;
    }
    std::filesystem::path appDir = std::filesystem::path(*exePath).parent_path();
    // A copy run from a temporary or per-user folder (a development run)
    // works on the build output below the working folder.
    if (exePath->find("Temp") != std::string::npos || exePath->find("AppData") != std::string::npos) {
        auto work = corvex::WorkingDir();
        if (!work) {
            corvex::ShowErrorDialog("错误", "无法获取工作目录");
            return 1;
        }
        appDir = std::filesystem::path(*work) / "build" / "bin";
    }

    // Only a file that is plainly not there stops the start; any other lookup
    // failure shows itself when the database is opened.
    std::error_code ec;
    const auto dbStatus = std::filesystem::status(appDir / corvex::AppConfig().Sqlite.Path, ec);
    if (dbStatus.type() == std::filesystem::file_type::not_found) {
        corvex::ShowErrorDialog("启动失败", "数据库文件不存在: corvexarc.db\n\n请确保数据库文件存在于程序目录中");
        return 1;
    }

    corvex::SetExeDir(appDir.string());
    // Stored files resolve against the application folder, wherever the
    // program was started from.
    if (::chdir(appDir.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s: %s\n", appDir.c_str(), std::strerror(errno));
    }

    corvex::App app(appDir.string());
    corvex::Status run = corvex::RunWindow({corvex::AppConfig().Velmor.Name, 1280, 800, &app});
    if (!run.ok()) corvex::ShowErrorDialog("错误", run.message());
    app.DrainPendingWrites();
    return 0;
}
