#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One person's transfer: the values before and after. Deleting the row puts
// the "before" values back on the person.
struct InfoTransfer {
    int64_t Id = 0;
    std::string Bid;
    Date TransferDate;
    std::string OldDepartment;
    std::string NewDepartment;
    std::string OldProfessional;
    std::string NewProfessional;
    std::string OldPosition;
    std::string NewPosition;
    std::string OldJobtitle;
    std::string NewJobtitle;
    std::string OldTrade;
    std::string NewTrade;
    std::string Remark;
    std::string CreateBy;

    static const RecordDef& Def();
    static std::string TableName() { return "info_transfer"; }
};

}  // namespace corvex
