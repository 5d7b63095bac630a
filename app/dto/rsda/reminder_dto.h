#pragma once
// The four reminder lists, their exports and the reminder windows.
#include <cstdint>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// The request of every reminder list and export. A month-day bound is "MM-DD";
// empty means unbounded on that side.
struct ReminderListRequest {
    int64_t PageNum = 0;
    int64_t PageSize = 0;
    std::string StartDay;
    std::string EndDay;

    static const RecordDef& Def();
};
using BirthdayReminderListRequest = ReminderListRequest;
using LaborReminderListRequest = ReminderListRequest;
using ReviewReminderListRequest = ReminderListRequest;
using LeaveReminderListRequest = ReminderListRequest;

struct BirthdayReminderListItem {
    std::string Bid;
    std::string Name;
    std::string Sex;
    std::string BirthDate;
    std::string Department;
    int64_t DaysUntil = 0;

    static const RecordDef& Def();
};

struct LaborReminderListItem {
    std::string Bid;
    std::string Name;
    std::string Department;
    std::string ContractNumber;
    std::string ContractType;
    std::string SignDate;
    std::string ExpiryDate;
    int64_t DaysUntil = 0;

    static const RecordDef& Def();
};

struct ReviewReminderListItem {
    std::string Bid;
    std::string Name;
    std::string CName;
    std::string CNumber;
    std::string CType;
    std::string IssueDate;
    std::string EndDate;
    std::string PlannedReviewDate;
    int64_t DaysUntil = 0;

    static const RecordDef& Def();
};

struct LeaveReminderListItem {
    std::string Bid;
    std::string Name;
    std::string Department;
    std::string LeaveType;
    std::string LeaveStartDate;
    std::string LeaveEndDate;
    int64_t LeaveDays = 0;
    int64_t DaysUntil = 0;

    static const RecordDef& Def();
};

struct SetReminderDaysRequest {
    std::string Type;  // "birthday", "labor", "review" or "leave"
    int64_t Days = 0;

    static const RecordDef& Def();
};

}  // namespace corvex
