// The category tree of the personnel list and the employee-number suggestion.
#include <charconv>

#include "app/model/baseset/sys_department.h"
#include "app/model/system/baseset.h"
#include "app/model/system/fieldshow.h"
#include "app/service/baseset/department_service.h"
#include "app/service/baseset/dictionary_service.h"
#include "app/service/rsda/baseinfo_service.h"
#include "common/utils/value_helpers.h"

namespace corvex {

namespace {

// The dictionaries a person's record refers to, as tree categories.
struct DictionaryCategory {
    int64_t id;
    const char* segment;  // the dictionary, and the caption's field key
    const char* defaultCaption;
    // Child ids are positions, not row ids: the names of a dictionary, read in id order, get
    // childBase, childBase + 1 and so on, so the third position is node 202.
    int64_t childBase;
};
const DictionaryCategory kDictionaryCategories[] = {
    {2, "position", "职务", 200},        {3, "trade", "工种", 300},     {4, "professional", "职称", 400},
    {5, "jobtitle", "岗位", 500},        {6, "educational", "文化程度", 600}, {7, "major", "所学专业", 700},
    {8, "political", "政治面貌", 800},   {9, "marriage", "婚姻状况", 900},  {10, "nation", "民族", 1000},
};

TreeNode node(int64_t id, std::string label, std::vector<TreeNode> children = {}) {
    TreeNode n;
    n.Id = id;
    n.Label = std::move(label);
    n.Children = std::move(children);
    return n;
}

// The personnel list's caption of a field, or the default when it has none.
std::string captionOf(Database& db, const std::string& field, const std::string& fallback) {
    // A failed read, a missing row and an empty caption end alike in the fallback, so the tree is
    // labelled even without caption settings.
    auto row = db.First<FieldshowSet>(Query("t_name = ? AND field_name = ?", {"baseinfo", field}));
    return row && !row->FName.empty() ? row->FName : fallback;
}

// The category itself stands for the root department, so that row is left out of the read, while
// its id still tells DeptListToTree where the top level hangs. A failed read gives the category
// without children.
TreeNode getDepartmentNode(Database& db) {
    std::vector<DepartmentTreeResponse> flat;
    auto rows = db.Find<SysDepartment>(
        Query("dept_id <> ? AND dept_name <> ?", {kRootDeptId, "部门列表"}).Order("dept_id ASC"));
    for (const auto& d : rows.value_or({})) {
        DepartmentTreeResponse n;
        n.Id = d.DeptId;
        n.Label = d.DeptName;
        n.ParentId = d.ParentId;
        flat.push_back(std::move(n));
    }
    return node(1, captionOf(db, "department", "部门"), DepartmentService::DeptListToTree(flat, kRootDeptId));
}

TreeNode getDictionaryNode(Database& db, const DictionaryCategory& c) {
    std::vector<TreeNode> children;
    // A segment that names no dictionary still gives its category, only without children.
    if (const DictionaryMember* m = FindDictionaryMember(c.segment)) {
        auto names = db.QueryRows("SELECT " + m->column + " FROM " + m->table + " ORDER BY id ASC");
        int64_t index = 0;
        for (const auto& r : names.ok() ? names->values : std::vector<std::vector<SqlValue>>{}) {
            // NULL or a non-text value becomes an empty label and still uses up an index, so the
            // ids after it keep matching the row order.
            const auto* name = std::get_if<std::string>(&r[0]);
            children.push_back(node(c.childBase + index++, name ? *name : ""));
        }
    }
    return node(c.id, captionOf(db, c.segment, c.defaultCaption), std::move(children));
}

}  // namespace

std::vector<TreeNode> BaseInfoService::GetTree() {
    Database& db = *DB_;
    std::vector<TreeNode> categories;
    categories.push_back(getDepartmentNode(db));
    for (const auto& c : kDictionaryCategories) categories.push_back(getDictionaryNode(db, c));
    categories.push_back(node(11, captionOf(db, "hksfgk", "户口是否挂靠"), {node(1100, "是"), node(1101, "否")}));
    categories.push_back(node(12, "性别", {node(1200, "男"), node(1201, "女")}));
    return {node(0, "所有人员", std::move(categories))};
}

std::string BaseInfoService::GetBidAutoSet() {
    auto settings = DB_->First<BaseSet>();
    if (!settings || !settings->Isadd || settings->IdLength <= 0) return "";
    // The row with the highest id is the last one registered, resigned or not; its number is
    // continued even when a greater one exists.
    auto last = DB_->QueryRows("SELECT bid FROM baseinfo ORDER BY id DESC LIMIT 1");
    if (!last) return "";
    const std::string* bid = last->values.empty() ? nullptr : std::get_if<std::string>(&last->values[0][0]);
    // No row, a NULL or an empty number starts the series at one, padded to the configured length:
    // length 4 gives "0001".
    if (!bid || bid->empty()) return Padl("1", static_cast<int>(settings->IdLength), '0');
    for (char c : *bid)
        if (c < '0' || c > '9') return "";
    int64_t n = 0;
    auto [end, ec] = std::from_chars(bid->data(), bid->data() + bid->size(), n);
    // Digits too many for 64 bits, twenty nines for instance, give no suggestion. The largest
    // value that passes is still one step from overflow, hence the unsigned addition below.
    if (ec != std::errc() || end != bid->data() + bid->size()) return "";
    // The width follows the last number; a carry past it wraps ("999" → "000").
    return Padl(std::to_string(static_cast<uint64_t>(n) + 1), static_cast<int>(bid->size()), '0');
}

}  // namespace corvex
