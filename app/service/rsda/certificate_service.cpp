// Certificates: their store, the review rows saved with them or on their own,
// and the status refresh.
#include <optional>

#include "app/service/rsda/baseinfo_query.h"
#include "app/service/rsda/record_kinds.h"

namespace corvex {

namespace {

// An empty date has to reach the table as NULL: the status refresh finds a pending review by
// review_date IS NULL, and an empty text would count as a review done.
SqlArg textOrNull(const std::string& v) { return v.empty() ? SqlArg(nullptr) : SqlArg(v); }

// Both dates are needed: a new end date without a review date is stored with the row but leaves
// the certificate as it is.
bool movesEndDate(const CertificateReview& row) { return !row.ReviewDate.empty() && !row.NewEndDate.empty(); }

// A new end date is written into the certificate, whose dates must stay readable.
bool isPlainDate(const std::string& text) {
    // The length is tested besides the parse so that a short form such as 2024-1-5, eight
    // characters, is refused whatever the parser accepts.
    return text.size() == 10 && parseTimeLayout(text, "YYYY-MM-DD").has_value();
}

Status moveEndDate(Database& tx, int64_t certificateId, const std::string& newEndDate) {
    return tx.Exec("UPDATE certificate SET end_date = ? WHERE id = ?", {newEndDate, certificateId}).status();
}

// Keeps a failed read apart from a missing row: the first comes back as an error, the second as an
// empty optional, and the callers treat them differently.
Result<std::optional<CertificateReview>> storedReview(Database& tx, int64_t id) {
    auto rows = tx.Find<CertificateReview>(Query("id = ?", {id}));
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<CertificateReview>();
    return std::optional<CertificateReview>(rows->front());
}

// A planned date, a result or a remark can be changed but not cleared; the
// review date and the new end date are cleared by sending them empty.
Status writeStoredReview(Database& tx, const CertificateReview& row) {
    ColumnMap cols;
    if (!row.PlannedReviewDate.empty()) cols.emplace_back("planned_review_date", row.PlannedReviewDate);
    cols.emplace_back("review_date", textOrNull(row.ReviewDate));
    cols.emplace_back("new_end_date", textOrNull(row.NewEndDate));
    if (!row.Result.empty()) cols.emplace_back("result", row.Result);
    if (!row.Remarks.empty()) cols.emplace_back("remarks", row.Remarks);
    return tx.Update<CertificateReview>(cols, "id = ?", {row.Id}).status();
}

Status insertReview(Database& tx, int64_t certificateId, const CertificateReview& row) {
    // The bad date is refused and the certificate moved before the insert, so the caller must run
    // this in a transaction: if the insert fails, the moved end date has to go back too.
    if (movesEndDate(row)) {
        if (!isPlainDate(row.NewEndDate)) return Status(kBadNewEndDate);
        if (Status st = moveEndDate(tx, certificateId, row.NewEndDate); !st) return st;
    }
    return tx
        .Exec("INSERT INTO certificate_review (c_id, planned_review_date, review_date, new_end_date, result, remarks) "
              "VALUES (?, ?, ?, ?, ?, ?)",
              {certificateId, textOrNull(row.PlannedReviewDate), textOrNull(row.ReviewDate),
               textOrNull(row.NewEndDate), row.Result, row.Remarks})
        .status();
}

// A stored row sent with its certificate. A bad new end date refuses the save
// only when the row changed it; an unchanged bad text moves nothing.
Status updateReviewWithCertificate(Database& tx, int64_t certificateId, const CertificateReview& row) {
    if (movesEndDate(row)) {
        bool valid = isPlainDate(row.NewEndDate);
        if (!valid) {
            auto stored = storedReview(tx, row.Id);
            if (!stored) return stored.status();
            // The review date is compared as well, because filling it in makes an old text count
            // for the first time: with 2025/1/1 stored and no review date, sending a review date
            // is a change and is refused.
            bool unchanged = *stored && (*stored)->ReviewDate == row.ReviewDate && (*stored)->NewEndDate == row.NewEndDate;
            if (!unchanged) return Status(kBadNewEndDate);
        } else if (Status st = moveEndDate(tx, certificateId, row.NewEndDate); !st) {
            return st;
        }
    }
    return writeStoredReview(tx, row);
}

}  // namespace

// Built once, on the first call, and shared by reference afterwards; the hooks capture nothing and
// get the transaction they must write through as an argument.
const RecordStore<Certificate>& CertificateStore() {
    static const RecordStore<Certificate> store = [] {
        RecordStore<Certificate> s;
        const std::string t = "certificate.";
        s.list.from = JoinedToPerson("certificate", "certificate.bid");
        s.list.select = "certificate.*, baseinfo.name";
        s.list.order = "certificate.id";
        s.list.idColumn = "certificate.id";
        s.list.filters = {
            textFilter("bid", t + "bid"),
            textFilter("name", "baseinfo.name"),
            textFilter("cName", t + "c_name"),
            textFilter("cNumber", t + "c_number"),
            textFilter("cType", t + "c_type"),
            textFilter("cLssuingDepart", t + "c_lssuing_depart"),
            textFilter("currentStatus", t + "current_status"),
            textFilter("remarks", t + "remarks"),
            dateRange("startDate", t + "start_date"),
            dateRange("endDate", t + "end_date"),
            rangeCondition("plannedDateBegin", "plannedDateEnd",
                           "EXISTS (SELECT 1 FROM certificate_review WHERE certificate_review.c_id = certificate.id "
                           "AND certificate_review.planned_review_date BETWEEN ? AND ?)"),
            rangeCondition("reviewDateBegin", "reviewDateEnd",
                           "EXISTS (SELECT 1 FROM certificate_review WHERE certificate_review.c_id = certificate.id "
                           "AND certificate_review.review_date BETWEEN ? AND ?)"),
        };
        s.updateColumns = {"c_name",     "c_number", "c_type",         "c_lssuing_depart",
                           "start_date", "end_date", "current_status", "remarks"};
        s.pictures = PictureTable{"certificate_picture", "certificate_id", "certificate", &CertificatePicture::Def()};
        s.hooks.afterCreate = [](Database& tx, const Certificate& rec, const RecordWriteExtras& extras) -> Status {
            // Only rows with a negative id, the mark of a new row, are taken: a certificate just
            // created has no stored reviews to update.
            for (const auto& row : extras.CertificateReviews)
                if (row.Id < 0)
                    if (Status st = insertReview(tx, rec.Id, row); !st) return st;
            return {};
        };
        // In list order, so the last row that moves the end date wins over the form's.
        s.hooks.afterUpdate = [](Database& tx, const Certificate& rec, const RecordWriteExtras& extras) -> Status {
            for (const auto& row : extras.CertificateReviews) {
                // The sign of the id picks the action: -1 is inserted, 7 updates stored row 7, and
                // 0 is passed over without an error.
                Status st = row.Id < 0   ? insertReview(tx, rec.Id, row)
                            : row.Id > 0 ? updateReviewWithCertificate(tx, rec.Id, row)
                                         : Status();
                if (!st) return st;
            }
            return {};
        };
        s.hooks.afterDelete = [](Database& tx, const std::vector<int64_t>& ids) -> Status {
            return tx.Delete<CertificateReview>("c_id IN ?", {ids}).status();
        };
        return s;
    }();
    return store;
}

Result<std::vector<CertificateReview>> ListCertificateReview(Database& db, int64_t certificateId) {
    return db.Find<CertificateReview>(Query("c_id = ?", {certificateId}).Order("id"));
}

Status UpdateCertificateReview(Database& db, const CertificateReview& row) {
    return db.Transaction([&](Database& tx) -> Status {
        if (movesEndDate(row)) {
            // The certificate is taken from the stored row, not from the c_id sent, so a wrong one
            // cannot move the end date of another certificate.
            auto stored = storedReview(tx, row.Id);
            if (!stored) return stored.status();
            if (!*stored) return NotFoundError();
            // Unlike the save together with the certificate, a bad date is refused here even when
            // it was stored already.
            if (!isPlainDate(row.NewEndDate)) return Status(kBadNewEndDate);
            if (Status st = moveEndDate(tx, (*stored)->CId, row.NewEndDate); !st) return st;
        }
        return writeStoredReview(tx, row);
    });
}

Status DelCertificateReview(Database& db, int64_t id) {
    // An end date that the row moved into the certificate earlier stays there.
    return db.Delete<CertificateReview>("id = ?", {id}).status();
}

Json reviewRowsJson(const std::vector<CertificateReview>& rows) {
    Json out = Json::array();
    for (const auto& r : rows) {
        Json j = ToJson(r);
        for (const char* key : {"plannedReviewDate", "reviewDate", "newEndDate"})
            if (j[key] == "") j[key] = nullptr;
        out.push_back(std::move(j));
    }
    return out;
}

Status RefreshCertificateStatus(Database& db) {
    // The latest review row (highest id) decides whether a certificate is pending.
    auto rows = db.QueryRows(
        "SELECT c.id, c.end_date, c.current_status, "
        "(SELECT r.review_date IS NULL FROM certificate_review r WHERE r.c_id = c.id ORDER BY r.id DESC LIMIT 1) "
        "FROM certificate c ORDER BY c.id");
    if (!rows) return rows.status();
    const int64_t now = TimeValue::Now().Unix();
    const int64_t soon = now + 15 * 24 * 3600;
    return db.Transaction([&](Database& tx) -> Status {
        for (const auto& v : rows->values) {
            const int64_t id = std::get<int64_t>(v[0]);
            // Without a review the subquery yields NULL, the pointer is null and the end date
            // decides.
            const auto* pending = std::get_if<int64_t>(&v[3]);
            // Stays empty when no review is pending and the end date is missing or unreadable,
            // which clears a stored status.
            std::string status;
            Date end;
            // A pending review goes before the dates, so even a certificate past its end is shown
            // as waiting.
            if (pending && *pending == 1) {
                status = "待复审";
            } else if (end.FromDb(detail::timeInput(v[1])).ok() && !end.IsZero()) {
                // The end date counts from its first second. At 09:00 on 10 June, an end on 10
                // June is expired, 25 June falls before the limit of 25 June 09:00 and is about to
                // expire, and 26 June is valid.
                const int64_t midnight = end.StartOfDay().Unix();
                status = midnight < now ? "已过期" : midnight < soon ? "即将到期" : "有效";
            }
            const auto* stored = std::get_if<std::string>(&v[2]);
            // A NULL status equals the empty one, and rows whose status is already right are
            // skipped.
            if ((stored ? *stored : std::string()) == status) continue;
            if (auto r = tx.Exec("UPDATE certificate SET current_status = ? WHERE id = ?", {status, id}); !r)
                return r.status();
        }
        return {};
    });
}

}  // namespace corvex
