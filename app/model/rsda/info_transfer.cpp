/*
 * Describes the transfer table to the record layer by pairing each struct field with a column, the
 * old and the new value of each post attribute side by side. Nothing here compares the two sides
 * or fills them in.
 */
#include "app/model/rsda/info_transfer.h"

namespace corvex {

const RecordDef& InfoTransfer::Def() {
    using S = InfoTransfer;
    // Built by the first call and kept until the program ends; C++ runs this initialiser once even
    // when threads arrive together, so no start-up order has to be arranged.
    static const RecordDef def = RecordBuilder<S>(TableName(), "InfoTransfer")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, TransferDate)
                                     .REC_FIELD(S, OldDepartment)
                                     .REC_FIELD(S, NewDepartment)
                                     .REC_FIELD(S, OldProfessional)
                                     .REC_FIELD(S, NewProfessional)
                                     .REC_FIELD(S, OldPosition)
                                     .REC_FIELD(S, NewPosition)
                                     .REC_FIELD(S, OldJobtitle)
                                     .REC_FIELD(S, NewJobtitle)
                                     .REC_FIELD(S, OldTrade)
                                     .REC_FIELD(S, NewTrade)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, CreateBy)
                                     .build();
    return def;
}

}  // namespace corvex
