/*
 * Describes the fields of the department records. Each Def() keeps its description in a local
 * static, built on the first call and shared afterwards. The save, list and detail records start
 * from one common set of columns, to which save and detail add the leader and phone; the tree node
 * lists its own fields.
 */
#include "app/dto/baseset/department_dto.h"

#include "common/utils/tree.h"

namespace corvex {

namespace {
// The columns every department record shares, in their order.
template <typename S>
RecordBuilder<S> departmentFields(const char* typeName) {
    // A column added here reaches all three records built on it, ahead of the columns they append
    // themselves.
    RecordBuilder<S> b("", typeName);
    b.REC_FIELD(S, DeptId).REC_FIELD(S, ParentId).REC_FIELD(S, Ancestors).REC_FIELD(S, DeptName).REC_FIELD(S, OrderNum);
    return b;
}
}  // namespace

const RecordDef& SaveDepartment::Def() {
    using S = SaveDepartment;
    static const RecordDef def = departmentFields<S>("SaveDepartment").REC_FIELD(S, Leader).REC_FIELD(S, Phone).build();
    return def;
}

const RecordDef& DepartmentListRequest::Def() {
    using S = DepartmentListRequest;
    static const RecordDef def = RecordBuilder<S>("", "DepartmentListRequest").REC_FIELD(S, DeptName).build();
    return def;
}

const RecordDef& DepartmentListResponse::Def() {
    static const RecordDef def = departmentFields<DepartmentListResponse>("DepartmentListResponse").build();
    return def;
}

const RecordDef& DepartmentDetailResponse::Def() {
    using S = DepartmentDetailResponse;
    static const RecordDef def =
        departmentFields<S>("DepartmentDetailResponse").REC_FIELD(S, Leader).REC_FIELD(S, Phone).build();
    return def;
}

// Takes the subtree apart before the member is destroyed; left to the member's own destructor, the
// destruction would recurse once per level of nesting.
DepartmentTreeResponse::~DepartmentTreeResponse() { DismantleTree(Children, &ChildrenOf); }

const RecordDef& DepartmentTreeResponse::Def() {
    using S = DepartmentTreeResponse;
    static const RecordDef def = RecordBuilder<S>("", "DepartmentTreeResponse")
                                     .REC_FIELD(S, Id)
                                     .REC_FIELD(S, Label)
                                     .REC_FIELD(S, Children)
                                     .REC_FIELD(S, ParentId)
                                     .noJson()
                                     .build();
    return def;
}

}  // namespace corvex
