#include "common/utils/stored_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// The cleaned path of name inside folder, relative to the base; refused when it leaves the folder.
Result<std::string> insideFolder(const std::string& folder, const std::string& name) {
    if (name.empty()) return Error("非法的文件路径");
    auto rel = cleanRelativePath(folder + "/" + name);
    if (!rel || !isBelowFolder(*rel, folder)) return Error("非法的文件路径");
    return *rel;
}

}  // namespace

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
