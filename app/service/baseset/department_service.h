#pragma once
// The department tree under the fixed root 100 "部门列表". Personnel records
// name their department by the path of names below the root, so a rename is
// carried into those paths.
#include <memory>
#include <string>
#include <vector>

#include "app/dto/baseset/department_dto.h"
#include "app/service/baseset/entity_service.h"
#include "framework/dal/database.h"

namespace corvex {

inline constexpr int64_t kRootDeptId = 100;

// Why an add or an edit wrote nothing without trying.
enum class DeptRefusal {
    None,
    Duplicate,    // the name is taken among the new siblings
    HasChildren,  // a department with sub-departments cannot move
    OwnParent,    // a department cannot become its own parent
};

struct DeptWriteOutcome {
    DeptRefusal refusal = DeptRefusal::None;
    std::string storedName;  // edit: the name before the edit, "" for a missing id
    Status status;
};

class DepartmentService : public EntityService {
public:
    explicit DepartmentService(DB db) : DB_(std::move(db)) {}

    DepartmentService* department() override { return this; }

    // Ordered by order_num, then dept_id; a filtered list starts with the root.
    std::vector<DepartmentListResponse> GetDeptList(const DepartmentListRequest& req);
    // The highest dept_id among the matches; the empty record when none.
    DepartmentDetailResponse GetDeptByDeptName(const std::string& name);
    DepartmentDetailResponse GetDeptByDeptNameAndParentId(const std::string& name, int64_t parentId);
    DepartmentDetailResponse GetDeptByDeptId(int64_t id);
    bool DeptHasChildren(int64_t id);

    Status CreateDept(const SaveDepartment& req);
    // Writes the six columns and carries a rename into the personnel paths.
    Status UpdateDept(const SaveDepartment& req);
    Status DeleteDept(int64_t id);
    // Every department but the root.
    Status CleanAllDepartment();

    // Every department as a node without children, in list order.
    std::vector<DepartmentTreeResponse> GetDeptTree();
    // The nodes below parentId, nested; entries whose chain does not reach it are left out.
    static std::vector<DepartmentTreeResponse> DeptListToTree(const std::vector<DepartmentTreeResponse>& flat,
                                                              int64_t parentId);

    // Sibling check, ancestors and insert in one transaction.
    DeptWriteOutcome AddDept(SaveDepartment req);
    // Self-parent, sibling and move checks, then UpdateDept, in one transaction.
    DeptWriteOutcome EditDept(SaveDepartment req);

    DB DB_;
};

std::shared_ptr<DepartmentService> NewDepartmentService(DB db);

}  // namespace corvex
