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

}  // namespace corvex
