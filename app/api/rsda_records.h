/*
 * Answers the list, detail, create, update, delete, picture and workbook requests of one record
 * type at a time. A router function fills a RecordKind and moves it into a RecordModule, which
 * turns bodies and path segments into calls on its RecordService. Creates and updates share one
 * path: decode, check the texts, look up the person's name, write, log, answer. The Excel setters
 * install the export and import handlers and keep a reference to the module, so it must not move
 * afterwards. Setters and own routes have to be in place before the router is built from the
 * module.
 */
#pragma once
// The route table of the personnel sub-records: one table for every kind,
// built from the kind's declaration (RecordKind), with the kind's own routes
// inserted after the named ones.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/rsda.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/rsda/record_kinds.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"

namespace corvex {

// What differs between the record types, as plain data and small functions. It is filled
// completely before being moved into a RecordModule, whose constructor already needs the store.
template <class R>
struct RecordKind {
    using Row = RecordRow<R>;
    using Title = std::function<std::string(const R& rec, const std::string& personName)>;

    std::string segment;    // route segment, list key and permission stem ("files:" + segment + ":…")
    std::string routeName;  // "add" + routeName and "update" + routeName
    // Not owned, and required: the RecordModule constructor dereferences it.
    const RecordStore<R>* store = nullptr;
    // Each must be a key of the person's JSON, since rowJson copies exactly these from there.
    std::vector<std::string> personKeys;  // the person's columns a list row answers
    // Strings that open the pictures beside add and edit (the certificate's reviewers).
    std::vector<std::string> picturePerms;

    // Called with the name that was looked up before the write, so a title does not depend on
    // whether the write succeeded.
    Title createTitle, updateTitle;
    Title createFailTitle;  // when a failed create logs another title
    std::string deleteTitle;  // "%s" takes the labels
    bool logFailedDelete = false;
    bool strictListBody = false;  // an unreadable list body answers its decoding error
    // Left unset, labelOf falls back to the number and name, or to "" for a record type without a
    // bid.
    std::function<std::string(const Row&)> label;  // default "[bid_name]"
};

// Works on one record type R. It keeps a plain reference to the RsdaAPI, which must outlive it.
template <class R>
class RecordModule {
public:
    using Row = RecordRow<R>;

    // The service is built from this->kind because the parameter of the same name has been moved
    // from by then. This relies on the member kind being declared before service, as members are
    // initialised in declaration order.
    RecordModule(DB db, RsdaAPI& api, RecordKind<R> kind)
        : kind(std::move(kind)), service(db, *this->kind.store), api(api) {}

    // The one place where permission strings are composed: segment "leave" and action "edit" give
    // "files:leave:edit".
    std::string perm(const std::string& action) const { return "files:" + kind.segment + ":" + action; }

    // The record's fields plus the chosen person columns. A person column with the same key as a
    // record field replaces it.
    Json rowJson(const Row& row) const {
        Json j = ToJson(row.rec);
        Json person = ToJson(row.person);
        for (const auto& key : kind.personKeys) j[key] = person[key];
        return j;
    }

    Answer list(const std::string& body) {
        ListArgs args = ListArgs::Parse(body);
        // Decoding errors are looked at only for strict kinds, and before the query runs.
        if (kind.strictListBody) {
            args.checkKeys(kind.store->list);
            if (!args.decodeError().ok()) return errorMsg(args.decodeError().message());
        }
        auto page = service.List(args, true);
        // A failed read answers as an empty page with total 0, not as an error.
        if (!page) return successPage(Json::array(), 0);
        Json rows = Json::array();
        for (const auto& r : page->rows) rows.push_back(rowJson(r));
        return successPage(rows, page->total);
    }

    // Only text that is no number is refused here. GetById returns a row rather than a status, so
    // nothing in this method tells an id without a record.
    Answer detail(const std::string& segment) {
        auto id = parseInteger(segment);
        if (!id) return errorMsg("");
        return successData(rowJson(service.GetById(*id)));
    }

    Answer create(const std::string& body) {
        R rec{};
        RecordWriteExtras extras;
        if (Status st = decodeWrite(body, rec, extras); !st) return errorMsg(st.message());
        const std::string name = personName(rec);
        // Two kinds of failure come back. A refusal is answered at once and leaves no log entry,
        // while a failed status is logged and then answered.
        WriteOutcome out = service.Create(rec, extras);
        if (!out.refusal.empty()) return errorMsg(out.refusal);
        const auto& failTitle = kind.createFailTitle ? kind.createFailTitle : kind.createTitle;
        log(out.status ? kind.createTitle(rec, name) : failTitle(rec, name), kBusinessInsert, out.status.ok());
        return out.status ? success() : errorMsg(out.status.message());
    }

    Answer update(const std::string& body) {
        R rec{};
        RecordWriteExtras extras;
        if (Status st = decodeWrite(body, rec, extras); !st) return errorMsg(st.message());
        const std::string name = personName(rec);
        WriteOutcome out = service.Update(rec, extras);
        if (!out.refusal.empty()) return errorMsg(out.refusal);
        log(kind.updateTitle(rec, name), kBusinessUpdate, out.status.ok());
        return out.status ? success() : errorMsg(out.status.message());
    }

    Answer remove(const std::string& segment) {
        std::vector<int64_t> ids = parseIntList(segment);
        if (ids.empty()) return errorMsg("ID");
        // The title must be built before the delete, because labels reads the very records that
        // are about to go.
        const std::string title = formatted(kind.deleteTitle, labels(ids));
        Status st = service.Delete(ids);
        if (st || kind.logFailedDelete) log(title, kBusinessDelete, st.ok());
        return st ? success() : errorMsg(st.message());
    }

    // The labels of the records among ids that exist, joined by ", ".
    std::string labels(const std::vector<int64_t>& ids) {
        std::string out;
        for (int64_t id : ids) {
            Row row = service.GetById(id);
            // GetById shows a missing record by an Id that is not positive. Such ids are left out,
            // so the text may name fewer records than were asked for, or be empty.
            if (row.rec.Id <= 0) continue;
            out += (out.empty() ? "" : ", ") + labelOf(row);
        }
        return out;
    }

    Answer pictures(const std::string& segment) {
        // An unreadable id is looked up as 0, as in deletePicture.
        auto rows = service.Pictures(parseInteger(segment).value_or(0));
        if (!rows) return errorMsg(rows.message());
        return successData(*rows);
    }

    Answer deletePicture(const std::string& segment) {
        Status st = service.DeletePicture(parseInteger(segment).value_or(0));
        return st ? success() : errorMsg(st.message());
    }

    std::string personName(const R& rec) {
        // The branch is taken at compile time, so a type without a Bid member still compiles and
        // gets an empty name.
        if constexpr (hasBid<R>) return api.baseinfo->GetBaseInfoByBid(rec.Bid).Name;
        else return "";
    }

    void log(const std::string& title, int64_t type, bool ok) { api.operlog->Log(title, type, ok); }

    static std::string formatted(const std::string& pattern, const std::string& value) {
        std::string out = pattern;
        // Only the first "%s" is replaced, and the inserted value is not scanned again, so a name
        // that contains "%s" stays as it is. A pattern without it comes back unchanged.
        if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
        return out;
    }

    // The handlers are read at call time; one that was not set answers an empty error message.
    Answer exportRecords(const std::string& body) { return exportHandler ? exportHandler(body) : errorMsg(""); }
    Answer importRecords(const std::string& body) { return importHandler ? importHandler(body) : errorMsg(""); }

    // The kind's own routes, matched after the named ones of the table.
    std::vector<Route> ownRoutes;
    // The kind's workbook exchange.
    std::function<Answer(const std::string& body)> exportHandler, importHandler;

    // Keep this order: service is constructed from the store inside kind.
    RecordKind<R> kind;
    RecordService<R> service;
    RsdaAPI& api;

private:
    // The kind's own label comes first, then the person form for types with a Bid.
    std::string labelOf(const Row& row) const {
        if (kind.label) return kind.label(row);
        if constexpr (hasBid<R>) return "[" + row.rec.Bid + "_" + row.person.Name + "]";
        else return "";
    }

    // The same body is decoded twice, once for the record's fields and once for the extras. The
    // reviews' texts are checked before the record's own, so their message is the one answered
    // when both are bad. Nothing is written until all of it has passed.
    Status decodeWrite(const std::string& body, R& rec, RecordWriteExtras& extras) {
        if (Status st = DecodeBody(body, rec); !st) return st;
        if (Status st = DecodeBody(body, extras); !st) return st;
        for (const auto& review : extras.CertificateReviews)
            if (Status st = api.fieldShow->CheckTexts(kind.segment, CertificateReview::Def(), &review); !st) return st;
        return api.fieldShow->CheckTexts(kind.segment, R::Def(), &rec);
    }
};

// Stores an uploaded picture below the kind's folder: {200, "操作成功", url}.
Answer uploadPicture(const PictureTable& pictures, const std::string& body);

// The workbook exchange of each kind (rsda_records_excel.cpp).
void setInjuryExcel(RecordModule<OccupationInjury>& m);
void setLeaveExcel(RecordModule<Leave>& m);
void setCertificateExcel(RecordModule<Certificate>& m);
void setPartyFeeExcel(RecordModule<PartyFee>& m);
void setTrainingExcel(RecordModule<Training>& m);
void setPositionDetailsExcel(RecordModule<PositionDetails>& m);

// The routers of the /rsda switch.
EntityRouter OccupationInjuryRouter(RsdaAPI& api);
EntityRouter LeaveRouter(RsdaAPI& api);
EntityRouter CertificateRouter(RsdaAPI& api);
EntityRouter CertificateReviewRouter(RsdaAPI& api);
EntityRouter PartyFeeRouter(RsdaAPI& api);
EntityRouter TrainingRouter(RsdaAPI& api);
EntityRouter PositionDetailsRouter(RsdaAPI& api);

}  // namespace corvex
