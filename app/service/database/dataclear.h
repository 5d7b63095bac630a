#pragma once
// Data clearing: whole kinds of data, or nine kinds by their key date, each
// request in one transaction; the stored files of the deleted rows go after
// the commit.
#include <string>
#include <vector>

#include "app/dto/database/database_dto.h"
#include "framework/dal/database.h"

namespace corvex {

class DataClearService {
public:
    DataClearService(DB db, std::string appDir) : DB_(std::move(db)), AppDir_(std::move(appDir)) {}

    // Keeps the department root 100, user 1 and role 1 with their links, the
    // menus, the column settings and the settings row.
    Status ClearData(const ClearRequest& req);
    // Both days included, compared as the texts are sent; a missing day fails.
    Status ClearDataByDate(const ClearByDateRequest& req);
    // Removes the file of a stored reference, only inside the upload folder
    // of its kind (e.g. "labor"); reports nothing.
    void deleteFile(const std::string& kindFolder, const std::string& reference);

    DB DB_;
    std::string AppDir_;
};

}  // namespace corvex
