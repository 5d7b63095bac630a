#pragma once
// Request and answer records of transfers, resignations and their history lists.
#include <string>
#include <vector>

#include "app/dto/page_request.h"
#include "app/model/rsda/info_resign.h"
#include "app/model/rsda/info_transfer.h"
#include "framework/dal/record.h"

namespace corvex {

// A transfer as the page sends it is the history row itself (its id and
// creator are the program's to set).
using TransferRequest = InfoTransfer;

struct BatchTransferRequest {
    std::vector<TransferRequest> TransferList;

    static const RecordDef& Def();
};

// The same for a resignation; the person's name it may carry is not read.
using ResignRequest = InfoResign;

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
