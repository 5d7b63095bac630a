// The headless twin of the window: the same application object behind a
// loopback HTTP bridge, for browser tests and for checking routes from outside.
//   testhost --app-dir DIR --port PORT [--now "YYYY-MM-DD hh:mm:ss"] [--tick-ms N]
// --now starts the program's clock at that local time and lets it run;
// --tick-ms sets the period of the automatic-backup task (60000 by default).
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/service/database/database_backup.h"
#include "application.h"
#include "common/utils/import_work_file.h"
#include "config/config.h"
#include "framework/datetime/clock.h"
#include "framework/datetime/datetime.h"
#include "platform/assets/page_assets.h"

namespace {

class HeadlessRuntime : public corvex::ShellRuntime {
public:
    void Quit() override { std::fprintf(stderr, "testhost: quit requested\n"); }
    void Emit(const std::string& event) override { std::fprintf(stderr, "testhost: event %s\n", event.c_str()); }
};

// Defines the page's bridge object over this host's /bridge routes.
const char* kBridgeScript = R"JS((function () {
  const post = (name, args) => fetch('/bridge/' + name, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args || [])
  }).then((r) => r.text());
  const handlers = {};
  window.corvexBridge = {
    ApiCall: (route, body) => post('ApiCall', [route, body]),
    QuitApp: () => post('QuitApp').then(() => undefined),
    SetInMainPage: (flag) => post('SetInMainPage', [!!flag]).then(() => undefined),
    OpenHelpPdf: () => post('OpenHelpPdf'),
    on: (name, cb, count) => { (handlers[name] = handlers[name] || []).push({ cb, left: count }); },
    off: (name) => { delete handlers[name]; },
  };
  window.__corvexEmit = (name, payload) => {
    const list = handlers[name] || [];
    handlers[name] = list.filter((h) => { h.cb(payload); if (h.left > 0) h.left -= 1; return h.left !== 0; });
  };
})();
)JS";

// Sent as is: the library would otherwise compress every answer at brotli's
// slowest setting, seconds for the page's largest script or a large export.
// The bytes are read where they lie; owner, if any, keeps them alive.
void sendBytes(httplib::Response& res, std::string_view data, const std::string& mime,
               std::shared_ptr<const std::string> owner = nullptr) {
    if (data.empty()) {  // an empty provider would never finish
        res.set_content("", mime);
        return;
    }
    res.set_content_provider(data.size(), mime, [data, owner](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(data.data() + offset, length);
        return true;
    });
}

void sendAsIs(httplib::Response& res, std::string text, const std::string& mime) {
    auto owner = std::make_shared<const std::string>(std::move(text));
    sendBytes(res, *owner, mime, owner);
}

int usage() {
    std::fprintf(stderr, "usage: testhost --app-dir DIR --port PORT [--now \"YYYY-MM-DD hh:mm:ss\"] [--tick-ms N]\n");
    return 2;
}

std::string bodyArgs(const std::string& body, nlohmann::json& args) {
    args = nlohmann::json::parse(body.empty() ? "[]" : body, nullptr, false);
    if (args.is_discarded() || !args.is_array()) return "body must be a JSON array";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    corvex::PinLocalZone();
    // SIGTERM and SIGINT are taken by one waiting thread, not by a handler:
    // stopping the server is not safe inside a handler, and a signal that
    // comes before the server listens must still end it. Blocked here, before
    // any thread exists, so every later thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write past the file-size limit fails with an error the program
    // answers, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);

    std::string appDir;
    int port = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--app-dir") == 0) {
            appDir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--now") == 0) {
            auto start = corvex::parseTimeLayout(argv[i + 1], "YYYY-MM-DD hh:mm:ss");
            if (!start) return usage();
            corvex::SetClock(*start, true);
        } else if (std::strcmp(argv[i], "--tick-ms") == 0) {
            int ms = std::atoi(argv[i + 1]);
            if (ms <= 0) return usage();
            corvex::SetAutoBackupPeriod(std::chrono::milliseconds(ms));
        } else {
            return usage();
        }
    }
    if (appDir.empty() || port < 0) return usage();
    char resolved[PATH_MAX];
    if (!realpath(appDir.c_str(), resolved)) {
        std::fprintf(stderr, "testhost: no such folder: %s\n", appDir.c_str());
        return 1;
    }
    appDir = resolved;

    corvex::InitConfig();
    struct stat st {};
    const std::string dbPath = appDir + "/" + corvex::AppConfig().Sqlite.Path;
    if (::stat(dbPath.c_str(), &st) != 0 && errno == ENOENT) {
        std::fprintf(stderr, "启动失败\n数据库文件不存在: corvexarc.db\n\n请确保数据库文件存在于程序目录中\n");
        return 1;
    }
    corvex::SetExeDir(appDir);
    if (chdir(appDir.c_str()) != 0) return 1;
    // A folder of this run's own for the import work files: several hosts may
    // run at once, and none may empty the program's folder.
    std::error_code tmpError;
    std::string workFolder = (std::filesystem::temp_directory_path(tmpError) / "corvexarc-testhost-XXXXXX").string();
    if (tmpError || !mkdtemp(workFolder.data()) || !corvex::UseImportWorkFolder(workFolder).ok()) {
        std::fprintf(stderr, "testhost: cannot make a folder for import work files\n");
        return 1;
    }

    corvex::App app(appDir);
    HeadlessRuntime runtime;
    app.Startup(&runtime);

    httplib::Server server;
    // A stop waits for idle kept-alive connections (a browser keeps some open)
    // until they time out; a short timeout lets SIGTERM end the host at once,
    // so that it still drains its writes and removes its work folder.
    server.set_keep_alive_timeout(1);
    server.Post("/bridge/ApiCall", [&](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json args;
        if (auto err = bodyArgs(req.body, args); !err.empty() || args.size() < 1 || !args[0].is_string()) {
            res.status = 400;
            res.set_content("body must be [route, body]", "text/plain");
            return;
        }
        std::string body = args.size() > 1 && args[1].is_string() ? args[1].get<std::string>() : "";
        sendAsIs(res, app.ApiCall(args[0].get<std::string>(), body), "application/json; charset=utf-8");
    });
    server.Post("/bridge/QuitApp", [&](const httplib::Request&, httplib::Response& res) {
        app.QuitApp();
        res.set_content("null", "application/json");
    });
    server.Post("/bridge/SetInMainPage", [&](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json args;
        if (auto err = bodyArgs(req.body, args); !err.empty() || args.empty() || !args[0].is_boolean()) {
            res.status = 400;
            res.set_content("body must be [true] or [false]", "text/plain");
            return;
        }
        app.SetInMainPage(args[0].get<bool>());
        res.set_content("null", "application/json");
    });
    server.Post("/bridge/OpenHelpPdf", [&](const httplib::Request&, httplib::Response& res) {
        sendAsIs(res, app.OpenHelpPdf(), "application/json; charset=utf-8");
    });
    server.Get("/__testhost/bridge.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kBridgeScript, "text/javascript; charset=utf-8");
    });
    server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
        auto asset = corvex::FindPageAsset(req.path);
        if (!asset) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (req.path != "/" && req.path != "/index.html") {
            // the page's own files, straight from the executable
            sendBytes(res, asset->data, asset->mime);
            return;
        }
        std::string content(asset->data);
        const std::string tag = "<script src=\"/__testhost/bridge.js\"></script>";
        size_t at = content.find("<script");
        if (at == std::string::npos) at = content.find("</head>");
        content.insert(at == std::string::npos ? 0 : at, tag);
        sendAsIs(res, std::move(content), asset->mime);
    });

    int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "testhost: cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("http://127.0.0.1:%d/\n", bound);
    std::fflush(stdout);
    std::atomic<bool> listening{true};
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // stop() does nothing until listening has begun, so it is repeated.
        while (listening) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    server.listen_after_bind();
    listening = false;
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes it if no signal came
    stopper.join();
    app.DrainPendingWrites();
    std::filesystem::remove_all(workFolder, tmpError);
    return 0;
}
