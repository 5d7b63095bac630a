// The GTK window with a stand-in application object, on a private X server:
// the bridge as the page uses it, its refusals, events, the close protocol,
// the page files, outside links, downloads and persistent local storage.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include "application.h"
#include "config/config.h"
#include "platform/gtk/window_internal.h"
#include "tests/platform/x11_harness.h"
#include "tests/support/app_folder.h"

namespace corvex {
namespace {

using namespace corvex::testing;
using namespace std::chrono_literals;

// GTK in this process works on the shared X server.
XvfbServer* SharedDisplay() {
    static const bool ready = [] {
        XvfbServer* server = SharedXvfb();
        if (!server) return false;
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        return true;
    }();
    return ready ? SharedXvfb() : nullptr;
}

// Follows the application's close protocol and records what reached it.
class FakeTarget : public BridgeTarget {
public:
    std::string ApiCall(const std::string& route, const std::string& body) override {
        record(route);
        if (route == "slow") {
            // Answers only once "fast" has been answered: calls must overlap.
            std::unique_lock lock(mu_);
            fastAnswered_.wait_for(lock, 10s, [&] { return fastDone_; });
            return fastDone_ ? "slow-after-fast" : "slow-alone";
        }
        if (route == "fast") {
            std::lock_guard lock(mu_);
            fastDone_ = true;
            fastAnswered_.notify_all();
            return "fast";
        }
        if (route.rfind("emit:", 0) == 0) {
            // Many threads at once, as late answers and timers would.
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i) {
                threads.emplace_back([this, name = route.substr(5)] { runtime_.load()->Emit(name); });
            }
            for (auto& t : threads) t.join();
            return "emitted";
        }
        return "answer:" + route + "|" + body;
    }
    void QuitApp() override {
        record("QuitApp");
        quitting_ = true;
        runtime_.load()->Quit();
    }
    void SetInMainPage(bool flag) override {
        record(flag ? "SetInMainPage:true" : "SetInMainPage:false");
        inMainPage_ = flag;
    }
    std::string OpenHelpPdf() override {
        record("OpenHelpPdf");
        return R"({"code":200,"msg":"操作成功"})";
    }
    void Startup(ShellRuntime* runtime) override {
        {
            std::lock_guard lock(mu_);
            startupThread_ = std::this_thread::get_id();
        }
        runtime_ = runtime;
    }
    bool BeforeClose() override {
        ++beforeCloseCalls_;
        if (quitting_ || !inMainPage_) return false;
        runtime_.load()->Emit("window:close-requested");
        return true;
    }

    std::vector<std::string> calls() {
        std::lock_guard lock(mu_);
        return calls_;
    }
    // Threads the calls ran on, other than the one given.
    bool allCallsOffThread(std::thread::id mainThread) {
        std::lock_guard lock(mu_);
        return !threads_.empty() && !threads_.count(mainThread);
    }
    std::thread::id startupThread() {
        std::lock_guard lock(mu_);
        return startupThread_;
    }
    int beforeCloseCalls() const { return beforeCloseCalls_; }
    bool ready() const { return runtime_.load() != nullptr; }

private:
    void record(const std::string& what) {
        std::lock_guard lock(mu_);
        calls_.push_back(what);
        if (what.rfind("SetInMainPage", 0) != 0) threads_.insert(std::this_thread::get_id());
    }

    std::mutex mu_;
    std::condition_variable fastAnswered_;
    bool fastDone_ = false;
    std::vector<std::string> calls_;
    std::set<std::thread::id> threads_;
    std::thread::id startupThread_;
    std::atomic<ShellRuntime*> runtime_{nullptr};
    std::atomic<bool> inMainPage_{false};
    std::atomic<bool> quitting_{false};
    std::atomic<int> beforeCloseCalls_{0};
};

const std::map<std::string, PageAsset>& TestPages() {
    static const std::map<std::string, PageAsset> pages = {
        {"/index.html",
         {"<!doctype html><html><head><meta charset=\"utf-8\"><script src=\"/app.js\"></script></head>"
          "<body><p id=\"p\">测试页</p></body></html>",
          "text/html; charset=utf-8"}},
        {"/app.js", {"window.appLoaded = true;", "text/javascript; charset=utf-8"}},
        {"/frame.html", {"<!doctype html><p>frame</p>", "text/html; charset=utf-8"}},
    };
    return pages;
}

std::optional<PageAsset> TestAsset(std::string_view path) {
    if (path.empty() || path == "/") path = "/index.html";
    auto it = TestPages().find(std::string(path));
    if (it == TestPages().end()) return std::nullopt;
    return it->second;
}

void RunOnMain(std::function<void()> fn) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

constexpr const char* kTestTitle = "Corvex测试窗口";

// Closes the test's window without asking anyone; GTK's own helper windows
// (tooltips and the like) are left alone.
void DestroyAllWindows() {
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        const char* title = gtk_window_get_title(w);
        if (title && std::string(title) == kTestTitle) gtk_widget_destroy(GTK_WIDGET(w));
    }
    g_list_free(all);
}

// Drives one window from a thread of its own while the test thread runs the
// GTK loop, the way a person would use the page.
class WindowRun {
public:
    using Assets = std::function<std::optional<PageAsset>(std::string_view)>;
    explicit WindowRun(std::string dataDir, Assets assets = TestAsset)
        : dataDir_(std::move(dataDir)), assets_(std::move(assets)) {}

    // Runs the window until it closes; `script` drives it meanwhile.
    void Run(BridgeTarget& target, const std::function<void(WindowRun&)>& script) {
        mainThread_ = std::this_thread::get_id();
        gtkshell::WindowSetup setup;
        setup.assets = assets_;
        setup.dataDir = dataDir_ + "/data";
        setup.cacheDir = dataDir_ + "/cache";
        setup.onPageLoaded = [this](WebKitWebView* view) {
            std::lock_guard lock(mu_);
            view_ = view;
            ++loads_;
            loaded_.notify_all();
        };
        std::thread driver([&] {
            script(*this);
            driverDone_ = true;
        });
        // A stuck run fails the test instead of hanging it.
        std::thread watchdog([this] {
            std::unique_lock lock(mu_);
            if (!finished_cv_.wait_for(lock, 90s, [&] { return finished_; })) {
                RunOnMain([] {
                    DestroyAllWindows();
                });
            }
        });
        WindowOptions options{kTestTitle, 1280, 800, &target};
        status_ = gtkshell::RunWindowWith(options, setup);
        {
            std::lock_guard lock(mu_);
            view_ = nullptr;
            finished_ = true;
            finished_cv_.notify_all();
            loaded_.notify_all();
        }
        driver.join();
        watchdog.join();
    }

    bool WaitLoaded(int count = 1) {
        std::unique_lock lock(mu_);
        return loaded_.wait_for(lock, 30s, [&] { return loads_ >= count || finished_; }) && loads_ >= count;
    }

    // Runs an async function body in the page and gives its result as text
    // (strings as they are, anything else as JSON), or "error: ..." on failure.
    std::string Eval(const std::string& body) {
        auto done = std::make_shared<std::promise<std::string>>();
        auto future = done->get_future();
        RunOnMain([this, body, done] {
            WebKitWebView* view;
            {
                std::lock_guard lock(mu_);
                view = view_;
            }
            if (!view) {
                done->set_value("error: no page");
                return;
            }
            webkit_web_view_call_async_javascript_function(
                view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    auto* p = static_cast<std::shared_ptr<std::promise<std::string>>*>(data);
                    GError* error = nullptr;
                    JSCValue* value =
                        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
                    std::string out;
                    if (!value) {
                        out = std::string("error: ") + (error ? error->message : "?");
                        if (error) g_error_free(error);
                    } else {
                        gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value)
                                      : jsc_value_is_undefined(value) ? g_strdup("undefined")
                                                                       : jsc_value_to_json(value, 0);
                        out = text ? text : "";
                        g_free(text);
                        g_object_unref(value);
                    }
                    (*p)->set_value(out);
                    delete p;
                },
                new std::shared_ptr<std::promise<std::string>>(done));
        });
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (future.wait_for(100ms) != std::future_status::ready) {
            if (Finished()) return "error: window closed";
            if (std::chrono::steady_clock::now() > end) return "error: timeout";
        }
        return future.get();
    }

    // Runs fn on the GTK thread and waits for it.
    void OnMain(std::function<void()> fn) {
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        RunOnMain([fn = std::move(fn), done] {
            fn();
            done->set_value();
        });
        future.wait_for(20s);
    }

    bool Finished() {
        std::lock_guard lock(mu_);
        return finished_;
    }
    bool WaitFinished(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mu_);
        return finished_cv_.wait_for(lock, timeout, [&] { return finished_; });
    }
    // Ends the run from the test side, whatever the close protocol says.
    void ForceClose() {
        RunOnMain([] {
            DestroyAllWindows();
        });
    }

    const Status& status() const { return status_; }
    std::thread::id mainThread() const { return mainThread_; }
    bool driverDone() const { return driverDone_; }

private:
    std::string dataDir_;
    Assets assets_;
    std::mutex mu_;
    std::condition_variable loaded_;
    std::condition_variable finished_cv_;
    WebKitWebView* view_ = nullptr;
    int loads_ = 0;
    bool finished_ = false;
    std::atomic<bool> driverDone_{false};
    Status status_;
    std::thread::id mainThread_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = SharedDisplay();
        if (!display_) GTEST_SKIP() << "Xvfb is not available";
        // Outside links go to a stand-in opener that notes what it was given.
        binDir_ = tmp_.path() / "bin";
        std::filesystem::create_directories(binDir_);
        openerLog_ = tmp_.path() / "opened.txt";
        {
            std::ofstream stub(binDir_ / "xdg-open");
            stub << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << openerLog_.string() << "'\n";
        }
        std::filesystem::permissions(binDir_ / "xdg-open", std::filesystem::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (binDir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        if (display_) ::setenv("PATH", oldPath_.c_str(), 1);
    }

    // A copy of the shipped database in an app folder of the test, for the
    // real application, with the weather panel off; nothing when the build
    // has not made it or the page.
    std::optional<std::filesystem::path> CopyShippedApp(std::string& password) {
        const auto shipped = std::filesystem::path(CORVEX_BINARY_DIR) / "corvexarc.db";
        const auto passwordFile = std::filesystem::path(CORVEX_BINARY_DIR) / "initial-admin-password.txt";
        if (!std::filesystem::exists(shipped) || !std::filesystem::exists(passwordFile) || !FindPageAsset("/index.html"))
            return std::nullopt;
        const auto appDir = tmp_.path() / "app";
        std::filesystem::create_directories(appDir);
        std::filesystem::copy_file(shipped, appDir / "corvexarc.db");
        WriteWeatherOff(appDir);
        std::ifstream in(passwordFile);
        std::getline(in, password);
        InitConfig();
        SetExeDir(appDir.string());
        return appDir;
    }

    std::string Opened() {
        std::ifstream in(openerLog_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    XvfbServer* display_ = nullptr;
    TempDir tmp_;
    std::filesystem::path binDir_;
    std::filesystem::path openerLog_;
    std::string oldPath_;
};

TEST_F(WindowTest, BridgeCallsRunOnWorkersAndAnswerThePage) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    std::map<std::string, std::string> seen;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        seen["type"] = w.Eval("return typeof window.corvexBridge.ApiCall;");
        seen["api"] = w.Eval("return await window.corvexBridge.ApiCall('GET:/getInfo', '{\"姓名\":\"张三 😀\"}');");
        seen["overlap"] = w.Eval(
            "const slow = window.corvexBridge.ApiCall('slow', '');"
            "const fast = await window.corvexBridge.ApiCall('fast', '');"
            "return fast + ' ' + await slow;");
        seen["help"] = w.Eval("return await window.corvexBridge.OpenHelpPdf();");
        seen["flag"] = w.Eval("return await window.corvexBridge.SetInMainPage(false);");
        seen["frozen"] = w.Eval(
            "try { window.corvexBridge.ApiCall = () => 'x'; } catch (e) {}"
            "window.corvexBridge = null; return typeof window.corvexBridge.ApiCall;");
        // The page's last call: the window ends before its answer could arrive.
        w.Eval("setTimeout(() => window.corvexBridge.QuitApp(), 50); return 'ok';");
        w.WaitFinished(20s);
    });
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(seen["type"], "function");
    EXPECT_EQ(seen["api"], "answer:GET:/getInfo|{\"姓名\":\"张三 😀\"}");
    EXPECT_EQ(seen["overlap"], "fast slow-after-fast");
    EXPECT_EQ(seen["help"], R"({"code":200,"msg":"操作成功"})");
    EXPECT_EQ(seen["flag"], "undefined");
    EXPECT_EQ(seen["frozen"], "function");
    EXPECT_TRUE(target.allCallsOffThread(run.mainThread()));
    EXPECT_NE(target.startupThread(), run.mainThread());
    EXPECT_NE(target.startupThread(), std::thread::id());
    EXPECT_EQ(target.calls().back(), "QuitApp");
}

TEST_F(WindowTest, RefusesMessagesThatDoNotComeThroughTheBridge) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    std::map<std::string, std::string> seen;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        const std::string post = "window.webkit.messageHandlers." + std::string(gtkshell::kHandlerName) + ".postMessage";
        seen["noToken"] = w.Eval("try { return await " + post +
                                 "({method: 'ApiCall', args: ['GET:/x', '']}); } catch (e) { return 'rejected'; }");
        seen["guessed"] = w.Eval("try { return await " + post +
                                 "({token: 'abc', method: 'OpenHelpPdf', args: []}); } catch (e) { return 'rejected'; }");
        seen["badArgs"] = w.Eval(
            "const r = [];"
            "for (const f of [() => window.corvexBridge.ApiCall(1, 2), () => window.corvexBridge.ApiCall('GET:/x'),"
            "                 () => window.corvexBridge.SetInMainPage('yes')]) {"
            "  try { await f(); r.push('answered'); } catch (e) { r.push('rejected'); }"
            "}"
            "return r.join(',');");
        // A frame, even one of our own page, gets no bridge and no token.
        seen["frames"] = w.Eval(
            "const load = (setup) => new Promise((resolve) => {"
            "  const f = document.createElement('iframe'); setup(f); f.onload = () => resolve(f);"
            "  document.body.appendChild(f); });"
            "const own = await load((f) => { f.src = '/frame.html'; });"
            "const inline = await load((f) => { f.srcdoc = '<p>inline</p>'; });"
            "const answers = [];"
            "for (const f of [own, inline]) {"
            "  answers.push(typeof f.contentWindow.corvexBridge);"
            "  try { await f.contentWindow.webkit.messageHandlers." +
            std::string(gtkshell::kHandlerName) +
            ".postMessage({method: 'OpenHelpPdf', args: []}); answers.push('answered'); }"
            "  catch (e) { answers.push('rejected'); }"
            "}"
            "return answers.join(',');");
        w.ForceClose();
    });
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(seen["noToken"], "rejected");
    EXPECT_EQ(seen["guessed"], "rejected");
    EXPECT_EQ(seen["badArgs"], "rejected,rejected,rejected");
    EXPECT_EQ(seen["frames"], "undefined,rejected,undefined,rejected");
    EXPECT_TRUE(target.calls().empty()) << target.calls().front();
}

TEST_F(WindowTest, EventsReachListenersByTheirCounts) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    std::string counts, afterOff;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        w.Eval(
            "window.got = {always: 0, twice: 0, other: 0};"
            "window.corvexBridge.on('tick', () => window.got.always++, -1);"
            "window.corvexBridge.on('tick', () => window.got.twice++, 2);"
            "window.corvexBridge.on('other', () => window.got.other++, -1);"
            "return 'ok';");
        // Eight emits from eight threads; each reaches the page once.
        w.Eval("return await window.corvexBridge.ApiCall('emit:tick', '');");
        counts = w.Eval(
            "for (let i = 0; i < 100 && window.got.always < 8; i++) await new Promise((r) => setTimeout(r, 50));"
            "return [window.got.always, window.got.twice, window.got.other].join(',');");
        w.Eval("window.corvexBridge.off('tick'); return 'ok';");
        w.Eval("return await window.corvexBridge.ApiCall('emit:tick', '');");
        w.Eval("return await window.corvexBridge.ApiCall('emit:other', '');");
        afterOff = w.Eval(
            "for (let i = 0; i < 100 && window.got.other < 8; i++) await new Promise((r) => setTimeout(r, 50));"
            "return [window.got.always, window.got.twice, window.got.other].join(',');");
        w.ForceClose();
    });
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(counts, "8,2,0");
    EXPECT_EQ(afterOff, "8,2,8");
}

TEST_F(WindowTest, CloseButtonFollowsTheCloseProtocol) {
    XClient x;
    ASSERT_TRUE(x.Open(display_->display()));

    // On the login page the close button closes the window at once.
    {
        FakeTarget target;
        WindowRun run(tmp_.path().string());
        bool closed = false;
        run.Run(target, [&](WindowRun& w) {
            ASSERT_TRUE(w.WaitLoaded());
            auto win = x.WaitForWindowOf(::getpid(), 10s, kTestTitle);
            ASSERT_TRUE(win);
            EXPECT_EQ(w.Eval("await window.corvexBridge.SetInMainPage(false); return 'ok';"), "ok");
            x.RequestClose(win->id);
            closed = w.WaitFinished(10s);
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(target.beforeCloseCalls(), 1);
    }

    // Past the login page it only asks the page; the page's QuitApp closes it.
    {
        FakeTarget target;
        WindowRun run(tmp_.path().string());
        std::string asked;
        bool stayedOpen = false, closed = false;
        run.Run(target, [&](WindowRun& w) {
            ASSERT_TRUE(w.WaitLoaded());
            auto win = x.WaitForWindowOf(::getpid(), 10s, kTestTitle);
            ASSERT_TRUE(win);
            w.Eval(
                "window.asked = 0;"
                "window.corvexBridge.on('window:close-requested', () => window.asked++, -1);"
                "await window.corvexBridge.SetInMainPage(true); return 'ok';");
            x.RequestClose(win->id);
            asked = w.Eval(
                "for (let i = 0; i < 100 && !window.asked; i++) await new Promise((r) => setTimeout(r, 50));"
                "return String(window.asked);");
            stayedOpen = !w.Finished() && x.Exists(win->id);
            w.Eval("setTimeout(() => window.corvexBridge.QuitApp(), 50); return 'ok';");
            closed = w.WaitFinished(10s);
        });
        EXPECT_EQ(asked, "1");
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(closed);
        // Once for the button, once more on the way out.
        EXPECT_EQ(target.beforeCloseCalls(), 2);
    }
}

TEST_F(WindowTest, ServesPageFilesAndKeepsTheWindowOnThem) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    std::map<std::string, std::string> seen;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        seen["files"] = w.Eval(
            "const out = [];"
            "for (const p of ['/', '/index.html', '/app.js', '/missing.js', '/assets/../app.js']) {"
            "  const r = await fetch(p);"
            "  out.push(p + ' ' + r.status + ' ' + (r.status === 200 ? r.headers.get('content-type') : ''));"
            "}"
            "return out.join('\\n');");
        seen["script"] = w.Eval("return String(window.appLoaded) + ' ' + location.href;");
        // Followed outside links open in the desktop's browser; the page stays.
        w.Eval(
            "const a = document.createElement('a'); a.href = 'https://example.com/weather?q=1';"
            "document.body.appendChild(a); a.click(); a.remove(); return 'ok';");
        w.Eval("window.open('http://example.org/x', '_blank'); return 'ok';");
        // Nothing else moves the page or loads in a frame, and nothing opens.
        // (Delayed, so that they run without the user's gesture.)
        w.Eval(
            "setTimeout(() => { location.href = 'https://example.net/moved'; }, 1100);"
            "setTimeout(() => { location.href = 'file:///etc/passwd'; }, 1200);"
            "setTimeout(() => { location.href = 'data:text/html,<p>x</p>'; }, 1300);"
            "await new Promise((r) => setTimeout(r, 1500)); return 'ok';");
        seen["frame"] = w.Eval(
            "await new Promise((r) => setTimeout(r, 1100));"
            "const f = document.createElement('iframe'); f.src = 'https://example.org/framed';"
            "document.body.appendChild(f);"
            "await new Promise((r) => setTimeout(r, 1000));"
            "let href; try { href = f.contentWindow.location.href; } catch (e) { href = 'cross-origin'; }"
            "return href;");
        seen["after"] = w.Eval("return location.href + ' ' + document.getElementById('p').textContent;");
        w.ForceClose();
    });
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(seen["files"],
              "/ 200 text/html; charset=utf-8\n"
              "/index.html 200 text/html; charset=utf-8\n"
              "/app.js 200 text/javascript; charset=utf-8\n"
              "/missing.js 404 \n"
              "/assets/../app.js 200 text/javascript; charset=utf-8");
    EXPECT_EQ(seen["script"], "true corvex://app/");
    EXPECT_EQ(seen["after"], "corvex://app/ 测试页");
    EXPECT_EQ(seen["frame"], "about:blank");
    EXPECT_TRUE(WaitUntil([&] { return Opened().find("http://example.org/x") != std::string::npos; }, 5s));
    EXPECT_EQ(Opened(), "https://example.com/weather?q=1\nhttp://example.org/x\n");
}

// The save dialog open on the GTK thread, if any.
GtkFileChooser* OpenSaveDialog() {
    GtkFileChooser* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_FILE_CHOOSER(l->data);
    }
    g_list_free(all);
    return found;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(WindowTest, DownloadsAskWhereToSaveUnderTheSuggestedName) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    const auto folder = tmp_.path() / "saved";
    std::filesystem::create_directories(folder);
    std::string suggested, secondSuggested;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        // The way the page saves an export: an object URL behind a download link.
        const std::string save =
            "const a = document.createElement('a');"
            "a.href = URL.createObjectURL(new Blob([name + ' 内容'], {type: "
            "'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'}));"
            "a.download = name; document.body.appendChild(a); a.click(); a.remove(); return 'ok';";
        w.Eval("const name = 'role_1700000000000.xlsx';" + save);
        ASSERT_TRUE(WaitUntil(
            [&] {
                bool open = false;
                w.OnMain([&] { open = OpenSaveDialog() != nullptr; });
                return open;
            },
            15s));
        w.OnMain([&] {
            GtkFileChooser* chooser = OpenSaveDialog();
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            suggested = name ? name : "";
            g_free(name);
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            gtk_file_chooser_set_current_name(chooser, "导出.xlsx");
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        });
        WaitUntil([&] { return ReadFile(folder / "导出.xlsx").size() > 0; }, 10s);

        // Cancelled: nothing is written.
        w.Eval("const name = 'user_2.xlsx';" + save);
        ASSERT_TRUE(WaitUntil(
            [&] {
                bool open = false;
                w.OnMain([&] { open = OpenSaveDialog() != nullptr; });
                return open;
            },
            15s));
        w.OnMain([&] {
            GtkFileChooser* chooser = OpenSaveDialog();
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            secondSuggested = name ? name : "";
            g_free(name);
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        });
        std::this_thread::sleep_for(1s);
        w.ForceClose();
    });
    EXPECT_EQ(suggested, "role_1700000000000.xlsx");
    EXPECT_EQ(ReadFile(folder / "导出.xlsx"), "role_1700000000000.xlsx 内容");
    EXPECT_EQ(secondSuggested, "user_2.xlsx");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"导出.xlsx"});
}

// The web views of the windows the page opened, with their toplevels.
std::vector<std::pair<GtkWidget*, WebKitWebView*>> InAppWindows(WebKitWebView* mainView) {
    std::vector<std::pair<GtkWidget*, WebKitWebView*>> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child && WEBKIT_IS_WEB_VIEW(child) && WEBKIT_WEB_VIEW(child) != mainView && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found.emplace_back(GTK_WIDGET(l->data), WEBKIT_WEB_VIEW(child));
    }
    g_list_free(all);
    return found;
}

// The print dialog open on the GTK thread, if any (found by its type's name,
// which needs no link to the unix-print library).
GtkWidget* OpenPrintDialog() {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        if (std::string(G_OBJECT_TYPE_NAME(l->data)) == "GtkPrintUnixDialog" && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

TEST_F(WindowTest, PageOpensItsOwnWindowsWithoutTheBridge) {
    FakeTarget target;
    WindowRun run(tmp_.path().string());
    std::map<std::string, std::string> seen;
    std::vector<std::string> titles, pictures;
    bool printDialog = false, closed = false;
    size_t afterOutside = 99;
    run.Run(target, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        WebKitWebView* mainView = nullptr;
        w.OnMain([&] {
            GList* all = gtk_window_list_toplevels();
            for (GList* l = all; l; l = l->next) {
                GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
                if (child && WEBKIT_IS_WEB_VIEW(child)) mainView = WEBKIT_WEB_VIEW(child);
            }
            g_list_free(all);
        });
        auto windows = [&] {
            std::vector<std::pair<GtkWidget*, WebKitWebView*>> list;
            w.OnMain([&] { list = InAppWindows(mainView); });
            return list;
        };
        // A print preview: a blank window the page writes into.
        seen["preview"] = w.Eval(
            "window.preview = window.open('about:blank', '_blank');"
            "const d = window.preview.document;"
            "d.open(); d.write('<!doctype html><title>打印预览</title><p id=\"x\">预览内容</p>'); d.close();"
            "const p = window.preview;"
            "let post;"
            "try { await p.webkit.messageHandlers." +
            std::string(gtkshell::kHandlerName) +
            ".postMessage({method: 'OpenHelpPdf', args: []}); post = 'answered'; } catch (e) { post = 'rejected'; }"
            "return [typeof p.corvexBridge, post, p.opener === window, d.getElementById('x').textContent].join(',');");
        ASSERT_TRUE(WaitUntil([&] { return windows().size() == 1; }, 10s));
        auto windowTitle = [&] {
            std::string title;
            w.OnMain([&] {
                auto list = InAppWindows(mainView);
                if (!list.empty()) title = gtk_window_get_title(GTK_WINDOW(list[0].first)) ?: "";
            });
            return title;
        };
        WaitUntil([&] { return windowTitle() == "打印预览"; }, 5s);
        titles.push_back(windowTitle());
        // Its print() brings up the print dialog, here cancelled. (Started
        // without waiting: the page's answers wait while the dialog is open.)
        w.OnMain([&] {
            auto list = InAppWindows(mainView);
            webkit_web_view_evaluate_javascript(list[0].second, "print();", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        });
        printDialog = WaitUntil(
            [&] {
                bool open = false;
                w.OnMain([&] { open = OpenPrintDialog() != nullptr; });
                return open;
            },
            15s);
        w.OnMain([&] {
            if (GtkWidget* dialog = OpenPrintDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        });
        // close() takes the window away.
        w.Eval("setTimeout(() => window.preview.close(), 300); return 'ok';");
        closed = WaitUntil([&] { return windows().empty(); }, 10s);

        // Pictures by inline and object address.
        w.Eval(
            "const svg = '<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"red\"/></svg>';"
            "const c = document.createElement('canvas'); c.width = c.height = 40;"
            "c.getContext('2d').fillRect(0, 0, 40, 40);"
            "window.open(c.toDataURL('image/png'));"
            "window.open(URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'})));"
            "return 'ok';");
        // A window shows before its picture's address is its own.
        WaitUntil(
            [&] {
                bool loaded = false;
                w.OnMain([&] {
                    auto list = InAppWindows(mainView);
                    loaded = list.size() == 2 && std::all_of(list.begin(), list.end(), [](const auto& shown) {
                                 const char* uri = webkit_web_view_get_uri(shown.second);
                                 return uri && *uri;
                             });
                });
                return loaded;
            },
            10s);
        w.OnMain([&] {
            for (auto& [window, view] : InAppWindows(mainView)) {
                const char* uri = webkit_web_view_get_uri(view);
                pictures.push_back(std::string(uri ? uri : "").substr(0, 14));
                gtk_widget_destroy(window);
            }
        });
        // Outside addresses still go to the desktop's browser.
        w.Eval("window.open('https://example.org/report', '_blank'); return 'ok';");
        WaitUntil([&] { return Opened().find("https://example.org/report") != std::string::npos; }, 5s);
        afterOutside = windows().size();
        w.ForceClose();
    });
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(seen["preview"], "undefined,rejected,true,预览内容");
    EXPECT_EQ(titles, std::vector<std::string>{"打印预览"});
    EXPECT_TRUE(printDialog);
    EXPECT_TRUE(closed);
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"blob:corvex://", "data:image/png"}));
    EXPECT_EQ(afterOutside, 0u);
    EXPECT_EQ(Opened(), "https://example.org/report\n");
    EXPECT_TRUE(target.calls().empty());
}

// The whole screen of the test's X server as a PNG file under the build
// folder, for a person to look at. GTK thread only.
void SaveScreenshot(const std::string& name) {
    const auto folder = std::filesystem::path(CORVEX_BINARY_DIR) / "window-screenshots";
    std::filesystem::create_directories(folder);
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!shot) return;
    gdk_pixbuf_save(shot, (folder / (name + ".png")).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
}

// The web view of the program's own window. GTK thread only.
WebKitWebView* MainWebView() {
    WebKitWebView* view = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child && WEBKIT_IS_WEB_VIEW(child) && std::string(gtk_window_get_title(GTK_WINDOW(l->data)) ?: "") == kTestTitle)
            view = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(all);
    return view;
}

// Polls a condition of the page for up to 20 s: "yes" or "no".
std::string WaitForPage(WindowRun& w, const std::string& condition) {
    return w.Eval("for (let i = 0; i < 200; i++) { if (" + condition +
                  ") return 'yes'; await new Promise((r) => setTimeout(r, 100)); } return 'no';");
}

// The login page is shown: the page's first navigation has found nobody
// logged in and logged out, so a login through the bridge from here on stays
// (one made earlier would be undone by that logout on a slow machine).
const char* const kLoginPageShown =
    "window.corvexBridge && window.corvexBridge.ApiCall && document.querySelector('.login-form')";

// The start of a page script that logs in as admin through the bridge:
// `call(route, body)` gives an answer as an object, `login` the login's.
// The program runs in its application folder; the test's own folder comes
// back when the test ends, on every path out of it.
class InAppFolder {
public:
    explicit InAppFolder(const std::filesystem::path& dir) : back_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InAppFolder() { std::filesystem::current_path(back_); }
    InAppFolder(const InAppFolder&) = delete;
    InAppFolder& operator=(const InAppFolder&) = delete;

private:
    std::filesystem::path back_;
};

std::string LoggedInScript(const std::string& password) {
    return "const call = async (r, b) => JSON.parse(await window.corvexBridge.ApiCall(r, JSON.stringify(b)));"
           "const login = await call('POST:/login', {username: 'admin', password: " +
           nlohmann::json(password).dump() + "});";
}

// Runs a click in the page that prints, without waiting for it (the page's
// answers wait while the print dialog is open); true once the print dialog
// shows, which is then saved as a screenshot and cancelled.
bool PrintDialogOpensAndIsCancelled(WindowRun& w, const std::string& click, const std::string& screenshot) {
    w.OnMain([&] {
        webkit_web_view_evaluate_javascript(MainWebView(), click.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    const bool opened = WaitUntil(
        [&] {
            bool open = false;
            w.OnMain([&] { open = OpenPrintDialog() != nullptr; });
            return open;
        },
        30s);
    std::this_thread::sleep_for(800ms);
    w.OnMain([&] {
        SaveScreenshot(screenshot);
        if (GtkWidget* dialog = OpenPrintDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    return opened;
}

// The real page and the real application on a copy of the shipped database:
// the personnel list's print preview opens with the Chinese sheet drawn, and
// its print control brings up the print dialog.
TEST_F(WindowTest, PersonnelPrintPreviewOpensAndItsPrintControlBringsUpThePrintDialog) {
    std::string password;
    const auto appDir = CopyShippedApp(password);
    if (!appDir) GTEST_SKIP() << "no shipped database or built page";
    InAppFolder inApp(*appDir);

    XClient x;
    ASSERT_TRUE(x.Open(display_->display()));
    App app(appDir->string());
    WindowRun run(tmp_.path().string(), FindPageAsset);
    std::map<std::string, std::string> seen;
    bool printDialog = false;
    run.Run(app, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        auto waitFor = [&](const std::string& condition) { return WaitForPage(w, condition); };
        seen["login"] = waitFor(kLoginPageShown);
        seen["login"] += w.Eval(
            LoggedInScript(password) +
            "const person = {bid: 'W001', name: '张三丰', sex: '男', nation: '汉', address: '广西南宁市青秀区', grjl: '1990年参加工作',"
            "  createTime: '2025-01-02', gl: 0, bdwgl: 0, hksfgk: true, sflz: false, avatar: ''};"
            "const added = await call('POST:/rsda/baseinfo/addBaseInfo', person);"
            "location.hash = '#/files/baseinfo'; return ' ' + login.code + ' ' + added.code;");
        seen["list"] = waitFor("[...document.querySelectorAll('.baseinfo-table .el-table__row')].some((r) => r.textContent.includes('W001'))");
        // 报表打印 → 打印当前页人员档案资料 → 确 定
        w.Eval("document.querySelector('.menu-print .el-button').click(); return 'ok';");
        seen["menu"] = waitFor("[...document.querySelectorAll('.el-dropdown-menu__item')].some((i) => i.offsetParent && i.textContent.includes('打印当前页人员档案资料'))");
        w.Eval(
            "[...document.querySelectorAll('.el-dropdown-menu__item')].find((i) => i.offsetParent && i.textContent.includes('打印当前页人员档案资料')).click();"
            "return 'ok';");
        seen["settings"] = waitFor("document.querySelector('.sheet-print-dialog') && document.querySelector('.sheet-print-dialog').offsetParent");
        w.Eval("[...document.querySelectorAll('.sheet-print-dialog button')].find((b) => b.textContent.includes('确 定')).click(); return 'ok';");
        seen["preview"] = waitFor(
            "(() => { const box = document.getElementById('vue-print-next-previewBox');"
            "  const frame = box && box.querySelector('iframe');"
            "  return box && box.style.display === 'block' && box.style.opacity === '1' && document.querySelector('.corvex-preview-close') &&"
            "    frame && frame.contentDocument && frame.contentDocument.querySelector('.sheet'); })()");
        seen["sheet"] = w.Eval(
            "const doc = document.querySelector('#vue-print-next-previewBox iframe').contentDocument;"
            "return doc.querySelector('.title').textContent + '|' + doc.querySelectorAll('.sheet td')[3].textContent;");
        // drawn on the screen once the red 关闭预览 shows
        auto window = x.WaitForWindowOf(::getpid(), 10s, kTestTitle);
        ASSERT_TRUE(window);
        seen["drawn"] = WaitUntil([&] { return x.CountPixels(window->id, 0xFF4D4F) > 500; }, 20s) ? "yes" : "no";
        w.OnMain([] { SaveScreenshot("personnel-print-preview"); });
        printDialog = PrintDialogOpensAndIsCancelled(w, "document.querySelector('.previewBodyUtilPrintBtn').click();", "personnel-print-dialog");
        w.ForceClose();
    });
    app.DrainPendingWrites();
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(seen["login"], "yes 200 200");
    EXPECT_EQ(seen["list"], "yes");
    EXPECT_EQ(seen["menu"], "yes");
    EXPECT_EQ(seen["settings"], "yes");
    EXPECT_EQ(seen["preview"], "yes");
    EXPECT_EQ(seen["sheet"], "人事档案信息表|张三丰");
    EXPECT_EQ(seen["drawn"], "yes");
    EXPECT_TRUE(printDialog);
}

// The weather panel's services on 127.0.0.1 for the window: the place, and
// 和风天气's current weather behind a CORS preflight for its Authorization
// header. Every request is noted; anything else is 404.
class WeatherMock {
public:
    struct Request {
        std::string method, path, origin, authorization, asks;
    };
    WeatherMock() {
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mu_);
                requests_.push_back({req.method, req.path, req.get_header_value("Origin"), req.get_header_value("Authorization"),
                                     req.get_header_value("Access-Control-Request-Headers")});
            }
            res.set_header("Access-Control-Allow-Origin", "*");
            if (req.method == "OPTIONS") {
                res.set_header("Access-Control-Allow-Methods", "GET");
                res.set_header("Access-Control-Allow-Headers", "Authorization");
                res.status = 204;
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"city":"南宁市","loc":"22.82,108.32"})", "application/json; charset=utf-8");
        });
        server_.Get("/v7/weather/now", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":"200","now":{"temp":"21.6","icon":"302","text":"雷阵雨"}})", "application/json; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~WeatherMock() {
        server_.stop();
        thread_.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::vector<Request> requests_;
};

// Whether a token's signature verifies with the public half of the RFC 8037
// example key (its seed in hex).
bool VerifiesWithTestKey(const std::string& token) {
    const size_t dot = token.rfind('.');
    if (dot == std::string::npos || sodium_init() < 0) return false;
    unsigned char seed[crypto_sign_SEEDBYTES], publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    sodium_hex2bin(seed, sizeof seed, "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60", 64, nullptr, nullptr, nullptr);
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    unsigned char signature[crypto_sign_BYTES];
    size_t size = 0;
    const std::string encoded = token.substr(dot + 1);
    if (sodium_base642bin(signature, sizeof signature, encoded.c_str(), encoded.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 || size != sizeof signature)
        return false;
    return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(token.data()), dot, publicKey) == 0;
}

// The real dashboard in the window: the weather of mocks on 127.0.0.1 reached
// from the built-in scheme with the token the program signs, and the birthday
// dialog's print preview opening with its table in a window of its own.
TEST_F(WindowTest, DashboardShowsLoopbackWeatherAndTheReminderPrintPreview) {
    std::string password;
    const auto appDir = CopyShippedApp(password);
    if (!appDir) GTEST_SKIP() << "no shipped database or built page";
    WeatherMock mock;
    std::ofstream(*appDir / "weather.yaml")
        << "ipLocationUrl: " << mock.origin() << "/json\ngeocodingHost: " << mock.origin() << "\nforecastHost: " << mock.origin()
        << "\napiHost: " << mock.origin() << "\napiKey: ABCDE12345\nprojectId: PROJ123456\nprivateKey: |\n"
        << "  -----BEGIN PRIVATE KEY-----\n  MC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n  -----END PRIVATE KEY-----\n";
    InAppFolder inApp(*appDir);

    App app(appDir->string());
    WindowRun run(tmp_.path().string(), FindPageAsset);
    std::map<std::string, std::string> seen;
    bool printDialog = false;
    run.Run(app, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        seen["login"] = WaitForPage(w, kLoginPageShown);
        // Four birthdays today: the card offers 查看更多.
        seen["login"] += w.Eval(
            LoggedInScript(password) +
            "const now = new Date(), pad = (n) => String(n).padStart(2, '0');"
            "const birth = '1992-' + pad(now.getMonth() + 1) + '-' + pad(now.getDate());"
            "let codes = '';"
            "for (const [bid, name] of [['W201', '<b>x</b>'], ['W202', '李四'], ['W203', '王五'], ['W204', '赵六']])"
            "  codes += ' ' + (await call('POST:/rsda/baseinfo/addBaseInfo', {bid, name, sex: '女', birthDate: birth, gl: 0, bdwgl: 0, hksfgk: false, sflz: false})).code;"
            "location.hash = '#/index'; return ' ' + login.code + codes;");
        seen["weather"] = WaitForPage(w, "document.querySelector('.weather-text')");
        seen["weather"] += w.Eval(
            "return ' ' + document.querySelector('.weather-icon').classList.contains('weather-Lightning') + ' ' +"
            " document.querySelector('.weather-text').textContent;");
        seen["more"] = WaitForPage(w, "document.querySelector('.reminder-birthdayReminders .reminder-more')");
        w.OnMain([] { SaveScreenshot("dashboard-weather"); });

        w.Eval(
            "const open = window.open;"
            "window.open = function (...args) { return (window.lastOpened = open.apply(this, args)); };"
            "document.querySelector('.reminder-birthdayReminders .reminder-more').click(); return 'ok';");
        seen["dialog"] = WaitForPage(w, "document.querySelectorAll('.reminder-dialog-birthday .el-table__row').length === 4");
        printDialog = PrintDialogOpensAndIsCancelled(w, "document.querySelector('.reminder-dialog-birthday .reminder-print').click();",
                                                     "reminder-print-dialog");
        seen["sheet"] = w.Eval(
            "const d = window.lastOpened.document;"
            "return [d.title, d.querySelectorAll('tbody tr').length, d.querySelectorAll('td b').length,"
            " [...d.querySelectorAll('tbody tr')].map((r) => r.children[1].textContent).sort().join('/')].join('|');");
        std::this_thread::sleep_for(500ms);
        w.OnMain([] { SaveScreenshot("reminder-print-preview"); });
        w.Eval("window.lastOpened.close(); return 'ok';");
        w.ForceClose();
    });
    app.DrainPendingWrites();
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    EXPECT_EQ(seen["login"], "yes 200 200 200 200 200");
    EXPECT_EQ(seen["weather"], "yes true  雷阵雨，21°C，祝您工作愉快！ ");
    EXPECT_EQ(seen["more"] + seen["dialog"], "yesyes");
    EXPECT_TRUE(printDialog);
    EXPECT_EQ(seen["sheet"], "生日提醒打印|4|0|<b>x</b>/李四/王五/赵六");

    // The place twice, then the weather behind its preflight, with the
    // program's token and the page's origin; no fallback was needed.
    std::vector<std::string> asked;
    std::string bearer, origin, preflightAsks;
    for (const auto& r : mock.requests()) {
        asked.push_back(r.method + " " + r.path);
        if (r.method == "GET" && r.path == "/v7/weather/now") bearer = r.authorization, origin = r.origin;
        if (r.method == "OPTIONS") preflightAsks = r.asks;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /json", "GET /json", "OPTIONS /v7/weather/now", "GET /v7/weather/now"}));
    EXPECT_NE(preflightAsks.find("authorization"), std::string::npos) << preflightAsks;
    ASSERT_EQ(bearer.rfind("Bearer ", 0), 0u) << bearer;
    EXPECT_TRUE(VerifiesWithTestKey(bearer.substr(7)));
    std::cout << "origin of the page's weather requests: " << origin << "\n";
}

// Answers the page's file picker with the file named by `path` (a std::string*).
gboolean AnswerFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer path) {
    const gchar* chosen[] = {static_cast<std::string*>(path)->c_str(), nullptr};
    webkit_file_chooser_request_select_files(request, chosen);
    return TRUE;
}

// The real contract dialog in WebKitGTK: each attachment kind it allows is
// chosen through the window's file chooser and uploaded, an executable is
// refused before it is sent. Prints the MIME type the page saw for each.
TEST_F(WindowTest, ContractAttachmentKindsAreTakenByTheirTypeInTheWindow) {
    std::string password;
    const auto appDir = CopyShippedApp(password);
    if (!appDir) GTEST_SKIP() << "no shipped database or built page";
    InAppFolder inApp(*appDir);
    const auto files = tmp_.path() / "files";
    std::filesystem::create_directories(files);
    const std::vector<std::string> allowed = {"jpg", "jpeg", "png", "bmp", "gif", "pdf", "txt", "md", "doc", "docx", "xls", "xlsx"};
    for (const auto& ext : allowed) std::ofstream(files / ("kind." + ext)) << "x";
    std::ofstream(files / "setup.exe") << "MZ";

    App app(appDir->string());
    WindowRun run(tmp_.path().string(), FindPageAsset);
    std::string next;  // the file the chooser answers with; GTK thread only
    std::map<std::string, std::string> seen;
    std::string reported, entries;
    run.Run(app, [&](WindowRun& w) {
        ASSERT_TRUE(w.WaitLoaded());
        w.OnMain([&] {
            g_signal_connect(MainWebView(), "run-file-chooser", G_CALLBACK(AnswerFileChooser), &next);
        });
        seen["login"] = WaitForPage(w, kLoginPageShown);
        seen["login"] += w.Eval(
            LoggedInScript(password) +
            "const added = await call('POST:/rsda/baseinfo/addBaseInfo', {bid: 'W101', name: '附件人', sex: '男', gl: 0, bdwgl: 0, hksfgk: false, sflz: false});"
            "location.hash = '#/files/labor'; return ' ' + login.code + ' ' + added.code;");
        seen["screen"] = WaitForPage(w, "document.querySelector('.contract-tab .toolbar button')");
        w.Eval("[...document.querySelectorAll('.contract-tab .toolbar button')].find((b) => b.textContent.includes('新增')).click(); return 'ok';");
        seen["dialog"] = WaitForPage(w, "document.querySelector('.contract-edit-dialog .field-bid input')");
        w.Eval(
            "const input = document.querySelector('.contract-edit-dialog .field-bid input');"
            "input.value = 'W101'; input.dispatchEvent(new Event('input', {bubbles: true}));"
            "await new Promise((r) => setTimeout(r, 100));"
            "input.dispatchEvent(new KeyboardEvent('keyup', {key: 'Enter', bubbles: true}));"
            "window.seenFiles = [];"
            "document.addEventListener('change', (e) => { if (e.target.type === 'file') window.seenFiles.push(...[...e.target.files].map((f) => f.name + '=' + f.type)); }, true);"
            "return 'ok';");
        seen["person"] = WaitForPage(w, "document.querySelector('.contract-edit-dialog .field-name input').value === '附件人'");
        std::vector<std::string> names;
        for (const auto& ext : allowed) names.push_back("kind." + ext);
        names.push_back("setup.exe");
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string path = (files / names[i]).string();
            w.OnMain([&] { next = path; });
            w.Eval("document.querySelector('.contract-edit-dialog .contract-attachments input[type=file]').click(); return 'ok';");
            seen["chosen"] += WaitForPage(w, "window.seenFiles.length === " + std::to_string(i + 1)).substr(0, 1);
            // the page is done with the file once no upload mask shows and the list holds the allowed ones so far
            WaitForPage(w, "![...document.querySelectorAll('.el-loading-mask')].some((m) => m.offsetParent !== null) && "
                           "document.querySelectorAll('.contract-edit-dialog .el-upload-list__item').length === " +
                               std::to_string(std::min(i + 1, allowed.size())));
        }
        seen["refused"] = WaitForPage(w, "[...document.querySelectorAll('.el-message')].some((m) => m.textContent.includes('不支持上传该类型的文件!'))");
        reported = w.Eval("return window.seenFiles.join('\\n');");
        entries = w.Eval(
            "return [...document.querySelectorAll('.contract-edit-dialog .el-upload-list__item')]"
            ".map((e) => e.querySelector('.el-upload-list__item-name').textContent.trim() + ' ' + (e.classList.contains('is-success') ? 'success' : 'other')).join('\\n');");
        w.OnMain([] { SaveScreenshot("contract-attachments"); });
        w.ForceClose();
    });
    app.DrainPendingWrites();
    ASSERT_TRUE(run.status().ok()) << run.status().message();
    std::cout << "MIME types the window reported:\n" << reported << "\n";
    EXPECT_EQ(seen["login"], "yes 200 200");
    EXPECT_EQ(seen["screen"] + seen["dialog"] + seen["person"], "yesyesyes");
    EXPECT_EQ(seen["chosen"], std::string(allowed.size() + 1, 'y'));
    EXPECT_EQ(seen["refused"], "yes");
    std::string expected;
    for (const auto& ext : allowed) expected += (expected.empty() ? "" : "\n") + std::string("kind.") + ext + " success";
    EXPECT_EQ(entries, expected);
    std::set<std::string> stored;
    for (const auto& e : std::filesystem::directory_iterator(*appDir / "upFiles" / "labor")) stored.insert(e.path().extension().string());
    EXPECT_EQ(stored.size(), allowed.size());
    EXPECT_FALSE(stored.count(".exe"));
}

TEST_F(WindowTest, LocalStorageOutlivesTheWindow) {
    std::string first, second;
    {
        FakeTarget target;
        WindowRun run(tmp_.path().string());
        run.Run(target, [&](WindowRun& w) {
            ASSERT_TRUE(w.WaitLoaded());
            first = w.Eval(
                "const before = String(localStorage.getItem('layout-setting-corvexfile'));"
                "localStorage.setItem('layout-setting-corvexfile', '{\"theme\":\"#409EFF\"}'); return before;");
            w.ForceClose();
        });
    }
    {
        FakeTarget target;
        WindowRun run(tmp_.path().string());
        run.Run(target, [&](WindowRun& w) {
            ASSERT_TRUE(w.WaitLoaded());
            second = w.Eval("return String(localStorage.getItem('layout-setting-corvexfile'));");
            w.ForceClose();
        });
    }
    EXPECT_EQ(first, "null");
    EXPECT_EQ(second, "{\"theme\":\"#409EFF\"}");
}

}  // namespace
}  // namespace corvex
