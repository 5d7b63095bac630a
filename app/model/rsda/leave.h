#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One absence of a person.
struct Leave {
    int64_t Id = 0;
    std::string Bid;
    std::string LeaveType;
    Date LeaveStartDate;
    Date LeaveEndDate;
    double CalculatedDays = 0;
    std::string LeaveReason;
    std::string ApprovingLeader;
    std::string CurrentStatus;  // "审批中", "已批准", "已驳回" or "已销假"
    Date ActualReturnDate;

    static const RecordDef& Def();
    static std::string TableName() { return "leave_manage"; }
};

// One picture of a leave record; travels under the field names.
struct LeavePicture {
    int64_t ID = 0;
    int64_t LeaveId = 0;
    std::string Bid;
    std::string PicUrl;  // "/upFiles/leave/" + stored name

    static const RecordDef& Def();
    static std::string TableName() { return "leave_picture"; }
};

}  // namespace corvex
