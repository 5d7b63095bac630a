#include "app/api/common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/api/dispatcher.h"
#include "common/utils/base64.h"
#include "common/utils/stored_files.h"
#include "config/config.h"
#include "platform/desktop.h"

namespace corvex {

namespace {

struct FileRequest {
    std::string Filename;
    std::string FilePath;
    static const RecordDef& Def() {
        static const RecordDef def =
            RecordBuilder<FileRequest>("").REC_FIELD(FileRequest, Filename).REC_FIELD(FileRequest, FilePath).build();
        return def;
    }
};

FileRequest decodeFileRequest(const std::string& body) {
    FileRequest req;
    // A body that cannot be decoded leaves the fields empty.
    if (!DecodeBody(body, req).ok()) req = FileRequest();
    return req;
}

std::string mimeOf(const std::string& ext) {
    static const std::map<std::string, std::string> types = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
        {"bmp", "image/bmp"},   {"webp", "image/webp"},   {"svg", "image/svg+xml"},    {"pdf", "application/pdf"},
        {"txt", "text/plain"},  {"md", "text/markdown"},  {"html", "text/html"},
    };
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool fileMissing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}


}  // namespace


Result<std::string> resolveLocalPath(const std::string& path) {
    auto rel = cleanRelativePath(path);
    if (!rel) return rel.error();
    std::string base = ExeDir();
    return rel->empty() ? base : base + "/" + *rel;
}

Answer CommonAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    using Handler = Answer (CommonAPI::*)(const std::string&);
    static const std::map<std::string, Handler> routes = {
        {"fileExit", &CommonAPI::handleFileExit},
        {"fileDelete", &CommonAPI::handleFileDelete},
        {"openFile", &CommonAPI::handleOpenFile},
        {"getFileBase64", &CommonAPI::handleGetFileBase64},
        {"getMenuRoleByUserId", &CommonAPI::handleGetMenuRoleByUserId},
    };
    if (segs.empty()) return unknownSubRoute(segs);
    auto it = routes.find(segs[0]);
    if (it == routes.end()) return unknownSubRoute(segs);
    return (this->*(it->second))(body);
}

Answer CommonAPI::handleFileExit(const std::string& body) {
    auto full = resolveLocalPath(decodeFileRequest(body).Filename);
    if (!full) return errorMsg(full.message());
    return successData(!fileMissing(*full));
}

Answer CommonAPI::handleFileDelete(const std::string& body) {
    const std::string name = decodeFileRequest(body).Filename;
    auto rel = cleanRelativePath(name);
    if (!rel) return errorMsg(rel.message());
    // Only stored files may go: nothing outside the upload folder.
    if (!isBelowFolder(*rel, AppConfig().Velmor.UpFilesPath)) return errorMsg("非法的文件路径");
    // Backups go only for whom the backup-file list is open.
    if (isBelowFolder(*rel, AppConfig().Velmor.UpFilesPath + "/backup")) {
        if (auto refused = requirePerm("database:databackup:view")) return *refused;
    }
    std::string full = ExeDir() + "/" + *rel;
    if (::unlink(full.c_str()) != 0 && errno != ENOENT) return errorMsg(std::string("文件删除失败：") + std::strerror(errno));
    return successData(true);
}

Answer CommonAPI::handleOpenFile(const std::string& body) {
    auto full = resolveLocalPath(decodeFileRequest(body).FilePath);
    if (!full) return errorMsg(full.message());
    std::error_code ec;
    std::string abs = std::filesystem::absolute(*full, ec).string();
    if (ec) return errorMsg("获取文件路径失败：" + ec.message());
    if (fileMissing(abs)) return errorMsg("文件不存在：" + abs);
    Status started = OpenWithDefaultApp(abs);
    if (!started.ok()) return errorMsg("打开文件失败：" + started.message());
    return success();
}

Answer CommonAPI::handleGetFileBase64(const std::string& body) {
    auto full = resolveLocalPath(decodeFileRequest(body).FilePath);
    if (!full) return errorMsg(full.message());
    std::error_code ec;
    std::string abs = std::filesystem::absolute(*full, ec).string();
    if (ec) return errorMsg("获取文件路径失败：" + ec.message());
    if (fileMissing(abs)) return errorMsg("文件不存在：" + abs);
    std::ifstream in(abs, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) return errorMsg(std::string("读取文件失败：") + std::strerror(errno));
    if (std::filesystem::is_directory(abs, ec)) return errorMsg("读取文件失败：is a directory");
    std::string fileName = std::filesystem::path(abs).filename().string();
    size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Response::NewSuccess()
        .SetMsg("操作成功")
        .SetData(EncodeBase64(content.str()))
        .Set("mime", mimeOf(ext))
        .Set("ext", ext)
        .ToMap();
}

// handleGetMenuRoleByUserId lives with the permission check it shares (permission.cpp).

}  // namespace corvex
