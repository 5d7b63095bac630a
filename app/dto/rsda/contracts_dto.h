#pragma once
// Request and answer records of the labour-contract routes: contracts, their
// renewal and termination requests, and the three lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dto/page_request.h"
#include "app/dto/rsda/file_list_dto.h"
#include "app/model/rsda/contracts.h"

namespace corvex {

// A salary bound of the contract list: absent or null means no bound.
struct OptionalNumber {
    std::optional<double> Value;
};

template <>
struct FieldCodec<OptionalNumber> {
    static constexpr FieldKind kind = FieldKind::List;  // never stored
    static const char* sqlType() { return "real"; }
    static Json toJson(const OptionalNumber& v) { return v.Value ? Json(*v.Value) : Json(nullptr); }
    static Status fromJson(OptionalNumber& v, const Json& j) {
        if (j.is_null()) { v.Value.reset(); return {}; }
        if (!j.is_number()) return detail::typeError(detail::jsonTypeName(j), "float64");
        v.Value = j.get<double>();
        return {};
    }
    static SqlValue toSql(const OptionalNumber&) { return nullptr; }
    static Status fromSql(OptionalNumber&, const SqlValue&) { return {}; }
    static bool isZero(const OptionalNumber& v) { return !v.Value; }
    static FieldValue value(const OptionalNumber& v) { return v.Value ? FieldValue(*v.Value) : FieldValue(); }
};

// The contract as the page sends it: the twelve fields of the table.
using SaveContracts = Contracts;

// The body of the add and of the edit. The edit's original number is not
// consulted: a changed number is checked against the stored one.
struct CreateContractsRequest {
    SaveContracts Contract;
    std::vector<FileListItem> FileList;

    static const RecordDef& Def();
};
using UpdateContractsRequest = CreateContractsRequest;

struct ContractsListRequest {
    PageRequest Page;
    std::string Bid;
    std::string Name;
    std::string Department;
    std::string ContractNumber;
    std::string ContractType;
    std::string SpecialTerms;
    std::string Status;
    std::string StatusNotIn;  // comma-separated, items as sent
    std::string EmployDateBegin;
    std::string EmployDateEnd;
    std::string SignDateBegin;
    std::string SignDateEnd;
    std::string EffectiveDateBegin;
    std::string EffectiveDateEnd;
    std::string ExpiryDateBegin;
    std::string ExpiryDateEnd;
    std::string ProbationPeriodStartBegin;
    std::string ProbationPeriodStartEnd;
    std::string ProbationPeriodEndBegin;
    std::string ProbationPeriodEndEnd;
    OptionalNumber SalaryBegin;
    OptionalNumber SalaryEnd;
    int64_t SeachModle = 0;  // 1 contains, anything else equals
    std::string Selections;
    bool IsTemplate = false;

    static const RecordDef& Def();
};

// A list row and the answer of reading one contract: the contract and its person.
struct ContractsListResponse {
    SaveContracts Contract;
    std::string Name;
    Date EmployDate;
    std::string Department;

    static const RecordDef& Def();
};

// ---- renewals ------------------------------------------------------------------

// The body of a renewal request, its edit, and an element of the batch.
struct SaveContractsRenewal {
    int64_t ContractId = 0;
    std::string Bid;  // only for the log title
    Date StartDate;
    Date EndDate;
    double NewSalary = 0;
    std::string Comments;
    std::string Result;
    std::string ApprovedBy;
    std::string ApprovedComments;

    static const RecordDef& Def();
};
using CreateContractsRenewalRequest = SaveContractsRenewal;
using UpdateContractsRenewalRequest = SaveContractsRenewal;

struct ApprovalContractsRenewalRequest {
    int64_t ContractId = 0;
    std::string NewNumber;
    std::string RenewalDate;  // stored as sent
    std::string ApprovedBy;
    std::string ApprovedComments;
    std::string Result;

    static const RecordDef& Def();
};

struct BatchApprovalContractsRenewalRequest {
    std::vector<int64_t> ContractIds;
    std::string RenewalDate;
    std::string ApprovedBy;
    std::string ApprovedComments;
    std::string Result;

    static const RecordDef& Def();
};

struct ContractsRenewalListRequest {
    PageRequest Page;
    int64_t SeachModle = 0;  // 2 equals, anything else contains
    std::string Bid;
    std::string Name;
    std::string ContractNumber;
    std::string FilterTimeRange;  // "expired", "expiring-soon", "expiring-medium"; else none
    std::string Selections;
    std::string SignDateStart;
    std::string SignDateEnd;
    std::string ExpiryDateStart;
    std::string ExpiryDateEnd;
    std::string StartDateStart;
    std::string StartDateEnd;
    std::string EndDateStart;
    std::string EndDateEnd;
    std::string RenewalDateStart;
    std::string RenewalDateEnd;
    std::string SalaryBegin;
    std::string SalaryEnd;
    std::string NewSalaryBegin;
    std::string NewSalaryEnd;
    std::string Comments;
    std::string Result;
    std::string ApprovedBy;
    std::string ApprovedComments;

    static const RecordDef& Def();
};

// One contract with its renewal request, dates as "YYYY-MM-DD" texts.
struct ContractsRenewalListResponse {
    int64_t ContractId = 0;
    std::string Bid;
    std::string Name;
    std::string ContractNumber;
    std::string SignDate;
    std::string ExpiryDate;
    int64_t DaysLeft = 0;
    double Salary = 0;
    std::string Status;
    std::string StartDate;
    std::string EndDate;
    double NewSalary = 0;
    std::string Comments;
    std::string Result;
    std::string RenewalDate;
    std::string ApprovedBy;
    std::string ApprovedComments;

    static const RecordDef& Def();
};

// ---- terminations ------------------------------------------------------------

struct SaveContractsTermination {
    int64_t ContractId = 0;
    std::string TerminationType;
    std::string Reason;
    Date ApplicationDate;
    Date TerminationDate;
    std::string Status;
    std::string Remarks;
    std::string ApprovedBy;
    Date ApprovedDate;

    static const RecordDef& Def();
};
using CreateContractsTerminationRequest = SaveContractsTermination;
using UpdateContractsTerminationRequest = SaveContractsTermination;

struct ApprovalContractsTerminationRequest {
    int64_t ContractId = 0;
    std::string ApprovedBy;
    std::string ApprovedDate;  // "YYYY-MM-DD", anything else no date
    std::string Remarks;
    std::string Status;  // "approved" or "rejected", set by the route

    static const RecordDef& Def();
};

struct ContractsTerminationListRequest {
    PageRequest Page;
    int64_t SeachModle = 0;  // 2 equals, anything else contains
    bool IsTemplate = false;
    std::string Bid;
    std::string Name;
    std::string ContractNumber;
    std::string FilterStatus;  // "awaiting-approval", "approved", "rejected"; else none
    std::string Selections;
    std::string TerminationType;
    std::string Reason;
    std::string Status;
    std::string ApprovedBy;
    std::string Remarks;
    std::string ApplicationDateStart;
    std::string ApplicationDateEnd;
    std::string TerminationDateStart;
    std::string TerminationDateEnd;
    std::string ApprovedDateStart;
    std::string ApprovedDateEnd;

    static const RecordDef& Def();
};

struct ContractsTerminationListResponse {
    int64_t ContractId = 0;
    std::string Bid;
    std::string Name;
    std::string ContractNumber;
    std::string TerminationType;
    std::string Reason;
    std::string ApplicationDate;
    std::string TerminationDate;
    std::string Status;
    std::string ApprovedBy;
    std::string ApprovedDate;
    std::string Remarks;

    static const RecordDef& Def();
};

// The body of the two single reads: the contract id.
struct LaborsIdRequest {
    int64_t LaborsId = 0;

    static const RecordDef& Def();
};

}  // namespace corvex
