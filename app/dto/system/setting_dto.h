#pragma once
// The body of the settings save: the fourteen columns it writes.
#include <cstdint>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

struct SaveRequest {
    bool IsAdd = false;
    int64_t IdLength = 0;
    int64_t LeftWidth = 0;
    int64_t BirthdayReminderDays = 0;
    int64_t LaborReminderDays = 0;
    int64_t ReviewReminderDays = 0;
    int64_t LeaveReminderDays = 0;
    bool IsNickName = false;
    bool IsPic = false;
    std::string BackgroundPicurl;
    bool IsReminderLoginfo = false;
    int64_t LoginfoNumber = 0;
    bool IsReminderOperinfo = false;
    int64_t OperNumber = 0;

    static const RecordDef& Def();
};

}  // namespace corvex
