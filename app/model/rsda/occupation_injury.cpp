/*
 * Defines the table of work injuries and the table of their pictures for the record layer. A
 * picture points to its injury through InjuryID and repeats the person's Bid, so it can be found
 * by either. Each definition is made by the first call for it and then handed out by reference.
 */
#include "app/model/rsda/occupation_injury.h"

namespace corvex {

const RecordDef& OccupationInjury::Def() {
    using S = OccupationInjury;
    static const RecordDef def = RecordBuilder<S>(TableName(), "OccupationInjury")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, InjuryDate)
                                     .REC_FIELD(S, InjuryPlace)
                                     .REC_FIELD(S, AccidentSummary)
                                     .REC_FIELD(S, InjuryLocation)
                                     .REC_FIELD(S, InjurySeverity)
                                     .REC_FIELD(S, HospitalAttended)
                                     .REC_FIELD(S, Diagnosis)
                                     .REC_FIELD(S, StartDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, InjuryNumber)
                                     .REC_FIELD(S, InjuryFilingStatus)
                                     .REC_FIELD(S, RecoveryStatus)
                                     .REC_FIELD(S, ReturnDate)
                                     .REC_FIELD(S, Remarks)
                                     .build();
    return def;
}

// The JSON names are spelled out field by field, unlike in the injury chain above, and must stay
// equal to the member names that the page reads and sends. InjuryID is indexed because it is the
// link by which one injury's pictures are collected.
const RecordDef& InjuryPicture::Def() {
    using S = InjuryPicture;
    static const RecordDef def = RecordBuilder<S>(TableName(), "InjuryPicture")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, InjuryID).json("InjuryID").index("idx_injury_picture_injury_id")
                                     .REC_FIELD(S, Bid).json("Bid")
                                     .REC_FIELD(S, PicUrl).json("PicUrl")
                                     .build();
    return def;
}

}  // namespace corvex
