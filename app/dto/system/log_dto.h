#pragma once
// Request and answer records of the login log and the operation log.
#include <cstdint>
#include <string>

#include "app/dto/page_request.h"
#include "app/dto/system/loose_text.h"
#include "framework/dal/record.h"

namespace corvex {

struct LogininforListRequest {
    PageRequest Page;
    std::string UserName;
    std::string Status;
    std::string LoginTimeBegin;
    std::string LoginTimeEnd;
    std::string OrderByColumn;
    std::string IsAsc;
    std::string OrderRule;  // a direction; any key spelled OrderRule in any case fills it
    std::string Selections;

    static const RecordDef& Def();
};

struct OperLogListRequest {
    PageRequest Page;
    std::string Title;
    std::string OperName;
    // The page sends these two as numbers; both forms filter alike.
    LooseText BusinessType;
    LooseText Status;
    std::string OperTimeBegin;
    std::string OperTimeEnd;
    std::string OrderByColumn;
    std::string IsAsc;
    std::string OrderRule;
    std::string Selections;

    static const RecordDef& Def();
};

struct LogininforListResponse {
    int64_t InfoId = 0;
    std::string UserName;
    std::string Status;
    std::string Msg;
    Datetime LoginTime;

    static const RecordDef& Def();
};

struct OperLogListResponse {
    int64_t OperId = 0;
    std::string Title;
    int64_t BusinessType = 0;
    std::string OperName;
    int64_t Status = 0;  // the stored "0"/"1" travels as a number
    Datetime OperTime;

    static const RecordDef& Def();
};

struct LogininforExportResponse {
    int64_t InfoId = 0;
    std::string UserName;
    std::string Status;
    std::string Msg;
    std::string LoginTime;

    static const RecordDef& Def();
};

struct OperLogExportResponse {
    int64_t OperId = 0;
    std::string Title;
    std::string BusinessType;
    std::string OperName;
    std::string Status;
    std::string OperTime;

    static const RecordDef& Def();
};

// Body of cleanHistory: the days to keep, as a text.
struct CleanHistoryRequest {
    std::string Days;

    static const RecordDef& Def();
};

}  // namespace corvex
