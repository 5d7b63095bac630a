/*
 * Maps training courses to their table, one row for a course and none for the single attendee.
 */
#include "app/model/rsda/training.h"

namespace corvex {

const RecordDef& Training::Def() {
    using S = Training;
    // Id is the row key and TrainingId an ordinary column, so a course is found by TrainingId
    // through a condition, not a key search. No unique index is declared for it here.
    static const RecordDef def = RecordBuilder<S>(TableName(), "Training")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, TrainingId)
                                     .REC_FIELD(S, TrainingName)
                                     .REC_FIELD(S, TrainingLocation)
                                     .REC_FIELD(S, TrainingTopic)
                                     .REC_FIELD(S, TrainingAttendees)
                                     .REC_FIELD(S, StartTime)
                                     .REC_FIELD(S, EndTime)
                                     .REC_FIELD(S, Lecturer)
                                     .REC_FIELD(S, TrainingScore)
                                     .REC_FIELD(S, TrainingContent)
                                     .build();
    return def;
}

}  // namespace corvex
