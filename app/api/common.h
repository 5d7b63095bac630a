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

// The one path rule of the file routes: a relative reference from the page,
// cleaned and taken below the application folder. "\" reads as "/", leading
// separators are dropped, and a cleaned path that still holds ".." is refused.
Result<std::string> resolveLocalPath(const std::string& path);

}  // namespace corvex
