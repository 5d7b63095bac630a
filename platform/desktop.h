#pragma once
// What the program needs of the operating system outside the window: the
// machine-wide single-instance lock, the desktop's file opener and its own paths.
#include <string>

#include "framework/result/result.h"

namespace corvex {

// The name every copy of the program claims at start.
inline constexpr const char* kSingleInstanceName = "corvexstaff-single-instance";

// A held machine-wide lock; released when the object (or the process) ends.
class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    explicit SingleInstanceLock(int fd) : fd_(fd) {}
    SingleInstanceLock(SingleInstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Claims the lock of that name for this process. Fails when another process
// holds it already or when the lock cannot be made at all.
Result<SingleInstanceLock> ClaimSingleInstance(const std::string& name);

// Opens a file or address with the program the desktop associates with it.
// Starts the opener without a shell and without waiting; its exit is reaped.
Status OpenWithDefaultApp(const std::string& target);

// Whether the desktop would start the file as a program rather than open it
// as a document: a launcher, a script or an executable, judged by its name and
// its first bytes, and by those bytes alone, so a renamed one counts too.
bool IsRunnableFile(const std::string& name, const std::string& head);

// The content type the desktop sees in these first bytes alone, as a MIME type
// such as "image/png".
std::string ContentTypeOfBytes(const std::string& head);

// Full path of the running executable.
Result<std::string> ExecutablePath();

// The current working folder.
Result<std::string> WorkingDir();

}  // namespace corvex
