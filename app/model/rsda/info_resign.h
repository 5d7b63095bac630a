#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One person's resignation with the posts held at that moment; deleting the
// row puts the person back in service.
struct InfoResign {
    int64_t Id = 0;
    std::string Bid;
    Date ResignDate;
    std::string BeforeDepartment;
    std::string BeforeProfessional;
    std::string BeforePosition;
    std::string BeforeJobtitle;
    std::string BeforeTrade;
    std::string Remark;  // the reason for leaving
    std::string CreateBy;

    static const RecordDef& Def();
    static std::string TableName() { return "info_resign"; }
};

}  // namespace corvex
