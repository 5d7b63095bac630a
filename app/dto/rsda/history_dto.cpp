/*
 * Builds the record definitions for batches of transfers and resignations and for the two history
 * lists. Each Def() fills a function-local static on its first call and returns the same object
 * from then on; C++ keeps this to one construction even when several threads make the first call
 * together. Callers thus share constant data by reference and need not copy or free it. The list
 * requests join paging with filters, while the list answers set a history row beside the person's
 * name and date of joining.
 */
#include "app/dto/rsda/history_dto.h"

namespace corvex {

const RecordDef& BatchTransferRequest::Def() {
    using S = BatchTransferRequest;
    // TransferRequest is an alias of InfoTransfer, so the elements of this list follow that model:
    // a field changed there also changes what a batch element is.
    static const RecordDef def = RecordBuilder<S>("", "BatchTransferRequest").REC_FIELD(S, TransferList).build();
    return def;
}

const RecordDef& BatchResignRequest::Def() {
    using S = BatchResignRequest;
    // ResignRequest is likewise an alias, here of InfoResign. The list member has its own name, so
    // the two batch bodies are not interchangeable even though they have the same shape.
    static const RecordDef def = RecordBuilder<S>("", "BatchResignRequest").REC_FIELD(S, ResignList).build();
    return def;
}

const RecordDef& TransferInfoListRequest::Def() {
    using S = TransferInfoListRequest;
    // Page is embedded, while the filters are fields of this record. A filter added to the struct
    // needs its line in this chain too, because a member not named here is no part of the
    // definition. The bounds of both date ranges are strings, but TransferDate is a Date and so
    // converts by the rules of that type.
    static const RecordDef def = RecordBuilder<S>("", "TransferInfoListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, SearchMode)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDateStart)
                                     .REC_FIELD(S, EmployDateEnd)
                                     .REC_FIELD(S, TransferDateStart)
                                     .REC_FIELD(S, TransferDateEnd)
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

const RecordDef& TransferInfoListResponse::Def() {
    using S = TransferInfoListResponse;
    // Five properties appear as old and new pairs, ten fields in all, so a further property needs
    // both of its lines. EmployDate and TransferDate are Date members here, unlike the text bounds
    // that the request filters with.
    static const RecordDef def = RecordBuilder<S>("", "TransferInfoListResponse")
                                     .REC_FIELD(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDate)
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

const RecordDef& ResignInfoListRequest::Def() {
    using S = ResignInfoListRequest;
    // A resignation has only the state before it, so five Before filters stand where the transfer
    // request has ten old and new ones. The range is over ResignDateStart and ResignDateEnd, both
    // text.
    static const RecordDef def = RecordBuilder<S>("", "ResignInfoListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, SearchMode)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDateStart)
                                     .REC_FIELD(S, EmployDateEnd)
                                     .REC_FIELD(S, ResignDateStart)
                                     .REC_FIELD(S, ResignDateEnd)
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

const RecordDef& ResignInfoListResponse::Def() {
    using S = ResignInfoListResponse;
    // Paging stays with the request: this record describes a single row, with Id telling apart
    // several rows of the same Bid.
    static const RecordDef def = RecordBuilder<S>("", "ResignInfoListResponse")
                                     .REC_FIELD(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDate)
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
