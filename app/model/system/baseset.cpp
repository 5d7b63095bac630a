/*
 * Maps the program-wide settings to one wide table, a column for each setting. Employee numbering,
 * screen layout, backup times, reminder periods and log display share the same row, so a screen
 * that saves one group must leave the columns of the others as they are.
 */
#include "app/model/system/baseset.h"

namespace corvex {

// column() fixes the name of the field added just before it, and the remaining fields get theirs
// from the builder. Renaming a member without such a call would therefore change the column it is
// stored in, while BackgroundPicurl could be renamed and still use background_picurl.
const RecordDef& BaseSet::Def() {
    using S = BaseSet;
    // Five columns carry their names explicitly; isPic is not snake case.
    static const RecordDef def = RecordBuilder<S>(TableName(), "BaseSet")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Isadd)
                                     .REC_FIELD(S, IdLength)
                                     .REC_FIELD(S, LeftWidth)
                                     .REC_FIELD(S, LastBackDate)
                                     .REC_FIELD(S, IsAutoBackEveryDay)
                                     .REC_FIELD(S, IsAutoBackEveryWeek)
                                     .REC_FIELD(S, TimeOfEveryDayBackup)
                                     .REC_FIELD(S, TimeOfEveryWeekBackup)
                                     .REC_FIELD(S, WeekOfEveryWeekBackup)
                                     .REC_FIELD(S, BirthdayReminderDays)
                                     .REC_FIELD(S, LaborReminderDays)
                                     .REC_FIELD(S, ReviewReminderDays)
                                     .REC_FIELD(S, LeaveReminderDays)
                                     .REC_FIELD(S, IsPic).column("isPic")
                                     .REC_FIELD(S, BackgroundPicurl).column("background_picurl")
                                     .REC_FIELD(S, IsNickName).column("is_nick_name")
                                     .REC_FIELD(S, IsReminderLoginfo).column("is_reminder_loginfo")
                                     .REC_FIELD(S, LoginfoNumber)
                                     .REC_FIELD(S, IsReminderOperinfo).column("is_reminder_operinfo")
                                     .REC_FIELD(S, OperNumber)
                                     .build();
    return def;
}

}  // namespace corvex
