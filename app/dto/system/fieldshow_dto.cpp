/*
 * Builds the field tables through which the record framework handles a column-display row and the
 * list and restore requests for such rows. Each table is a function-local static, built on the
 * first Def() call and shared by const reference afterwards.
 */
#include "app/dto/system/fieldshow_dto.h"

namespace corvex {

const RecordDef& FieldShowStruct::Def() {
    using S = FieldShowStruct;
    // NewName is registered so that a request can carry it, while notStored() marks it as having
    // no table column; without the mark it would count as stored, like OldName beside it.
    static const RecordDef def = RecordBuilder<S>("", "FieldShowStruct")
                                     .REC_FIELD(S, Id)
                                     .REC_FIELD(S, TName)
                                     .REC_FIELD(S, FieldName)
                                     .REC_FIELD(S, FName)
                                     .REC_FIELD(S, IsShow)
                                     .REC_FIELD(S, FWidth)
                                     .REC_FIELD(S, IndexId)
                                     .REC_FIELD(S, Align)
                                     .REC_FIELD(S, IsModify)
                                     .REC_FIELD(S, OldName)
                                     .REC_FIELD(S, NewName).notStored()
                                     .build();
    return def;
}

const RecordDef& FieldShowListRequest::Def() {
    using S = FieldShowListRequest;
    static const RecordDef def = RecordBuilder<S>("", "FieldShowListRequest").REC_FIELD(S, TName).build();
    return def;
}

const RecordDef& FieldShowRestoreRequest::Def() {
    using S = FieldShowRestoreRequest;
    static const RecordDef def = RecordBuilder<S>("", "FieldShowRestoreRequest").REC_FIELD(S, Id).build();
    return def;
}

}  // namespace corvex
