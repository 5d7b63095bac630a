/*
 * Maps the posts of a person to their table, one row for a post, with its period and the kind and
 * reason of the change.
 */
#include "app/model/rsda/position_details.h"

namespace corvex {

const RecordDef& PositionDetails::Def() {
    using S = PositionDetails;
    // IsCurrent is an ordinary column with no limit declared on it. Code that closes a post sets
    // it itself; an end date does not clear it here.
    static const RecordDef def = RecordBuilder<S>(TableName(), "PositionDetails")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, PositionName)
                                     .REC_FIELD(S, PositionCategory)
                                     .REC_FIELD(S, PositionDescription)
                                     .REC_FIELD(S, ChangeType)
                                     .REC_FIELD(S, PositionStartTime)
                                     .REC_FIELD(S, PositionEndTime)
                                     .REC_FIELD(S, ChangeReason)
                                     .REC_FIELD(S, Remarks)
                                     .REC_FIELD(S, IsCurrent)
                                     .build();
    return def;
}

}  // namespace corvex
