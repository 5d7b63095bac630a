#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One payment of party dues by a person.
struct PartyFee {
    int64_t Id = 0;
    std::string Bid;
    Date FeeStartDate;
    Date FeeEndDate;
    double AmountPaid = 0;
    Date PaymentDate;
    Date LastPaymentDate;  // as entered
    int64_t TotalPaymentCount = 0;  // running number among the person's payments
    std::string Remarks;

    static const RecordDef& Def();
    static std::string TableName() { return "party_fee_records"; }
};

}  // namespace corvex
