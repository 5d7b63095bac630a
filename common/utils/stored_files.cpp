#include "common/utils/stored_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/utils/base64.h"
#include "framework/datetime/clock.h"
#include "framework/datetime/datetime.h"

namespace corvex {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// A link met on the way reads, to open(2) with O_NOFOLLOW, as ELOOP; when the
// folder flag is set as well, a link to a file may read as ENOTDIR.
Error openError(int err) {
    if (err == ENOENT) return Error(errnoText(err), ErrorKind::NotFound);
    if (err == ELOOP) return Error(kIllegalPath);
    return Error(errnoText(err));
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The folder part and the last element of a cleaned relative path.
std::pair<std::string, std::string> splitLast(const std::string& rel) {
    size_t cut = rel.rfind('/');
    if (cut == std::string::npos) return {"", rel};
    return {rel.substr(0, cut), rel.substr(cut + 1)};
}

// The regular file rel below baseDir, open for reading; checked to be the
// same file after it was opened, so nothing swapped in between is read.
Result<int> openRegular(const std::string& baseDir, const std::string& rel) {
    auto [folderRel, name] = splitLast(rel);
    if (name.empty()) return Error("不是普通文件");
    auto folder = StoredFolder::Open(baseDir, folderRel, false);
    if (!folder) return folder.error();
    struct stat before {};
    if (::fstatat(folder->fd(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return openError(errno);
    if (S_ISLNK(before.st_mode)) return Error(kIllegalPath);
    // Devices and pipes are never opened: a read of them never ends or has effects.
    if (!S_ISREG(before.st_mode)) return Error("不是普通文件");
    int fd = ::openat(folder->fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openError(errno);
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino ||
        !S_ISREG(after.st_mode)) {
        ::close(fd);
        return Error("不是普通文件");
    }
    return fd;
}

// The cleaned path of name inside folder, relative to the base; refused when it leaves the folder.
Result<std::string> insideFolder(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || HasControlCharacter(name)) return Error(kIllegalPath);
    // A plain name the program made (from an account name, say) stays as it is.
    if (name.find_first_of("/\\") == std::string::npos) {
        auto dir = cleanRelativePath(folder);
        if (!dir) return dir.error();
        return dir->empty() ? name : *dir + "/" + name;
    }
    auto rel = cleanRelativePath(folder + "/" + name);
    if (!rel || !isBelowFolder(*rel, folder)) return Error(kIllegalPath);
    return *rel;
}

Status writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error(errnoText(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

// A file made afresh in an opened folder, never with an execute bit; -1 and
// errno EEXIST when the name is taken.
int createExclusive(int folderFd, const std::string& name) {
    return ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

Result<std::string> readUpTo(int fd, size_t limit) {
    std::string out;
    char buf[64 * 1024];
    while (out.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error(errnoText(errno));
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

Result<std::string> cleanRelativePath(const std::string& path) {
    if (path.empty()) return Error("文件路径不能为空");
    if (HasControlCharacter(path)) return Error(kIllegalPath);
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    size_t start = p.find_first_not_of('/');
    p = start == std::string::npos ? "" : p.substr(start);
    std::string cleaned = std::filesystem::path(p).lexically_normal().generic_string();
    if (cleaned == ".") cleaned.clear();
    if (cleaned.find("..") != std::string::npos) return Error(kIllegalPath);
    while (!cleaned.empty() && cleaned.back() == '/') cleaned.pop_back();
    return cleaned;
}

bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool isBelowFolder(const std::string& rel, const std::string& folder) {
    std::filesystem::path r(rel), f(std::filesystem::path(folder).lexically_normal());
    auto ri = r.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++ri) {
        if (fi->empty()) continue;
        if (ri == r.end() || *ri != *fi) return false;
    }
    return ri != r.end();
}

StoredFolder& StoredFolder::operator=(StoredFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

StoredFolder::~StoredFolder() {
    if (fd_ >= 0) ::close(fd_);
}

Result<StoredFolder> StoredFolder::Open(const std::string& baseDir, const std::string& rel, bool create) {
    // The application folder itself may be reached through links; nothing below it.
    int fd = ::open(baseDir.empty() ? "." : baseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return openError(errno);
    StoredFolder folder(fd);
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        const std::string element = rel.substr(start, end - start);
        start = end + 1;
        if (element.empty() || element == ".") continue;
        if (element == ".." || HasControlCharacter(element)) return Error(kIllegalPath);
        if (create && ::mkdirat(folder.fd_, element.c_str(), 0755) != 0 && errno != EEXIST)
            return Error(errnoText(errno));
        int next = ::openat(folder.fd_, element.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            int err = errno;
            struct stat st {};
            // A link to a file fails as "not a folder"; it is a link all the same.
            if (err == ENOTDIR && ::fstatat(folder.fd_, element.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode)) return openError(ELOOP);
                // A file where a folder should be: nothing is below it.
                return Error(errnoText(ENOTDIR), ErrorKind::NotFound);
            }
            return openError(err);
        }
        folder = StoredFolder(next);
    }
    return folder;
}

Result<std::string> ReadStoredFile(const std::string& baseDir, const std::string& rel, size_t cap) {
    auto fd = openRegular(baseDir, rel);
    if (!fd) return fd.error();
    Fd file(*fd);
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > cap)
        return Error("文件超过 " + std::to_string(cap >> 20) + " MiB");
    // The size may change while it is read: never more than the cap.
    auto bytes = readUpTo(file.fd, cap + 1);
    if (!bytes) return bytes.error();
    if (bytes->size() > cap) return Error("文件超过 " + std::to_string(cap >> 20) + " MiB");
    return bytes;
}

Result<std::string> ReadStoredFileStart(const std::string& baseDir, const std::string& rel, size_t n) {
    auto fd = openRegular(baseDir, rel);
    if (!fd) return fd.error();
    Fd file(*fd);
    return readUpTo(file.fd, n);
}

Result<bool> StoredFileExists(const std::string& baseDir, const std::string& rel) {
    auto [folderRel, name] = splitLast(rel);
    auto folder = StoredFolder::Open(baseDir, folderRel, false);
    if (!folder) {
        if (folder.IsNotFound()) return false;
        return folder.error();
    }
    if (name.empty()) return true;
    struct stat st {};
    if (::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return false;
        return true;  // any other outcome of the lookup counts as there
    }
    if (S_ISLNK(st.st_mode)) return Error(kIllegalPath);
    return true;
}

Status EnsureStoredFolder(const std::string& baseDir, const std::string& folder) {
    return StoredFolder::Open(baseDir, folder, true).status();
}

Status WriteStoredFile(const std::string& baseDir, const std::string& folderRel, const std::string& name,
                       const std::string& bytes) {
    auto rel = insideFolder(folderRel, name);
    if (!rel) return rel.error();
    if (Status made = EnsureStoredFolder(baseDir, folderRel); !made) return made;
    auto [parentRel, leaf] = splitLast(*rel);
    auto parent = StoredFolder::Open(baseDir, parentRel, false);
    if (!parent) return parent.status();
    // A fresh name beside the target, made inside the opened folder.
    static std::atomic<unsigned> uploads{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = ".upload-" + std::to_string(::getpid()) + "-" + std::to_string(uploads++);
        fd = createExclusive(parent->fd(), tmp);
        if (fd < 0 && errno != EEXIST) return Error(errnoText(errno));
    }
    if (fd < 0) return Error(errnoText(EEXIST));
    auto fail = [&](const Status& st) {
        ::unlinkat(parent->fd(), tmp.c_str(), 0);
        return st;
    };
    Status written = writeAll(fd, bytes);
    ::fchmod(fd, 0644);  // whatever the umask kept
    if (::close(fd) != 0 && written.ok()) written = Error(errnoText(errno));
    if (!written.ok()) return fail(written);
    if (::renameat(parent->fd(), tmp.c_str(), parent->fd(), leaf.c_str()) != 0) return fail(Error(errnoText(errno)));
    return {};
}

Status RenameStoredFile(const std::string& baseDir, const std::string& folderRel, const std::string& from,
                        const std::string& to) {
    auto source = insideFolder(folderRel, from);
    auto target = insideFolder(folderRel, to);
    if (!source || !target) return Error(kIllegalPath);
    auto [sourceParent, sourceName] = splitLast(*source);
    auto [targetParent, targetName] = splitLast(*target);
    auto sourceFolder = StoredFolder::Open(baseDir, sourceParent, false);
    if (!sourceFolder) return sourceFolder.status();
    auto targetFolder = StoredFolder::Open(baseDir, targetParent, false);
    if (!targetFolder) return targetFolder.status();
    if (::renameat(sourceFolder->fd(), sourceName.c_str(), targetFolder->fd(), targetName.c_str()) != 0)
        return openError(errno);
    return {};
}

Status RemoveStoredFile(const std::string& baseDir, const std::string& folder, const std::string& ref) {
    auto rel = cleanRelativePath(ref);
    if (!rel || !isBelowFolder(*rel, folder)) return {};
    auto [folderRel, name] = splitLast(*rel);
    auto parent = StoredFolder::Open(baseDir, folderRel, false);
    if (!parent) return parent.IsNotFound() ? Status() : parent.status();
    // A link at the end is removed itself; what it points to stays.
    if (::unlinkat(parent->fd(), name.c_str(), 0) != 0 && errno != ENOENT) return Error(errnoText(errno));
    return {};
}

std::string PlainFileName(const std::string& sent) {
    size_t cut = sent.find_last_of("/\\");
    std::string name = cut == std::string::npos ? sent : sent.substr(cut + 1);
    return name == "." || name == ".." ? "" : name;
}

namespace {

// Past this many taken names in one second something else is wrong.
constexpr int kMaxNameTries = 1000;

}  // namespace

Result<std::string> StoreUpload(const std::string& baseDir, const UploadTarget& target, const std::string& fileName,
                                const std::string& fileData) {
    if (fileData.empty()) return Error("上传文件不能为空");
    auto bytes = DecodeBase64(fileData);
    if (!bytes) return Error("文件解码失败: " + bytes.message());

    if (HasControlCharacter(fileName)) return Error("非法的文件名");
    std::string name = PlainFileName(fileName);
    if (name.empty()) name = std::to_string(ClockNowMillis()) + target.emptyNameExtension;
    size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    const std::string stem = name.substr(0, name.size() - ext.size());
    CivilTime t = TimeValue::Now().Civil();
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const std::string base = stem + "_" + digits;

    auto folder = StoredFolder::Open(baseDir, target.folder, true);
    if (!folder) return Error(IsIllegalPath(folder.error()) ? folder.message() : target.saveErrorPrefix + folder.message());
    for (int n = 0; n < kMaxNameTries; ++n) {
        const std::string stored = base + (n ? "_" + std::to_string(n) : "") + ext;
        int fd = createExclusive(folder->fd(), stored);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Error(target.saveErrorPrefix + errnoText(errno));
        }
        Status written = writeAll(fd, *bytes);
        if (::close(fd) != 0 && written.ok()) written = Error(errnoText(errno));
        if (!written.ok()) {
            ::unlinkat(folder->fd(), stored.c_str(), 0);  // ours: it was made above
            return Error(target.saveErrorPrefix + written.message());
        }
        return "/" + target.folder + "/" + stored;
    }
    return Error(target.saveErrorPrefix + errnoText(EEXIST));
}

}  // namespace corvex
