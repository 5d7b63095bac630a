#pragma once
// The operation log: one row per add, edit, delete, import, authorisation or
// clean that a data module performs.
#include <string>

#include "framework/dal/database.h"

namespace corvex {

// Business types of the operation log.
enum BusinessType : int64_t {
    kBusinessOther = 0,
    kBusinessInsert = 1,
    kBusinessUpdate = 2,
    kBusinessDelete = 3,
    kBusinessGrant = 4,
    kBusinessImport = 5,
    kBusinessClean = 7,
};

struct SaveOperLogRequest {
    std::string Title;
    int64_t BusinessType = 0;
    std::string OperName;
    std::string Status;  // "0" success, "1" failure
    Datetime OperTime;
};

class OperLogService {
public:
    explicit OperLogService(DB db) : DB_(std::move(db)) {}

    // Inserts the row on a detached task; the caller never waits.
    void CreateSysOperLog(const SaveOperLogRequest& req);
    // The common case: the current user as operator, now as the time.
    void Log(const std::string& title, int64_t businessType, bool ok);

    DB DB_;
};

}  // namespace corvex
