/*
 * Reads and writes the settings row through the database handle, with built-in values standing in
 * while the table is empty. GetInfo, Save and ClearBackgroundImage start from the same First
 * lookup, and a missing row means defaults, an insert or an error respectively. Updates address
 * the row by the id just read. Removing the picture file is best effort: its outcome does not
 * reach the caller.
 */
#include "app/service/system/setting_service.h"

#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"

namespace corvex {

BaseSet DefaultBaseSet() {
    BaseSet s;
    s.Id = 1;
    s.IdLength = 1;
    s.LeftWidth = 16;
    s.BirthdayReminderDays = 7;
    s.LaborReminderDays = 10;
    s.ReviewReminderDays = 10;
    s.LeaveReminderDays = 10;
    s.IsReminderLoginfo = true;
    s.LoginfoNumber = 50;
    s.IsReminderOperinfo = true;
    s.OperNumber = 50;
    return s;
}

Result<BaseSet> SystemSettingService::GetInfo() {
    auto row = DB_->First<BaseSet>();
    if (row.IsNotFound()) return DefaultBaseSet();
    return row;
}

Status SystemSettingService::Save(const SaveRequest& req) {
    auto row = DB_->First<BaseSet>();
    // Not-found has to be tested before the general error check below, which would otherwise
    // return it and the first save could never insert. This branch and the column map set the same
    // fourteen values, so a new setting belongs in both.
    if (row.IsNotFound()) {
        BaseSet s;
        s.Isadd = req.IsAdd;
        s.IdLength = req.IdLength;
        s.LeftWidth = req.LeftWidth;
        s.BirthdayReminderDays = req.BirthdayReminderDays;
        s.LaborReminderDays = req.LaborReminderDays;
        s.ReviewReminderDays = req.ReviewReminderDays;
        s.LeaveReminderDays = req.LeaveReminderDays;
        s.IsNickName = req.IsNickName;
        s.IsPic = req.IsPic;
        s.BackgroundPicurl = req.BackgroundPicurl;
        s.IsReminderLoginfo = req.IsReminderLoginfo;
        s.LoginfoNumber = req.LoginfoNumber;
        s.IsReminderOperinfo = req.IsReminderOperinfo;
        s.OperNumber = req.OperNumber;
        return DB_->Insert(s);
    }
    if (!row) return row.error();
    ColumnMap cols = {
        {"isadd", req.IsAdd},
        {"id_length", req.IdLength},
        {"left_width", req.LeftWidth},
        {"birthday_reminder_days", req.BirthdayReminderDays},
        {"labor_reminder_days", req.LaborReminderDays},
        {"review_reminder_days", req.ReviewReminderDays},
        {"leave_reminder_days", req.LeaveReminderDays},
        {"is_nick_name", req.IsNickName},
        {"isPic", req.IsPic},
        {"background_picurl", req.BackgroundPicurl},
        {"is_reminder_loginfo", req.IsReminderLoginfo},
        {"loginfo_number", req.LoginfoNumber},
        {"is_reminder_operinfo", req.IsReminderOperinfo},
        {"oper_number", req.OperNumber},
    };
    return DB_->Update<BaseSet>(cols, "id = ?", {row->Id}).status();
}

Status SystemSettingService::ClearBackgroundImage(const std::string& appDir) {
    auto row = DB_->First<BaseSet>();
    if (!row) return row.error();
    // The removal reports nothing back, so a file that cannot be deleted does not stop the column
    // from being emptied.
    if (!row->BackgroundPicurl.empty()) deleteBgFile(row->BackgroundPicurl, appDir);
    return DB_->Update<BaseSet>({{"background_picurl", ""}}, "id = ?", {row->Id}).status();
}

void SystemSettingService::deleteBgFile(const std::string& storedPath, const std::string& appDir) {
    // A path of blanks alone names no file, so the stored-file helper is not called for it.
    if (trimBlank(storedPath).empty()) return;
    // Only inside the background folder, reached without following links.
    RemoveStoredFile(appDir, "upFiles/background", storedPath).ok();
}

}  // namespace corvex
