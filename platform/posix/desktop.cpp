#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/desktop.h"

extern char** environ;

namespace corvex {
namespace {

// Starts the program with an argument list (never a shell) and leaves a
// detached waiter behind so the finished child does not stay a zombie.
Result<int> spawnDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child starts with a clean signal state whatever thread asks for it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return Error(program + ": " + std::strerror(rc));

    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<int>(pid);
}

}  // namespace

Status OpenWithDefaultApp(const std::string& target) {
    if (target.empty()) return Status("nothing to open");
    // A leading "-" would be read by the opener as one of its options.
    const std::string arg = target.front() == '-' ? "./" + target : target;
    auto pid = spawnDetached("xdg-open", {arg});
    if (!pid) return pid.status();
    return Status::Ok();
}

Result<std::string> ExecutablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Error("cannot read the executable path: " + ec.message());
    return path.string();
}

Result<std::string> WorkingDir() {
    std::error_code ec;
    auto path = std::filesystem::current_path(ec);
    if (ec) return Error("cannot read the working folder: " + ec.message());
    return path.string();
}

}  // namespace corvex
