/*
 * Maps payments of party dues to their table, one row for a payment with the period it covers.
 */
#include "app/model/rsda/party_fee.h"

namespace corvex {

const RecordDef& PartyFee::Def() {
    using S = PartyFee;
    // LastPaymentDate and TotalPaymentCount are plain stored columns. Nothing here derives them
    // from other rows, so code that adds or removes a payment has to look after them.
    static const RecordDef def = RecordBuilder<S>(TableName(), "PartyFee")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, FeeStartDate)
                                     .REC_FIELD(S, FeeEndDate)
                                     .REC_FIELD(S, AmountPaid)
                                     .REC_FIELD(S, PaymentDate)
                                     .REC_FIELD(S, LastPaymentDate)
                                     .REC_FIELD(S, TotalPaymentCount)
                                     .REC_FIELD(S, Remarks)
                                     .build();
    return def;
}

}  // namespace corvex
