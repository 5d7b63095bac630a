/*
 * Maps the column settings of the list screens to one table, a row for each column of each list.
 */
#include "app/model/system/fieldshow.h"

namespace corvex {

const RecordDef& FieldshowSet::Def() {
    using S = FieldshowSet;
    // FName and OldName are stored side by side, so a renamed caption can be put back from its own
    // row without a list of defaults in the code.
    static const RecordDef def = RecordBuilder<S>(TableName(), "FieldshowSet")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, TName)
                                     .REC_FIELD(S, FieldName)
                                     .REC_FIELD(S, FName)
                                     .REC_FIELD(S, IsShow)
                                     .REC_FIELD(S, FWidth)
                                     .REC_FIELD(S, IndexId)
                                     .REC_FIELD(S, Align)
                                     .REC_FIELD(S, IsModify)
                                     .REC_FIELD(S, OldName)
                                     .build();
    return def;
}

}  // namespace corvex
