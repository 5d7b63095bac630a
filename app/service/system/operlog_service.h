#pragma once
// The operation log: one row per add, edit, delete, import, authorisation or
// clean that a data module performs.
#include <string>
#include <vector>

#include "app/dto/system/log_dto.h"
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

// "新增", "修改", "删除", "授权", "导入", "清空数据", else "其它".
std::string BusinessTypeLabel(int64_t type);

struct SaveOperLogRequest {
    std::string Title;
    int64_t BusinessType = 0;
    std::string OperName;
    std::string Status;  // "0" success, "1" failure
    Datetime OperTime;
};

struct OperLogPage {
    std::vector<OperLogListResponse> Rows;
    int64_t Total = 0;
};

class OperLogService {
public:
    explicit OperLogService(DB db) : DB_(std::move(db)) {}

    // Inserts the row on a detached task through the shared handle as it is
    // then; the caller never waits and a failed insert is dropped.
    void CreateSysOperLog(const SaveOperLogRequest& req);
    // The common case: the current user as operator, now as the time.
    void Log(const std::string& title, int64_t businessType, bool ok);

    // Filtered and sorted rows; paged when isPage. A selections id list
    // narrows to those rows.
    Result<OperLogPage> GetOperLogList(const OperLogListRequest& req, bool isPage);
    // An empty list deletes every row.
    Status DeleteOperLog(const std::vector<int64_t>& ids);
    // Deletes, in one transaction, the rows logged before the cut-off.
    Status CleanHistoryOperLog(const Datetime& cutoff);

    DB DB_;
};

}  // namespace corvex
