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
