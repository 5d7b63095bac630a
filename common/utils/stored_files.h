#pragma once
// Files kept for stored references (pictures, photos, attachments, uploads).
// The page names them by relative paths, which are cleaned and taken only
// inside the folder they belong to.
#include <string>

#include "framework/result/result.h"

namespace corvex {

// The cleaned relative form of a reference: "\" reads as "/", leading
// separators are dropped, the path is cleaned lexically. An empty reference is
// refused with "文件路径不能为空", one that still climbs out with "非法的文件路径".
Result<std::string> cleanRelativePath(const std::string& path);

// Whole path elements: "upFiles/x" lies below "upFiles", "upFilesX/y" does not.
bool isBelowFolder(const std::string& rel, const std::string& folder);

// Removes the file a stored reference names when its cleaned form lies below
// folder (relative to baseDir, e.g. "upFiles/labor"). A reference outside the
// folder or a missing file removes nothing and is no failure; the error of a
// removal that failed is returned for the caller to report.
Status RemoveStoredFile(const std::string& baseDir, const std::string& folder, const std::string& ref);

// The last path element of a name the page sends ("/" and "\" both separate);
// "." and ".." name nothing and give "".
std::string PlainFileName(const std::string& sent);

// Where and how an upload of one kind is kept.
struct UploadTarget {
    std::string folder;             // below the base folder, e.g. "upFiles/labor"
    std::string emptyNameExtension; // follows the milliseconds when the sent name names nothing
    std::string saveErrorPrefix;    // e.g. "保存附件失败: ", followed by the error text
};

// Stores a Base64 upload below baseDir/target.folder as stem + "_" + the local
// time as yyyyMMddHHmmss + extension, and answers its reference "/" + folder +
// "/" + stored name. The file is created exclusively (mode 0644, folders 0755,
// both under the umask): when the name is taken, "_1", "_2", … go before the
// extension, so no upload ever replaces a stored file. Refusals: an empty
// upload "上传文件不能为空", bad Base64 "文件解码失败: …", a failed write the
// target's prefix and the error text.
Result<std::string> StoreUpload(const std::string& baseDir, const UploadTarget& target, const std::string& fileName,
                                const std::string& fileData);

// Creates folder (relative to baseDir) and its missing parents.
Status EnsureStoredFolder(const std::string& baseDir, const std::string& folder);

// Writes bytes as the file `name` of folder (relative to baseDir) through a
// fresh file renamed over it, so a file of that name is replaced whole. A name
// that leaves the folder is refused with "非法的文件路径"; a name with a
// separator needs its sub-folder to exist.
Status WriteStoredFile(const std::string& baseDir, const std::string& folder, const std::string& name,
                       const std::string& bytes);

// Renames the file `from` of folder to `to` in the same folder, replacing a
// file of that name. Both stay inside the folder or nothing happens
// ("非法的文件路径"); a missing source is a not-found error.
Status RenameStoredFile(const std::string& baseDir, const std::string& folder, const std::string& from,
                        const std::string& to);

}  // namespace corvex
