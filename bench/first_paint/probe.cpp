// Times one start of a windowed program on an X display: from the moment it is
// started to the moment its login box is drawn, read from the window's pixels
// as the window tests do (the login button's fill). Then it reads the
// proportional set size of the program and all its descendants (the WebKit
// processes), and, when given the administrator's password, logs in, opens the
// user list and reads it once more. Prints one line of key=value pairs.
//   first_paint_probe --display :N [--password-file FILE] PROGRAM [ARGUMENT...]
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/x11_harness.h"

namespace {

using namespace corvex::testing;
using Clock = std::chrono::steady_clock;

constexpr unsigned long kLoginButtonColour = 0x409EFF;
constexpr long kLoginButtonPixels = 2000;
constexpr unsigned long kSidebarColour = 0x304156;
constexpr long kUserListPixels = 5000;
// Memory is read once the page has settled after what it was shown.
constexpr auto kSettle = std::chrono::seconds(3);

// The process and every descendant of it, from /proc.
std::set<long> processTree(long root) {
    std::multimap<long, long> children;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            char* end = nullptr;
            long pid = std::strtol(e->d_name, &end, 10);
            if (pid <= 0 || *end) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            // The command name may hold blanks; the parent follows its ")" and the state.
            size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(text.substr(close + 1));
            std::string state;
            long ppid = 0;
            rest >> state >> ppid;
            children.emplace(ppid, pid);
        }
        ::closedir(d);
    }
    std::set<long> out{root};
    std::vector<long> todo{root};
    while (!todo.empty()) {
        long p = todo.back();
        todo.pop_back();
        auto [b, e] = children.equal_range(p);
        for (auto it = b; it != e; ++it) {
            if (out.insert(it->second).second) todo.push_back(it->second);
        }
    }
    return out;
}

long pssKb(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
    }
    return 0;
}

long treePssKb(long root) {
    long sum = 0;
    for (long pid : processTree(root)) sum += pssKb(pid);
    return sum;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool runTool(const std::string& display, const std::vector<std::string>& args) {
    ChildProcess tool;
    ChildProcess::Options options;
    options.env = EnvironmentWith({{"DISPLAY", display}});
    if (!tool.Start("xdotool", args, options)) return false;
    return tool.WaitExit(20s) == std::optional<int>(0);
}

int usage() {
    std::fprintf(stderr, "usage: first_paint_probe --display :N [--password-file FILE] PROGRAM [ARGUMENT...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string display, passwordFile, program;
    std::vector<std::string> programArgs;
    for (int i = 1; i < argc; ++i) {
        if (!program.empty()) {
            programArgs.push_back(argv[i]);
        } else if (std::strcmp(argv[i], "--display") == 0 && i + 1 < argc) {
            display = argv[++i];
        } else if (std::strcmp(argv[i], "--password-file") == 0 && i + 1 < argc) {
            passwordFile = argv[++i];
        } else if (argv[i][0] != '-') {
            program = argv[i];
        } else {
            return usage();
        }
    }
    if (display.empty() || program.empty()) return usage();

    XClient x;
    if (!x.Open(display)) {
        std::fprintf(stderr, "cannot open display %s\n", display.c_str());
        return 1;
    }
    // A fresh home each run: no web data or cache left by the one before.
    TempDir home;
    ChildProcess::Options options;
    options.env = EnvironmentWith({
        {"DISPLAY", display},
        {"WAYLAND_DISPLAY", ""},
        {"GDK_BACKEND", "x11"},
        {"HOME", home.path().string()},
        {"XDG_DATA_HOME", (home.path() / "data").string()},
        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
        {"XDG_CONFIG_HOME", (home.path() / "config").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"NO_AT_BRIDGE", "1"},
    });
    // A copy of the program that runs elsewhere on this machine does not
    // hold its single-instance lock against this one.
    options.netns = IsolatedNetworkNamespace();
    options.stderrPath = (home.path() / "stderr.txt").string();
    options.stdoutPath = "/dev/null";

    ChildProcess app;
    const auto t0 = Clock::now();
    if (!app.Start(program, programArgs, options)) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    const long pid = app.pid();
    std::optional<XWindowInfo> window;
    double windowMs = 0;
    while (!window && msSince(t0) < 60000 && app.running()) {
        for (const auto& w : x.TopLevels()) {
            if (w.pid == pid) window = w;
        }
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!window) {
        std::fprintf(stderr, "no window of %s\n", program.c_str());
        return 1;
    }
    windowMs = msSince(t0);
    // Polled back to back: one read of the window's pixels takes a few ms.
    double paintMs = -1;
    while (msSince(t0) < 60000 && app.running()) {
        if (x.CountPixels(window->id, kLoginButtonColour) > kLoginButtonPixels) {
            paintMs = msSince(t0);
            break;
        }
    }
    if (paintMs < 0) {
        std::fprintf(stderr, "the login box of %s was never drawn\n", program.c_str());
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    std::printf("window_ms=%.0f paint_ms=%.0f pss_login_kb=%ld", windowMs, paintMs, treePssKb(pid));

    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        std::string password;
        std::getline(in, password);
        const std::string win = std::to_string(window->id);
        // With no window manager the keyboard follows the pointer; the login
        // page has put the cursor in the account field.
        bool typed = runTool(display, {"mousemove", "--window", win, "20", "20"}) &&
                     runTool(display, {"type", "--delay", "10", "admin"}) && runTool(display, {"key", "Tab"}) &&
                     runTool(display, {"type", "--delay", "10", password}) && runTool(display, {"key", "Return"});
        bool inside = typed && WaitUntil([&] { return x.CountPixels(window->id, kSidebarColour) > 50000; }, 60s);
        if (!inside) {
            std::printf("\n");
            std::fprintf(stderr, "the login did not reach the main page\n");
            return 1;
        }
        std::this_thread::sleep_for(1s);
        // 系统管理, then 用户管理 below it, in the sidebar of the shipped menus;
        // the list screen's search button, tag and page number are drawn in the
        // theme colour.
        bool opened = runTool(display, {"mousemove", "--window", win, "100", "300", "click", "1"});
        std::this_thread::sleep_for(700ms);  // the sub-menu unfolds
        opened = opened && runTool(display, {"mousemove", "--window", win, "100", "353", "click", "1"}) &&
                 WaitUntil([&] { return x.CountPixels(window->id, kLoginButtonColour) > kUserListPixels; }, 60s);
        if (!opened) {
            std::printf("\n");
            std::fprintf(stderr, "the user list was not drawn\n");
            return 1;
        }
        std::this_thread::sleep_for(kSettle);
        std::printf(" pss_userlist_kb=%ld", treePssKb(pid));
    }
    std::printf("\n");
    return 0;
}
