// Transfers and resignations: their writes on the person, their undo, and
// the two history lists joined with the person's name and date of joining.
#include "app/model/rsda/info_resign.h"
#include "app/model/rsda/info_transfer.h"
#include "app/service/rsda/baseinfo_query.h"
#include "app/service/rsda/baseinfo_service.h"

namespace corvex {

namespace {

// A history row needs a person in service to move or to resign: a number that
// none bears would leave a row for nobody, or resign someone twice.
Result<std::string> refuseWithoutServingPerson(Database& tx, const std::string& bid) {
    // A failed count comes back as an error, not as a refusal, so writeEach can report the two
    // apart.
    auto serving = servingPersonBears(tx, bid);
    if (!serving) return serving.error();
    return *serving ? "" : "编号" + bid + "没有在职人员";
}

// The entries in order in one transaction; the first refusal or failure undoes them all.
template <typename Request, typename Write>
BaseInfoWriteOutcome writeEach(Database& db, const std::vector<Request>& entries, Write write) {
    // refuseIf sets out.refused through the reference, so the caller can tell a refusal, whose
    // text is meant for the user, from a database failure. An empty list writes nothing.
    BaseInfoWriteOutcome out;
    out.status = db.Transaction([&](Database& tx) -> Status {
        for (const auto& r : entries) {
            // The check runs again for each entry and sees the writes of the entries before it. A
            // resignation list that names one number twice is therefore refused at the second
            // entry, because the first has already left nobody of that number in service.
            if (Status st = refuseIf(refuseWithoutServingPerson(tx, r.Bid), out.refused); !st) return st;
            if (Status st = write(tx, r); !st) return st;
        }
        return {};
    });
    return out;
}

// Records the move and then gives the person the new values. Both writes rely on the transaction
// that writeEach opens; run outside one, a failing UPDATE would leave a history row for a move
// that never happened.
Status transferOne(Database& tx, const TransferRequest& r, const std::string& operatorName) {
    InfoTransfer row = r;
    // The id and creator that came with the request are overwritten, so neither can be chosen by
    // the sender.
    row.Id = 0;
    row.CreateBy = operatorName;
    if (Status st = tx.Insert(row); !st) return st;
    // kOnePersonOfBid binds the number once, so r.Bid is the last of the six values. Since
    // writeEach has found someone in service, the row changed is the serving one, and earlier
    // resigned rows of the same number keep their values.
    return tx
        .Exec(std::string("UPDATE baseinfo SET department = ?, professional = ?, position = ?, jobtitle = ?, "
                          "trade = ? WHERE ") +
                  kOnePersonOfBid,
              {r.NewDepartment, r.NewProfessional, r.NewPosition, r.NewJobtitle, r.NewTrade, r.Bid})
        .status();
}

// The person gets the row's "before" values back; then the row goes.
Status undoTransfer(Database& tx, const InfoTransfer& row) {
    // The columns stand in another order here than in transferOne, and the bound values follow
    // this order. Change the two lists together, or a value lands in the wrong column without any
    // SQL error.
    auto reverted = tx.Exec(std::string("UPDATE baseinfo SET department = ?, trade = ?, jobtitle = ?, "
                                        "professional = ?, position = ? WHERE ") +
                                kOnePersonOfBid,
                            {row.OldDepartment, row.OldTrade, row.OldJobtitle, row.OldProfessional,
                             row.OldPosition, row.Bid});
    if (!reverted) return reverted.error();
    // The history row goes last and in the same transaction: if the person's values cannot be
    // written back, the row stays and the undo can be tried again.
    return tx.Delete<InfoTransfer>("id = ?", {row.Id}).status();
}

// Records the resignation and then flags the person, inside the transaction of writeEach.
Status resignOne(Database& tx, const ResignRequest& r, const std::string& operatorName) {
    InfoResign row = r;
    row.Id = 0;
    row.CreateBy = operatorName;
    if (Status st = tx.Insert(row); !st) return st;
    // Unlike a transfer, this touches each row of the number, so nobody bearing it is left in
    // service afterwards. undoResign reverses it for one row only, the newest.
    return tx.Exec("UPDATE baseinfo SET sflz = 1 WHERE bid = ?", {r.Bid}).status();
}

// Deleting a resignation row brings the newest resigned person of its number
// back, unless that would put a second person of the number in service.
Status undoResign(Database& tx, const InfoResign& row) {
    // Two counts decide among three cases. With both above zero the undo is refused; with only
    // resigned rows the newest is brought back; with no resigned row there is nobody to bring back
    // and just the history row is deleted.
    auto serving = tx.Count<BaseInfo>("bid = ? AND sflz = ?", {row.Bid, false});
    if (!serving) return serving.error();
    auto resigned = tx.Count<BaseInfo>("bid = ? AND sflz = ?", {row.Bid, true});
    if (!resigned) return resigned.error();
    if (*serving > 0 && *resigned > 0) return Error("恢复在职失败！该编号：" + row.Bid + "已有在职人员！");
    if (*serving == 0 && *resigned > 0) {
        // The inner SELECT picks a single id because a number can have several resigned rows. With
        // rows 3 and 9 both resigned, only 9 returns to service and 3 stays resigned.
        auto back = tx.Exec(
            "UPDATE baseinfo SET sflz = 0 WHERE id = (SELECT id FROM baseinfo WHERE bid = ? AND sflz = 1 "
            "ORDER BY id DESC LIMIT 1)",
            {row.Bid});
        if (!back) return back.error();
    }
    return tx.Delete<InfoResign>("id = ?", {row.Id}).status();
}

// Reads the history row and undoes it in one transaction, so the values written back are those of
// the very row that is deleted. Undo is undoTransfer or undoResign.
template <typename Row, typename Undo>
Status undoOne(Database& db, int64_t id, Undo undo) {
    return db.Transaction([&](Database& tx) -> Status {
        auto row = tx.FindByKey<Row>(id);
        if (!row) return row.error();
        return undo(tx, *row);
    });
}

// Newest first, so a person with several deleted rows ends with the values of the earliest.
template <typename Row, typename Undo>
Status undoMany(Database& db, const std::vector<int64_t>& ids, Undo undo) {
    return db.Transaction([&](Database& tx) -> Status {
        // The order matters for transfers of one person. If row 5 moved them from A to B and row 6
        // from B to C, undoing 6 gives B and then 5 gives A; the other way round they would end in
        // B. Ids without a row are passed over.
        auto rows = tx.Find<Row>(Query("id IN ?", {ids}).Order("id DESC"));
        if (!rows) return rows.error();
        // The first undo that fails ends the loop, and the transaction takes back those already
        // done.
        for (const auto& row : *rows)
            if (Status st = undo(tx, row); !st) return st;
        return {};
    });
}

// The employee numbers of history rows, in id order and with repeats when a person has several
// rows. It reads the table as it stands, so call it before the rows are deleted. A failed read
// gives an empty list, not an error.
template <typename Row>
std::vector<std::string> bidsOfRows(Database& db, const std::vector<int64_t>& ids) {
    std::vector<std::string> bids;
    for (const auto& r : db.Find<Row>(Query("id IN ?", {ids}).Order("id ASC")).value_or({})) bids.push_back(r.Bid);
    return bids;
}

// One history list: the table with its joined person "bi", the selected
// columns and the row key that orders it newest first.
struct HistoryTable {
    // Kept in pieces, not as one text, so that listHistory can leave the person's join out of its
    // count.
    PersonJoinedFrom from;
    const char* columns;
    const char* key;
};
// The alias "bi" must agree in three places: the join, the selected columns and the conditions of
// buildTransferQuery. PersonJoinedFrom looks for "bi." in the conditions to decide whether a count
// needs the join.
const HistoryTable kTransferTable = {
    JoinedToPerson("info_transfer AS it", "it.bid", "bi"),
    "it.id, it.bid, bi.name, bi.employ_date, it.transfer_date, it.old_department, it.new_department, "
    "it.old_professional, it.new_professional, it.old_position, it.new_position, it.old_jobtitle, "
    "it.new_jobtitle, it.old_trade, it.new_trade, it.remark, it.create_by",
    "it.id",
};
const HistoryTable kResignTable = {
    JoinedToPerson("info_resign AS ir", "ir.bid", "bi"),
    "ir.id, ir.bid, bi.name, bi.employ_date, ir.resign_date, ir.before_department, ir.before_professional, "
    "ir.before_position, ir.before_jobtitle, ir.before_trade, ir.remark, ir.create_by",
    "ir.id",
};

// Counts and reads one list with the same conditions and the same bound values. Failures are not
// reported: a failed count shows as 0 and a failed read as no rows.
template <typename Row>
HistoryPage<Row> listHistory(Database& db, const HistoryTable& t, const SqlConditions& c, const PageRequest& page,
                             bool paged) {
    const std::string where = c.parts.empty() ? "" : " WHERE " + c.where();
    HistoryPage<Row> out;
    // The join is dropped from the count unless a condition names the person. A filter on it.bid
    // alone counts info_transfer by itself, while one on bi.name brings the join in, since the
    // column would otherwise be unknown.
    out.total = db.QueryInt("SELECT count(*) FROM " + t.from.counted(where) + where, c.args).value_or(0);
    std::string sql = std::string("SELECT ") + t.columns + " FROM " + t.from.rows() + where + " ORDER BY " + t.key + " DESC";
    if (paged) {
        Query q;
        // The Query serves only to turn page number and size into a limit and an offset; its
        // conditions stay unused.
        q.Page(page.PageNum, page.PageSize);
        sql += " LIMIT " + std::to_string(q.limit) + " OFFSET " + std::to_string(q.offset);
    }
    out.rows = db.Select<Row>(sql, c.args).value_or({});
    return out;
}

// Reads chosen rows whatever the list's filters. Unlike listHistory it passes a failed read on to
// the caller.
template <typename Row>
Result<std::vector<Row>> historyByIds(Database& db, const HistoryTable& t, const std::vector<int64_t>& ids) {
    // No ids means no rows, answered without a query.
    if (ids.empty()) return std::vector<Row>{};
    return db.Select<Row>(std::string("SELECT ") + t.columns + " FROM " + t.from.rows() + " WHERE " + t.key +
                              " IN ? ORDER BY " + t.key + " DESC",
                          {ids});
}

// Points at a string of the request and does not copy it, so the request must outlive the filter.
// Here the filters live only for the call that builds the conditions.
struct HistoryFilter {
    const char* column;
    const std::string* value;
};

// Turns a request's filters into conditions joined by AND. Column names go into the SQL text and
// must be fixed ones from this code; the values are always bound.
SqlConditions historyConditions(const std::string& searchMode, std::initializer_list<HistoryFilter> texts,
                                std::initializer_list<HistoryFilter> lowerBounds,
                                std::initializer_list<HistoryFilter> upperBounds) {
    SqlConditions c;
    // Any mode but "2", an empty one included, searches by substring.
    const bool substring = searchMode != "2";
    for (const auto& f : texts) c.addStringCondition(f.column, *f.value, substring);
    // Date bounds compare as texts in both modes.
    for (const auto& f : lowerBounds)
        if (!f.value->empty()) c.add(std::string(f.column) + " >= ?", {*f.value});
    // Each bound works alone and includes its own day's text. A start without an end adds just the
    // ">=" condition, and an empty bound adds nothing.
    for (const auto& f : upperBounds)
        if (!f.value->empty()) c.add(std::string(f.column) + " <= ?", {*f.value});
    return c;
}

// Filters on bi.name or bi.employ_date also drop the transfers whose number has no personnel row,
// because the left join gives those a NULL, which meets no comparison.
SqlConditions buildTransferQuery(const TransferInfoListRequest& r) {
    return historyConditions(r.SearchMode,
                             {{"it.bid", &r.Bid},
                              {"bi.name", &r.Name},
                              {"it.old_department", &r.OldDepartment},
                              {"it.new_department", &r.NewDepartment},
                              {"it.old_professional", &r.OldProfessional},
                              {"it.new_professional", &r.NewProfessional},
                              {"it.old_position", &r.OldPosition},
                              {"it.new_position", &r.NewPosition},
                              {"it.old_jobtitle", &r.OldJobtitle},
                              {"it.new_jobtitle", &r.NewJobtitle},
                              {"it.old_trade", &r.OldTrade},
                              {"it.new_trade", &r.NewTrade},
                              {"it.remark", &r.Remark},
                              {"it.create_by", &r.CreateBy}},
                             {{"bi.employ_date", &r.EmployDateStart}, {"it.transfer_date", &r.TransferDateStart}},
                             {{"bi.employ_date", &r.EmployDateEnd}, {"it.transfer_date", &r.TransferDateEnd}});
}

SqlConditions buildResignQuery(const ResignInfoListRequest& r) {
    return historyConditions(r.SearchMode,
                             {{"ir.bid", &r.Bid},
                              {"bi.name", &r.Name},
                              {"ir.before_department", &r.BeforeDepartment},
                              {"ir.before_professional", &r.BeforeProfessional},
                              {"ir.before_position", &r.BeforePosition},
                              {"ir.before_jobtitle", &r.BeforeJobtitle},
                              {"ir.before_trade", &r.BeforeTrade},
                              {"ir.remark", &r.Remark},
                              {"ir.create_by", &r.CreateBy}},
                             {{"bi.employ_date", &r.EmployDateStart}, {"ir.resign_date", &r.ResignDateStart}},
                             {{"bi.employ_date", &r.EmployDateEnd}, {"ir.resign_date", &r.ResignDateEnd}});
}

}  // namespace

// ---- transfers ------------------------------------------------------------------------

BaseInfoWriteOutcome BaseInfoService::TransferInfo(const TransferRequest& req, const std::string& operatorName) {
    // A single transfer is a batch of one, so it meets the same check, transaction and refusal
    // flag.
    return BatchTransferInfo({{req}}, operatorName);
}

BaseInfoWriteOutcome BaseInfoService::BatchTransferInfo(const BatchTransferRequest& req,
                                                        const std::string& operatorName) {
    return writeEach(*DB_, req.TransferList,
                     [&](Database& tx, const TransferRequest& r) { return transferOne(tx, r, operatorName); });
}

Status BaseInfoService::DeleteTransferInfo(int64_t id) { return undoOne<InfoTransfer>(*DB_, id, undoTransfer); }

// All or nothing: one undo that fails keeps all the listed transfers in place.
Status BaseInfoService::BatchDeleteTransferInfo(const std::vector<int64_t>& ids) {
    return undoMany<InfoTransfer>(*DB_, ids, undoTransfer);
}

std::vector<std::string> BaseInfoService::transferBids(const std::vector<int64_t>& ids) {
    return bidsOfRows<InfoTransfer>(*DB_, ids);
}

// ---- resignations ---------------------------------------------------------------------

BaseInfoWriteOutcome BaseInfoService::ResignInfo(const ResignRequest& req, const std::string& operatorName) {
    return BatchResignInfo({{req}}, operatorName);
}

BaseInfoWriteOutcome BaseInfoService::BatchResignInfo(const BatchResignRequest& req, const std::string& operatorName) {
    return writeEach(*DB_, req.ResignList,
                     [&](Database& tx, const ResignRequest& r) { return resignOne(tx, r, operatorName); });
}

Status BaseInfoService::DeleteResignInfo(int64_t id) { return undoOne<InfoResign>(*DB_, id, undoResign); }

// When one row is refused because its number is in service again, none of the listed resignations
// is undone.
Status BaseInfoService::BatchDeleteResignInfo(const std::vector<int64_t>& ids) {
    return undoMany<InfoResign>(*DB_, ids, undoResign);
}

std::vector<std::string> BaseInfoService::resignBids(const std::vector<int64_t>& ids) {
    return bidsOfRows<InfoResign>(*DB_, ids);
}

// ---- history lists -----------------------------------------------------------------------

HistoryPage<TransferInfoListResponse> BaseInfoService::GetTransferInfoList(const TransferInfoListRequest& req,
                                                                           bool paged) {
    return listHistory<TransferInfoListResponse>(*DB_, kTransferTable, buildTransferQuery(req), req.Page, paged);
}

HistoryPage<ResignInfoListResponse> BaseInfoService::GetResignInfoList(const ResignInfoListRequest& req, bool paged) {
    return listHistory<ResignInfoListResponse>(*DB_, kResignTable, buildResignQuery(req), req.Page, paged);
}

Result<std::vector<TransferInfoListResponse>> BaseInfoService::GetTransferInfoListByIds(
    const std::vector<int64_t>& ids) {
    return historyByIds<TransferInfoListResponse>(*DB_, kTransferTable, ids);
}

Result<std::vector<ResignInfoListResponse>> BaseInfoService::GetresignInfoListByIds(const std::vector<int64_t>& ids) {
    return historyByIds<ResignInfoListResponse>(*DB_, kResignTable, ids);
}

}  // namespace corvex
