#pragma once
// Files kept for stored references (pictures, photos, attachments, uploads).
// The page names them by relative paths, which are cleaned and taken only
// inside the folder they belong to.
//
// Below the base folder (the application folder) every path element is taken
// as it is: a symbolic link on the way or at the end is never followed, and a
// path that meets one is refused with "非法的文件路径", like one that climbs out.
#include <cstddef>
#include <string>

#include "framework/result/result.h"

namespace corvex {

// The most a stored file may hold to be read whole (previews, pictures).
inline constexpr size_t kMaxStoredFileBytes = 64u << 20;

// The refusal of a path that climbs out or meets a link.
inline constexpr const char* kIllegalPath = "非法的文件路径";
inline bool IsIllegalPath(const Error& e) { return e.message == kIllegalPath; }

// The cleaned relative form of a reference: "\" reads as "/", leading
// separators are dropped, the path is cleaned lexically. An empty reference is
// refused with "文件路径不能为空"; one that still climbs out, or holds a NUL or
// another control character, with "非法的文件路径".
Result<std::string> cleanRelativePath(const std::string& path);

// Whole path elements: "upFiles/x" lies below "upFiles", "upFilesX/y" does not.
bool isBelowFolder(const std::string& rel, const std::string& folder);

// A folder below baseDir, reached element by element without following links
// (rel cleaned, "" for baseDir itself); its missing elements are made (0755)
// when create is set. The handle for the *at calls on the files inside it.
class StoredFolder {
public:
    static Result<StoredFolder> Open(const std::string& baseDir, const std::string& rel, bool create);
    StoredFolder(StoredFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    StoredFolder& operator=(StoredFolder&& other) noexcept;
    StoredFolder(const StoredFolder&) = delete;
    StoredFolder& operator=(const StoredFolder&) = delete;
    ~StoredFolder();

    int fd() const { return fd_; }

private:
    explicit StoredFolder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The regular file at the cleaned relative path rel below baseDir, read whole
// when it holds at most cap bytes. A missing file fails with a not-found error
// (IsNotFound); a folder, device or pipe with "不是普通文件"; a larger file
// with "文件超过 64 MiB" (the cap in MiB).
Result<std::string> ReadStoredFile(const std::string& baseDir, const std::string& rel,
                                   size_t cap = kMaxStoredFileBytes);

// At most the first n bytes of that file, under the same rules but the size.
Result<std::string> ReadStoredFileStart(const std::string& baseDir, const std::string& rel, size_t n);

// Whether something is there: false only when the lookup says it is not.
Result<bool> StoredFileExists(const std::string& baseDir, const std::string& rel);

// Makes folder (relative to baseDir) and its missing parents, 0755 under the umask.
Status EnsureStoredFolder(const std::string& baseDir, const std::string& folder);

// Writes bytes as the file name of folder (relative to baseDir; the folder is
// made as needed) through a fresh file renamed over it, so a file of that name
// is replaced whole and a link standing there is replaced, never followed. The
// file is 0644, never executable. A name that leaves the folder is refused with
// "非法的文件路径"; a name with a separator needs its sub-folder to exist.
Status WriteStoredFile(const std::string& baseDir, const std::string& folder, const std::string& name,
                       const std::string& bytes);

// Renames the file from of folder to to in the same folder, replacing a file
// of that name. Both stay inside the folder or nothing happens
// ("非法的文件路径"); a missing source is a not-found error.
Status RenameStoredFile(const std::string& baseDir, const std::string& folder, const std::string& from,
                        const std::string& to);

// A NUL or another control character: a name holding one is refused where it
// enters ("非法的文件名"), never cut short at it.
bool HasControlCharacter(const std::string& text);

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
// "/" + stored name. The file is created exclusively (mode 0644, never
// executable; folders 0755, both under the umask): when the name is taken,
// "_1", "_2", … go before the extension, so no upload ever replaces a stored
// file. Refusals: an empty upload "上传文件不能为空", bad Base64 "文件解码失败: …",
// a name with a control character "非法的文件名", a failed write the target's
// prefix and the error text.
Result<std::string> StoreUpload(const std::string& baseDir, const UploadTarget& target, const std::string& fileName,
                                const std::string& fileData);

}  // namespace corvex
