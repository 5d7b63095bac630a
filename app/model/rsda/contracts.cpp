/*
 * Defines the contract record and the three records that hang on it: attachments, renewals and
 * terminations. Each of these three carries the contract's id in ContractId, which is indexed and
 * may not be null. They also spell out their JSON names and most of their column types, whereas
 * the contract leaves both to the builder. Every definition is built on the first call of its
 * Def() and kept for the life of the program.
 */
#include "app/model/rsda/contracts.h"

namespace corvex {

const RecordDef& Contracts::Def() {
    using S = Contracts;
    // Bid and ContractNumber have different index names, so each is indexed on its own.
    static const RecordDef def = RecordBuilder<S>(TableName(), "Contracts")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid).index("idx_contracts_bid")
                                     .REC_FIELD(S, ContractNumber).index("idx_contracts_contract_number")
                                     .REC_FIELD(S, ContractType)
                                     .REC_FIELD(S, SignDate)
                                     .REC_FIELD(S, EffectiveDate)
                                     .REC_FIELD(S, ExpiryDate)
                                     .REC_FIELD(S, Salary)
                                     .REC_FIELD(S, ProbationPeriodStart)
                                     .REC_FIELD(S, ProbationPeriodEnd)
                                     .REC_FIELD(S, SpecialTerms)
                                     .REC_FIELD(S, Status)
                                     .build();
    return def;
}

const RecordDef& ContractAttachment::Def() {
    using S = ContractAttachment;
    // notNull() does not catch a forgotten ContractId: the member starts at 0, which is not null.
    // FilePath has room for 500 characters, and the prefix "/upFiles/labor/" takes 15, which
    // leaves 485 for the stored name.
    static const RecordDef def = RecordBuilder<S>(TableName(), "ContractAttachment")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, ContractId).json("ContractId").notNull()
                                         .index("idx_contract_attachments_contract_id")
                                     .REC_FIELD(S, FilePath).json("FilePath").type("varchar(500)").notNull()
                                     .build();
    return def;
}

const RecordDef& ContractRenewal::Def() {
    using S = ContractRenewal;
    // NewSalary is a double in memory but decimal(10,2) in the table: two decimals and at most
    // 99999999.99. A value such as 8500.456 does not come back unchanged. Comments stops at 500
    // characters, while ApprovedComments is text.
    static const RecordDef def = RecordBuilder<S>(TableName(), "ContractRenewal")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, ContractId).json("ContractId").notNull()
                                         .index("idx_contract_renewals_contract_id")
                                     .REC_FIELD(S, StartDate).json("StartDate").type("date")
                                     .REC_FIELD(S, EndDate).json("EndDate").type("date")
                                     .REC_FIELD(S, NewSalary).json("NewSalary").type("decimal(10,2)")
                                     .REC_FIELD(S, Comments).json("Comments").type("varchar(500)")
                                     .REC_FIELD(S, Result).json("Result").type("varchar(50)")
                                     .REC_FIELD(S, RenewalDate).json("RenewalDate").type("date")
                                     .REC_FIELD(S, ApprovedBy).json("ApprovedBy").type("varchar(50)")
                                     .REC_FIELD(S, ApprovedComments).json("ApprovedComments").type("text")
                                     .build();
    return def;
}

const RecordDef& ContractTermination::Def() {
    using S = ContractTermination;
    // Reason is limited to 50 characters, so longer explanations belong in Remarks, which is text.
    // ApplicationDate, TerminationDate and ApprovedDate are date columns and keep no time of day.
    static const RecordDef def = RecordBuilder<S>(TableName(), "ContractTermination")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, ContractId).json("ContractId").notNull()
                                         .index("idx_contract_terminations_contract_id")
                                     .REC_FIELD(S, TerminationType).json("TerminationType").type("varchar(50)")
                                     .REC_FIELD(S, Reason).json("Reason").type("varchar(50)")
                                     .REC_FIELD(S, ApplicationDate).json("ApplicationDate").type("date")
                                     .REC_FIELD(S, TerminationDate).json("TerminationDate").type("date")
                                     .REC_FIELD(S, Status).json("Status").type("varchar(50)")
                                     .REC_FIELD(S, Remarks).json("Remarks").type("text")
                                     .REC_FIELD(S, ApprovedBy).json("ApprovedBy").type("varchar(50)")
                                     .REC_FIELD(S, ApprovedDate).json("ApprovedDate").type("date")
                                     .build();
    return def;
}

}  // namespace corvex
