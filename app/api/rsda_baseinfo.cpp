// The personnel route table and the handlers of the records themselves: the
// list, the look-ups, the tree and number suggestion, create, update, delete
// and the two batch updates.
#include "app/api/rsda_baseinfo.h"

#include "app/api/request_body.h"
#include "app/service/baseset/department_service.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "common/utils/text_limits.h"
#include "common/utils/tree.h"
#include "common/utils/value_helpers.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

const char* const kAdd = "files:baseinfo:add";
const char* const kEdit = "files:baseinfo:edit";
// These two are not named in the route table. handleBaseInfoDelete picks between them once it
// knows whether the people are serving or resigned.
const char* const kDeleteServing = "files:baseinfo:delete";
const char* const kDeleteResigned = "files:baseinfo:lizhiHistory_delete";

// "[number_name]" of a person, as every log title names one.
std::string personItem(const std::string& bid, const std::string& name) { return "[" + bid + "_" + name + "]"; }

// A missing record is not refused here. The delete below reads an Id of 0 as not found, whereas
// this answer sends on whatever record the service gives.
Answer recordAnswer(RsdaAPI& api, int64_t id) { return successData(ToJson(api.baseinfo->GetBaseInfoById(id))); }

// ---- reads ----

Answer handleBaseInfoList(RsdaAPI& api, const std::string& body) {
    BaseInfoListRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    req.SeachModle = 1;  // the list always matches text filters as substrings
    BaseInfoPage page = api.baseinfo->GetBaeInfoList(req, true);
    return successPage(ToJson(page.rows), page.total);
}

Answer handleBaseInfoGetPeapleByBid(RsdaAPI& api, const std::string& body) {
    // Unlike the list, this look-up has no refusal for a body that cannot be decoded. The service
    // is asked with whatever number the lenient decoding leaves.
    return successData(ToJson(api.baseinfo->GetBaseInfoByBid(decodeLenient<BidRequest>(body).Bid)));
}

// ---- writes of one person ----

// A number or name that the look-ups, the imports and the lists could not
// match: empty, or holding a character that no one can type or see.
std::optional<Answer> unmatchable(const BaseInfo& rec) {
    // Blanks are trimmed only for the test; the record keeps its text as sent. Create and update
    // both call this first, before the service or the photo files are touched.
    if (TrimSpace(rec.Bid).empty()) return errorMsg("请填写编号！");
    if (TrimSpace(rec.Name).empty()) return errorMsg("请填写姓名！");
    if (HasControlCharacter(rec.Bid) || HasControlCharacter(rec.Name)) return errorMsg("编号不能包含控制字符");
    return std::nullopt;
}

// Makes a non-blank photo text ready for the save of row id (0 for a new
// person); undo takes the file change back should the save then fail.
std::optional<Answer> preparePhoto(RsdaAPI& api, BaseInfo& rec, int64_t id, const std::string& failurePrefix,
                                   std::function<void()>& undo) {
    // With no photo, undo stays an empty function, which is why the callers test it before calling
    // it.
    if (TrimSpace(rec.Avatar).empty()) return std::nullopt;
    // The row being saved goes along with the question, so that only a photo held by a different
    // row counts as taken. A new person has no row yet and passes 0.
    auto mayTake = [&api, id](const std::string& ref) -> Status {
        auto held = api.baseinfo->photoHeldByOther(ref, id);
        // When the check itself fails, its error refuses the photo, so no file is moved while its
        // owner is unknown.
        if (!held) return held.error();
        return *held ? Status(kPhotoTaken) : Status();
    };
    auto photo = processAvatar(rec.Avatar, rec.Bid, mayTake);
    // A taken photo is reported in its own words. Other failures get the caller's prefix, which
    // tells whether a create or an update was under way.
    if (!photo) return errorMsg(photo.message() == kPhotoTaken ? photo.message() : failurePrefix + photo.message());
    // From here the record holds a reference instead of the text that was sent, so an inline
    // picture does not reach the save.
    rec.Avatar = photo->ref;
    undo = photo->undo;
    return std::nullopt;
}

// A refusal answers before anything is written or logged; a save that fails
// after the photo was processed takes the file change back.
Answer handleBaseInfoCreate(RsdaAPI& api, const std::string& body) {
    // The order matters: the checks that change nothing come first, then the photo, which may
    // write or rename a file, and the save last. A refusal by an early check therefore leaves no
    // file to take back.
    CreateBaseInfoRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    if (auto refused = unmatchable(req)) return *refused;
    // At this point the avatar may still be a whole inline picture, as preparePhoto turns it into
    // a reference only later.
    if (Status fits = api.fieldShow->CheckTexts("baseinfo", BaseInfo::Def(), &req, {"avatar"}); !fits)
        return errorMsg(fits.message());
    if (std::string refusal = api.baseinfo->createRefusal(req); !refusal.empty()) return errorMsg(refusal);
    std::function<void()> undoPhoto;
    if (auto refused = preparePhoto(api, req, 0, "新增时处理头像失败: ", undoPhoto)) return *refused;
    BaseInfoWriteOutcome out = api.baseinfo->CreateBaseInfo(req, GetCurrentUserName());
    // This stands before the test of refused because a refused save also has a failing status, and
    // its file change must be taken back too. Calling an empty std::function would throw, hence
    // the second condition.
    if (!out.status && undoPhoto) undoPhoto();
    // A refused save writes no log row, while one that was tried and failed is logged as failed.
    if (out.refused) return errorMsg(out.status.message());
    api.operlog->Log("新增档案资料" + personItem(req.Bid, req.Name), kBusinessInsert, out.status.ok());
    return out.status ? success() : errorMsg(out.status.message());
}

Answer handleBaseInfoUpdate(RsdaAPI& api, const std::string& body) {
    UpdateBaseInfoRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    // rec refers into req, so the photo reference that preparePhoto writes to it is what
    // UpdateBaseInfo receives. A copy would lose it.
    BaseInfo& rec = req.Info;
    if (auto refused = unmatchable(rec)) return *refused;
    if (Status fits = api.fieldShow->CheckTexts("baseinfo", BaseInfo::Def(), &rec, {"avatar"}); !fits)
        return errorMsg(fits.message());
    // The stored number decides whether the number changes, not the one the page remembers.
    if (std::string refusal = api.baseinfo->updateRefusal(rec); !refusal.empty()) return errorMsg(refusal);
    std::function<void()> undoPhoto;
    // Passing the person's own Id lets an update send back the photo that this row already holds.
    if (auto refused = preparePhoto(api, rec, rec.Id, "修改时处理头像失败: ", undoPhoto)) return *refused;
    BaseInfoWriteOutcome out = api.baseinfo->UpdateBaseInfo(req, GetCurrentUserName());
    if (!out.status && undoPhoto) undoPhoto();
    if (out.refused) return errorMsg(out.status.message());
    api.operlog->Log("修改档案资料" + personItem(rec.Bid, rec.Name), kBusinessUpdate, out.status.ok());
    return out.status ? success() : errorMsg(out.status.message());
}

// The delete of DELETE /rsda/baseinfo/{ids}: items as they stand, only whole numbers above 0.
Answer handleBaseInfoDelete(RsdaAPI& api, const std::string& segment) {
    std::vector<int64_t> ids;
    size_t start = 0;
    // The bound includes the end of the text, so a trailing comma yields one last empty item and
    // the loop then breaks. "5,x,0,8" gives 5 and 8: x is no number and 0 is not above 0. A
    // repeated id stays repeated.
    while (start <= segment.size()) {
        size_t comma = segment.find(',', start);
        auto item = std::string_view(segment).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (auto id = parseInteger(item); id && *id > 0) ids.push_back(*id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::vector<std::string> items;
    bool serving = false, resigned = false;
    // The people are read before the delete, while their names for the log title and their Sflz
    // for the permission can still be found.
    for (int64_t id : ids) {
        BaseInfo p = api.baseinfo->GetBaseInfoById(id);
        // An id without a record adds no name and asks for neither kind of permission, but it
        // stays in ids.
        if (p.Id == 0) continue;
        items.push_back(personItem(p.Bid, p.Name));
        (p.Sflz ? resigned : serving) = true;
    }
    // Serving people are deleted from the personnel list, resigned ones from their own screen.
    std::optional<Answer> refused;
    // The route row carries no permission, so the check happens here. If no person was found,
    // either permission will do. A mix of serving and resigned people needs both, and the first
    // refusal is the one answered.
    if (!serving && !resigned) refused = requireAnyPerm({kDeleteServing, kDeleteResigned}, kBaseInfoRefusalCode);
    if (serving && !refused) refused = requirePerm(kDeleteServing, kBaseInfoRefusalCode);
    if (resigned && !refused) refused = requirePerm(kDeleteResigned, kBaseInfoRefusalCode);
    if (refused) return *refused;

    const std::string title = "删除档案资料" + JoinTexts(items, ", ");
    // A segment such as "x,0" leaves no id. The service is not called; the attempt is logged as
    // failed and the page still gets a success.
    if (ids.empty()) {
        api.operlog->Log(title, kBusinessDelete, false);
        return success();
    }
    Status st = api.baseinfo->DeleteBaseInfo(ids);
    api.operlog->Log(title, kBusinessDelete, st.ok());
    return st ? success() : errorMsg(st.message());
}

// ---- batch writes ----

Answer handleBaseInfoBatchUpdate(RsdaAPI& api, const std::string& body) {
    BatchUpdateBaseInfoRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    // The caption is looked up only for a value that is too long, to name the field in the
    // message.
    if (!FitsInCell(req.Value))
        return errorMsg(CheckCellText({{api.fieldShow->CaptionOf("baseinfo", req.Field), req.Value}}).message());
    Status st = api.baseinfo->BatchUpdateBaseInfo(req, GetCurrentUserName());
    if (!st) {
        // The failed batch is logged under a general title without names; only a successful one
        // lists the people.
        api.operlog->Log("批量修改档案数据失败", kBusinessUpdate, false);
        return errorMsg(st.message());
    }
    // The title names people by the number and name sent with the request, without reading their
    // records again. Entries whose Id is not above 0 are left out.
    std::vector<std::string> names;
    for (const auto& p : req.Data)
        if (p.Id > 0) names.push_back(personItem(p.Bid, p.Name));
    const BatchUpdateField* field = findBatchUpdateField(req.Field);
    // A flag is logged as 是 or 否, as batchUpdateFlag reads it, and not in the form it was sent.
    // Other fields show the value unchanged.
    const std::string value = field->flag ? (batchUpdateFlag(req.Value) ? "是" : "否") : req.Value;
    api.operlog->Log("批量修改：" + JoinTexts(names, ", ") + field->logText + value, kBusinessUpdate, true);
    return success();
}

// It takes no body, because the recalculation is not limited to chosen people.
Answer handleBaseInfoBatchUpdateGongling(RsdaAPI& api) {
    Status st = api.baseinfo->BatchUpdateGongling();
    api.operlog->Log(st ? "重新计算并更新所有人员的工龄" : "重新计算所有人员工龄失败", kBusinessUpdate, st.ok());
    return st ? success() : errorMsg(st.message());
}

// ---- the table ----

using BodyHandler = Answer (*)(RsdaAPI&, const std::string&);

// Builds a table row for a handler that needs only the body. The closure keeps api by reference,
// so the object must outlive the table.
Route row(const char* method, const char* path, const char* perm, RsdaAPI& api, BodyHandler h) {
    return {method, path, perm, [&api, h](const RouteCall& c) { return h(api, c.body); }};
}

std::vector<Route> personnelRoutes(RsdaAPI& api) {
    // A row names a single permission, but the photo routes accept the one for adding or the one
    // for editing. Their rows leave it empty, and this wrapper checks before the handler sees the
    // body.
    const auto photo = [&api](BodyHandler h) {
        return [&api, h](const RouteCall& c) -> Answer {
            if (auto refused = requireAnyPerm({kAdd, kEdit}, kBaseInfoRefusalCode)) return *refused;
            return h(api, c.body);
        };
    };
    // The first matching row answers, so the DELETE rows of transfer and resign must stand above
    // the "*" rows of the same name. Otherwise a delete would run as a new transfer or
    // resignation, under the wrong permission.
    return {
        row("*", "list", "", api, handleBaseInfoList),
        row("*", "listBaseInfoNoPermission", "", api, handleBaseInfoList),
        row("*", "getPeapleByBid", "", api, handleBaseInfoGetPeapleByBid),
        {"*", "getTree", "",
         [&api](const RouteCall&) { return successData(TreeToJson(api.baseinfo->GetTree(), &TreeNode::ChildrenOf)); }},
        {"*", "getBidAutoSet", "", [&api](const RouteCall&) { return successData(api.baseinfo->GetBidAutoSet()); }},
        {"*", "deptTree", "",
         [&api](const RouteCall&) {
             return successData(TreeToJson(DepartmentService::DeptListToTree(api.departmentService->GetDeptTree(), 0),
                                           &DepartmentTreeResponse::ChildrenOf));
         }},
        row("*", "addBaseInfo", kAdd, api, handleBaseInfoCreate),
        {"*", "infoAvatar", "", photo(handleBaseInfoAvatar)},
        {"*", "emptyAvatar", "", photo(handleBaseInfoEmptyAvatar)},
        row("*", "batchUpdateBaseInfo", kEdit, api, handleBaseInfoBatchUpdate),
        {"*", "batchUpdateGongling", kEdit, [&api](const RouteCall&) { return handleBaseInfoBatchUpdateGongling(api); }},
        row("*", "export", "", api, handleBaseInfoExport),  // its string depends on the body
        row("*", "importData", "files:baseinfo:import", api, handleBaseInfoImport),
        {"DELETE", "transfer", "files:baseinfo:diaodonginfo_delete",
         [&api](const RouteCall& c) { return handleDeleteTransferInfo(api, c.segs); }},
        row("*", "transfer", "files:baseinfo:diaodong", api, handleBaseInfoTransfer),
        row("*", "batchTransfer", "files:baseinfo:diaodong", api, handleBaseInfoBatchTransfer),
        {"DELETE", "resign", "files:baseinfo:lizhiinfo_delete",
         [&api](const RouteCall& c) { return handleDeleteResignInfo(api, c.segs); }},
        row("*", "resign", "files:baseinfo:lizhi", api, handleBaseInfoResign),
        row("*", "batchResign", "files:baseinfo:lizhi", api, handleBaseInfoBatchResign),
        row("*", "listTransferInfo", "files:baseinfo:diaodonginfo", api, handleBaseInfoListTransferInfo),
        row("*", "listResignInfo", "files:baseinfo:lizhiInfo", api, handleBaseInfoListResignInfo),
        {"*", "exportTransfer", "files:baseinfo:diaodonginfo",
         [&api](const RouteCall& c) { return handleBaseInfoExportByField(api, c.body, "transferInfo"); }},
        {"*", "exportResign", "files:baseinfo:lizhiInfo",
         [&api](const RouteCall& c) { return handleBaseInfoExportByField(api, c.body, "resignInfo"); }},
    };
}

// Paths that name no route: two or more segments read the record named by the
// second; one segment is a record id (GET), the edit (PUT "updateBaseInfo"),
// the delete (DELETE) or nothing at all.
std::vector<Route> fallbackRoutes(RsdaAPI& api) {
    // The order decides here as well. The two-segment row comes first, so PUT updateBaseInfo/5
    // reads record 5 and only the bare PUT updateBaseInfo edits. The last row takes one-segment
    // paths that the others leave, and so must stay last.
    return {
        {"*", "{any}/{id}", "",
         [&api](const RouteCall& c) { return recordAnswer(api, parseInteger(c.vars[1]).value_or(0)); }},
        row("PUT", "updateBaseInfo", kEdit, api, handleBaseInfoUpdate),
        {"GET", "{id}", "",
         [&api](const RouteCall& c) {
             // "12" reads record 12, while "abc" or "0" answers a success without a look-up.
             auto id = parseInteger(c.vars[0]);
             return id && *id > 0 ? recordAnswer(api, *id) : success();
         }},
        {"DELETE", "{ids}", "", [&api](const RouteCall& c) { return handleBaseInfoDelete(api, c.vars[0]); }},
        {"*", "{any}", "", [](const RouteCall&) { return success(); }},
    };
}

}  // namespace

std::vector<Route> BaseInfoRoutes(RsdaAPI& api, const std::vector<std::vector<Route>>& moreNamedRoutes) {
    std::vector<Route> routes = personnelRoutes(api);
    // These rows must go in before the fallback, whose wildcards would otherwise answer their
    // paths. If a name is in both lists, the personnel row wins because it comes earlier.
    for (const auto& more : moreNamedRoutes) routes.insert(routes.end(), more.begin(), more.end());
    for (auto& r : fallbackRoutes(api)) routes.push_back(std::move(r));
    return routes;
}

}  // namespace corvex
