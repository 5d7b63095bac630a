/*
 * Registers the fields of the settings save in one table, built on the first Def() call and shared
 * by const reference afterwards.
 */
#include "app/dto/system/setting_dto.h"

namespace corvex {

const RecordDef& SaveRequest::Def() {
    using S = SaveRequest;
    // IsAdd has its JSON key set by hand to the all-lowercase "isadd"; the other thirteen fields
    // take the framework's default. None of the members is optional, so the struct cannot tell a
    // missing setting from 0, false or an empty string.
    static const RecordDef def = RecordBuilder<S>("", "SaveRequest")
                                     .REC_FIELD(S, IsAdd).json("isadd")
                                     .REC_FIELD(S, IdLength)
                                     .REC_FIELD(S, LeftWidth)
                                     .REC_FIELD(S, BirthdayReminderDays)
                                     .REC_FIELD(S, LaborReminderDays)
                                     .REC_FIELD(S, ReviewReminderDays)
                                     .REC_FIELD(S, LeaveReminderDays)
                                     .REC_FIELD(S, IsNickName)
                                     .REC_FIELD(S, IsPic)
                                     .REC_FIELD(S, BackgroundPicurl)
                                     .REC_FIELD(S, IsReminderLoginfo)
                                     .REC_FIELD(S, LoginfoNumber)
                                     .REC_FIELD(S, IsReminderOperinfo)
                                     .REC_FIELD(S, OperNumber)
                                     .build();
    return def;
}

}  // namespace corvex
