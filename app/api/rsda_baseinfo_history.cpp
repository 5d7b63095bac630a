// Transfers and resignations: the writes, the undo by deleting history rows,
// and the two history lists with their exports.
#include "app/api/rsda_baseinfo.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/value_helpers.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// "number_name" per number, the number again where no name is found.
std::vector<std::string> personItems(RsdaAPI& api, const std::vector<std::string>& bids) {
    // One lookup covers the whole list, and the loop then follows the order of the given numbers,
    // so a number given twice is listed twice. Number 007 with no stored name, or with an empty
    // one, comes out as 007_007.
    auto names = api.baseinfo->namesOfBids(bids);
    std::vector<std::string> items;
    for (const auto& bid : bids) {
        auto it = names.find(bid);
        items.push_back(bid + "_" + (it == names.end() || it->second.empty() ? bid : it->second));
    }
    return items;
}

// The parts of a transfer title for the new values that are set (and, for a
// batch, differ from the old ones).
std::string transferParts(const TransferRequest& r, bool onlyChanged) {
    // The two texts are references into the request, so nothing is copied, and the parts must not
    // outlive the request they were made from.
    struct Part {
        const char* label;
        const std::string& now;
        const std::string& before;
    };
    const Part parts[] = {
        {"新部门：", r.NewDepartment, r.OldDepartment}, {"新职称：", r.NewProfessional, r.OldProfessional},
        {"新职务：", r.NewPosition, r.OldPosition},     {"新岗位：", r.NewJobtitle, r.OldJobtitle},
        {"新工种：", r.NewTrade, r.OldTrade},
    };
    std::vector<std::string> out;
    // With the old and new department both 技术部 and the position going from 技术员 to 经理, a batch
    // title names only the position, while a single transfer names both. A new value left empty is
    // skipped in either case.
    for (const auto& p : parts)
        if (!p.now.empty() && (!onlyChanged || p.now != p.before)) out.push_back(p.label + p.now);
    // The leading comma belongs to the result, so the callers can append it straight after 调动, and
    // a transfer without parts leaves the title as it was.
    return out.empty() ? "" : "，" + JoinTexts(out, "，");
}

// The id segment of a history delete: "/" trimmed, every comma piece a whole number.
std::optional<std::vector<int64_t>> deleteIds(const Segments& segs) {
    // The first segment is the route's own name; the ids stand in the second.
    if (segs.size() < 2) return std::nullopt;
    std::string_view text = segs[1];
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    std::vector<int64_t> ids;
    size_t start = 0;
    // The text 3,5 gives 3 at the first comma and 5 as the last piece. The loop runs at least
    // once, and a piece that doesn't parse ends the whole function, so a returned list holds one
    // id or more. The delete handlers rely on this when they take the front id.
    while (true) {
        size_t comma = text.find(',', start);
        // Without another comma the piece runs to the end of the text; otherwise its length is the
        // distance from its start to the comma.
        auto id = parseInteger(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!id) return std::nullopt;
        ids.push_back(*id);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ids;
}

// Fills the request in place. A returned answer means the handler must stop and send it; nullopt
// means it can go on. The two checks below follow the same convention.
template <typename Request>
std::optional<Answer> undecodable(const std::string& body, Request& req) {
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    return std::nullopt;
}

// A text longer than a cell holds is refused before anything is written, as
// at the other writes, or every later export of the history would fail.
template <typename Row>
std::optional<Answer> overlong(RsdaAPI& api, const char* list, const std::vector<Row>& rows) {
    // The first row that fails decides the answer, so one overlong text refuses the whole batch.
    for (const auto& r : rows)
        if (Status fits = api.fieldShow->CheckTexts(list, Row::Def(), &r); !fits) return errorMsg(fits.message());
    return std::nullopt;
}

// The resignation dialog asks for a date and a reason; so does the program.
std::optional<Answer> unfilled(const std::vector<ResignRequest>& rows) {
    for (const auto& r : rows) {
        // The date is tested before the reason, so a row lacking both reports the date.
        if (r.ResignDate.IsZero()) return errorMsg("请填写离职日期！");
        // A reason made only of blanks counts as missing, because the text is trimmed before the
        // test.
        if (TrimSpace(r.Remark).empty()) return errorMsg("请填写离职原因！");
    }
    return std::nullopt;
}

}  // namespace

// ---- transfers ---------------------------------------------------------------------------

Answer handleBaseInfoTransfer(RsdaAPI& api, const std::string& body) {
    TransferRequest req;
    // Decoding and the length check both come before the service call, so a request refused here
    // has changed nothing and leaves no log row.
    if (auto bad = undecodable(body, req)) return *bad;
    if (auto bad = overlong(api, "transferInfo", std::vector{req})) return *bad;
    // The write has three ends: a refusal is answered without a log row, a failed write is logged
    // as failed, and a success is logged with its details. The refusal has to be tested first, or
    // it could be logged as a failed write.
    BaseInfoWriteOutcome out = api.baseinfo->TransferInfo(req, GetCurrentUserName());
    if (out.refused) return errorMsg(out.status.message());
    if (!out.status) {
        api.operlog->Log("人员[" + req.Bid + "]调动失败", kBusinessUpdate, false);
        return errorMsg(out.status.message());
    }
    // The name is looked up after the write here. Passing false lists every new value that is set,
    // even one equal to the old value.
    const std::string title =
        "人员[" + req.Bid + "_" + api.baseinfo->firstNameOfBid(req.Bid) + "]调动" + transferParts(req, false);
    api.operlog->Log(title, kBusinessUpdate, true);
    return success();
}

Answer handleBaseInfoBatchTransfer(RsdaAPI& api, const std::string& body) {
    BatchTransferRequest req;
    // The same order of steps as the single transfer, but with one status and one log row for the
    // whole list.
    if (auto bad = undecodable(body, req)) return *bad;
    if (auto bad = overlong(api, "transferInfo", req.TransferList)) return *bad;
    BaseInfoWriteOutcome out = api.baseinfo->BatchTransferInfo(req, GetCurrentUserName());
    if (out.refused) return errorMsg(out.status.message());
    if (!out.status) {
        api.operlog->Log("批量人员调动失败", kBusinessUpdate, false);
        return errorMsg(out.status.message());
    }
    std::vector<std::string> bids;
    for (const auto& r : req.TransferList) bids.push_back(r.Bid);
    std::string title = "批量人员调动：[" + JoinTexts(personItems(api, bids), ", ") + "]调动";
    // The title lists all the people but takes the new values from the first row only. The test
    // for an empty list is needed because front() on an empty vector is undefined.
    if (!req.TransferList.empty()) title += transferParts(req.TransferList.front(), true);
    api.operlog->Log(title, kBusinessUpdate, true);
    return success();
}

Answer handleDeleteTransferInfo(RsdaAPI& api, const Segments& segs) {
    auto ids = deleteIds(segs);
    if (!ids) return errorMsg("ID格式错误");
    // The people are found through the history rows themselves, so this must run before the
    // delete; afterwards the ids would lead to nobody.
    const std::string items = JoinTexts(personItems(api, api.baseinfo->transferBids(*ids)), ", ");
    // The list is known to hold at least one id, so front() is valid. A single id takes the single
    // delete and several go to the batch delete in one call.
    Status st = ids->size() == 1 ? api.baseinfo->DeleteTransferInfo(ids->front())
                                 : api.baseinfo->BatchDeleteTransferInfo(*ids);
    // Success and failure share one log row, told apart by the suffix 失败 and by the flag.
    api.operlog->Log("删除[" + items + "]的调动记录" + (st ? "" : "失败"), kBusinessDelete, st.ok());
    return st ? success() : errorMsg(st.message());
}

// ---- resignations ------------------------------------------------------------------------

Answer handleBaseInfoResign(RsdaAPI& api, const std::string& body) {
    ResignRequest req;
    if (auto bad = undecodable(body, req)) return *bad;
    if (auto bad = overlong(api, "resignInfo", std::vector{req})) return *bad;
    // The check takes a list, so the single request is wrapped in one and obeys the same rules as
    // a batch.
    if (auto bad = unfilled({req})) return *bad;
    // A failed resignation writes no log row.
    if (auto out = api.baseinfo->ResignInfo(req, GetCurrentUserName()); !out.status)
        return errorMsg(out.status.message());
    // The reason goes into the title as it was sent; the trimming in the check works on its own
    // result and leaves the request alone.
    api.operlog->Log("人员[" + req.Bid + "_" + api.baseinfo->firstNameOfBid(req.Bid) + "]离职，原因：" + req.Remark,
                     kBusinessUpdate, true);
    return success();
}

Answer handleBaseInfoBatchResign(RsdaAPI& api, const std::string& body) {
    BatchResignRequest req;
    if (auto bad = undecodable(body, req)) return *bad;
    if (auto bad = overlong(api, "resignInfo", req.ResignList)) return *bad;
    if (auto bad = unfilled(req.ResignList)) return *bad;
    // As for a single resignation, a failure returns before the log call.
    if (auto out = api.baseinfo->BatchResignInfo(req, GetCurrentUserName()); !out.status)
        return errorMsg(out.status.message());
    std::vector<std::string> bids;
    for (const auto& r : req.ResignList) bids.push_back(r.Bid);
    api.operlog->Log("批量人员离职：[" + JoinTexts(personItems(api, bids), ", ") + "]离职", kBusinessUpdate, true);
    return success();
}

Answer handleDeleteResignInfo(RsdaAPI& api, const Segments& segs) {
    auto ids = deleteIds(segs);
    if (!ids) return errorMsg("ID格式错误");
    // Read before the delete for the same reason as with transfers: the numbers come from the rows
    // about to go.
    const std::string items = JoinTexts(personItems(api, api.baseinfo->resignBids(*ids)), ", ");
    Status st =
        ids->size() == 1 ? api.baseinfo->DeleteResignInfo(ids->front()) : api.baseinfo->BatchDeleteResignInfo(*ids);
    api.operlog->Log("删除离职记录：[" + items + "]" + (st ? "" : "失败"), kBusinessDelete, st.ok());
    return st ? success() : errorMsg(st.message());
}

// ---- history lists and exports -------------------------------------------------------------

Answer handleBaseInfoListTransferInfo(RsdaAPI& api, const std::string& body) {
    TransferInfoListRequest req;
    if (auto bad = undecodable(body, req)) return *bad;
    // The same service method serves the list here and the export below, which passes on its own
    // paging flag instead of true.
    auto page = api.baseinfo->GetTransferInfoList(req, true);
    return successPage(ToJson(page.rows), page.total);
}

Answer handleBaseInfoListResignInfo(RsdaAPI& api, const std::string& body) {
    ResignInfoListRequest req;
    if (auto bad = undecodable(body, req)) return *bad;
    auto page = api.baseinfo->GetResignInfoList(req, true);
    return successPage(ToJson(page.rows), page.total);
}

namespace {

// "" the page, "all" every filtered row, else the rows whose ids the text lists.
template <typename Row, typename Request, typename List, typename ByIds>
Answer exportHistory(RsdaAPI& api, const std::string& body, const std::string& key, List list, ByIds byIds) {
    // The history kind is fixed by the template types and the two member pointers, so transfers
    // and resignations share this one body.
    Request req;
    DecodeBody(body, req).ok();  // what was read is used
    return api.exportByField<Row>(
        key, false, req.Selections,
        [&](bool paged) -> std::vector<Row> {
            // Whether the rows are paged is decided by exportByField through the flag it passes
            // in. This lambda only chooses between the filtered list and the rows picked by id.
            if (req.Selections.empty() || req.Selections == "all") return (api.baseinfo.get()->*list)(req, paged).rows;
            std::vector<int64_t> ids = parseIds(req.Selections);
            // If the read by ids fails, an empty list is exported.
            return (api.baseinfo.get()->*byIds)(ids).value_or({});
        },
        {});
}

}  // namespace

// A key other than transferInfo is treated as the resignation list. The key is also handed on to
// exportByField, so it has to match the row type chosen here.
Answer handleBaseInfoExportByField(RsdaAPI& api, const std::string& body, const std::string& key) {
    if (key == "transferInfo")
        return exportHistory<TransferInfoListResponse, TransferInfoListRequest>(
            api, body, key, &BaseInfoService::GetTransferInfoList, &BaseInfoService::GetTransferInfoListByIds);
    return exportHistory<ResignInfoListResponse, ResignInfoListRequest>(
        api, body, key, &BaseInfoService::GetResignInfoList, &BaseInfoService::GetresignInfoListByIds);
}

}  // namespace corvex
