#pragma once
// The login log: one row per login attempt, logout and quit of a logged-in user.
#include <string>
#include <vector>

#include "app/dto/system/log_dto.h"
#include "framework/dal/database.h"

namespace corvex {

struct SaveLogininforRequest {
    std::string UserName;
    std::string Status;  // "0" success, "1" failure
    std::string Msg;
    Datetime LoginTime;
};

struct LogininforPage {
    std::vector<LogininforListResponse> Rows;
    int64_t Total = 0;
};

class LogininforService {
public:
    explicit LogininforService(DB db) : DB_(std::move(db)) {}

    // Inserts the row on a detached task through the shared handle as it is
    // then; the caller never waits and a failed insert is dropped.
    void CreateSysLogininfor(const SaveLogininforRequest& req);

    // Filtered and sorted rows; paged when isPage. A selections id list
    // narrows to those rows.
    Result<LogininforPage> GetLogininforList(const LogininforListRequest& req, bool isPage);
    // An empty list deletes every row.
    Status DeleteLogininfor(const std::vector<int64_t>& ids);
    // Deletes, in one transaction, the rows logged before the cut-off.
    Status CleanHistoryLogininfor(const Datetime& cutoff);

    DB DB_;
};

}  // namespace corvex
