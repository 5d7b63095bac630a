/*
 * Serves the department tree and the dictionaries through one set of handlers. Handle makes a
 * service for the first path segment, then picks the handler from the second segment, the method
 * or both. Most of the handlers ask the service for dictionary() first and treat null as the
 * department case, so both kinds share the routes but keep their own texts and rules. Adds and
 * edits check the text lengths, call the service and then record the outcome in operlog; some
 * refusals return before that record is made.
 */
#include "app/api/baseset.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/api/request_body.h"
#include "app/service/baseset/department_service.h"
#include "app/service/baseset/dictionary_service.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/system/operlog_service.h"
#include "common/utils/base64.h"
#include "common/utils/import_errors.h"
#include "common/utils/import_work_file.h"
#include "common/utils/record_export.h"
#include "common/utils/text_limits.h"
#include "common/utils/value_helpers.h"
#include "common/utils/xlsx_reader.h"
#include "framework/datetime/clock.h"

namespace corvex {

namespace {

const char* const kDepartment = "department";
const char* const kHasChildren = "准备删除的部门还存在下级部门，暂时不允许删除！";
const char* const kRootNotDeletable = "【部门列表】为系统默认，不能被删除！";

// Guarded routes of the table: (entity, second segment) → permission string.
struct GuardedRoute {
    const char* entity;
    const char* second;
    const char* perm;
};
// permissionOf is asked only on the DELETE path for "clean", so a row with another second segment
// has no effect until its route asks too.
const GuardedRoute kGuarded[] = {
    {"department", "clean", "baseset:department:clean"},
};

// Null when the pair is not listed, as for "clean" on a dictionary, which handleClean then refuses
// itself.
const char* permissionOf(const std::string& entity, const std::string& second) {
    for (const auto& g : kGuarded)
        if (entity == g.entity && second == g.second) return g.perm;
    return nullptr;
}

// The add and edit texts of each dictionary; the other words come from its display name.
struct DictionaryTexts {
    const char* segment;
    const char* addPrefix;   // duplicate message and log title of an add
    const char* addSuffix;   // duplicate message of an add
    const char* editSuffix;  // duplicate message of an edit
};
// The segment must equal the one in the DictionaryMember, because textsOf matches on it and
// otherwise falls back to the first row, which would show the nation texts.
const DictionaryTexts kDictionaryTexts[] = {
    {"nation", "新增民族类型", "失败，该类型已经存在！", "失败，该类型名称已存在！"},
    {"marriage", "新增婚姻状况", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"political", "新增政治面貌", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"educational", "新增文化程度", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"major", "新增所学专业", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"professional", "新增职称级别", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"position", "新增职务类型", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"trade", "新增工种", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"jobtitle", "新增岗位名称", "失败，该名称已经存在！", "失败，该名称已存在！"},
    {"resignation", "新增离职原因", "失败，该名称已经存在！", "失败，该名称已存在！"},
};

const DictionaryTexts& textsOf(const DictionaryMember& m) {
    for (const auto& t : kDictionaryTexts)
        if (m.segment == t.segment) return t;
    return kDictionaryTexts[0];  // every member has a line above
}

// Changes only a leading ASCII letter, which is enough for the entity segments: "nation" becomes
// "Nation", as the route word "addNation" needs.
std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// A body that does not decode leaves what it did not fill at zero.
void decodeLenientInto(const RecordDef& def, void* rec, const std::string& body) { DecodeJson(def, rec, body).ok(); }

Answer answerOf(const Status& st) { return st.ok() ? success() : errorMsg(st.message()); }

// List rows and the detail answer both go through here, so a change to listResponse shows in both.
Json entryJson(const DictionaryMember& m, const DictionaryEntry& e) { return RecordToJson(m.records->listResponse, &e); }

// The ids of a DELETE body: a JSON list of integers as it is, else one integer above 0.
std::vector<int64_t> idsFromBody(const std::string& body) {
    // The third argument turns parse exceptions off; a malformed body comes back as a discarded
    // value instead.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return {};
    auto asInt = [](const Json& v) -> std::optional<int64_t> {
        // This must come before the conversion below: is_number_integer is also true for unsigned
        // values, and one above INT64_MAX would not fit in int64_t.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        if (!v.is_number_integer()) return std::nullopt;
        return v.get<int64_t>();
    };
    // An empty list skips this branch, fails asInt and ends as no ids. A list such as [3,"x",5]
    // becomes {3,0,5}, so even a list of unreadable items is not empty to the caller.
    if (parsed.is_array() && !parsed.empty()) {
        std::vector<int64_t> ids;
        for (const auto& v : parsed) ids.push_back(asInt(v).value_or(0));  // an unreadable item reads as 0
        return ids;
    }
    // The body 7 gives {7}, while 0, -2 and the quoted "7" all give an empty list.
    if (auto id = asInt(parsed); id && *id > 0) return {*id};
    return {};
}

// True only for a JSON object whose key "selections" holds the text "all".
bool isExportAll(const std::string& body) {
    Json parsed = Json::parse(body, nullptr, false);
    if (!parsed.is_object()) return false;
    auto it = parsed.find("selections");
    return it != parsed.end() && it->is_string() && it->get<std::string>() == "all";
}

// The texts of a department that are shown in its lists and dialogs.
Status departmentTextsFit(const SaveDepartment& d) {
    return CheckCellText({{"部门名称", d.DeptName}, {"负责人", d.Leader}, {"联系电话", d.Phone}});
}

// The one-column import of a dictionary: the header in A1, one name per row below it.
Answer importSingleColumn(XlsxReader& book, DictionaryService& dict) {
    const DictionaryMember& m = dict.Member();
    const auto& sheets = book.SheetNames();
    // Only the first sheet is imported; further sheets in the workbook are ignored.
    const std::string sheet = sheets.empty() ? "" : sheets.front();
    auto a1 = book.Cell(sheet, "A1");
    // The whole sheet is read for its first cell: a sheet the reader refuses
    // says why, instead of passing for an empty header.
    if (!a1) return errorMsg("读取Excel数据失败: " + a1.message());
    const std::string header = TrimSpace(*a1);
    if (header.empty()) return errorMsg("读取的Excel表头为空！请检查。");
    // The header must equal the display name after trimming, so a file made for one dictionary is
    // not loaded into another.
    if (header != m.displayName)
        return errorMsg("Excel表头不正确，期望第一列的表头名称为 " + m.displayName + "，而实际为 " + header +
                        "，请修改成期望的名称。");
    auto rows = book.Rows(sheet);
    if (!rows) return errorMsg("读取Excel数据失败: " + rows.message());
    // The header counts as one row, so fewer than two rows means there is no name to import.
    if (rows->size() < 2) return errorMsg("导入的Excel数据不能为空！请检查。");
    std::vector<DictionaryImportCell> cells;
    cells.reserve(rows->size() - 1);
    for (size_t i = 1; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        // Index 1 is reported as row 2, because the header at index 0 counts as row 1. A row
        // without cells is kept as an empty name, so that it can be reported with its number.
        cells.push_back({static_cast<int64_t>(i + 1), row.empty() ? "" : TrimSpace(row[0])});
    }
    // The names now live in cells, so the sheet's rows need not stay in memory during the import.
    rows->clear();
    ImportErrors errors;
    // ImportNames reports each problem through this callback, which turns it into a line for the
    // user. If row 5 repeats a name from row 3, p.row is 5 and p.firstRow is 3, and both appear in
    // the text.
    DictionaryImportOutcome outcome = dict.ImportNames(cells, [&](const DictionaryImportProblem& p) {
        const std::string row = std::to_string(p.row);
        switch (p.kind) {
            case DictionaryImportProblem::Empty:
                return errors.Add("第 " + row + " 行的 " + m.displayName + " 列数据为空！");
            case DictionaryImportProblem::TooLong:
                return errors.Add("第 " + row + " 行的 " + m.displayName + " 列数据超过" +
                                  std::to_string(kMaxCellChars) + "个字符！");
            case DictionaryImportProblem::Exists:
                return errors.Add("第 " + row + " 行的" + m.displayName + " " + p.value + " 已存在");
            case DictionaryImportProblem::Repeated:
                return errors.Add("第 " + row + " 行的" + m.displayName + " " + p.value + " 与第 " +
                                  std::to_string(p.firstRow) + " 行重复！");
        }
    });
    // A refusal is answered first, with the count and the lines gathered by the callback;
    // outcome.status is looked at only when the rows were not refused.
    if (outcome.refused)
        return errorMsg("导入失败，共 " + std::to_string(errors.Count()) + " 条数据错误，错误如下：<br/>" +
                        errors.Joined("错误："));
    if (!outcome.status.ok()) return errorMsg("导入失败：" + outcome.status.message());
    return successMsg("成功导入" + std::to_string(outcome.inserted) + "条数据");
}

// The import's log title: the success message, or the failure cut before its list of errors.
std::string importLogTitle(const std::string& displayName, const Answer& answer) {
    std::string msg = AnswerMsg(answer);
    if (AnswerCode(answer) == 200) return "批量导入" + displayName + "，" + msg;
    // This text must match the one importSingleColumn puts before its error list. With 3 errors
    // the title ends in "失败：导入失败，共 3 条数据错误", without the lines and the <br/> that follow.
    size_t cut = msg.find("，错误如下：");
    if (cut != std::string::npos && cut > 0) msg = TrimSpace(msg.substr(0, cut));
    return "批量导入" + displayName + "，失败：" + msg;
}

}  // namespace

std::shared_ptr<EntityService> entityServiceFactory(const std::string& segment) {
    DB db = SharedDB();
    // Department is tested first because it has a service class of its own; any other segment is
    // left to the dictionary factory, and Handle turns a null result into an error.
    if (segment == kDepartment) return NewDepartmentService(db);
    return NewDictionaryService(segment, db);
}

std::string getEntityName(const std::string& entity) {
    if (entity == kDepartment) return "部门";
    if (const DictionaryMember* m = FindDictionaryMember(entity)) return m->displayName;
    return entity;
}

std::shared_ptr<BaseSetAPI> NewBaseSetAPI() {
    auto api = std::make_shared<BaseSetAPI>();
    api->operlog = std::make_shared<OperLogService>(SharedDB());
    return api;
}

// The second segment is tried as a fixed word, then as an id, then as a comma list. Whatever fits
// none of these is decided by the method alone in handleUpdateOrDelete. The order matters, since a
// fixed word wins under any method.
Answer BaseSetAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    if (segs.empty()) return errorMsg("");
    const std::string& entity = segs[0];
    std::shared_ptr<EntityService> svc = entityServiceFactory(entity);
    if (!svc) return errorMsg(": " + entity);
    if (segs.size() == 1) return handleUpdateOrDelete(method, entity, *svc, "", body);

    // Second segments that name their handler whatever the method; later segments are never read.
    const std::string& second = segs[1];
    // For the entity "nation" the table below then holds "listNationNoPermission" and "addNation".
    // It depends on the entity, so it is built for each request.
    const std::string member = capitalised(entity);
    using BodyHandler = Answer (BaseSetAPI::*)(const std::string&, EntityService&, const std::string&);
    const std::pair<std::string, BodyHandler> named[] = {
        {"list", &BaseSetAPI::handleList},
        {"list" + member + "NoPermission", &BaseSetAPI::handleList},
        {"add" + member, &BaseSetAPI::handleAdd},
        {"export", &BaseSetAPI::handleExport},
        {"importData", &BaseSetAPI::handleImport},
    };
    for (const auto& [name, handler] : named)
        if (second == name) return (this->*handler)(entity, *svc, body);

    // An id: the detail, the edit (the body's id decides) or the delete.
    if (auto id = ParseDecimalInt(second); id && *id > 0) {
        if (method == "GET") return handleDetail(entity, *svc, *id);
        if (method == "PUT") return handleUpdate(entity, *svc, body);
        if (method == "DELETE") return handleDeleteWithId(entity, *svc, *id);
        // Other methods drop the id: a POST to an id path becomes a plain add from the body.
        return handleUpdateOrDelete(method, entity, *svc, second, body);
    }
    // A comma list of ids; items that are no id above 0 are dropped.
    if (method == "DELETE" && second.find(',') != std::string::npos) {
        std::vector<int64_t> ids = ParseIdList(second, true);
        // If no id is left, as with "0,-1", the request goes on to the fallback, which reads the
        // ids from the body.
        if (!ids.empty()) return handleDeleteWithIds(entity, *svc, ids);
    }
    return handleUpdateOrDelete(method, entity, *svc, second, body);
}

Answer BaseSetAPI::handleUpdateOrDelete(const std::string& method, const std::string& entity, EntityService& svc,
                                        const std::string& second, const std::string& body) {
    if (method == "PUT") return handleUpdate(entity, svc, body);
    if (method == "POST") return handleAdd(entity, svc, body);
    // A method other than PUT, POST and DELETE, such as a GET with an unknown second segment, is
    // answered with success and does nothing.
    if (method != "DELETE") return success();
    // Only DELETE gets this far, so a PUT or POST with the same word is handled as an edit or an
    // add.
    if (second == "clean") {
        if (const char* perm = permissionOf(entity, second))
            if (auto refused = requirePerm(perm)) return *refused;
        return handleClean(entity, svc);
    }
    std::vector<int64_t> ids = idsFromBody(body);
    if (ids.empty()) return errorMsg("删除参数不能为空");
    return handleDeleteWithIds(entity, svc, ids);
}

Answer BaseSetAPI::handleList(const std::string& entity, EntityService& svc, const std::string& body) {
    if (DictionaryService* dict = svc.dictionary()) {
        const DictionaryMember& m = dict->Member();
        DictionaryListRequest req;
        decodeLenientInto(m.records->listRequest, &req, body);
        // The total comes from the service and not from the number of rows, since the rows may be
        // just one page of it.
        DictionaryPage page = dict->List(req, true);
        Json rows = Json::array();
        for (const auto& e : page.rows) rows.push_back(entryJson(m, e));
        return successPage(rows, page.total);
    }
    auto rows = svc.department()->GetDeptList(decodeLenient<DepartmentListRequest>(body));
    // Departments are not paged here: the answer holds every row the service returned, and the
    // total is their count.
    return successPage(ToJson(rows), static_cast<int64_t>(rows.size()));
}

Answer BaseSetAPI::handleDetail(const std::string& entity, EntityService& svc, int64_t id) {
    if (DictionaryService* dict = svc.dictionary()) return successData(entryJson(dict->Member(), dict->GetById(id)));
    return successData(ToJson(svc.department()->GetDeptByDeptId(id)));
}

Answer BaseSetAPI::handleAdd(const std::string& entity, EntityService& svc, const std::string& body) {
    if (DictionaryService* dict = svc.dictionary()) {
        const DictionaryMember& m = dict->Member();
        const DictionaryTexts& texts = textsOf(m);
        DictionaryEntry req;
        decodeLenientInto(m.records->save, &req, body);
        // The length is checked before the service is called, so a name that does not fit is
        // neither stored nor logged.
        if (Status fits = CheckCellText({{m.displayName, req.Name}}); !fits) return errorMsg(fits.message());
        DictionaryAddOutcome out = dict->CreateUnique(req.Name);
        // A duplicate add returns without a log row, unlike a duplicate edit in handleUpdate.
        if (out.duplicate) return errorMsg(texts.addPrefix + req.Name + texts.addSuffix);
        // The inner parentheses build a std::string first; without them two C strings would be
        // added, which does not compile.
        operlog->Log(texts.addPrefix + ("[" + req.Name + "]"), kBusinessInsert, out.status.ok());
        return answerOf(out.status);
    }
    auto req = decodeLenient<SaveDepartment>(body);
    if (Status fits = departmentTextsFit(req); !fits) return errorMsg(fits.message());
    DeptWriteOutcome out = svc.department()->AddDept(req);
    if (out.refusal == DeptRefusal::Duplicate) return errorMsg("新增部门" + req.DeptName + "失败，该部门名称已存在！");
    operlog->Log("新增部门[" + req.DeptName + "]", kBusinessInsert, out.status.ok());
    return answerOf(out.status);
}

Answer BaseSetAPI::handleUpdate(const std::string& entity, EntityService& svc, const std::string& body) {
    if (DictionaryService* dict = svc.dictionary()) {
        const DictionaryMember& m = dict->Member();
        DictionaryEntry req;
        decodeLenientInto(m.records->save, &req, body);
        if (Status fits = CheckCellText({{m.displayName, req.Name}}); !fits) return errorMsg(fits.message());
        DictionaryRenameOutcome out = dict->UpdateUnique(req);
        // The old name comes from the outcome, because the request carries only the new one.
        // Renaming A to B in the nation dictionary gives "修改民族类型[A]为[B]".
        const std::string title = "修改" + m.displayName + "[" + out.storedName + "]为[" + req.Name + "]";
        if (out.duplicate) {
            // A refused rename is still logged, as a failed update.
            operlog->Log(title, kBusinessUpdate, false);
            return errorMsg("修改" + m.displayName + req.Name + textsOf(m).editSuffix);
        }
        operlog->Log(title, kBusinessUpdate, out.status.ok());
        return answerOf(out.status);
    }
    auto req = decodeLenient<SaveDepartment>(body);
    if (Status fits = departmentTextsFit(req); !fits) return errorMsg(fits.message());
    DeptWriteOutcome out = svc.department()->EditDept(req);
    const std::string title = "修改部门[" + out.storedName + "]为[" + req.DeptName + "]";
    // The two refusals about the tree return without a log row, while a duplicate name is logged
    // as failed. None leaves the switch, so the status of the write itself decides the answer.
    switch (out.refusal) {
        case DeptRefusal::OwnParent: return errorMsg("上级部门不能选择自己！");
        case DeptRefusal::HasChildren: return errorMsg("存在子级部门，无法直接修改其所属部门！");
        case DeptRefusal::Duplicate:
            operlog->Log(title, kBusinessUpdate, false);
            return errorMsg("修改部门：" + req.DeptName + " 失败，该部门名称已存在！");
        case DeptRefusal::None: break;
    }
    operlog->Log(title, kBusinessUpdate, out.status.ok());
    return answerOf(out.status);
}

Answer BaseSetAPI::handleDeleteWithIds(const std::string& entity, EntityService& svc, const std::vector<int64_t>& ids) {
    std::vector<std::string> labels;
    const std::string title = "删除" + getEntityName(entity);
    if (DictionaryService* dict = svc.dictionary()) {
        // The names are read before the delete, since the log needs them afterwards. An id without
        // a record, such as the 0 from an unreadable body item, adds no label.
        for (int64_t id : ids) {
            DictionaryEntry e = dict->GetById(id);
            if (e.Id > 0) labels.push_back("[" + e.Name + "]");
        }
        // The dictionary takes the whole list in one call, whereas departments are deleted one by
        // one below.
        Status st = dict->Delete(ids);
        operlog->Log(title + JoinTexts(labels, ", "), kBusinessDelete, st.ok());
        return answerOf(st);
    }
    DepartmentService& dept = *svc.department();
    for (int64_t id : ids) {
        DepartmentDetailResponse d = dept.GetDeptByDeptId(id);
        if (d.DeptId > 0) labels.push_back("[" + d.DeptName + "]");
    }
    // Refusals come before any delete, so a refused list changes nothing.
    for (int64_t id : ids)
        if (dept.DeptHasChildren(id)) return errorMsg(kHasChildren);
    // The children check runs first, so a root that still has children gets that message instead
    // of this one. Since the checks precede all deletes, a list with a parent and its only child
    // is refused as well.
    for (int64_t id : ids)
        if (id == kRootDeptId) return errorMsg(kRootNotDeletable);
    Status st;
    for (int64_t id : ids) {
        st = dept.DeleteDept(id);
        if (!st.ok()) break;  // the departments deleted before it stay deleted
    }
    // The title names every department that was found, also when the loop stopped early; the flag
    // then marks the row as failed.
    operlog->Log(title + JoinTexts(labels, ", "), kBusinessDelete, st.ok());
    return answerOf(st);
}

Answer BaseSetAPI::handleDeleteWithId(const std::string& entity, EntityService& svc, int64_t id) {
    const std::string title = "删除" + getEntityName(entity);
    if (DictionaryService* dict = svc.dictionary()) {
        DictionaryEntry e = dict->GetById(id);
        // An id without a record gives an empty label, so the title is then just the action and
        // the entity name.
        const std::string label = e.Id > 0 ? "[" + e.Name + "]" : "";
        Status st = dict->Delete({id});
        operlog->Log(title + label, kBusinessDelete, st.ok());
        return answerOf(st);
    }
    DepartmentService& dept = *svc.department();
    DepartmentDetailResponse d = dept.GetDeptByDeptId(id);
    const std::string label = d.DeptId > 0 ? "[" + d.DeptName + "]" : "";
    // Same order of refusals as in handleDeleteWithIds; neither of them is logged.
    if (dept.DeptHasChildren(id)) return errorMsg(kHasChildren);
    if (id == kRootDeptId) return errorMsg(kRootNotDeletable);
    Status st = dept.DeleteDept(id);
    operlog->Log(title + label, kBusinessDelete, st.ok());
    return answerOf(st);
}

Answer BaseSetAPI::handleClean(const std::string& entity, EntityService& svc) {
    DepartmentService* dept = svc.department();
    // A null department service means the entity is a dictionary, and dictionaries cannot be
    // cleared as a whole.
    if (!dept) return errorMsg("该实体不支持清除操作");
    Status st = dept->CleanAllDepartment();
    if (!st.ok()) return errorMsg(st.message());
    // Reached only after a successful clean, hence the fixed true; a failed one returns above
    // without a log row.
    operlog->Log("清除所有的部门名称", kBusinessClean, true);
    return success();
}

Answer BaseSetAPI::handleExport(const std::string& entity, EntityService& svc, const std::string& body) {
    DictionaryService* dict = svc.dictionary();
    if (!dict) return success();
    const DictionaryMember& m = dict->Member();
    DictionaryListRequest req;
    decodeLenientInto(m.records->listRequest, &req, body);
    // handleList passes true here for its page. An export does the same unless the body has
    // "selections" set to "all", which passes false.
    DictionaryPage page = dict->List(req, !isExportAll(body));

    const RecordDef& exportDef = m.records->exportResponse;
    std::vector<Json> rows;
    for (const auto& e : page.rows) {
        DictionaryExportRow row{e.Name};
        rows.push_back(RecordExportRow(exportDef, &row));
    }
    ExcelExporter exporter(m.displayName + ".xlsx");
    exporter.SetOptions(ExportOptions::Standard());
    exporter.SetData(std::move(rows));
    // The headers come from the same record definition as the rows, so columns and values stay in
    // step when exportResponse changes.
    SetAutoHeadersFromStruct(exporter, exportDef);
    auto bytes = exporter.ExportToBytes();
    if (!bytes) return errorMsg("导出失败: " + bytes.message());
    // The workbook is binary and cannot stand in a JSON text as it is, so it travels as Base64 in
    // the data field.
    return Response::NewSuccess().SetMsg("操作成功").SetData(EncodeBase64(*bytes)).ToMap();
}

Answer BaseSetAPI::handleImport(const std::string& entity, EntityService& svc, const std::string& body) {
    auto req = decodeLenient<DictionaryImportRequest>(body);
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    auto bytes = DecodeBase64(req.FileData);
    if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
    const auto ms = ClockNowMillis();
    // The decoded bytes go to a work file because the reader opens a path. The entity and the time
    // in milliseconds in its name help tell imports apart.
    auto work = ImportWorkFile::Create(entity + "_import_" + std::to_string(ms) + "_", ".xlsx", *bytes);
    if (!work) return errorMsg("创建临时文件失败: " + work.message());
    auto opened = XlsxReader::Open((*work)->path());
    if (!opened) return errorMsg("打开Excel文件失败: " + opened.message());
    (*work)->reader.emplace(std::move(*opened));

    // The reader sits inside the work file object, and work stays in scope to the end of the
    // method, so the file object outlives the import that reads from it.
    DictionaryService* dict = svc.dictionary();
    if (!dict) return success();
    Answer answer = importSingleColumn(*(*work)->reader, *dict);
    // Failed imports are logged too, with the shortened title, but a file that could not be
    // decoded or opened has already returned without a row.
    operlog->Log(importLogTitle(dict->Member().displayName, answer), kBusinessImport, AnswerCode(answer) == 200);
    return answer;
}

}  // namespace corvex
