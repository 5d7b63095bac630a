#pragma once
// The reminder exports: each list's rows as one sheet built cell by cell, with
// its own captions, widths and a due-day text column.
#include <string>
#include <vector>

#include "app/dto/rsda/reminder_dto.h"
#include "framework/result/result.h"

namespace corvex {

// Due-day texts: 今天, 明天, else "N天后".
std::string birthdayDueText(int64_t daysUntil);
// Due-day texts: 今天, "已过期N天" once past, else "N天后".
std::string overdueText(int64_t daysUntil);

// The bytes of the xlsx workbook of each list.
Result<std::string> BirthdayRemindersWorkbook(const std::vector<BirthdayReminderListItem>& rows);
Result<std::string> LaborRemindersWorkbook(const std::vector<LaborReminderListItem>& rows);
Result<std::string> ReviewRemindersWorkbook(const std::vector<ReviewReminderListItem>& rows);
Result<std::string> LeaveRemindersWorkbook(const std::vector<LeaveReminderListItem>& rows);

}  // namespace corvex
