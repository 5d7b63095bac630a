#pragma once
// The /common switch: stored-file routes and the permission query.
#include <string>

#include "app/api/route_table.h"
#include "common/utils/stored_files.h"

namespace corvex {

class CommonAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    Answer handleFileExit(const std::string& body);
    Answer handleFileDelete(const std::string& body);
    Answer handleOpenFile(const std::string& body);
    Answer handleGetFileBase64(const std::string& body);
    Answer handleGetMenuRoleByUserId(const std::string& body);
};

// The shipped print templates, which the reading routes serve too.
inline constexpr const char* kPrintTemplateFolder = "print-templates";

// Every file route takes the page's path through cleanRelativePath (below the
// application folder, never climbing out) and reaches it without following
// links (common/utils/stored_files).
//
// The path rule of the routes that hand out a file's content (the preview
// and the picture reader): the cleaned relative path, only below the upload
// folder (but not its backups) or the print templates; else "非法的文件路径".
Result<std::string> servedRelativePath(const std::string& path);

}  // namespace corvex
