#pragma once
// The login log: one row per login attempt, logout and quit of a logged-in user.
#include <string>

#include "framework/dal/database.h"

namespace corvex {

struct SaveLogininforRequest {
    std::string UserName;
    std::string Status;  // "0" success, "1" failure
    std::string Msg;
    Datetime LoginTime;
};

class LogininforService {
public:
    explicit LogininforService(DB db) : DB_(std::move(db)) {}

    // Inserts the row on a detached task; the caller never waits and a failed
    // insert is dropped.
    void CreateSysLogininfor(const SaveLogininforRequest& req);

    DB DB_;
};

}  // namespace corvex
