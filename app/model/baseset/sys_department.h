#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One unit of the department tree; the root is dept_id 100 "部门列表".
struct SysDepartment {
    int64_t DeptId = 0;
    int64_t ParentId = 0;    // 0 for the root
    std::string Ancestors;   // ids above, top first: "0", "0,100", …
    std::string DeptName;
    int64_t OrderNum = 0;
    std::string Leader;
    std::string Phone;

    static const RecordDef& Def();
    static std::string TableName() { return "department_set"; }
};

}  // namespace corvex
