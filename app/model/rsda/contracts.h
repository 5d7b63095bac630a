#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One labour contract of a person (by employee number).
struct Contracts {
    int64_t Id = 0;
    std::string Bid;
    std::string ContractNumber;
    std::string ContractType;
    Date SignDate;
    Date EffectiveDate;
    Date ExpiryDate;
    double Salary = 0;
    Date ProbationPeriodStart;
    Date ProbationPeriodEnd;
    std::string SpecialTerms;
    std::string Status;  // "履行中", "已到期", "已续签" or "已终止"

    static const RecordDef& Def();
    static std::string TableName() { return "contracts"; }
};

// One stored file of a contract; travels under the field names.
struct ContractAttachment {
    int64_t ID = 0;
    int64_t ContractId = 0;
    std::string FilePath;  // "/upFiles/labor/" + stored name

    static const RecordDef& Def();
    static std::string TableName() { return "contract_attachments"; }
};

// One renewal request of a contract; travels under the field names.
struct ContractRenewal {
    int64_t ID = 0;
    int64_t ContractId = 0;
    Date StartDate;
    Date EndDate;
    double NewSalary = 0;
    std::string Comments;
    std::string Result;  // "待审核", then the last review's result
    Date RenewalDate;
    std::string ApprovedBy;
    std::string ApprovedComments;

    static const RecordDef& Def();
    static std::string TableName() { return "contract_renewals"; }
};

// One termination request of a contract; travels under the field names.
struct ContractTermination {
    int64_t ID = 0;
    int64_t ContractId = 0;
    std::string TerminationType;
    std::string Reason;
    Date ApplicationDate;
    Date TerminationDate;
    std::string Status;  // "待审批", "已批准" or "已拒绝"
    std::string Remarks;
    std::string ApprovedBy;
    Date ApprovedDate;

    static const RecordDef& Def();
    static std::string TableName() { return "contract_terminations"; }
};

}  // namespace corvex
