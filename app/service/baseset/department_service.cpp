/*
 * Reads and writes the department tree and keeps the department paths stored on persons in step
 * with a rename. AddDept and EditDept check the request, work out the ancestors and then pass it
 * to CreateDept or UpdateDept, which write without those checks. The lookups answer with an empty
 * result both when nothing is found and when the read fails, while the writes return a status. A
 * refusal is reported apart from the status, so a caller has to look at both.
 */
#include "app/service/baseset/department_service.h"

#include <set>

#include "app/model/baseset/sys_department.h"
#include "app/model/rsda/baseinfo.h"
#include "common/utils/tree.h"

namespace corvex {

namespace {

// The id breaks ties between equal order numbers, so the order stays the same from one read to the
// next.
const char* const kDeptOrder = "order_num ASC, dept_id ASC";

Status noDatabase() { return Error("sql: database is closed"); }

DepartmentDetailResponse toDetail(const SysDepartment& d) {
    return {d.DeptId, d.ParentId, d.Ancestors, d.DeptName, d.OrderNum, d.Leader, d.Phone};
}

DepartmentListResponse toListRow(const SysDepartment& d) {
    return {d.DeptId, d.ParentId, d.Ancestors, d.DeptName, d.OrderNum};
}

// The personnel path of a department: the names from the first level below the
// root down to it. Empty for the root itself and for a department whose chain
// of parents does not reach the root.
Result<std::vector<std::string>> personnelPath(Database& db, const SysDepartment& dept) {
    std::vector<std::string> names;
    if (dept.DeptId == kRootDeptId) return names;
    // Holds the ids already walked through. With 5 under 7 and 7 under 5, the walk from 5 adds 7,
    // comes back to 5, finds it present and stops with an empty path instead of running for ever.
    std::set<int64_t> seen{dept.DeptId};
    SysDepartment node = dept;
    while (true) {
        // The walk goes upwards, so each name goes in at the front: B under A under the root gives
        // {B}, then {A, B}.
        names.insert(names.begin(), node.DeptName);
        if (node.ParentId == kRootDeptId) return names;
        if (!seen.insert(node.ParentId).second) return std::vector<std::string>{};
        auto parent = db.FindByKey<SysDepartment>(node.ParentId);
        // A missing parent is an answer, the empty path, and lets the rename go on; any other
        // failed read is passed on as an error and stops it.
        if (parent.IsNotFound()) return std::vector<std::string>{};
        if (!parent) return parent.error();
        node = std::move(*parent);
    }
}

std::string joinPath(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += "/";
        out += n;
    }
    return out;
}

}  // namespace

std::shared_ptr<DepartmentService> NewDepartmentService(DB db) { return std::make_shared<DepartmentService>(std::move(db)); }

std::vector<DepartmentListResponse> DepartmentService::GetDeptList(const DepartmentListRequest& req) {
    std::vector<DepartmentListResponse> out;
    if (!DB_) return out;
    Query q;
    if (!req.DeptName.empty()) q = Query("dept_name LIKE ?", {"%" + req.DeptName + "%"});
    q.Order(kDeptOrder);
    auto rows = DB_->Find<SysDepartment>(q);
    if (!rows) return out;
    // Without a search term the whole table was asked for, so the root is not looked up again.
    bool rootKept = req.DeptName.empty();
    for (const auto& d : *rows) {
        rootKept = rootKept || d.DeptId == kRootDeptId;
        out.push_back(toListRow(d));
    }
    // A search still shows the tree's root above what it found.
    if (!rootKept) {
        // If the root cannot be read, the rows found are returned without it.
        if (auto root = DB_->FindByKey<SysDepartment>(kRootDeptId)) out.insert(out.begin(), toListRow(*root));
    }
    return out;
}

// An empty response stands for no match, so callers test DeptId > 0 and not the name.
DepartmentDetailResponse DepartmentService::GetDeptByDeptName(const std::string& name) {
    if (!DB_) return {};
    auto d = DB_->Last<SysDepartment>(Query("dept_name = ?", {name}).Order("dept_id DESC"));
    return d ? toDetail(*d) : DepartmentDetailResponse{};
}

// The same name may occur under different parents; AddDept and EditDept use this to refuse it
// twice under one.
DepartmentDetailResponse DepartmentService::GetDeptByDeptNameAndParentId(const std::string& name, int64_t parentId) {
    if (!DB_) return {};
    auto d = DB_->Last<SysDepartment>(Query("dept_name = ? AND parent_id = ?", {name, parentId}).Order("dept_id DESC"));
    return d ? toDetail(*d) : DepartmentDetailResponse{};
}

DepartmentDetailResponse DepartmentService::GetDeptByDeptId(int64_t id) {
    if (!DB_) return {};
    auto d = DB_->Last<SysDepartment>(Query("dept_id = ?", {id}).Order("dept_id DESC"));
    return d ? toDetail(*d) : DepartmentDetailResponse{};
}

// Counting direct children is enough, since a department with deeper ones has a direct child too.
bool DepartmentService::DeptHasChildren(int64_t id) {
    if (!DB_) return false;
    auto n = DB_->Count<SysDepartment>("parent_id = ?", {id});
    return n && *n > 0;
}

// Stores Ancestors as given and does not take over req.DeptId; AddDept works out the ancestors
// beforehand.
Status DepartmentService::CreateDept(const SaveDepartment& req) {
    if (!DB_) return noDatabase();
    SysDepartment row;
    row.ParentId = req.ParentId;
    row.Ancestors = req.Ancestors;
    row.DeptName = req.DeptName;
    row.OrderNum = req.OrderNum;
    row.Leader = req.Leader;
    row.Phone = req.Phone;
    return DB_->Transaction([&](Database& tx) { return tx.Insert(row); });
}

// The department row and the persons' paths change in one transaction, so a failure in the second
// write does not leave the new name beside old paths.
Status DepartmentService::UpdateDept(const SaveDepartment& req) {
    if (!DB_) return noDatabase();
    return DB_->Transaction([&](Database& tx) -> Status {
        auto stored = tx.FindByKey<SysDepartment>(req.DeptId);
        if (!stored) return stored.status();
        // The path as it stood before the edit: the rename rewrites that one.
        std::vector<std::string> oldPath;
        // Only a changed name fills oldPath. It also stays empty for the root and for a chain that
        // does not reach the root, and an empty path ends the work after the row is written.
        if (stored->DeptName != req.DeptName) {
            auto path = personnelPath(tx, *stored);
            if (!path) return path.status();
            oldPath = std::move(*path);
        }
        auto written = tx.Update<SysDepartment>({{"parent_id", req.ParentId},
                                                 {"ancestors", req.Ancestors},
                                                 {"dept_name", req.DeptName},
                                                 {"order_num", req.OrderNum},
                                                 {"leader", req.Leader},
                                                 {"phone", req.Phone}},
                                                "dept_id = ?", {req.DeptId});
        if (!written) return written.status();
        if (oldPath.empty()) return {};

        // With A/B renamed to A/C, from has 3 characters. A person in A/B/D matches on the first
        // 4, "A/B/", and gets "A/C" plus the text from character 4, so A/C/D. A/B itself has
        // nothing left after character 3 and becomes A/C, while A/BX does not match.
        const std::string from = joinPath(oldPath);
        oldPath.back() = req.DeptName;
        const std::string to = joinPath(oldPath);
        // The whole old path, or the old path and "/": "一组" never meets "十一组",
        // and "%" or "_" in a name mean nothing here. Lengths are SQLite's, in characters.
        // Only department is written; update_by and update_time stay.
        return tx
            .Exec("UPDATE " + BaseInfo::TableName() +
                      " SET department = ? || substr(department, length(?) + 1)"
                      " WHERE department = ? OR substr(department, 1, length(?) + 1) = ? || '/'",
                  {to, from, from, from, from})
            .status();
    });
}

// Removes this one row and looks at neither children nor persons; DeptHasChildren answers the
// first question.
Status DepartmentService::DeleteDept(int64_t id) {
    if (!DB_) return noDatabase();
    return DB_->Transaction([&](Database& tx) { return tx.Delete<SysDepartment>("dept_id = ?", {id}).status(); });
}

// The root row stays, because the personnel paths end at it and new departments need a parent.
Status DepartmentService::CleanAllDepartment() {
    if (!DB_) return noDatabase();
    return DB_->Transaction(
        [&](Database& tx) { return tx.Delete<SysDepartment>("dept_id != ?", {kRootDeptId}).status(); });
}

// Returns flat nodes with no children attached; DeptListToTree does the nesting without reading
// the database.
std::vector<DepartmentTreeResponse> DepartmentService::GetDeptTree() {
    std::vector<DepartmentTreeResponse> out;
    if (!DB_) return out;
    auto rows = DB_->Find<SysDepartment>(Query().Order(kDeptOrder));
    if (!rows) return out;
    for (const auto& d : *rows) {
        DepartmentTreeResponse node;
        node.Id = d.DeptId;
        node.Label = d.DeptName;
        node.ParentId = d.ParentId;
        out.push_back(std::move(node));
    }
    return out;
}

std::vector<DepartmentTreeResponse> DepartmentService::DeptListToTree(const std::vector<DepartmentTreeResponse>& flat,
                                                                      int64_t parentId) {
    // A cycle of parents in the table is left out: it never reaches the root.
    return NestTree(
        flat, parentId, [](const DepartmentTreeResponse& n) { return n.Id; },
        [](const DepartmentTreeResponse& n) { return n.ParentId; }, &DepartmentTreeResponse::ChildrenOf);
}

DeptWriteOutcome DepartmentService::AddDept(SaveDepartment req) {
    DeptWriteOutcome out;
    if (!DB_) {
        out.status = noDatabase();
        return out;
    }
    // The lookups and CreateDept go through DB_ and not the handle passed in, and CreateDept
    // starts a transaction of its own, so Transaction has to allow nesting.
    out.status = DB_->Transaction([&](Database&) -> Status {
        if (GetDeptByDeptNameAndParentId(req.DeptName, req.ParentId).DeptId > 0) {
            // A refusal ends the transaction with a good status and nothing written; only refusal
            // tells it from success.
            out.refusal = DeptRefusal::Duplicate;
            return {};
        }
        DepartmentDetailResponse parent = GetDeptByDeptId(req.ParentId);
        // A parent 3 with ancestors "0,1" gives "0,1,3".
        req.Ancestors = parent.Ancestors + "," + std::to_string(parent.DeptId);
        return CreateDept(req);
    });
    return out;
}

DeptWriteOutcome DepartmentService::EditDept(SaveDepartment req) {
    DeptWriteOutcome out;
    if (!DB_) {
        out.status = noDatabase();
        return out;
    }
    out.status = DB_->Transaction([&](Database&) -> Status {
        DepartmentDetailResponse stored = GetDeptByDeptId(req.DeptId);
        // Set before the checks, so the caller has the old name even when the edit is refused.
        out.storedName = stored.DeptName;
        const bool moves = req.ParentId != stored.ParentId;
        // Its own parent would drop it out of every tree.
        if (moves && req.ParentId == req.DeptId) {
            out.refusal = DeptRefusal::OwnParent;
            return {};
        }
        // An edit of the leader or phone alone skips the search, so a department that already has
        // a twin can still be edited.
        if (req.DeptName != stored.DeptName || moves) {
            DepartmentDetailResponse same = GetDeptByDeptNameAndParentId(req.DeptName, req.ParentId);
            if (same.DeptId > 0 && same.DeptId != req.DeptId) {
                out.refusal = DeptRefusal::Duplicate;
                return {};
            }
        }
        if (moves) {
            // Sub-departments never move, so no other department's ancestors change.
            if (DeptHasChildren(req.DeptId)) {
                // This also prevents loops: a department without children has no descendant it
                // could be moved under.
                out.refusal = DeptRefusal::HasChildren;
                return {};
            }
            DepartmentDetailResponse parent = GetDeptByDeptId(req.ParentId);
            req.Ancestors = parent.Ancestors + "," + std::to_string(parent.DeptId);
        }
        // UpdateDept reads the row again, so an unknown DeptId that met no refusal comes back as
        // its lookup error.
        return UpdateDept(req);
    });
    return out;
}

}  // namespace corvex
