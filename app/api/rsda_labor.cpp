/*
 * Answers the labor contract requests: contracts, their attachments, renewals and terminations.
 * The constructor fills one table that pairs a method and a path with a permission and a handler,
 * and handleContracts passes each request to that table. Handlers read through the contract
 * service and turn the result into a page, a record or a message. Writes built with loggedWrite
 * keep a fixed order: decode, check the text lengths, make the log title, write, log the outcome.
 * The titles name people and contracts by looking them up, so deleting handlers also gather names
 * before they delete.
 */
#include "app/api/rsda_labor.h"

#include "app/api/dispatcher.h"
#include "app/dto/system/user_dto.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/rsda/contracts_service.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "common/utils/value_helpers.h"
#include "config/config.h"

namespace corvex {

namespace {

// The column-display list that names the contract fields.
constexpr const char* kContractsList = "contracts";

// The folder has to be the one the attachment delete route removes from, or deleting an attachment
// would leave its file behind.
const UploadTarget kAttachmentUpload{kAttachmentFolder, "", "保存附件失败: "};

// A success carries no data, and a failure shows the status message to the user unchanged.
Answer answerOf(const Status& st) { return st.ok() ? success() : errorMsg(st.message()); }

// A date of a log title: the zero date prints as the calendar's first day.
std::string titleDate(const Date& d) { return d.IsZero() ? "0001-01-01" : d.Text(); }

// Works on its own copy: /12/ becomes 12, and a text of slashes alone becomes empty.
std::string trimSlashes(std::string s) {
    while (!s.empty() && s.front() == '/') s.erase(0, 1);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// A logged write of one strictly decoded body whose texts fit in a cell: the
// title is made before the write (it names the person as stored then), one log
// row follows the write.
template <typename Req, typename Title, typename Write>
RouteHandler loggedWrite(ContractsAPI& api, int64_t businessType, Title title, Write write) {
    // The handler keeps a reference to the API object and copies of the rest. The reference stays
    // valid because the handler is stored in that same object's table. The lambda is not mutable,
    // so title and write must be callable as const.
    return [&api, businessType, title, write](const RouteCall& c) -> Answer {
        // A body that fails to decode, or a text that is too long, returns before the title is
        // made, so neither leaves a log row.
        auto req = decodeStrict<Req>(c.body);
        if (!req) return errorMsg(req.message());
        if (Status fits = api.fieldShow->CheckTexts(kContractsList, Req::Def(), &*req); !fits)
            return errorMsg(fits.message());
        const std::string text = title(*req);
        Status st = write(*req);
        api.operlog->Log(text, businessType, st.ok());
        return answerOf(st);
    };
}

}  // namespace

// The services must exist before a route can run; the handlers reach them through this object at
// the time of the call, not while the table is built.
ContractsAPI::ContractsAPI()
    : contracts(std::make_shared<ContractsService>(SharedDB())),
      baseinfo(std::make_shared<BaseInfoService>(SharedDB())),
      operlog(std::make_shared<OperLogService>(SharedDB())),
      fieldShow(std::make_shared<FieldShowService>(SharedDB())) {
    // Each decoding route reads its body itself; a refused permission reads nothing.
    using Body = Answer (ContractsAPI::*)(const std::string&);
    // For handlers that need only the body: the member pointer is bound to this object and the
    // path segments are dropped.
    auto on = [this](const char* method, const char* path, const char* perm, Body handler) {
        routes_.push_back({method, path, perm, [this, handler](const RouteCall& c) { return (this->*handler)(c.body); }});
    };
    // For handlers that also need the path segments, or that are made by loggedWrite.
    auto onCall = [this](const char* method, const char* path, const char* perm, RouteHandler handler) {
        routes_.push_back({method, path, perm, std::move(handler)});
    };

    onCall("*", "list", "", [this](const RouteCall& c) {
        auto page = contracts->GetContractsList(true, decodeLenient<ContractsListRequest>(c.body));
        return successPage(ToJson(page.Rows), page.Total);
    });
    on("*", "export", "", &ContractsAPI::handleContractsExport);
    // Doesn't use loggedWrite, because the service reports two kinds of failure here: a refusal,
    // which is answered without a log row, and a failed write, which is logged.
    onCall("*", "addLabors", "files:labor:add", [this](const RouteCall& c) -> Answer {
        auto req = decodeStrict<CreateContractsRequest>(c.body);
        if (!req) return errorMsg(req.message());
        if (Status fits = fieldShow->CheckTexts(kContractsList, CreateContractsRequest::Def(), &*req); !fits)
            return errorMsg(fits.message());
        const SaveContracts& k = req->Contract;
        // Made before the contract is created, like the titles in loggedWrite.
        const std::string title = "新增" + personLabel(k.Bid) + "的劳动合同，编号：" + k.ContractNumber;
        ContractAddOutcome out = contracts->CreateContracts(*req);
        // This test must stay ahead of the log call, or a refused contract would be logged as an
        // attempted insert.
        if (!out.Refusal.empty()) return errorMsg(out.Refusal);
        operlog->Log(title, kBusinessInsert, out.Written.ok());
        return answerOf(out.Written);
    });
    on("*", "importData", "files:labor:import", &ContractsAPI::handleContractsImport);
    // Reading the attachments is open; removing one is part of editing.
    onCall("DELETE", "attachments", "files:labor:edit", [this](const RouteCall& c) -> Answer {
        // The first segment is the word attachments itself, so the id can only be in the second.
        if (c.segs.size() < 2) return errorMsg("");
        // A text that isn't a number becomes id 0, and the lookup below then decides the answer.
        const int64_t id = parseInteger(trimSlashes(c.segs[1])).value_or(0);
        // The row is read first because its file path is still needed once the row is deleted.
        auto found = contracts->GetContractAttachmentById(id);
        if (!found) return errorMsg("附件不存在");
        // The row goes before the file. If its delete fails, the file stays, so a remaining row
        // still has its file.
        if (Status st = contracts->DeleteContractAttachmentById(id); !st.ok()) return errorMsg(st.message());
        RemoveStoredFile(ExeDir(), kAttachmentFolder, found->FilePath).ok();  // the row is gone either way
        return success();
    });
    onCall("GET", "attachments", "", [this](const RouteCall& c) -> Answer {
        if (c.segs.size() < 2) return errorMsg("");
        // The id here belongs to the contract, whereas in the DELETE route it belongs to the
        // attachment.
        const int64_t id = parseInteger(trimSlashes(c.segs[1])).value_or(0);
        auto rows = contracts->GetContractAttachmentsByContractId(id);
        if (!rows) return errorMsg(rows.message());
        return successData(ToJson(*rows));
    });
    // Answers the methods other than GET and DELETE, so that attachments isn't taken for a
    // contract id.
    onCall("*", "attachments", "", [](const RouteCall&) { return errorMsg(""); });
    onCall("*", "updateLabors", "files:labor:edit",
           loggedWrite<UpdateContractsRequest>(
               *this, kBusinessUpdate, [this](const auto& r) { return "修改" + personLabel(r.Contract.Bid) + "的劳动合同"; },
               [this](const auto& r) { return contracts->UpdateContracts(r); }));
    on("*", "exportRenewal", "files:renewal:export", &ContractsAPI::handleContractsRenewalExport);
    onCall("*", "addLaborsRenewal", "files:renewal:apply",
           loggedWrite<SaveContractsRenewal>(
               *this, kBusinessInsert,
               [this](const auto& r) {
                   // A renewal sent without an end date is logged with 0001-01-01 after the tilde,
                   // so the title keeps its shape.
                   return personLabel(r.Bid) + "的合同续签申请，新时间：" + titleDate(r.StartDate) + " ~ " +
                          titleDate(r.EndDate);
               },
               [this](const auto& r) { return contracts->CreateContractsRenewal(r); }));
    // A contract without a renewal is a normal case: the answer is a success whose data is null,
    // not an error. The termination route below does the same.
    onCall("*", "getLaborsRenewal", "", [this](const RouteCall& c) {
        auto row = contracts->GetContractsRenewalByContractId(decodeLenient<LaborsIdRequest>(c.body).LaborsId);
        return successData(row ? ToJson(*row) : Json(nullptr));
    });
    on("*", "uploadAttachment", "", &ContractsAPI::handleContractsUploadAttachment);
    on("*", "exportTermination", "", &ContractsAPI::handleContractsTerminationExport);
    onCall("*", "listLaborsRenewal", "files:renewal:list", [this](const RouteCall& c) {
        auto page = contracts->GetContractsRenewalList(decodeLenient<ContractsRenewalListRequest>(c.body), true);
        return successPage(ToJson(page.Rows), page.Total);
    });
    // The body is ignored, since the update takes no arguments and covers the contracts as a
    // whole.
    onCall("*", "updateLaborsStatus", "files:labor:edit", [this](const RouteCall&) {
        Status st = contracts->UpdateContractsStatus();
        operlog->Log("更新所有合同的状态", kBusinessUpdate, st.ok());
        return answerOf(st);
    });
    onCall("*", "updateLaborsRenewal", "files:renewal:edit",
           loggedWrite<SaveContractsRenewal>(
               *this, kBusinessUpdate, [this](const auto& r) { return "修改" + personLabel(r.Bid) + "的劳动合同续签申请记录"; },
               [this](const auto& r) { return contracts->UpdateContractsRenewal(r); }));
    onCall("*", "addLaborsTermination", "files:termination:apply",
           loggedWrite<SaveContractsTermination>(
               *this, kBusinessInsert,
               [this](const auto& r) { return contractLabel(r.ContractId) + "的合同终止申请，终止类型：" + r.TerminationType; },
               [this](const auto& r) { return contracts->CreateContractsTermination(r); }));
    onCall("*", "getLaborsTermination", "", [this](const RouteCall& c) {
        auto row = contracts->GetContractsTerminationByContractId(decodeLenient<LaborsIdRequest>(c.body).LaborsId);
        return successData(row ? ToJson(*row) : Json(nullptr));
    });
    // The body is a JSON array, not one object, so it is decoded by hand here instead of through
    // loggedWrite.
    onCall("*", "addBatchLaborsRenewal", "files:renewal:apply", [this](const RouteCall& c) -> Answer {
        if (Status st = requireBody(c.body); !st.ok()) return errorMsg(st.message());
        // The last argument turns exceptions off: broken JSON comes back as a discarded value,
        // which the next line has to test before the value is used.
        Json parsed = Json::parse(c.body, nullptr, false);
        if (parsed.is_discarded()) return errorMsg("invalid character in JSON body");
        std::vector<SaveContractsRenewal> reqs;
        if (Status st = ListCodec<SaveContractsRenewal>::fromJson(reqs, parsed); !st.ok())
            return errorMsg(st.message());
        // The whole list goes to the service in one call with one status. The count in the log is
        // the number of requests sent, also when the write fails.
        Status st = contracts->BatchCreateContractsRenewal(reqs);
        operlog->Log("批量新增劳动合同续签，共" + std::to_string(reqs.size()) + "条", kBusinessInsert, st.ok());
        return answerOf(st);
    });
    onCall("*", "approvalLaborsRenewal", "files:renewal:review",
           loggedWrite<ApprovalContractsRenewalRequest>(
               *this, kBusinessUpdate,
               [this](const auto& r) { return contractLabel(r.ContractId) + "审核劳动合同续签，结果：" + r.Result; },
               [this](const auto& r) { return contracts->ApprovalContractsRenewal(r); }));
    onCall("*", "listLaborsTermination", "files:termination:list", [this](const RouteCall& c) {
        auto page = contracts->GetContractsTerminationList(decodeLenient<ContractsTerminationListRequest>(c.body), true);
        return successPage(ToJson(page.Rows), page.Total);
    });
    on("*", "importDataTerminations", "files:termination:import", &ContractsAPI::handleContractsTerminationImport);
    // An approval and a rejection differ only by the decision the route sets, whatever was sent.
    auto decide = [this](std::string decision, auto title) {
        // The title function gets the finished contract label as well as the request, so the two
        // routes supply only their own wording.
        return loggedWrite<ApprovalContractsTerminationRequest>(
            *this, kBusinessUpdate, [this, title](const auto& r) { return title(contractLabel(r.ContractId), r); },
            [this, decision](auto r) {
                // The request is taken by value because loggedWrite hands it over as const. The
                // decision is set on this copy, after the title was made from the request as sent.
                r.Status = decision;
                return contracts->ApprovalContractsTermination(r);
            });
    };
    onCall("*", "rejectLaborsTermination", "files:termination:refuse",
           decide("rejected", [](const std::string& label, const auto& r) {
               return "拒绝" + label + "的劳动合同终止申请，理由：" + r.Remarks;
           }));
    onCall("*", "updateLaborsTermination", "files:termination:edit",
           loggedWrite<SaveContractsTermination>(
               *this, kBusinessUpdate,
               [this](const auto& r) { return "修改" + contractLabel(r.ContractId) + "劳动合同终止申请记录"; },
               [this](const auto& r) { return contracts->UpdateContractsTermination(r); }));
    onCall("*", "approveLaborsTermination", "files:termination:approve",
           decide("approved", [](const std::string& label, const auto&) {
               return label + "审批劳动合同终止申请，结果：已批准";
           }));
    onCall("*", "batchApprovalLaborsRenewal", "files:renewal:review",
           loggedWrite<BatchApprovalContractsRenewalRequest>(
               *this, kBusinessUpdate,
               [this](const auto& r) {
                   std::vector<std::string> labels;
                   // Every id costs its own lookup. An id without a contract still shows up, as
                   // [_], so the title has as many labels as the request has ids.
                   for (int64_t id : r.ContractIds) labels.push_back(contractLabel(id));
                   return JoinTexts(labels, ",") + "批量审核劳动合同续签，结果：" + r.Result;
               },
               [this](const auto& r) { return contracts->BatchApprovalContractsRenewal(r); }));

    // Any other first segment: a contract id to read (for editing) or ids to delete.
    onCall("GET", "{id}", "files:labor:edit", [this](const RouteCall& c) -> Answer {
        // Slashes around the id are trimmed, and a text that isn't a number is refused before the
        // service is asked.
        auto id = parseInteger(trimSlashes(c.segs[0]));
        if (!id) return errorMsg("");
        return successData(ToJson(contracts->GetContractsById(*id)));
    });
    onCall("DELETE", "{ids}", "files:labor:delete", [this](const RouteCall& c) -> Answer {
        // An empty list is refused on the next line, so the delete is never called without ids.
        std::vector<int64_t> ids = parseIntList(c.segs[0]);
        if (ids.empty()) return errorMsg("ID");
        std::vector<std::string> labels;
        // The labels are gathered while the contracts still exist. An id that finds none is left
        // out of the title but is still passed to the delete.
        for (int64_t id : ids) {
            ContractsListResponse found = contracts->GetContractsById(id);
            // The lookup returns a record in any case, so an id above 0 is the sign that a
            // contract was found.
            if (found.Contract.Id > 0) labels.push_back("[" + found.Contract.Bid + "_" + found.Name + "]");
        }
        Status st = contracts->DeleteContracts(ids);
        operlog->Log("删除" + JoinTexts(labels, ", ") + "的劳动合同记录", kBusinessDelete, st.ok());
        return answerOf(st);
    });
}

Answer ContractsAPI::handleContracts(const std::string& method, const Segments& rest, const std::string& body) {
    // Past this point there is at least one segment, which the id routes rely on when they read
    // the first one.
    if (rest.empty()) return errorMsg("");
    // Prefix matching lets a route take further segments, as attachments does with its id. A
    // request that no route answers falls through to the empty error below.
    if (auto answer = DispatchRoutes(routes_, method, rest, body, RouteTableOptions{.prefixMatch = true}))
        return std::move(*answer);
    return errorMsg("");
}

Answer ContractsAPI::handleContractsUploadAttachment(const std::string& body) {
    // The upload serves both contract dialogs: either of their permissions will do.
    if (auto refused = requireAnyPerm({"files:labor:add", "files:labor:edit"}, 403)) return *refused;
    // Decoding is lenient, so a bad body isn't reported here; StoreUpload works with whatever was
    // read, and its failure is the one answered.
    auto req = decodeLenient<UploadFileRequest>(body);
    auto url = StoreUpload(ExeDir(), kAttachmentUpload, req.FileName, req.FileData);
    if (!url) return errorMsg(url.message());
    // Only the file is stored and its url returned; no attachment row is written by this handler.
    return Response::NewSuccess().SetMsg("操作成功").Set("url", *url).ToMap();
}

// Gives labels such as [001_张明远]. Each call reads the person again, so the label shows the name
// stored at that moment.
std::string ContractsAPI::personLabel(const std::string& bid) {
    return "[" + bid + "_" + baseinfo->GetBaseInfoByBid(bid).Name + "]";
}

// Takes two steps, from the contract to the person's number and from there to the name. Without a
// contract the placeholder keeps the title readable and the second lookup is skipped.
std::string ContractsAPI::contractLabel(int64_t contractId) {
    ContractsListResponse found = contracts->GetContractsById(contractId);
    return found.Contract.Id > 0 ? personLabel(found.Contract.Bid) : "[_]";
}

EntityRouter NewContractsRouter() {
    // The routes hold a plain pointer to this object, so it must neither move nor die while they
    // are in use. The returned function owns it through the shared pointer, and copies of that
    // function share the same object and table.
    auto api = std::make_shared<ContractsAPI>();
    return [api](const std::string& method, const Segments& rest, const std::string& body) {
        return api->handleContracts(method, rest, body);
    };
}

}  // namespace corvex
