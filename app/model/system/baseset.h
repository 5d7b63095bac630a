#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// The one settings row; readers take the first row by id.
struct BaseSet {
    int64_t Id = 0;
    bool Isadd = false;  // automatic employee numbers
    int64_t IdLength = 0;
    int64_t LeftWidth = 0;  // tree pane of the personnel screen, percent
    Datetime LastBackDate;
    bool IsAutoBackEveryDay = false;
    bool IsAutoBackEveryWeek = false;
    std::string TimeOfEveryDayBackup;   // "hh:mm"
    std::string TimeOfEveryWeekBackup;  // "hh:mm"
    std::string WeekOfEveryWeekBackup;  // "1" Sunday … "7" Saturday
    int64_t BirthdayReminderDays = 0;
    int64_t LaborReminderDays = 0;
    int64_t ReviewReminderDays = 0;
    int64_t LeaveReminderDays = 0;
    bool IsPic = false;  // home page shows the background picture
    std::string BackgroundPicurl;
    bool IsNickName = false;
    bool IsReminderLoginfo = false;
    int64_t LoginfoNumber = 0;
    bool IsReminderOperinfo = false;
    int64_t OperNumber = 0;

    static const RecordDef& Def();
    static std::string TableName() { return "baseset"; }
};

}  // namespace corvex
