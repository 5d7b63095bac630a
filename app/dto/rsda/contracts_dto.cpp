/*
 * Describes the records of contracts and of their two follow-up processes, renewal and
 * termination. Both processes have the same stages: a save record carries the application, an
 * approval record carries the decision, and a list request and list response serve the overview.
 * ContractId ties the stages together, with ContractIds in its place for a batch. The descriptions
 * share no state; each is built on the first call of its Def and then reused. A field added to one
 * stage does not appear in the others until it is registered there too.
 */
#include "app/dto/rsda/contracts_dto.h"

namespace corvex {

const RecordDef& CreateContractsRequest::Def() {
    using S = CreateContractsRequest;
    // The contract is embedded, so its fields stand at the top level of the request, with FileList
    // beside them as a field of its own. A field added to the contract's own description therefore
    // needs no change here.
    static const RecordDef def = RecordBuilder<S>("", "CreateContractsRequest")
                                     .REC_EMBED(S, Contract)
                                     .REC_FIELD(S, FileList)
                                     .build();
    return def;
}

const RecordDef& ContractsListRequest::Def() {
    using S = ContractsListRequest;
    // In the range names the last word is the bound and the words before it name the filtered
    // value. ProbationPeriodEndBegin is thus the lower bound for the end of the probation period,
    // and ProbationPeriodStartEnd the upper bound for its start. Status and StatusNotIn are
    // separate fields, so a request can carry either or both.
    static const RecordDef def = RecordBuilder<S>("", "ContractsListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, ContractType)
                                     .REC_FIELD(S, SpecialTerms)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, StatusNotIn)
                                     .REC_FIELD(S, EmployDateBegin)
                                     .REC_FIELD(S, EmployDateEnd)
                                     .REC_FIELD(S, SignDateBegin)
                                     .REC_FIELD(S, SignDateEnd)
                                     .REC_FIELD(S, EffectiveDateBegin)
                                     .REC_FIELD(S, EffectiveDateEnd)
                                     .REC_FIELD(S, ExpiryDateBegin)
                                     .REC_FIELD(S, ExpiryDateEnd)
                                     .REC_FIELD(S, ProbationPeriodStartBegin)
                                     .REC_FIELD(S, ProbationPeriodStartEnd)
                                     .REC_FIELD(S, ProbationPeriodEndBegin)
                                     .REC_FIELD(S, ProbationPeriodEndEnd)
                                     .REC_FIELD(S, SalaryBegin)
                                     .REC_FIELD(S, SalaryEnd)
                                     .REC_FIELD(S, SeachModle)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, IsTemplate)
                                     .build();
    return def;
}

const RecordDef& ContractsListResponse::Def() {
    using S = ContractsListResponse;
    // Name, EmployDate and Department are added to the embedded contract so that a row can be
    // shown without a second lookup of the person. They must not repeat a name the contract
    // already declares, or two fields would claim the same key.
    static const RecordDef def = RecordBuilder<S>("", "ContractsListResponse")
                                     .REC_EMBED(S, Contract)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDate)
                                     .REC_FIELD(S, Department)
                                     .build();
    return def;
}

const RecordDef& SaveContractsRenewal::Def() {
    using S = SaveContractsRenewal;
    // Result, ApprovedBy and ApprovedComments are also in the approval record, so the outcome can
    // arrive by either route. RenewalDate and NewNumber are absent here and come only with an
    // approval. Bid is sent along with ContractId, unlike in the termination record.
    static const RecordDef def = RecordBuilder<S>("", "SaveContractsRenewal")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, StartDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, NewSalary)
                                     .REC_FIELD(S, Comments)
                                     .REC_FIELD(S, Result)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedComments)
                                     .build();
    return def;
}

const RecordDef& ApprovalContractsRenewalRequest::Def() {
    using S = ApprovalContractsRenewalRequest;
    // Carries the decision and what follows from it, but not the proposed period or NewSalary.
    // Whoever applies an approval has to take those from the renewal saved earlier under the same
    // ContractId.
    static const RecordDef def = RecordBuilder<S>("", "ApprovalContractsRenewalRequest")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, NewNumber)
                                     .REC_FIELD(S, RenewalDate)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedComments)
                                     .REC_FIELD(S, Result)
                                     .build();
    return def;
}

const RecordDef& BatchApprovalContractsRenewalRequest::Def() {
    using S = BatchApprovalContractsRenewalRequest;
    // One decision for several contracts: with three entries in ContractIds, the single
    // RenewalDate, Result and approver apply to all three. There is no NewNumber, since one number
    // could not serve more than one contract.
    static const RecordDef def = RecordBuilder<S>("", "BatchApprovalContractsRenewalRequest")
                                     .REC_FIELD(S, ContractIds)
                                     .REC_FIELD(S, RenewalDate)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedComments)
                                     .REC_FIELD(S, Result)
                                     .build();
    return def;
}

const RecordDef& ContractsRenewalListRequest::Def() {
    using S = ContractsRenewalListRequest;
    // Date ranges end in Start and End here, while the contract list uses Begin and End; the
    // salary ranges keep Begin and End in both. So StartDateEnd is the upper bound for the start
    // of the renewed period, and EndDateStart the lower bound for its end. A client cannot reuse
    // the contract list's names for the dates. Unlike the other two list requests, this one has no
    // IsTemplate.
    static const RecordDef def = RecordBuilder<S>("", "ContractsRenewalListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, SeachModle)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, FilterTimeRange)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, SignDateStart)
                                     .REC_FIELD(S, SignDateEnd)
                                     .REC_FIELD(S, ExpiryDateStart)
                                     .REC_FIELD(S, ExpiryDateEnd)
                                     .REC_FIELD(S, StartDateStart)
                                     .REC_FIELD(S, StartDateEnd)
                                     .REC_FIELD(S, EndDateStart)
                                     .REC_FIELD(S, EndDateEnd)
                                     .REC_FIELD(S, RenewalDateStart)
                                     .REC_FIELD(S, RenewalDateEnd)
                                     .REC_FIELD(S, SalaryBegin)
                                     .REC_FIELD(S, SalaryEnd)
                                     .REC_FIELD(S, NewSalaryBegin)
                                     .REC_FIELD(S, NewSalaryEnd)
                                     .REC_FIELD(S, Comments)
                                     .REC_FIELD(S, Result)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedComments)
                                     .build();
    return def;
}

const RecordDef& ContractsRenewalListResponse::Def() {
    using S = ContractsRenewalListResponse;
    // A row joins three sources: the person's name, the current contract and the renewal. Salary
    // is the contract's present pay and NewSalary the proposed one, just as ExpiryDate ends the
    // contract and EndDate the renewed period. notStored() applies to the field just before it, so
    // it marks DaysLeft alone; moving it along the chain would mark another field.
    static const RecordDef def = RecordBuilder<S>("", "ContractsRenewalListResponse")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, SignDate)
                                     .REC_FIELD(S, ExpiryDate)
                                     .REC_FIELD(S, DaysLeft).notStored()
                                     .REC_FIELD(S, Salary)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, StartDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, NewSalary)
                                     .REC_FIELD(S, Comments)
                                     .REC_FIELD(S, Result)
                                     .REC_FIELD(S, RenewalDate)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedComments)
                                     .build();
    return def;
}

const RecordDef& SaveContractsTermination::Def() {
    using S = SaveContractsTermination;
    // The application and its decision share one record, so Status, ApprovedBy and ApprovedDate
    // can be saved together with the reason and dates. The person is not named here; ContractId is
    // the only link to one.
    static const RecordDef def = RecordBuilder<S>("", "SaveContractsTermination")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, TerminationType)
                                     .REC_FIELD(S, Reason)
                                     .REC_FIELD(S, ApplicationDate)
                                     .REC_FIELD(S, TerminationDate)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remarks)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedDate)
                                     .build();
    return def;
}

const RecordDef& ApprovalContractsTerminationRequest::Def() {
    using S = ApprovalContractsTerminationRequest;
    // The decision is carried in Status, where a renewal uses Result. TerminationType, Reason and
    // the application and termination dates are left out, so an approval has no means of changing
    // them. Remarks has the same name as in the save record, so both requests address the same
    // piece of text.
    static const RecordDef def = RecordBuilder<S>("", "ApprovalContractsTerminationRequest")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedDate)
                                     .REC_FIELD(S, Remarks)
                                     .REC_FIELD(S, Status)
                                     .build();
    return def;
}

const RecordDef& ContractsTerminationListRequest::Def() {
    using S = ContractsTerminationListRequest;
    // FilterStatus and Status are two separate fields, and setting one does not fill the other.
    // The three date ranges use Start and End as in the renewal list, so ApprovedDateStart and
    // ApprovedDateEnd bound one value.
    static const RecordDef def = RecordBuilder<S>("", "ContractsTerminationListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, SeachModle)
                                     .REC_FIELD(S, IsTemplate)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, FilterStatus)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, TerminationType)
                                     .REC_FIELD(S, Reason)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, Remarks)
                                     .REC_FIELD(S, ApplicationDateStart)
                                     .REC_FIELD(S, ApplicationDateEnd)
                                     .REC_FIELD(S, TerminationDateStart)
                                     .REC_FIELD(S, TerminationDateEnd)
                                     .REC_FIELD(S, ApprovedDateStart)
                                     .REC_FIELD(S, ApprovedDateEnd)
                                     .build();
    return def;
}

const RecordDef& ContractsTerminationListResponse::Def() {
    using S = ContractsTerminationListResponse;
    // Holds the nine fields of the save record plus Bid, Name and ContractNumber, which the save
    // record lacks and which must be looked up through ContractId. A field added to the save
    // record has to be added here as well before a list can show it.
    static const RecordDef def = RecordBuilder<S>("", "ContractsTerminationListResponse")
                                     .REC_FIELD(S, ContractId)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, ContractNumber)
                                     .REC_FIELD(S, TerminationType)
                                     .REC_FIELD(S, Reason)
                                     .REC_FIELD(S, ApplicationDate)
                                     .REC_FIELD(S, TerminationDate)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, ApprovedBy)
                                     .REC_FIELD(S, ApprovedDate)
                                     .REC_FIELD(S, Remarks)
                                     .build();
    return def;
}

const RecordDef& LaborsIdRequest::Def() {
    using S = LaborsIdRequest;
    // The key is LaborsId, not ContractId as in the renewal and termination records, so a body
    // written for those does not fill this one.
    static const RecordDef def = RecordBuilder<S>("", "LaborsIdRequest")
                                     .REC_FIELD(S, LaborsId)
                                     .build();
    return def;
}

}  // namespace corvex
