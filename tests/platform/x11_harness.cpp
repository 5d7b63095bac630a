/*
 * Gives tests a way to run programs as child processes, bring up a private Xvfb display and
 * inspect or close windows on it. XvfbServer runs its server through ChildProcess and learns the
 * display from a pipe; an XClient opened on that display then finds windows by the pid of the
 * process that made them. Waiting for exits and windows goes through one polling loop, WaitUntil.
 * Xlib is loaded at run time into a single table shared by every XClient, so Open must succeed
 * before the window helpers can call through it.
 */
#include "tests/platform/x11_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvex::testing {

// The condition is tested before the clock, so even a zero timeout gives it one try, and a success
// that arrives during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// Walks PATH by its colons and skips empty entries rather than reading them as the current
// directory. For "/bin:" the second round starts at 5, equal to the size, finds an empty entry and
// ends the loop.
std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Returns a complete environment, not a difference. An empty value removes the variable: with A=1
// inherited, {A: ""} drops it, while {A: "2"} drops the old entry and appends A=2.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        if (!changes.count(key)) out.push_back(entry);
    }
    for (const auto& [key, value] : changes) {
        if (!value.empty()) out.push_back(key + "=" + value);
    }
    return out;
}

// Created once per process and then shared. The open descriptor keeps the namespace alive after
// its thread has ended; on failure the value stays -1, which Start takes as no namespace change.
int IsolatedNetworkNamespace() {
    static const int fd = [] {
        int out = -1;
        // On a thread of its own, which alone enters the new namespace.
        std::thread([&out] {
            // unshare moves only the calling thread, so the path must go through thread-self;
            // /proc/self would name the main thread's namespace.
            if (::unshare(CLONE_NEWNET) == 0) out = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        }).join();
        return out;
    }();
    return fd;
}

// ---- ChildProcess ----

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), exit_(other.exit_) { other.pid_ = -1; }

// The child held so far is killed first, and the source is emptied so that its destructor can't
// kill the child just handed over.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Kill();
        pid_ = other.pid_;
        exit_ = other.exit_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { Kill(); }

// True means the fork worked, not that the program runs: a failure in the child, execve included,
// shows up later as exit code 127.
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, const Options& options) {
    // Everything the child needs is made before the fork: after it, only
    // plain system calls.
    const std::string path = program.find('/') == std::string::npos ? FindProgram(program).value_or("") : program;
    if (path.empty()) return false;
    // The pointer arrays borrow the strings of program, args and options, which outlive the fork
    // and exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // An empty env means inherit the parent's environment, not run with none.
    char** env = options.env.empty() ? environ : envp.data();
    const pid_t parent = ::getpid();

    // The death signal the child asks for is tied to the thread that forks, so the thread calling
    // Start has to outlive the child.
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        if (options.netns >= 0 && ::setns(options.netns, CLONE_NEWNET) != 0) ::_exit(127);
        auto redirect = [](const std::string& file, int fd) {
            if (file.empty()) return true;
            int f = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            return f >= 0 && ::dup2(f, fd) == fd;
        };
        if (!redirect(options.stdoutPath, 1) || !redirect(options.stderrPath, 2)) ::_exit(127);
        // Descriptor flags are per process after the fork, so clearing close-on-exec here lets
        // this one child keep the descriptor while the parent's copy stays closed to other
        // children.
        if (options.extraFd >= 0) {
            int flags = ::fcntl(options.extraFd, F_GETFD);
            ::fcntl(options.extraFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        // Comes after the redirects, so relative output paths resolve against the parent's
        // directory, but a relative program path with a slash resolves against workdir.
        if (!options.workdir.empty() && ::chdir(options.workdir.c_str()) != 0) ::_exit(127);
        ::execve(path.c_str(), argv.data(), env);
        ::_exit(127);
    }
    pid_ = pid;
    exit_.reset();
    return true;
}

// Also reaps: the first call after the child ends collects its status into exit_, and later calls
// answer from there without another waitpid.
bool ChildProcess::running() {
    if (pid_ < 0 || exit_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        // Signals map below zero to stay apart from exit codes: exit 3 gives 3, SIGKILL (9) gives
        // -10.
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
        return false;
    }
    return true;
}

// An empty result means the timeout passed; the child is left running.
std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
    WaitUntil([this] { return !running(); }, timeout);
    return exit_;
}

void ChildProcess::Kill() {
    if (pid_ < 0) return;
    // Asking running() first keeps the real exit code of a child that has already finished.
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exit_ = -1 - SIGKILL;
    }
    pid_ = -1;
}

// ---- XvfbServer ----

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start() {
    auto xvfb = FindProgram("Xvfb");
    if (!xvfb) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ChildProcess::Options options;
    options.extraFd = fds[1];
    options.stdoutPath = "/dev/null";
    options.stderrPath = "/dev/null";
    const bool started = process_.Start(
        *xvfb, {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, options);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return false;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // Short polls let the loop recheck its 20 second deadline while Xvfb is silent.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        ssize_t n = ::read(fds[0], &c, 1);
        // The number arrives as text ended by a newline: "99\n" becomes display ":99". A read of 0
        // means the write end is closed, as when Xvfb exits early, since the parent has closed its
        // own copy.
        if (n <= 0 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (number.empty()) {
        process_.Kill();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void XvfbServer::Stop() {
    if (process_.pid() > 0) {
        ::kill(process_.pid(), SIGTERM);
        // SIGTERM gives the server up to five seconds to clean up after itself before it is killed
        // outright.
        if (!process_.WaitExit(5s)) process_.Kill();
    }
    display_.clear();
}

// Starts on first use and remembers the outcome, so after a failed start later calls return null
// without trying again.
XvfbServer* SharedXvfb() {
    static XvfbServer server;
    static const bool started = server.Start();
    return started ? &server : nullptr;
}

// ---- XClient ----

namespace {

// Taking the types from the Xlib declarations keeps each pointer's signature exact without linking
// against the library.
struct XLib {
    decltype(&XOpenDisplay) openDisplay;
    decltype(&XCloseDisplay) closeDisplay;
    decltype(&XDefaultRootWindow) rootWindow;
    decltype(&XQueryTree) queryTree;
    decltype(&XFree) free;
    decltype(&XGetWindowAttributes) attributes;
    decltype(&XInternAtom) internAtom;
    decltype(&XGetWindowProperty) property;
    decltype(&XSendEvent) sendEvent;
    decltype(&XSync) sync;
    decltype(&XSetErrorHandler) setErrorHandler;
    decltype(&XGetImage) getImage;
};

XLib g_x;

template <typename F>
bool bind(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(lib, name));
    return out != nullptr;
}

// Windows may vanish between listing and asking; such errors are expected.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* dpy(void* d) { return static_cast<Display*>(d); }

std::optional<std::string> textProperty(Display* d, Window w, const char* name, const char* type) {
    Atom prop = g_x.internAtom(d, name, False);
    Atom want = g_x.internAtom(d, type, False);
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length limit counts 32-bit units, so 4096 allows 16384 bytes. A property of another type
    // still returns Success, which is why type and format are checked before the data is used.
    if (g_x.property(d, w, prop, 0, 4096, False, want, &actual, &format, &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::string> out;
    if (data && actual == want && format == 8) out = std::string(reinterpret_cast<char*>(data), count);
    if (data) g_x.free(data);
    return out;
}

long pidProperty(Display* d, Window w) {
    Atom prop = g_x.internAtom(d, "_NET_WM_PID", False);
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (g_x.property(d, w, prop, 0, 1, False, XA_CARDINAL, &actual, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        // Xlib hands out format 32 items as long, even where long is 64 bits wide.
        pid = *reinterpret_cast<long*>(data);
    }
    if (data) g_x.free(data);
    return pid;
}

}  // namespace

XClient::~XClient() {
    // display_ is set only after all functions are bound, so closeDisplay is valid here.
    if (display_) g_x.closeDisplay(dpy(display_));
}

bool XClient::Open(const std::string& display) {
    lib_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!lib_) return false;
    bool ok = bind(lib_, "XOpenDisplay", g_x.openDisplay) && bind(lib_, "XCloseDisplay", g_x.closeDisplay) &&
              bind(lib_, "XDefaultRootWindow", g_x.rootWindow) && bind(lib_, "XQueryTree", g_x.queryTree) &&
              bind(lib_, "XFree", g_x.free) && bind(lib_, "XGetWindowAttributes", g_x.attributes) &&
              bind(lib_, "XInternAtom", g_x.internAtom) && bind(lib_, "XGetWindowProperty", g_x.property) &&
              bind(lib_, "XSendEvent", g_x.sendEvent) && bind(lib_, "XSync", g_x.sync) &&
              bind(lib_, "XSetErrorHandler", g_x.setErrorHandler) && bind(lib_, "XGetImage", g_x.getImage);
    if (!ok) return false;
    // Xlib's default handler ends the process on an error. The replacement applies to the whole
    // process, not just this connection.
    g_x.setErrorHandler(ignoreXErrors);
    display_ = g_x.openDisplay(display.c_str());
    return display_ != nullptr;
}

// Looks only at direct children of the root, so a window that a window manager has put inside a
// frame isn't listed itself.
std::vector<XWindowInfo> XClient::TopLevels() {
    std::vector<XWindowInfo> out;
    if (!display_) return out;
    Display* d = dpy(display_);
    g_x.sync(d, False);
    Window root = g_x.rootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!g_x.queryTree(d, root, &root, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attrs{};
        if (!g_x.attributes(d, children[i], &attrs)) continue;
        // Leaves out unmapped windows and override-redirect ones, such as menus and tooltips.
        if (attrs.map_state != IsViewable || attrs.override_redirect) continue;
        XWindowInfo info;
        info.id = children[i];
        info.width = attrs.width;
        info.height = attrs.height;
        info.pid = pidProperty(d, children[i]);
        auto title = textProperty(d, children[i], "_NET_WM_NAME", "UTF8_STRING");
        if (!title) title = textProperty(d, children[i], "WM_NAME", "STRING");
        info.title = title.value_or("");
        out.push_back(info);
    }
    if (children) g_x.free(children);
    return out;
}

// An empty title matches any window of that process.
std::optional<XWindowInfo> XClient::WaitForWindowOf(long pid, std::chrono::milliseconds timeout,
                                                    const std::string& title) {
    std::optional<XWindowInfo> found;
    WaitUntil(
        [&] {
            for (const auto& w : TopLevels()) {
                if (w.pid == pid && (title.empty() || w.title == title)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// A window that still exists but is unmapped counts as gone, because TopLevels skips it.
bool XClient::Exists(XWindowId id) {
    for (const auto& w : TopLevels()) {
        if (w.id == id) return true;
    }
    return false;
}

// Only asks: the message goes to the client that created the window, which decides whether to
// close, so callers must wait for the effect.
void XClient::RequestClose(XWindowId id) {
    if (!display_) return;
    Display* d = dpy(display_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = id;
    ev.xclient.message_type = g_x.internAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(g_x.internAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    g_x.sendEvent(d, id, False, NoEventMask, &ev);
    g_x.sync(d, False);
}

// Returns -1 when the window can't be read, distinct from 0 for no matching pixel.
long XClient::CountPixels(XWindowId id, unsigned long rgb) {
    if (!display_) return -1;
    Display* d = dpy(display_);
    XWindowAttributes attrs{};
    if (!g_x.attributes(d, id, &attrs) || attrs.map_state != IsViewable) return -1;
    XImage* image = g_x.getImage(d, id, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return -1;
    long count = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // The mask drops any bits above the 24 colour bits, so 0xFF336699 matches an rgb of
            // 0x336699.
            if ((image->f.get_pixel(image, x, y) & 0xFFFFFF) == rgb) ++count;
        }
    }
    image->f.destroy_image(image);
    return count;
}

// ---- TempDir ----

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place, hence the mutable string. On failure path_ stays
    // empty and the destructor removes nothing.
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports failures there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace corvex::testing
