#pragma once
// Test helpers for the window tests: child processes, a private Xvfb server
// and a small X client that looks at windows and closes them as a user would.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvex::testing {

using namespace std::chrono_literals;

// Polls until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Path of a program on PATH, if any.
std::optional<std::string> FindProgram(const std::string& name);

// The current environment with some entries replaced (an empty value removes one).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes);

// A network namespace of its own for programs the tests start: abstract socket
// names there (the program's single-instance lock) are private to this test
// process. The test process itself stays where it is. -1 when not permitted.
int IsolatedNetworkNamespace();

// A started child process; killed when the object goes away while it still
// runs, and by the system when the test process dies.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> env;  // empty: inherit
        std::string workdir;           // empty: inherit
        std::string stdoutPath;        // empty: inherit
        std::string stderrPath;        // empty: inherit
        int extraFd = -1;              // handed to the child under the same number
        int netns = -1;                // network namespace to run in (-1: ours)
    };
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // Starts the program with exactly these arguments; false when it cannot start.
    bool Start(const std::string& program, const std::vector<std::string>& args, const Options& options);
    pid_t pid() const { return pid_; }
    bool running();
    // The exit code once it exits in time (-1 - signal number when killed by one).
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    void Kill();

private:
    pid_t pid_ = -1;
    std::optional<int> exit_;
};

// An X server of our own on a free display number.
class XvfbServer {
public:
    ~XvfbServer();
    bool Start();
    const std::string& display() const { return display_; }
    void Stop();

private:
    ChildProcess process_;
    std::string display_;
};

// One X server for the whole test process (GTK binds to one display per
// process), stopped when the process ends; nullptr without Xvfb.
XvfbServer* SharedXvfb();

using XWindowId = unsigned long;

struct XWindowInfo {
    XWindowId id = 0;
    std::string title;
    int width = 0;
    int height = 0;
    long pid = -1;  // _NET_WM_PID, -1 when unset
};

// A connection to an X display, through libX11 loaded at run time.
class XClient {
public:
    XClient() = default;
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    ~XClient();
    bool Open(const std::string& display);
    // The mapped, managed top-level windows.
    std::vector<XWindowInfo> TopLevels();
    // The first top-level window of that process, waiting for it.
    std::optional<XWindowInfo> WaitForWindowOf(long pid, std::chrono::milliseconds timeout,
                                               const std::string& title = "");
    bool Exists(XWindowId id);
    // Asks the window to close, as a window manager does for its close button.
    void RequestClose(XWindowId id);
    // How many pixels of the window show exactly that 0xRRGGBB colour; -1 when
    // the window cannot be read.
    long CountPixels(XWindowId id, unsigned long rgb);

private:
    void* lib_ = nullptr;
    void* display_ = nullptr;
};

// A temporary folder removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace corvex::testing
