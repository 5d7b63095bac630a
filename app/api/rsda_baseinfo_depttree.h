#pragma once
// The department tree route of the personnel router (GET /rsda/baseinfo/deptTree),
// which the department picker reads. The personnel route table takes it over.
#include <memory>

#include "app/api/rsda.h"

namespace corvex {

class DepartmentService;

// The "baseinfo" router as far as it is built: "deptTree", and the personnel
// fallback {200, "成功"} for every other route.
EntityRouter NewBaseInfoDeptTreeRouter(std::shared_ptr<DepartmentService> departmentService);

}  // namespace corvex
