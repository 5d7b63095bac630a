/*
 * Maps absences and their pictures to two tables of their own. A picture belongs to the absence
 * whose Id it holds in LeaveId, so one absence can have several pictures or none, and the person's
 * Bid is repeated on the picture row.
 */
#include "app/model/rsda/leave.h"

namespace corvex {

const RecordDef& Leave::Def() {
    using S = Leave;
    static const RecordDef def = RecordBuilder<S>(TableName(), "Leave")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, LeaveType)
                                     .REC_FIELD(S, LeaveStartDate)
                                     .REC_FIELD(S, LeaveEndDate)
                                     .REC_FIELD(S, CalculatedDays)
                                     .REC_FIELD(S, LeaveReason)
                                     .REC_FIELD(S, ApprovingLeader)
                                     .REC_FIELD(S, CurrentStatus)
                                     .REC_FIELD(S, ActualReturnDate)
                                     .build();
    return def;
}

// Each json() call names the field added just before it, so a field added here needs its own call
// to travel under its member name. The index serves the search for the pictures of one absence.
const RecordDef& LeavePicture::Def() {
    using S = LeavePicture;
    static const RecordDef def = RecordBuilder<S>(TableName(), "LeavePicture")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, LeaveId).json("LeaveId").index("idx_leave_picture_leave_id")
                                     .REC_FIELD(S, Bid).json("Bid")
                                     .REC_FIELD(S, PicUrl).json("PicUrl")
                                     .build();
    return def;
}

}  // namespace corvex
