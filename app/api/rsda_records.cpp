// The six personnel sub-record kinds on their one route table, and the
// certificate reviews' own table.
#include "app/api/rsda_records.h"

#include "app/api/dispatcher.h"
#include "app/api/rsda.h"
#include "app/api/rsda_baseinfo.h"
#include "app/dto/system/user_dto.h"
#include "app/service/rsda/record_kinds.h"
#include "app/service/system/export_support.h"
#include "common/utils/stored_files.h"
#include "config/config.h"

namespace corvex {

namespace {

// Passed both to the route table options and to the any-of permission checks inside handlers, so a
// missing permission answers the same code whichever of the two finds it.
constexpr int kRefusal = 403;

// The person form of the create and update titles, for example "[001_张三]". RecordModule::labelOf
// builds the same form for delete titles, so a change here has to be made there too.
std::string person(const std::string& bid, const std::string& name) { return "[" + bid + "_" + name + "]"; }

// A date in a log title; an empty one as the zero date.
std::string titleDate(const Date& d) { return d.IsZero() ? "0001-01-01" : d.Text(); }

}  // namespace

// Backs the uploadPicture route. It writes no picture row itself: the url goes back to the caller.
Answer uploadPicture(const PictureTable& pictures, const std::string& body) {
    UploadFileRequest req;
    DecodeBody(body, req).ok();  // a body that is no JSON uploads nothing
    // The folder comes from the kind's picture table and the extension is set here rather than
    // taken from the request. The last text of the target is the wording for a failed save.
    auto url = StoreUpload(ExeDir(), UploadTarget{pictureFolder(pictures), ".png", "保存图片失败: "}, req.FileName,
                           req.FileData);
    if (!url) return errorMsg(url.message());
    return Response::NewSuccess().SetMsg("操作成功").Set("url", *url).ToMap();
}

// The route table of a kind: named routes whatever the method, then the
// kind's own, then the picture and id routes; everything else {500, ""}.
template <class R>
EntityRouter RecordRouter(std::shared_ptr<RecordModule<R>> m) {
    // Handlers hold the module by raw pointer, and the returned closure holds the shared_ptr that
    // keeps it alive. A handler in mod->ownRoutes that captured the shared_ptr would make the
    // module own itself, and it would never be freed.
    auto* mod = m.get();
    const auto& kind = mod->kind;
    // Either list is passed by holding one of its entries. For certificates, upload takes
    // files:certificate:add, files:certificate:edit or files:certificateReview:list, while
    // deleting a picture takes only the last two.
    std::vector<std::string> uploadPerms = {mod->perm("add"), mod->perm("edit")};
    std::vector<std::string> pictureDeletePerms = {mod->perm("edit")};
    for (const auto& p : kind.picturePerms) {
        uploadPerms.push_back(p);
        pictureDeletePerms.push_back(p);
    }
    // Literal names are placed ahead of the {id} and {ids} patterns, which a one-segment path such
    // as "list" would fit as well. Keep a new named route in this part of the table.
    std::vector<Route> routes = {
        {"*", "list", "", [mod](const RouteCall& c) { return mod->list(c.body); }},
        {"*", "add" + kind.routeName, mod->perm("add"), [mod](const RouteCall& c) { return mod->create(c.body); }},
        {"*", "update" + kind.routeName, mod->perm("edit"), [mod](const RouteCall& c) { return mod->update(c.body); }},
        // The export asks its permission itself: a template is open to everybody.
        {"*", "export", "", [mod](const RouteCall& c) { return mod->exportRecords(c.body); }},
        {"*", "importData", mod->perm("import"), [mod](const RouteCall& c) { return mod->importRecords(c.body); }},
    };
    // The handler dereferences store->pictures, so the route exists only for kinds whose store has
    // a picture table.
    if (kind.store->pictures) {
        routes.push_back({"*", "uploadPicture", "", [mod, uploadPerms](const RouteCall& c) {
                              // A route entry names a single permission, so the entry is left
                              // empty and the any-of check runs here, before the body is decoded
                              // or a file stored.
                              if (auto refused = requireAnyPerm(uploadPerms, kRefusal)) return *refused;
                              return uploadPicture(*mod->kind.store->pictures, c.body);
                          }});
    }
    // The own routes are copied at this moment; one added to the module after RecordRouter has run
    // is not served.
    for (const auto& r : mod->ownRoutes) routes.push_back(r);
    if (kind.store->pictures) {
        routes.push_back({"GET", "pictures/{id}", "", [mod](const RouteCall& c) { return mod->pictures(c.vars[0]); }});
        // Like the upload, this asks its any-of permission in the handler, because the entry's
        // permission field is empty.
        routes.push_back({"DELETE", "pictures/{id}", "", [mod, pictureDeletePerms](const RouteCall& c) {
                              if (auto refused = requireAnyPerm(pictureDeletePerms, kRefusal)) return *refused;
                              return mod->deletePicture(c.vars[0]);
                          }});
    }
    // These bare patterns close the table, behind the kind's own routes, so that names such as
    // "refreshStatus" or "batchActualReturn" come first.
    routes.push_back({"GET", "{id}", "", [mod](const RouteCall& c) { return mod->detail(c.vars[0]); }});
    // One segment may carry several ids; RecordModule::remove splits it with parseIntList.
    routes.push_back({"DELETE", "{ids}", mod->perm("delete"), [mod](const RouteCall& c) { return mod->remove(c.vars[0]); }});
    const RouteTableOptions options{true, kRefusal};
    // Capturing m makes the router the owner of the module. The raw pointers in routes, and the
    // references the Excel handlers keep to the module, stay valid as long as this closure exists.
    return [m, routes = std::move(routes), options](const std::string& method, const Segments& rest,
                                                     const std::string& body) {
        if (auto answer = DispatchRoutes(routes, method, rest, body, options)) return *answer;
        return errorMsg("");
    };
}

// ---- the kinds ------------------------------------------------------------------------

EntityRouter OccupationInjuryRouter(RsdaAPI& api) {
    // The order here holds for each kind: fill the declaration, move it into the module, add own
    // routes and Excel handlers, then build the router, which copies the own routes.
    RecordKind<OccupationInjury> k;
    k.segment = "occupationInjury";
    k.routeName = "OccupationInjury";
    k.store = &InjuryStore();
    k.personKeys = {"name", "employDate", "department"};
    k.createTitle = [](const OccupationInjury& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的工伤情况，受伤时间：" + ExportTimeText(r.InjuryDate);
    };
    k.updateTitle = [](const OccupationInjury& r, const std::string& name) {
        return "修改" + person(r.Bid, name) + "的工伤情况记录";
    };
    // The labels of all deleted records fill the one "%s", so two records give "删除[001_张三],
    // [002_李四]的工伤情况记录".
    k.deleteTitle = "删除%s的工伤情况记录";
    auto m = std::make_shared<RecordModule<OccupationInjury>>(SharedDB(), api, std::move(k));
    // The handlers set here keep a reference to *m, which is why the module lives in a shared_ptr
    // and is not moved afterwards.
    setInjuryExcel(*m);
    return RecordRouter(m);
}

EntityRouter LeaveRouter(RsdaAPI& api) {
    RecordKind<Leave> k;
    k.segment = "leave";
    k.routeName = "Leave";
    k.store = &LeaveStore();
    k.personKeys = {"name", "department"};
    k.createTitle = [](const Leave& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的请假记录，请假原因：" + r.LeaveReason;
    };
    k.updateTitle = [](const Leave& r, const std::string& name) { return "修改" + person(r.Bid, name) + "的请销假记录"; };
    k.deleteTitle = "删除%s的请销假记录";
    // A delete that the service fails is logged as well; without this flag only successful deletes
    // are.
    k.logFailedDelete = true;
    auto m = std::make_shared<RecordModule<Leave>>(SharedDB(), api, std::move(k));
    auto* mod = m.get();
    // Marks the leaves as returned. The ids are read from the path segment after the route name,
    // not from the body; without that segment, or when it yields no id, the request is refused
    // before anything is read or logged.
    m->ownRoutes.push_back({"*", "batchActualReturn", "files:leave:actualReturn", [mod](const RouteCall& c) {
                                std::vector<int64_t> ids =
                                    c.segs.size() > 1 ? parseIntList(c.segs[1]) : std::vector<int64_t>{};
                                if (ids.empty()) return errorMsg("ID不能为空");
                                // The title is built from the records before they are changed. Ids
                                // without a record add no label, yet the full id list goes to the
                                // update.
                                const std::string title = RecordModule<Leave>::formatted("将%s的请假记录销假",
                                                                                         mod->labels(ids));
                                Status st = BatchActualReturn(*mod->service.DB_, ids);
                                // Success and failure are both logged, whatever logFailedDelete
                                // says, since that flag is read only by RecordModule::remove.
                                mod->log(title, kBusinessUpdate, st.ok());
                                return st ? success() : errorMsg(st.message());
                            }});
    setLeaveExcel(*m);
    return RecordRouter(m);
}

EntityRouter CertificateRouter(RsdaAPI& api) {
    RecordKind<Certificate> k;
    k.segment = "certificate";
    k.routeName = "Certificate";
    k.store = &CertificateStore();
    k.personKeys = {"name"};
    // Lets holders of the review permission upload and delete certificate pictures without the
    // certificate's own add or edit permission.
    k.picturePerms = {"files:certificateReview:list"};
    k.createTitle = [](const Certificate& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的证件，名称：" + r.CName;
    };
    k.updateTitle = [](const Certificate& r, const std::string& name) {
        return "修改" + person(r.Bid, name) + "的证件资料";
    };
    k.deleteTitle = "删除%s的证件资料";
    auto m = std::make_shared<RecordModule<Certificate>>(SharedDB(), api, std::move(k));
    auto* mod = m.get();
    // Takes neither ids nor a body: the call gets only the database, so a request cannot narrow it
    // to some certificates. The outcome is logged either way.
    m->ownRoutes.push_back({"*", "refreshStatus", "files:certificate:edit", [mod](const RouteCall&) {
                                Status st = RefreshCertificateStatus(*mod->service.DB_);
                                mod->log("更新所有证件资料的状态", kBusinessUpdate, st.ok());
                                return st ? success() : errorMsg(st.message());
                            }});
    setCertificateExcel(*m);
    return RecordRouter(m);
}

EntityRouter PartyFeeRouter(RsdaAPI& api) {
    RecordKind<PartyFee> k;
    k.segment = "partyFee";
    k.routeName = "PartyFee";
    k.store = &PartyFeeStore();
    k.personKeys = {"name", "employDate", "department"};
    // The period appears in the title of a successful create only, and a date left out shows there
    // as 0001-01-01.
    k.createTitle = [](const PartyFee& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的党费缴纳记录，时间：" + titleDate(r.FeeStartDate) + " ~ " +
               titleDate(r.FeeEndDate);
    };
    // Chosen when the service reports a failed status. A refusal returns earlier and logs no title
    // at all.
    k.createFailTitle = [](const PartyFee& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的党费缴纳记录";
    };
    k.updateTitle = [](const PartyFee& r, const std::string& name) {
        return "修改" + person(r.Bid, name) + "的党费缴纳记录";
    };
    k.deleteTitle = "删除%s的党费缴纳记录";
    k.logFailedDelete = true;
    // A list body that cannot be decoded answers an error here, where the other kinds go on with
    // what ListArgs made of it.
    k.strictListBody = true;
    auto m = std::make_shared<RecordModule<PartyFee>>(SharedDB(), api, std::move(k));
    auto* mod = m.get();
    // Answers the payment summary for one employee number. It asks no permission of its own and
    // writes no log entry.
    m->ownRoutes.push_back({"*", "getPaymentInfoByBid", "", [mod](const RouteCall& c) {
                                BidRequest req;
                                DecodeBody(c.body, req).ok();  // an unreadable body asks for the number ""
                                return successData(ToJson(GetPaymentInfoByBid(*mod->service.DB_, req.Bid)));
                            }});
    setPartyFeeExcel(*m);
    return RecordRouter(m);
}

EntityRouter TrainingRouter(RsdaAPI& api) {
    // A training belongs to no single person: personKeys stays empty, the titles ignore the name
    // they are given, and label puts the training's name where the other kinds show "[bid_name]".
    // Deleting A and B logs "删除培训记录[A], [B]".
    RecordKind<Training> k;
    k.segment = "training";
    k.routeName = "Training";
    k.store = &TrainingStore();
    k.createTitle = [](const Training& r, const std::string&) { return "新增培训记录[" + r.TrainingName + "]"; };
    k.updateTitle = [](const Training& r, const std::string&) { return "修改培训记录[" + r.TrainingName + "]"; };
    k.deleteTitle = "删除培训记录%s";
    k.label = [](const RecordRow<Training>& row) { return "[" + row.rec.TrainingName + "]"; };
    auto m = std::make_shared<RecordModule<Training>>(SharedDB(), api, std::move(k));
    setTrainingExcel(*m);
    return RecordRouter(m);
}

EntityRouter PositionDetailsRouter(RsdaAPI& api) {
    // Keeps the defaults: a failed create logs the same title as a successful one, and a failed
    // delete is not logged.
    RecordKind<PositionDetails> k;
    k.segment = "positionDetails";
    k.routeName = "PositionDetails";
    k.store = &PositionDetailsStore();
    k.personKeys = {"name", "employDate"};
    k.createTitle = [](const PositionDetails& r, const std::string& name) {
        return "新增" + person(r.Bid, name) + "的岗位情况记录，岗位名称：" + r.PositionName;
    };
    k.updateTitle = [](const PositionDetails& r, const std::string& name) {
        return "修改" + person(r.Bid, name) + "的岗位情况记录";
    };
    k.deleteTitle = "删除%s的岗位情况记录";
    auto m = std::make_shared<RecordModule<PositionDetails>>(SharedDB(), api, std::move(k));
    setPositionDetailsExcel(*m);
    return RecordRouter(m);
}

// The review rows edited on their own, from the certificate dialog's review tab.
EntityRouter CertificateReviewRouter(RsdaAPI& rsda) {
    // Works without a RecordModule. The handlers copy the DB handle but keep only a pointer to the
    // RsdaAPI, which therefore has to outlive the returned router. None of the three handlers
    // writes to the operation log.
    DB db = SharedDB();
    RsdaAPI* api = &rsda;
    const char* const perm = "files:certificateReview:list";
    std::vector<Route> routes = {
        {"*", "update", perm,
         [db, api](const RouteCall& c) {
             CertificateReview row;
             if (Status st = DecodeBody(c.body, row); !st) return errorMsg(st.message());
             // The texts are checked under the key "certificate", the same key
             // RecordModule::decodeWrite uses for reviews sent inside a certificate. Both ways of
             // saving a review thus meet the same check.
             if (Status st = api->fieldShow->CheckTexts("certificate", CertificateReview::Def(), &row); !st)
                 return errorMsg(st.message());
             Status st = UpdateCertificateReview(*db, row);
             return st ? success() : errorMsg(st.message());
         }},
        {"*", "list/{certId}", "",
         [db](const RouteCall& c) {
             // An id that is no number is looked up as 0 instead of being refused.
             auto rows = ListCertificateReview(*db, parseInteger(c.vars[0]).value_or(0));
             if (!rows) return errorMsg(rows.message());
             return successData(reviewRowsJson(*rows));
         }},
        {"DELETE", "{id}", perm,
         [db](const RouteCall& c) {
             // Unlike the list, a delete refuses an unreadable id or one below 1 before it reaches
             // the database.
             auto id = parseInteger(c.vars[0]);
             if (!id || *id < 1) return errorMsg("");
             Status st = DelCertificateReview(*db, *id);
             return st ? success() : errorMsg(st.message());
         }},
    };
    return [routes = std::move(routes)](const std::string& method, const Segments& rest, const std::string& body) {
        if (auto answer = DispatchRoutes(routes, method, rest, body, RouteTableOptions{true, kRefusal})) return *answer;
        return errorMsg("");
    };
}

}  // namespace corvex
