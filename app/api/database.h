#pragma once
// The /database switch: backups and their schedule, restore, data clearing.
#include <memory>
#include <string>

#include "app/api/route_table.h"
#include "app/service/database/database_backup.h"
#include "app/service/database/database_restore.h"
#include "app/service/database/dataclear.h"

namespace corvex {

class DatabaseAPI {
public:
    DatabaseAPI(DB db, const std::string& appDir) : backup(db, appDir), restore(appDir), clear(db, appDir) {}

    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    Answer handleGetBaseSet(const RouteCall& call);
    Answer handleStartBackup(const RouteCall& call);
    Answer handleGetBackFiles(const RouteCall& call);
    Answer handleGetLastBackupDateTime(const RouteCall& call);
    Answer handleGetAutoBackupParameters(const RouteCall& call);
    Answer handleSaveAutoBackupParameters(const RouteCall& call);
    Answer handleRestore(const RouteCall& call);
    Answer handleClearData(const RouteCall& call);
    Answer handleClearDataByDate(const RouteCall& call);
    Answer compactAfter(const Status& cleared, const std::string& done);

    DatabaseBackupService backup;
    DatabaseRestoreService restore;
    DataClearService clear;
};

// Bound to the shared handle and the application folder as they are now.
std::shared_ptr<DatabaseAPI> NewDatabaseAPI();

}  // namespace corvex
