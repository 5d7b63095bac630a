#include "common/utils/stored_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/utils/base64.h"
#include "framework/datetime/clock.h"
#include "framework/datetime/datetime.h"

namespace corvex {

Result<std::string> cleanRelativePath(const std::string& path) {
    if (path.empty()) return Error("文件路径不能为空");
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    size_t start = p.find_first_not_of('/');
    p = start == std::string::npos ? "" : p.substr(start);
    std::string cleaned = std::filesystem::path(p).lexically_normal().generic_string();
    if (cleaned == ".") cleaned.clear();
    if (cleaned.find("..") != std::string::npos) return Error("非法的文件路径");
    while (!cleaned.empty() && cleaned.back() == '/') cleaned.pop_back();
    return cleaned;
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

Status RemoveStoredFile(const std::string& baseDir, const std::string& folder, const std::string& ref) {
    auto rel = cleanRelativePath(ref);
    if (!rel || !isBelowFolder(*rel, folder)) return {};
    const std::string full = baseDir + "/" + *rel;
    if (::unlink(full.c_str()) != 0 && errno != ENOENT) return Error(std::string(std::strerror(errno)));
    return {};
}

std::string PlainFileName(const std::string& sent) {
    size_t cut = sent.find_last_of("/\\");
    std::string name = cut == std::string::npos ? sent : sent.substr(cut + 1);
    return name == "." || name == ".." ? "" : name;
}

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Each missing folder of rel below baseDir, made 0755 under the umask.
void makeFolders(const std::string& baseDir, const std::string& rel) {
    std::string path = baseDir;
    for (const auto& part : std::filesystem::path(rel)) {
        path += "/" + part.string();
        ::mkdir(path.c_str(), 0755);
    }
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

// Past this many taken names in one second something else is wrong.
constexpr int kMaxNameTries = 1000;

// The cleaned path of name inside folder, relative to the base; refused when it leaves the folder.
Result<std::string> insideFolder(const std::string& folder, const std::string& name) {
    if (name.empty()) return Error("非法的文件路径");
    auto rel = cleanRelativePath(folder + "/" + name);
    if (!rel || !isBelowFolder(*rel, folder)) return Error("非法的文件路径");
    return *rel;
}

}  // namespace

Result<std::string> StoreUpload(const std::string& baseDir, const UploadTarget& target, const std::string& fileName,
                                const std::string& fileData) {
    if (fileData.empty()) return Error("上传文件不能为空");
    auto bytes = DecodeBase64(fileData);
    if (!bytes) return Error("文件解码失败: " + bytes.message());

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

    makeFolders(baseDir, target.folder);
    const std::string dir = baseDir + "/" + target.folder + "/";
    for (int n = 0; n < kMaxNameTries; ++n) {
        const std::string stored = base + (n ? "_" + std::to_string(n) : "") + ext;
        const std::string path = dir + stored;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Error(target.saveErrorPrefix + errnoText(errno));
        }
        Status written = writeAll(fd, *bytes);
        if (::close(fd) != 0 && written.ok()) written = Error(errnoText(errno));
        if (!written.ok()) {
            ::unlink(path.c_str());  // ours: it was made above
            return Error(target.saveErrorPrefix + written.message());
        }
        return "/" + target.folder + "/" + stored;
    }
    return Error(target.saveErrorPrefix + errnoText(EEXIST));
}


Status EnsureStoredFolder(const std::string& baseDir, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(baseDir) / folder, ec);
    if (ec) return Error(ec.message());
    return {};
}

Status WriteStoredFile(const std::string& baseDir, const std::string& folder, const std::string& name,
                       const std::string& bytes) {
    auto rel = insideFolder(folder, name);
    if (!rel) return rel.error();
    const std::filesystem::path target = std::filesystem::path(baseDir) / *rel;
    std::string tmpl = (target.parent_path() / ".upload-XXXXXX").string();
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return Error(errnoText(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            return Error(errnoText(err));
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 || ::rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return Error(errnoText(err));
    }
    return {};
}

Status RenameStoredFile(const std::string& baseDir, const std::string& folder, const std::string& from,
                        const std::string& to) {
    auto src = insideFolder(folder, from);
    if (!src) return src.error();
    auto dst = insideFolder(folder, to);
    if (!dst) return dst.error();
    const std::string srcPath = baseDir + "/" + *src, dstPath = baseDir + "/" + *dst;
    struct stat st {};
    if (::lstat(srcPath.c_str(), &st) != 0) {
        if (errno == ENOENT) return Error(srcPath, ErrorKind::NotFound);
        return Error(errnoText(errno));
    }
    if (::rename(srcPath.c_str(), dstPath.c_str()) != 0) return Error(errnoText(errno));
    return {};
}

}  // namespace corvex
