#include "app/api/common.h"

#include <filesystem>
#include <map>

#include "app/api/dispatcher.h"
#include "app/model/system/sys_user.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/user_service.h"
#include "common/utils/base64.h"
#include "config/config.h"
#include "framework/session/current_user.h"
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

// The file name's text after its last dot, lower-cased; "" without a dot.
std::string extensionOf(const std::string& rel) {
    const std::string name = std::filesystem::path(rel).filename().string();
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The path as the answers show it.
Result<std::string> absoluteOf(const std::string& rel) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(ExeDir().empty() ? "." : ExeDir(), ec).string();
    if (ec) return Error(ec.message());
    return rel.empty() ? abs : abs + "/" + rel;
}

// A read or lookup failure of the file routes: a link met on the way is the
// path's refusal, anything else the route's own text.
Answer fileFailure(const Error& e, const std::string& prefix) {
    return errorMsg(IsIllegalPath(e) ? std::string(kIllegalPath) : prefix + e.message);
}

// An account picture is the caller's own when their account names it, or when
// it bears their name as its prefix (the own-picture upload names it so, and
// the personal centre deletes the one it replaced) and no other account names it.
bool isOwnAvatar(const std::string& rel) {
    auto user = GetCurrentUser();
    DB db = SharedDB();
    if (!user || !db) return false;
    auto accounts = db->Select<SysUser>("SELECT user_id, avatar FROM sys_user WHERE avatar != ''");
    if (!accounts) return false;
    bool namedByCaller = false;
    for (const auto& a : *accounts) {
        auto named = cleanRelativePath(std::string(trimBlank(a.Avatar)));
        if (!named || *named != rel) continue;
        if (a.UserId != user->UserId) return false;
        namedByCaller = true;
    }
    const std::string name = std::filesystem::path(rel).filename().string();
    return namedByCaller || name.rfind(AvatarNamePrefix(user->UserName) + "_", 0) == 0;
}

// Who may delete a stored file: whoever the page lets delete in its folder.
// No screen deletes anywhere else in the upload folder, so only user 1 may.
std::optional<Answer> refuseStoredFileDelete(const std::string& rel) {
    const std::string& uploads = AppConfig().Velmor.UpFilesPath;
    static const std::pair<const char*, std::vector<std::string>> kFolders[] = {
        {"backup", {"database:databackup:view"}},
        {"person", {"files:baseinfo:add", "files:baseinfo:edit"}},
        {"labor", {"files:labor:add", "files:labor:edit"}},
        // the certificate's reviewers keep its pictures too
        {"certificate", {"files:certificate:add", "files:certificate:edit", "files:certificateReview:list"}},
        {"injury", {"files:occupationInjury:add", "files:occupationInjury:edit"}},
        {"leave", {"files:leave:add", "files:leave:edit"}},
        {"avatar", {"system:user:add", "system:user:edit"}},
    };
    if (isBelowFolder(rel, uploads + "/avatar") && isOwnAvatar(rel)) return std::nullopt;
    for (const auto& [folder, perms] : kFolders)
        if (isBelowFolder(rel, uploads + "/" + folder)) return requireAnyPerm(perms, 403);
    if (GetCurrentUserId() == 1) return std::nullopt;
    return errorCode(403, "当前操作没有权限");
}

}  // namespace

Result<std::string> servedRelativePath(const std::string& path) {
    auto rel = cleanRelativePath(path);
    if (!rel) return rel.error();
    const std::string& uploads = AppConfig().Velmor.UpFilesPath;
    // The backups belong to database maintenance; the database itself and
    // everything else of the application folder are never served.
    const bool served = isBelowFolder(*rel, uploads) ? !isBelowFolder(*rel, uploads + "/backup")
                                                     : isBelowFolder(*rel, kPrintTemplateFolder);
    if (!served) return Error(kIllegalPath);
    return rel;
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
    auto rel = cleanRelativePath(decodeFileRequest(body).Filename);
    if (!rel) return errorMsg(rel.message());
    auto there = StoredFileExists(ExeDir(), *rel);
    if (!there) return errorMsg(there.message());
    return successData(*there);
}

Answer CommonAPI::handleFileDelete(const std::string& body) {
    const std::string name = decodeFileRequest(body).Filename;
    auto rel = cleanRelativePath(name);
    if (!rel) return errorMsg(rel.message());
    // Only stored files may go: nothing outside the upload folder.
    const std::string& uploads = AppConfig().Velmor.UpFilesPath;
    if (!isBelowFolder(*rel, uploads)) return errorMsg(kIllegalPath);
    if (auto refused = refuseStoredFileDelete(*rel)) return *refused;
    if (Status st = RemoveStoredFile(ExeDir(), uploads, *rel); !st) return fileFailure(st.error(), "文件删除失败：");
    return successData(true);
}

Answer CommonAPI::handleOpenFile(const std::string& body) {
    auto rel = cleanRelativePath(decodeFileRequest(body).FilePath);
    if (!rel) return errorMsg(rel.message());
    auto abs = absoluteOf(*rel);
    if (!abs) return errorMsg("获取文件路径失败：" + abs.message());
    auto there = StoredFileExists(ExeDir(), *rel);
    if (!there) return errorMsg(there.message());
    if (!*there) return errorMsg("文件不存在：" + *abs);
    // The opener would start a launcher, a script or a program instead of showing it.
    auto head = ReadStoredFileStart(ExeDir(), *rel, 4096);
    if (!head) return fileFailure(head.error(), "打开文件失败：");
    const std::string name = std::filesystem::path(*rel).filename().string();
    if (IsRunnableFile(name, *head)) return errorMsg("不能打开可执行程序、脚本或启动器：" + name);
    Status started = OpenWithDefaultApp(*abs);
    if (!started.ok()) return errorMsg("打开文件失败：" + started.message());
    return success();
}

Answer CommonAPI::handleGetFileBase64(const std::string& body) {
    auto rel = servedRelativePath(decodeFileRequest(body).FilePath);
    if (!rel) return errorMsg(rel.message());
    auto abs = absoluteOf(*rel);
    if (!abs) return errorMsg("获取文件路径失败：" + abs.message());
    auto bytes = ReadStoredFile(ExeDir(), *rel);
    if (!bytes) {
        if (bytes.IsNotFound()) return errorMsg("文件不存在：" + *abs);
        return fileFailure(bytes.error(), "读取文件失败：");
    }
    const std::string ext = extensionOf(*rel);
    Json data = EncodeBase64(*bytes);
    bytes = std::string();  // the file's bytes are not kept beside their text
    return Response::NewSuccess()
        .SetMsg("操作成功")
        .SetData(std::move(data))
        .Set("mime", mimeOf(ext))
        .Set("ext", ext)
        .ToMap();
}

// handleGetMenuRoleByUserId lives with the permission check it shares (permission.cpp).

}  // namespace corvex
