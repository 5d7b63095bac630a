// Personnel photos: the upload, the clear, and the preparation of a photo
// text before a save. Files are written and renamed only inside the person
// folder below the application folder.
#include <cstdio>
#include <filesystem>

#include "app/api/dispatcher.h"
#include "app/api/rsda_baseinfo.h"
#include "app/dto/system/user_dto.h"
#include "app/service/rsda/baseinfo_service.h"
#include "common/utils/base64.h"
#include "common/utils/stored_files.h"
#include "config/config.h"

namespace corvex {

namespace {

// With UpFilesPath "upFiles" this is "upFiles/person", relative to the application folder.
// personRef adds the slashes that turn it into a stored reference.
std::string personFolder() { return AppConfig().Velmor.UpFilesPath + "/person"; }
// "/upFiles/person/": how a stored photo is referred to.
std::string personRef() { return "/" + personFolder() + "/"; }

// The local time of the write, run together: YYYYMMDDhhmmss.
std::string timeStamp() {
    const CivilTime t = TimeValue::Now().Civil();
    char buf[32];
    // Zero padding keeps the parts at fixed widths, so 07:08:09 ends the text as 070809. The stamp
    // has seconds only: two calls within one second give the same text.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first, since the subtraction would wrap for a shorter text and
    // compare would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The extension from the last "." after the last separator, and the rest.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    // A dot in a folder name is no extension: "a.b/photo" has none, while "a/b.c.jpg" splits into
    // "a/b.c" and ".jpg".
    size_t sep = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

bool insidePersonFolder(const std::string& name) {
    // The name is judged after cleaning, so a ".." that climbs out of the folder is found even in
    // the middle of the text.
    auto rel = cleanRelativePath(personFolder() + "/" + name);
    return rel && isBelowFolder(*rel, personFolder());
}

// The stored photo a file part of the person folder names is taken only when
// mayTake allows it; a part that leaves the folder is refused where it is renamed.
Status mayTakeFile(const std::string& filePart, const PhotoOwnerCheck& mayTake) {
    auto rel = cleanRelativePath(personFolder() + "/" + filePart);
    if (!rel || !isBelowFolder(*rel, personFolder())) return {};
    // The question uses the cleaned path with its leading slash, the form of a stored reference.
    // Otherwise "a/../b.jpg" would not be recognised as b.jpg.
    return mayTake("/" + *rel);
}

Result<ProcessedAvatar> renameInPersonFolder(const std::string& text, const std::string& from, const std::string& to) {
    // Both names are checked before the disk is touched, because the new one contains the employee
    // number, which comes from the request.
    if (!insidePersonFolder(from) || !insidePersonFolder(to)) return Error("非法的文件路径: " + text);
    const std::string base = ExeDir(), folder = personFolder();
    Status st = RenameStoredFile(base, folder, from, to);
    if (st.IsNotFound()) return Error("原文件不存在: " + folder + "/" + from);
    if (!st) return Error("重命名文件失败: " + st.message());
    // The undo renames back from to to from. It holds copies of the paths, as it runs after this
    // function has returned, and its own failure is ignored.
    return ProcessedAvatar{personRef() + to, [base, folder, from, to] { RenameStoredFile(base, folder, to, from).ok(); }};
}

Result<ProcessedAvatar> processBase64Image(const std::string& text, const std::string& bid) {
    size_t comma = text.find(',');
    // Exactly one comma is accepted, the one between header and data: "data:image/png;base64,AAAA"
    // splits into its header and "AAAA".
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return Error("无效的 base64 图片数据");
    const std::string header = text.substr(0, comma);
    std::string ext;
    if (header.find("image/jpeg") != std::string::npos || header.find("image/jpg") != std::string::npos) ext = ".jpg";
    else if (header.find("image/png") != std::string::npos) ext = ".png";
    else if (header.find("image/gif") != std::string::npos) ext = ".gif";
    else return Error("不支持的图片格式");
    const std::string data = text.substr(comma + 1);
    // This decoding only tests the data, so that a bad picture is refused before a file is
    // written. StoreUpload gets the text, not these bytes.
    if (auto bytes = DecodeBase64(data); !bytes) return Error("base64 解码失败: " + bytes.message());
    // The stored name begins with the number, so a number must name no folder.
    if (bid.find_first_of("/\\") != std::string::npos || !insidePersonFolder(bid + "_" + timeStamp() + ext))
        return Error("非法的文件路径: " + text);
    const std::string base = ExeDir(), folder = personFolder();
    auto ref = StoreUpload(base, {folder, ext, "保存图片失败: "}, bid + ext, data);
    if (!ref) return ref.error();
    // The undo removes the file by the reference that StoreUpload returned, the same one the
    // record will hold.
    return ProcessedAvatar{*ref, [base, folder, ref = *ref] { RemoveStoredFile(base, folder, ref).ok(); }};
}

Result<ProcessedAvatar> processUrlImage(const std::string& text, const std::string& bid,
                                        const PhotoOwnerCheck& mayTake) {
    std::string filePart;
    const std::string marker = personRef();
    // Whatever stands before the person folder in the address is ignored; the rest after the
    // marker is the file part.
    if (size_t at = text.find(marker); at != std::string::npos) {
        filePart = text.substr(at + marker.size());
    } else {
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            size_t slash = text.find('/', start);
            parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        const std::string root = AppConfig().Velmor.UpFilesPath;
        bool found = false;
        // Without the marker, the address is cut at its slashes and searched for the upload folder
        // directly followed by "person". The bound i + 1 keeps the look at the next part inside
        // the list.
        for (size_t i = 0; i + 1 < parts.size() && !found; ++i) {
            if (parts[i] != root || parts[i + 1] != "person") continue;
            found = true;
            for (size_t j = i; j < parts.size(); ++j) filePart += (j > i ? "/" : "") + parts[j];
        }
        // 8 is the length of "/person/", so just the part below the folder remains.
        if (startsWith(filePart, root + "/person/")) filePart = filePart.substr(root.size() + 8);
        if (!found || filePart.empty()) return Error("无法从 URL 提取正确的文件路径");
    }
    // An address that ends at the folder names no file, so there is nothing to rename or undo.
    if (filePart.empty()) return ProcessedAvatar{marker, [] {}};
    if (Status st = mayTakeFile(filePart, mayTake); !st) return st.error();
    auto [stem, ext] = splitExtension(filePart);
    // The old name is kept behind the number: "x.jpg" becomes "1001_x.jpg" for employee 1001.
    return renameInPersonFolder(text, filePart, bid + "_" + stem + ext);
}

// Lexical cleaning as the platform does it, without a trailing separator.
std::string cleanPath(const std::string& text) {
    // This works on the text alone and does not look at the disk. Trailing slashes go, but a lone
    // "/" stays.
    std::string cleaned = std::filesystem::path(text).lexically_normal().string();
    while (cleaned.size() > 1 && cleaned.back() == '/') cleaned.pop_back();
    return cleaned;
}

Result<ProcessedAvatar> processRelativePathImage(const std::string& text, const std::string& bid,
                                                 const PhotoOwnerCheck& mayTake) {
    const std::string cleaned = cleanPath(text);
    // Two forms are kept: forward has only "/" and is compared with the marker, while a path
    // outside the person folder is returned as cleaned, backslashes included.
    std::string forward = cleaned;
    for (char& c : forward)
        if (c == '\\') c = '/';
    const std::string marker = personRef();
    if (!startsWith(forward, marker)) return ProcessedAvatar{cleaned, [] {}};
    const std::string filePart = forward.substr(marker.size());
    if (Status st = mayTakeFile(filePart, mayTake); !st) return st.error();
    auto [stem, ext] = splitExtension(filePart);
    // A file that already carries this number stays as it is.
    if (startsWith(stem, bid + "_")) return ProcessedAvatar{forward, [] {}};
    // Here the old name is dropped and only its extension stays: "old.jpg" becomes "1001_", the
    // time and ".jpg".
    return renameInPersonFolder(text, filePart, bid + "_" + timeStamp() + ext);
}

}  // namespace

// The form of the text chooses the branch, and a text without a known prefix counts as a path.
// Each successful result carries an undo that can be called; it does nothing where no file was
// changed.
Result<ProcessedAvatar> processAvatar(const std::string& text, const std::string& bid,
                                      const PhotoOwnerCheck& mayTake) {
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return ProcessedAvatar{text, [] {}};
    if (startsWith(text, "data:image/")) return processBase64Image(text, bid);
    if (startsWith(text, "http://") || startsWith(text, "https://")) return processUrlImage(text, bid, mayTake);
    return processRelativePathImage(text, bid, mayTake);
}

Answer handleBaseInfoAvatar(RsdaAPI& api, const std::string& body) {
    UploadFileRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    if (auto bytes = DecodeBase64(req.FileData); !bytes) return errorMsg("base64解码失败: " + bytes.message());
    // The file name alone decides the extension, not the picture data: ".jpeg" is stored as ".jpg"
    // and other endings as ".png".
    const std::string ext = endsWith(req.FileName, ".jpg") || endsWith(req.FileName, ".jpeg") ? ".jpg" : ".png";
    // "avatar_" and the time; an upload never replaces a stored file.
    auto ref = StoreUpload(ExeDir(), {personFolder(), ext, "保存头像失败: "}, "avatar" + ext, req.FileData);
    if (!ref) return errorMsg(ref.message());
    Json data = Json::object();
    // No person's row is changed by the upload. The page gets the reference and can send it with a
    // later save.
    data["imgUrl"] = *ref;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

Answer handleBaseInfoEmptyAvatar(RsdaAPI& api, const std::string& body) {
    EmptyAvatarRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    if (req.BId.empty()) return errorMsg("bId不能为空");
    Status st = api.baseinfo->EmptyAvatar(req.BId);
    return st ? success() : errorMsg(st.message());
}

}  // namespace corvex
