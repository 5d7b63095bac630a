#pragma once
// Restore: a backup of the backup folder becomes the live database, whole or
// not at all, and everything is reopened on it.
#include <string>

#include "framework/result/result.h"

namespace corvex {

class DatabaseRestoreService {
public:
    explicit DatabaseRestoreService(std::string appDir) : AppDir_(std::move(appDir)) {}

    // Checks the backup named by the plain file name, copies it into the shared
    // connection in one transaction, and reopens the database: migration, the
    // restore hook, the automatic backup on the new handle. A refused file
    // leaves everything as it was; a failed copy leaves the old database,
    // reopened. Runs while no other call does (the restore gate).
    Status RestoreDatabase(const std::string& filename);

    std::string AppDir_;
};

}  // namespace corvex
