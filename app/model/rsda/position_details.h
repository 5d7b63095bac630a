#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One post a person held or holds.
struct PositionDetails {
    int64_t Id = 0;
    std::string Bid;
    std::string PositionName;
    std::string PositionCategory;
    std::string PositionDescription;
    std::string ChangeType;
    Date PositionStartTime;
    Date PositionEndTime;
    std::string ChangeReason;
    std::string Remarks;
    bool IsCurrent = false;  // several rows of a person may be current at once

    static const RecordDef& Def();
    static std::string TableName() { return "position_details"; }
};

}  // namespace corvex
