/*
 * Builds the record definitions for the reminder lists and for setting a reminder window. One
 * request shape serves all four kinds of reminder, while each kind has a row type of its own. The
 * rows carry their dates as text and the distance to the event as the number DaysUntil.
 */
#include "app/dto/rsda/reminder_dto.h"

namespace corvex {

// The birthday, labor, review and leave request names are aliases of this one struct, so they
// share this single definition. A field added for one kind therefore appears in the requests of
// all four.
const RecordDef& ReminderListRequest::Def() {
    using S = ReminderListRequest;
    static const RecordDef def = RecordBuilder<S>("", "ReminderListRequest")
                                     .REC_FIELD(S, PageNum)
                                     .REC_FIELD(S, PageSize)
                                     .REC_FIELD(S, StartDay)
                                     .REC_FIELD(S, EndDay)
                                     .build();
    return def;
}

const RecordDef& BirthdayReminderListItem::Def() {
    using S = BirthdayReminderListItem;
    // BirthDate is text, so nothing in this record ties it to DaysUntil; whoever fills the row
    // must set both consistently.
    static const RecordDef def = RecordBuilder<S>("", "BirthdayReminderListItem")
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, BirthDate)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, DaysUntil)
                                     .build();
    return def;
}

const RecordDef& LaborReminderListItem::Def() {
    using S = LaborReminderListItem;
    // SignDate and ExpiryDate are both text fields of the contract; DaysUntil is a separate number
    // that starts at 0 and stays so unless it is set.
    static const RecordDef def = RecordBuilder<S>("", "LaborReminderListItem")
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, ContractType)
                                     .REC_FIELD(S, SignDate)
                                     .REC_FIELD(S, ExpiryDate)
                                     .REC_FIELD(S, DaysUntil)
                                     .build();
    return def;
}

const RecordDef& ReviewReminderListItem::Def() {
    using S = ReviewReminderListItem;
    // This is the only one of the four row types without a Department, so code that handles the
    // rows alike cannot count on that field.
    static const RecordDef def = RecordBuilder<S>("", "ReviewReminderListItem")
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, CName)
                                     .REC_FIELD(S, CNumber)
                                     .REC_FIELD(S, CType)
                                     .REC_FIELD(S, IssueDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, PlannedReviewDate)
                                     .REC_FIELD(S, DaysUntil)
                                     .build();
    return def;
}

const RecordDef& LeaveReminderListItem::Def() {
    using S = LeaveReminderListItem;
    // Two counts travel here and must not be swapped: LeaveDays and DaysUntil are both int64_t, so
    // the compiler would not notice.
    static const RecordDef def = RecordBuilder<S>("", "LeaveReminderListItem")
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, LeaveType)
                                     .REC_FIELD(S, LeaveStartDate)
                                     .REC_FIELD(S, LeaveEndDate)
                                     .REC_FIELD(S, LeaveDays)
                                     .REC_FIELD(S, DaysUntil)
                                     .build();
    return def;
}

const RecordDef& SetReminderDaysRequest::Def() {
    using S = SetReminderDaysRequest;
    // Type is a plain string and Days a plain integer; the definition lists no permitted values or
    // range for either.
    static const RecordDef def =
        RecordBuilder<S>("", "SetReminderDaysRequest").REC_FIELD(S, Type).REC_FIELD(S, Days).build();
    return def;
}

}  // namespace corvex
