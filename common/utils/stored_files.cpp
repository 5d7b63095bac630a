#include "common/utils/stored_files.h"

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

}  // namespace corvex
