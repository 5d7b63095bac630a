/*
 * Describes the bodies of the backup schedule, restore and clearing requests as field lists that
 * generic record code can walk. Each Def builds its list on the first call and hands out the same
 * object afterwards, so callers may keep the reference. A member takes part only if it is named in
 * the chain; one added to the struct alone compiles but stays at its default.
 */
#include "app/dto/database/database_dto.h"

namespace corvex {

const RecordDef& AutoBackupParametersRequest::Def() {
    using S = AutoBackupParametersRequest;
    // The two switches are independent fields, so daily and weekly backup can both be on. Value1
    // belongs to the daily switch, while WeekSelect and Value2 together place the weekly one.
    static const RecordDef def = RecordBuilder<S>("", "AutoBackupParametersRequest")
                                     .REC_FIELD(S, IsBackupEveryday)
                                     .REC_FIELD(S, IsBackupEveryWeek)
                                     .REC_FIELD(S, Value1)
                                     .REC_FIELD(S, WeekSelect)
                                     .REC_FIELD(S, Value2)
                                     .build();
    return def;
}

const RecordDef& RestoreRequest::Def() {
    static const RecordDef def = RecordBuilder<RestoreRequest>("", "RestoreRequest").REC_FIELD(RestoreRequest, Filename).build();
    return def;
}

const RecordDef& ClearRequest::Def() {
    using S = ClearRequest;
    // The flags are registered one by one, and the link from IsBaseInfo to its dependent kinds is
    // not expressed here; the code that clears has to apply it. Every flag starts false, so a kind
    // is chosen only when something sets it.
    static const RecordDef def = RecordBuilder<S>("", "ClearRequest")
                                     .REC_FIELD(S, IsNation)
                                     .REC_FIELD(S, IsMarriage)
                                     .REC_FIELD(S, IsPolitical)
                                     .REC_FIELD(S, IsEducational)
                                     .REC_FIELD(S, IsMajor)
                                     .REC_FIELD(S, IsProfessional)
                                     .REC_FIELD(S, IsPosition)
                                     .REC_FIELD(S, IsTrade)
                                     .REC_FIELD(S, IsJobtitle)
                                     .REC_FIELD(S, IsDepartment)
                                     .REC_FIELD(S, IsResignation)
                                     .REC_FIELD(S, IsBaseInfo)
                                     .REC_FIELD(S, IsLabor)
                                     .REC_FIELD(S, IsTraining)
                                     .REC_FIELD(S, IsCertificate)
                                     .REC_FIELD(S, IsPositionDetail)
                                     .REC_FIELD(S, IsOccupationInjury)
                                     .REC_FIELD(S, IsLeave)
                                     .REC_FIELD(S, IsPartyFee)
                                     .REC_FIELD(S, IsTransfer)
                                     .REC_FIELD(S, IsResign)
                                     .REC_FIELD(S, IsResignHistory)
                                     .REC_FIELD(S, IsUsers)
                                     .REC_FIELD(S, IsRole)
                                     .REC_FIELD(S, IsOperLog)
                                     .REC_FIELD(S, IsLoginLog)
                                     .build();
    return def;
}

const RecordDef& ClearByDateRequest::Def() {
    using S = ClearByDateRequest;
    // The dates stay strings, and comparing them as text gives calendar order only with zero
    // padding: month "02" sorts before "10", but "2" would sort after it. Of the kinds that depend
    // on IsBaseInfo, IsResignHistory has no dated counterpart.
    static const RecordDef def = RecordBuilder<S>("", "ClearByDateRequest")
                                     .REC_FIELD(S, StartDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, IsTransferByDate)
                                     .REC_FIELD(S, IsResignByDate)
                                     .REC_FIELD(S, IsLaborByDate)
                                     .REC_FIELD(S, IsTrainingByDate)
                                     .REC_FIELD(S, IsCertificateByDate)
                                     .REC_FIELD(S, IsPositionDetailByDate)
                                     .REC_FIELD(S, IsOccupationInjuryByDate)
                                     .REC_FIELD(S, IsLeaveByDate)
                                     .REC_FIELD(S, IsPartyFeeByDate)
                                     .build();
    return def;
}

}  // namespace corvex
