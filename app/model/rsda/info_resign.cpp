/*
 * Defines the record of a resignation, tied to the person by Bid and built once on first use.
 */
#include "app/model/rsda/info_resign.h"

namespace corvex {

const RecordDef& InfoResign::Def() {
    using S = InfoResign;
    // The five Before fields match Department, Professional, Position, Jobtitle and Trade of
    // BaseInfo, but they are columns of their own: a later change to the person's row leaves them
    // as they were.
    static const RecordDef def = RecordBuilder<S>(TableName(), "InfoResign")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, ResignDate)
                                     .REC_FIELD(S, BeforeDepartment)
                                     .REC_FIELD(S, BeforeProfessional)
                                     .REC_FIELD(S, BeforePosition)
                                     .REC_FIELD(S, BeforeJobtitle)
                                     .REC_FIELD(S, BeforeTrade)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, CreateBy)
                                     .build();
    return def;
}

}  // namespace corvex
