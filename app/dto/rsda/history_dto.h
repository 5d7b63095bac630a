#pragma once
// Request and answer records of transfers, resignations and their history lists.
#include <string>
#include <vector>

#include "app/dto/page_request.h"
#include "framework/dal/record.h"

namespace corvex {

struct TransferRequest {
    int64_t Id = 0;  // ignored
    std::string Bid;
    Date TransferDate;
    std::string OldDepartment, NewDepartment, OldProfessional, NewProfessional, OldPosition, NewPosition, OldJobtitle,
        NewJobtitle, OldTrade, NewTrade;
    std::string Remark;
    std::string CreateBy;  // ignored: the operator is the logged-in user

    static const RecordDef& Def();
};

struct BatchTransferRequest {
    std::vector<TransferRequest> TransferList;

    static const RecordDef& Def();
};

struct ResignRequest {
    int64_t Id = 0;     // ignored
    std::string Bid;
    std::string Name;  // ignored
    Date ResignDate;
    std::string BeforeDepartment, BeforeProfessional, BeforePosition, BeforeJobtitle, BeforeTrade;
    std::string Remark;    // the reason for leaving
    std::string CreateBy;  // ignored: the operator is the logged-in user

    static const RecordDef& Def();
};

struct BatchResignRequest {
    std::vector<ResignRequest> ResignList;

    static const RecordDef& Def();
};

// Filters of the transfer history; searchMode "2" matches exactly, anything else by substring.
struct TransferInfoListRequest {
    PageRequest Page;
    std::string SearchMode, Selections, Bid, Name, EmployDateStart, EmployDateEnd, TransferDateStart, TransferDateEnd;
    Date TransferDate;  // accepted, not used
    std::string OldDepartment, NewDepartment, OldProfessional, NewProfessional, OldPosition, NewPosition, OldJobtitle,
        NewJobtitle, OldTrade, NewTrade, Remark, CreateBy;

    static const RecordDef& Def();
};

// A transfer row with its person's name and date of joining.
struct TransferInfoListResponse {
    int64_t Id = 0;
    std::string Bid, Name;
    Date EmployDate, TransferDate;
    std::string OldDepartment, NewDepartment, OldProfessional, NewProfessional, OldPosition, NewPosition, OldJobtitle,
        NewJobtitle, OldTrade, NewTrade, Remark, CreateBy;

    static const RecordDef& Def();
};

struct ResignInfoListRequest {
    PageRequest Page;
    std::string SearchMode, Selections, Bid, Name, EmployDateStart, EmployDateEnd, ResignDateStart, ResignDateEnd;
    Date ResignDate;  // accepted, not used
    std::string BeforeDepartment, BeforeProfessional, BeforePosition, BeforeJobtitle, BeforeTrade, Remark, CreateBy;

    static const RecordDef& Def();
};

struct ResignInfoListResponse {
    int64_t Id = 0;
    std::string Bid, Name;
    Date EmployDate, ResignDate;
    std::string BeforeDepartment, BeforeProfessional, BeforePosition, BeforeJobtitle, BeforeTrade, Remark, CreateBy;

    static const RecordDef& Def();
};

}  // namespace corvex
