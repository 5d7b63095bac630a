#pragma once
// Request and answer records of the department tree.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// The body of add and edit.
struct SaveDepartment {
    int64_t DeptId = 0;
    int64_t ParentId = 0;
    std::string Ancestors;
    std::string DeptName;
    int64_t OrderNum = 0;
    std::string Leader;
    std::string Phone;

    static const RecordDef& Def();
};

struct DepartmentListRequest {
    std::string DeptName;

    static const RecordDef& Def();
};

// One list row; leader and phone are not part of it.
struct DepartmentListResponse {
    int64_t DeptId = 0;
    int64_t ParentId = 0;
    std::string Ancestors;
    std::string DeptName;
    int64_t OrderNum = 0;

    static const RecordDef& Def();
};

// The detail answer; all zero when there is no such department.
struct DepartmentDetailResponse {
    int64_t DeptId = 0;
    int64_t ParentId = 0;
    std::string Ancestors;
    std::string DeptName;
    int64_t OrderNum = 0;
    std::string Leader;
    std::string Phone;

    static const RecordDef& Def();
};

// A tree node {id, label, children}; the parent id is kept for nesting but never sent.
struct DepartmentTreeResponse {
    int64_t Id = 0;
    std::string Label;
    std::vector<DepartmentTreeResponse> Children;
    int64_t ParentId = 0;

    // Taken apart level by level: a chain as deep as the table must not exhaust the stack.
    DepartmentTreeResponse() = default;
    DepartmentTreeResponse(const DepartmentTreeResponse&) = default;
    DepartmentTreeResponse(DepartmentTreeResponse&&) noexcept = default;
    DepartmentTreeResponse& operator=(const DepartmentTreeResponse&) = default;
    DepartmentTreeResponse& operator=(DepartmentTreeResponse&&) noexcept = default;
    ~DepartmentTreeResponse();
    static std::vector<DepartmentTreeResponse>* ChildrenOf(DepartmentTreeResponse& n) { return &n.Children; }

    static const RecordDef& Def();
};

}  // namespace corvex
