/*
 * Keeps labour contracts with their attachments, renewal requests and termination requests, from
 * entry to the approval that closes them. The lists collect conditions in a Filter whose text and
 * arguments grow together, and the same Filter serves both the count and the rows. Writes that
 * touch several tables run in one transaction with their checks inside it, so a refusal leaves
 * nothing half done. An approved renewal closes the old contract and inserts a successor that
 * takes its attachments; an approved termination only changes the contract's status. Either
 * request must be stored before it can be approved.
 */
#include "app/service/rsda/contracts_service.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/service/rsda/baseinfo_query.h"
#include "app/service/rsda/reminder_events.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "config/config.h"
#include "framework/datetime/clock.h"

namespace corvex {

namespace {

// The join has two forms: rows() for reading the list and counted(where) for its total, which is
// given the conditions of the same list.
const PersonJoinedFrom kContractFrom = JoinedToPerson("contracts", "contracts.bid");
// Built from kContractFrom during start-up. Objects in one file are initialised from top to
// bottom, so this must stay below it.
const std::string kContractSelect =
    "SELECT contracts.*, baseinfo.name, baseinfo.employ_date, baseinfo.department FROM " + kContractFrom.rows();
// Contracts in force come first; within both groups the earliest expiry leads.
const char* const kContractOrder =
    " ORDER BY CASE WHEN contracts.status = '履行中' THEN 0 ELSE 1 END, contracts.expiry_date ASC";

// The dates are formatted in SQL because the response holds them as text, and DaysLeftUntil later
// parses the expiry date in exactly this layout. The text ends before FROM, which the list adds.
const char* const kRenewalSelect =
    "SELECT contracts.id AS contract_id, contracts.bid, baseinfo.name, contracts.contract_number, "
    "strftime('%Y-%m-%d', contracts.sign_date) AS sign_date, "
    "strftime('%Y-%m-%d', contracts.expiry_date) AS expiry_date, "
    "CAST(contracts.salary AS REAL) AS salary, contracts.status, "
    "strftime('%Y-%m-%d', contract_renewals.start_date) AS start_date, "
    "strftime('%Y-%m-%d', contract_renewals.end_date) AS end_date, "
    "CAST(contract_renewals.new_salary AS REAL) AS new_salary, contract_renewals.comments, "
    "contract_renewals.result, strftime('%Y-%m-%d', contract_renewals.renewal_date) AS renewal_date, "
    "contract_renewals.approved_by, contract_renewals.approved_comments";
// The left join keeps contracts without a renewal request, with NULL in the request's columns; a
// contract with two requests gives two rows.
const PersonJoinedFrom kRenewalFrom =
    JoinedToPerson("contracts", "contracts.bid", "baseinfo",
                   " LEFT JOIN contract_renewals ON contracts.id = contract_renewals.contract_id");
// Work still to do comes first: no request or no result ranks 0, waiting ranks 1, approved ranks
// 3, and other results such as a rejection fall between them at 2.
const char* const kRenewalOrder =
    " ORDER BY CASE WHEN contract_renewals.result IS NULL OR contract_renewals.result = '' THEN 0 "
    "WHEN contract_renewals.result = '待审核' THEN 1 WHEN contract_renewals.result = '通过' THEN 3 ELSE 2 END, "
    "contracts.expiry_date ASC";

const char* const kTerminationSelect =
    "SELECT contracts.id AS contract_id, contracts.bid, baseinfo.name, contracts.contract_number, "
    "contract_terminations.termination_type, contract_terminations.reason, "
    "strftime('%Y-%m-%d', contract_terminations.application_date) AS application_date, "
    "strftime('%Y-%m-%d', contract_terminations.termination_date) AS termination_date, "
    "contract_terminations.status AS status, contract_terminations.approved_by, "
    "strftime('%Y-%m-%d', contract_terminations.approved_date) AS approved_date, contract_terminations.remarks";
// Starts from the requests, unlike the renewals, so a contract that nobody asked to terminate does
// not appear.
const PersonJoinedFrom kTerminationFrom = JoinedToPerson(
    "contract_terminations LEFT JOIN contracts ON contract_terminations.contract_id = contracts.id", "contracts.bid");

const char* const kNumberTaken = "合同编号已存在！";
const char* const kNumberTakenOnEdit = "合同编号已存在，请使用其它编号！";
const char* const kNothingToRefresh = "没有需要更新状态的合同记录";
const char* const kNoTerminationRequest = "该合同没有终止申请记录！";

// The conditions of a list, joined by AND, with their arguments in order.
struct Filter {
    // Empty without conditions and otherwise starting with " WHERE ", so it can be appended to a
    // statement as it stands.
    std::string where;
    SqlArgs args;

    // The condition must hold as many placeholders as there are values, since arguments are
    // matched by position. Adding "a = ?" and then "b IN ?" gives " WHERE a = ? AND b IN ?" with
    // two arguments, the list counting as one.
    void add(const std::string& condition, SqlArgs values = {}) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
        for (auto& v : values) args.push_back(std::move(v));
    }
};

// An empty value means that the field was not filled in, so it narrows nothing. The column is
// joined into the text and must come from code; the value is bound. With like, "12" also finds
// "A123".
void addStringCondition(Filter& f, const std::string& column, const std::string& value, bool like) {
    if (value.empty()) return;
    if (like) f.add(column + " LIKE ?", {"%" + value + "%"});
    else f.add(column + " = ?", {value});
}

// Both ends inclusive, only when both are given.
void addRange(Filter& f, const std::string& column, const std::string& begin, const std::string& end) {
    if (!begin.empty() && !end.empty()) f.add(column + " BETWEEN ? AND ?", {begin, end});
}

// Each end on its own.
void addBounds(Filter& f, const std::string& column, const std::string& begin, const std::string& end) {
    if (!begin.empty()) f.add(column + " >= ?", {begin});
    if (!end.empty()) f.add(column + " <= ?", {end});
}

// Takes the limit and offset from Query so that this hand-written SQL pages as the query builder
// does. Both are numbers, so they can stand in the text without placeholders.
std::string pageClause(const PageRequest& page) {
    Query q;
    q.Page(page.PageNum, page.PageSize);
    return " LIMIT " + std::to_string(q.limit) + " OFFSET " + std::to_string(q.offset);
}

// The same two statuses are spelled out in the SQL of the add, the status refresh and the import
// look-ups; a change to what counts as open has to reach them too.
bool isOpenStatus(const std::string& status) { return status == kContractInForce || status == kContractExpired; }

Filter buildQuery(const ContractsListRequest& req) {
    Filter f;
    // Only mode 1 searches by part of the text here, while the renewal and termination lists do so
    // in every mode but 2. A mode of 0 therefore means an exact match in this list and a partial
    // one there.
    const bool like = req.SeachModle == 1;
    addStringCondition(f, "contracts.bid", req.Bid, like);
    addStringCondition(f, "baseinfo.name", req.Name, like);
    addStringCondition(f, "baseinfo.department", req.Department, like);
    addStringCondition(f, "contracts.contract_number", req.ContractNumber, like);
    addStringCondition(f, "contracts.contract_type", req.ContractType, like);
    addStringCondition(f, "contracts.special_terms", req.SpecialTerms, like);
    addStringCondition(f, "contracts.status", req.Status, like);
    if (!req.StatusNotIn.empty()) {
        std::vector<std::string> items;
        size_t start = 0;
        // Splits at commas and keeps empty pieces: "a,b" gives two items and "a," gives "a" and an
        // empty text. Searching bytes works for Chinese statuses because no byte of a multi-byte
        // UTF-8 character equals a comma.
        while (true) {
            size_t comma = req.StatusNotIn.find(',', start);
            items.push_back(req.StatusNotIn.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // In SQL a NULL status is neither in nor outside a list, so contracts without a status
        // drop out once this condition is set.
        f.add("contracts.status NOT IN ?", {std::move(items)});
    }
    addRange(f, "baseinfo.employ_date", req.EmployDateBegin, req.EmployDateEnd);
    addRange(f, "contracts.sign_date", req.SignDateBegin, req.SignDateEnd);
    addRange(f, "contracts.effective_date", req.EffectiveDateBegin, req.EffectiveDateEnd);
    addRange(f, "contracts.expiry_date", req.ExpiryDateBegin, req.ExpiryDateEnd);
    addRange(f, "contracts.probation_period_start", req.ProbationPeriodStartBegin, req.ProbationPeriodStartEnd);
    addRange(f, "contracts.probation_period_end", req.ProbationPeriodEndBegin, req.ProbationPeriodEndEnd);
    // The bounds are optional values, so a bound of 0 is a real limit and differs from one that
    // was not given.
    const auto& lo = req.SalaryBegin.Value;
    const auto& hi = req.SalaryEnd.Value;
    if (lo && hi) f.add("contracts.salary BETWEEN ? AND ?", {*lo, *hi});
    else if (lo) f.add("contracts.salary >= ?", {*lo});
    else if (hi) f.add("contracts.salary <= ?", {*hi});
    return f;
}

// Entries without a URL have nothing to refer to and are dropped, so no attachment row is written
// for them.
std::vector<std::string> attachmentRefs(const std::vector<FileListItem>& files) {
    std::vector<std::string> refs;
    for (const auto& f : files)
        if (!f.Url.empty()) refs.push_back(f.Url);
    return refs;
}

// Only adds rows: attachments the contract already has are neither compared nor removed. It stops
// at the first failure and leaves undoing the earlier inserts to the caller's transaction.
Status insertAttachments(Database& tx, int64_t contractId, const std::vector<FileListItem>& files) {
    for (const auto& ref : attachmentRefs(files)) {
        ContractAttachment a{0, contractId, ref};
        if (Status st = tx.Insert(a); !st.ok()) return st;
    }
    return {};
}

// The contract as the add stores it: the database's id, the status by the expiry date.
Contracts asNewContract(const SaveContracts& c) {
    Contracts row = c;
    row.Id = 0;
    row.Status = StatusFromExpiry(c.ExpiryDate);
    return row;
}

// A "YYYY-MM-DD" text as a date; anything else is no date.
Date dateOfText(const std::string& text) {
    // Callers get no error for a bad text, so an unreadable renewal date leaves the successor
    // without a sign date instead of stopping the approval.
    auto t = parseTimeLayout(text, "YYYY-MM-DD");
    return t ? Date(*t) : Date();
}

// A renewal may only close a contract that is still open.
Status refuseClosedContract(Database& tx, const std::vector<int64_t>& ids) {
    // Runs before the decision is written, so one closed contract refuses a whole batch by its
    // number and status. An id without a contract is passed over here; what happens to it is left
    // to the steps that follow.
    for (int64_t id : ids) {
        auto c = tx.FindByKey<Contracts>(id);
        if (!c) {
            if (c.IsNotFound()) continue;
            return c.status();
        }
        if (!isOpenStatus(c->Status))
            return Error("合同编号 " + c->ContractNumber + " 的状态为“" + c->Status + "”，不能审核续签！");
    }
    return {};
}

// Writes the decision on the rows that match, so a contract with several requests has them all
// decided alike, although only the first one opens a successor. The condition comes from the
// caller so that one contract and a batch share the statement.
Status reviewRenewalRows(Database& tx, const std::string& where, SqlArgs args, const std::string& renewalDate,
                         const std::string& approvedBy, const std::string& approvedComments,
                         const std::string& result) {
    auto r = tx.Update<ContractRenewal>({{"renewal_date", renewalDate},
                                         {"approved_by", approvedBy},
                                         {"approved_comments", approvedComments},
                                         {"result", result}},
                                        where, args);
    return r.status();
}

// Closes the renewal's contract as renewed and opens its successor, which
// takes over the attachments. Without a new number the successor takes the
// old number + "_New"; a number that a contract bears already is refused, as
// the add refuses it.
Status openSuccessor(Database& tx, const ContractRenewal& renewal, const std::optional<std::string>& newNumber,
                     const std::string& renewalDate) {
    // Must run inside the approval's transaction: closing the old contract, inserting the new one
    // and moving the attachments only make sense together.
    auto old = tx.FindByKey<Contracts>(renewal.ContractId);
    if (!old) return old.status();
    // Without a given number, "HT-001" is succeeded by "HT-001_New".
    const std::string number = newNumber ? *newNumber : old->ContractNumber + "_New";
    // The old contract is counted as well, so a new number equal to the old one is refused.
    auto taken = tx.Count<Contracts>("contract_number = ?", {number});
    if (!taken) return taken.status();
    if (*taken > 0) return Error(kNumberTaken);
    // The note is appended to the terms read above, because the update replaces the whole column.
    // It names the successor, whose own terms name the old contract, so the two can be followed
    // both ways.
    auto closed = tx.Update<Contracts>(
        {{"status", kContractRenewed}, {"special_terms", old->SpecialTerms + "_已续签至新合同编号：" + number}},
        "id = ?", {old->Id});
    if (!closed) return closed.status();
    // Person and type come from the old contract, the period and salary from the request. The old
    // terms are not carried over, and the probation dates are left at their defaults.
    Contracts next;
    next.Bid = old->Bid;
    next.ContractType = old->ContractType;
    next.ContractNumber = number;
    next.SignDate = dateOfText(renewalDate);
    next.EffectiveDate = renewal.StartDate;
    next.ExpiryDate = renewal.EndDate;
    next.Salary = renewal.NewSalary;
    next.SpecialTerms = "_由原合同编号：" + old->ContractNumber + " 续签而来";
    // Set without looking at the end date, unlike an added contract; the status refresh corrects
    // it when the period is already over.
    next.Status = kContractInForce;
    if (Status st = tx.Insert(next); !st.ok()) return st;
    // The insert has to come first, since it fills next.Id. The rows are moved, not copied, so the
    // old contract keeps no attachments.
    auto moved = tx.Update<ContractAttachment>({{"contract_id", next.Id}}, "contract_id = ?", {old->Id});
    return moved.status();
}

// A contract's request of that kind with the lowest id.
template <typename Request>
Result<Request> firstRequest(Database& db, int64_t contractId) {
    // The order makes the choice stable when a contract has several requests. With none the result
    // is a not-found error, which the batch approval tells apart from a failed read.
    return db.First<Request>(Query("contract_id = ?", {contractId}).Order("id ASC"));
}
Result<ContractRenewal> firstRenewal(Database& db, int64_t contractId) { return firstRequest<ContractRenewal>(db, contractId); }

// A request starts undecided whatever was sent; the approval fields keep their defaults until the
// review fills them.
ContractRenewal renewalRow(const SaveContractsRenewal& req) {
    ContractRenewal r;
    r.ContractId = req.ContractId;
    r.StartDate = req.StartDate;
    r.EndDate = req.EndDate;
    r.NewSalary = req.NewSalary;
    r.Comments = req.Comments;
    r.Result = "待审核";
    return r;
}

// The status given here is the text that the list's awaiting filter, its sort order and
// UndecidedTerminationsOf compare with. Renewals use a different word for waiting, so the two must
// not be mixed up.
ContractTermination terminationRow(const SaveContractsTermination& req) {
    ContractTermination t;
    t.ContractId = req.ContractId;
    t.TerminationType = req.TerminationType;
    t.Reason = req.Reason;
    t.ApplicationDate = req.ApplicationDate;
    t.TerminationDate = req.TerminationDate;
    t.Remarks = req.Remarks;
    t.Status = "待审批";
    return t;
}

// One row per request, in order, in one transaction; the number inserted.
template <typename Req, typename ToRow>
Result<int64_t> insertEach(const DB& db, const std::vector<Req>& reqs, ToRow toRow) {
    // The pointer is tested here on behalf of the batch methods, which pass DB_ on unchecked. An
    // empty list inserts nothing and answers 0.
    if (!db) return Error("sql: database is closed");
    int64_t inserted = 0;
    Status st = db->Transaction([&](Database& tx) -> Status {
        for (const auto& req : reqs) {
            // Kept in a named variable rather than passed as a temporary, as the other inserts do,
            // because Insert works on the row it is given and may set its id.
            auto row = toRow(req);
            if (Status s = tx.Insert(row); !s.ok()) return s;
            ++inserted;
        }
        return {};
    });
    // The count is answered only on success: after a failure the rows counted so far were undone
    // with the transaction.
    if (!st.ok()) return st.error();
    return inserted;
}

// Keeps the first occurrence and the order. The batch approval depends on it: with ids 5 and 5,
// the second pass would find the "_New" number taken by the first and refuse the whole batch.
template <typename T>
std::vector<T> distinct(const std::vector<T>& items) {
    std::vector<T> out;
    for (const auto& i : items)
        if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    return out;
}

Result<std::vector<std::string>> firstColumnTexts(Database& db, const std::string& sql, SqlArgs args) {
    auto rows = db.QueryRows(sql, args);
    if (!rows) return rows.error();
    std::vector<std::string> out;
    for (const auto& r : rows->values) {
        std::string text;
        // The outcome of the conversion is deliberately not acted on, so a row always yields one
        // entry, even for a NULL.
        if (!r.empty()) detail::textFromSql(text, r[0]).ok();
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

std::string OpenContractRefusal(const std::string& bid) {
    return "劳动合同列表里已经有编号为：" + bid + "，状态为 “履行中” 或 “已到期” 的合同记录，保存失败！";
}

std::string StatusFromExpiry(const Date& expiry) {
    // The expiry date is compared by its first moment, so a contract that expires today already
    // counts as expired during the day, in line with the refresh, which uses expiry_date <= today.
    // A missing date counts as expired too.
    if (expiry.IsZero() || expiry.StartOfDay() < TimeValue::Now()) return kContractExpired;
    return kContractInForce;
}

int64_t DaysLeftUntil(const std::string& date) {
    auto expiry = parseTimeLayout(date, "YYYY-MM-DD");
    // A text that is not in the layout gives 0 instead of an error, so one bad date does not spoil
    // a list.
    if (!expiry) return 0;
    return daysBetweenDates(TimeValue::Now(), *expiry);
}

// ---- contracts ------------------------------------------------------------------

ContractsPage ContractsService::GetContractsList(bool isPage, const ContractsListRequest& req) {
    ContractsPage page;
    if (!DB_) return page;
    Filter f = buildQuery(req);
    // Selections has three forms: empty for the plain list, "all" for everything the filter finds,
    // and a list of ids for chosen contracts.
    const bool selected = !req.Selections.empty();
    if (selected && req.Selections != "all") {
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) f.add("contracts.id IN ?", {std::move(ids)});
    }
    std::string sql = kContractSelect + f.where + kContractOrder;
    // Chosen ids are answered in full, since cutting them into pages would lose part of the
    // choice. "3,7" is thus never paged, while an empty text or "all" is paged when isPage asks
    // for it.
    const bool paged = isPage && (!selected || req.Selections == "all");
    if (paged) sql += pageClause(req.Page);
    // With selections the total is the number of rows read, so nothing is counted.
    if (!selected) page.Total = DB_->QueryInt("SELECT count(*) FROM " + kContractFrom.counted(f.where) + f.where, f.args).value_or(0);
    auto rows = DB_->Select<ContractsListResponse>(sql, f.args);
    if (rows) page.Rows = std::move(*rows);
    if (selected) page.Total = static_cast<int64_t>(page.Rows.size());
    return page;
}

// There are three outcomes: Written holds an error, Refusal holds a text while Written is fine, or
// Id names the new contract. Callers have to look at Written and Refusal before they use Id.
ContractAddOutcome ContractsService::CreateContracts(const CreateContractsRequest& req) {
    ContractAddOutcome out;
    if (!DB_) {
        out.Written = Error("sql: database is closed");
        return out;
    }
    const SaveContracts& c = req.Contract;
    out.Written = DB_->Transaction([&](Database& tx) -> Status {
        auto taken = tx.Count<Contracts>("contract_number = ?", {c.ContractNumber});
        if (!taken) return taken.status();
        if (*taken > 0) {
            out.Refusal = kNumberTaken;
            // A refusal is no database failure: the transaction ends normally with nothing
            // written, and the text travels in Refusal.
            return {};
        }
        // A person may have one open contract at a time, and an expired one still counts as open
        // until it is renewed or terminated.
        auto open = tx.Count<Contracts>("bid = ? AND status IN (?, ?)", {c.Bid, kContractInForce, kContractExpired});
        if (!open) return open.status();
        if (*open > 0) {
            out.Refusal = OpenContractRefusal(c.Bid);
            return {};
        }
        Contracts row = asNewContract(c);
        if (Status st = tx.Insert(row); !st.ok()) return st;
        // Set before the attachments are stored, so it also holds a value when one of those fails
        // and the contract is undone; it counts only when Written is fine.
        out.Id = row.Id;
        return insertAttachments(tx, row.Id, req.FileList);
    });
    return out;
}

Result<int64_t> ContractsService::BatchCreateContracts(const std::vector<SaveContracts>& contracts) {
    // Neither the number nor an open contract is checked here, so duplicates have to be sorted out
    // beforehand, for which the look-ups at the end exist. One failed row undoes them all.
    return insertEach(DB_, contracts, asNewContract);
}

// A failed read and an unknown id both give a default record, so the caller cannot tell them
// apart. The shared select also fills in the person's name, department and hiring date.
ContractsListResponse ContractsService::GetContractsById(int64_t id) {
    if (!DB_) return {};
    auto rows = DB_->Select<ContractsListResponse>(kContractSelect + " WHERE contracts.id = ?", {id});
    if (!rows || rows->empty()) return {};
    return std::move(rows->front());
}

Status ContractsService::UpdateContracts(const UpdateContractsRequest& req) {
    if (!DB_) return Error("sql: database is closed");
    const SaveContracts& c = req.Contract;
    return DB_->Transaction([&](Database& tx) -> Status {
        // An unknown id is refused before its attachments could be written.
        auto stored = tx.FindByKey<Contracts>(c.Id);
        if (!stored) return stored.status();
        // The number is checked only when it changes, so an edit of other fields is not stopped by
        // a duplicate that is already stored.
        if (c.ContractNumber != stored->ContractNumber) {
            auto taken = tx.Count<Contracts>("contract_number = ? AND id != ?", {c.ContractNumber, c.Id});
            if (!taken) return taken.status();
            if (*taken > 0) return Error(kNumberTakenOnEdit);
        }
        // Employee number and status are not among the columns: an edit cannot hand the contract
        // to someone else, and a new expiry date shows in the status only after the next refresh.
        auto updated = tx.Update<Contracts>({{"contract_number", c.ContractNumber},
                                             {"contract_type", c.ContractType},
                                             {"sign_date", c.SignDate},
                                             {"effective_date", c.EffectiveDate},
                                             {"expiry_date", c.ExpiryDate},
                                             {"salary", c.Salary},
                                             {"probation_period_start", c.ProbationPeriodStart},
                                             {"probation_period_end", c.ProbationPeriodEnd},
                                             {"special_terms", c.SpecialTerms}},
                                            "id = ?", {c.Id});
        if (!updated) return updated.status();
        // The list is taken as additions, so sending a stored attachment again would add a second
        // row for it.
        return insertAttachments(tx, c.Id, req.FileList);
    });
}

Status ContractsService::DeleteContracts(const std::vector<int64_t>& ids) {
    if (!DB_) return Error("sql: database is closed");
    std::vector<ContractAttachment> files;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        // The attachment rows are read before they are deleted, because their paths are needed
        // after the commit.
        auto found = tx.Find<ContractAttachment>(Query("contract_id IN ?", {ids}));
        if (!found) return found.status();
        files = std::move(*found);
        for (const char* table : {"contract_renewals", "contract_terminations"}) {
            auto r = tx.Exec(std::string("DELETE FROM ") + table + " WHERE contract_id IN ?", {ids});
            if (!r) return r.status();
        }
        if (auto r = tx.Delete<Contracts>("id IN ?", {ids}); !r) return r.status();
        return tx.Delete<ContractAttachment>("contract_id IN ?", {ids}).status();
    });
    // Files cannot be rolled back, so they are touched only once the rows are gone for good; a
    // failed delete keeps both.
    if (!st.ok()) return st;
    const std::string appDir = ExeDir();
    for (const auto& f : files) {
        if (f.FilePath.empty()) continue;
        // By now the contract no longer exists, so a file that cannot be removed is printed and
        // the delete still succeeds.
        if (Status removed = RemoveStoredFile(appDir, kAttachmentFolder, f.FilePath); !removed.ok())
            std::printf("--删除合同附件文件失败: %s, 错误: %s\n", f.FilePath.c_str(), removed.message().c_str());
    }
    return {};
}

Status ContractsService::UpdateContractsStatus() {
    if (!DB_) return Error("sql: database is closed");
    const std::string today = TimeValue::Now().DateText();
    return DB_->Transaction([&](Database& tx) -> Status {
        // Only the two open statuses are recalculated, in both directions; renewed and terminated
        // contracts keep theirs. With today at 10 June, an expiry on 10 June becomes expired, and
        // one on 11 June goes back to in force even if it was marked expired.
        auto expired = tx.Update<Contracts>({{"status", kContractExpired}}, "status IN (?, ?) AND expiry_date <= ?",
                                            {kContractInForce, kContractExpired, today});
        if (!expired) return expired.status();
        auto inForce = tx.Update<Contracts>({{"status", kContractInForce}}, "status IN (?, ?) AND expiry_date > ?",
                                            {kContractInForce, kContractExpired, today});
        if (!inForce) return inForce.status();
        // The sum counts the rows the two updates matched; zero means there was no open contract
        // with a usable expiry date, which is reported as an error so the user sees why nothing
        // happened.
        if (*expired + *inForce == 0) return Error(kNothingToRefresh);
        return {};
    });
}

// ---- attachments ------------------------------------------------------------------

Result<std::vector<ContractAttachment>> ContractsService::GetContractAttachmentsByContractId(int64_t contractId) {
    if (!DB_) return Error("sql: database is closed");
    return DB_->Find<ContractAttachment>(Query("contract_id = ?", {contractId}));
}

Result<ContractAttachment> ContractsService::GetContractAttachmentById(int64_t id) {
    if (!DB_) return Error("sql: database is closed");
    return DB_->FindByKey<ContractAttachment>(id);
}

Status ContractsService::DeleteContractAttachmentById(int64_t id) {
    if (!DB_) return Error("sql: database is closed");
    // Removes the row alone. The file stays on disk, so a caller that wants it gone needs the path
    // before this call.
    return DB_->Delete<ContractAttachment>("id = ?", {id}).status();
}

// ---- renewals ------------------------------------------------------------------------

Status ContractsService::CreateContractsRenewal(const SaveContractsRenewal& req) {
    // A single request goes through the batch, so both start with the same status and the same
    // checks.
    return BatchCreateContractsRenewal({req});
}

Status ContractsService::BatchCreateContractsRenewal(const std::vector<SaveContractsRenewal>& reqs) {
    return insertEach(DB_, reqs, renewalRow).status();
}

Status ContractsService::UpdateContractsRenewal(const SaveContractsRenewal& req) {
    if (!DB_) return Error("sql: database is closed");
    // Requests are addressed by their contract, so several requests of one contract all get the
    // same terms. The result and the approval fields are not touched.
    return DB_
        ->Update<ContractRenewal>({{"start_date", req.StartDate},
                                   {"end_date", req.EndDate},
                                   {"new_salary", req.NewSalary},
                                   {"comments", req.Comments}},
                                  "contract_id = ?", {req.ContractId})
        .status();
}

Result<ContractRenewal> ContractsService::GetContractsRenewalByContractId(int64_t contractId) {
    if (!DB_) return Error("sql: database is closed");
    return firstRenewal(*DB_, contractId);
}

Status ContractsService::ApprovalContractsRenewal(const ApprovalContractsRenewalRequest& req) {
    if (!DB_) return Error("sql: database is closed");
    // Only this exact text opens a successor; another result is recorded on the request and
    // changes nothing on the contract.
    const bool approved = req.Result == "通过";
    return DB_->Transaction([&](Database& tx) -> Status {
        // Checked first, so that a contract already renewed or terminated does not get a second
        // successor or a changed decision.
        if (approved)
            if (Status st = refuseClosedContract(tx, {req.ContractId}); !st.ok()) return st;
        Status st = reviewRenewalRows(tx, "contract_id = ?", {req.ContractId}, req.RenewalDate, req.ApprovedBy,
                                      req.ApprovedComments, req.Result);
        if (!st.ok() || !approved) return st;
        auto renewal = firstRenewal(tx, req.ContractId);
        // Unlike in the batch, a contract without a request is an error here, since the single
        // approval names exactly one.
        if (!renewal) return renewal.status();
        return openSuccessor(tx, *renewal, req.NewNumber, req.RenewalDate);
    });
}

Status ContractsService::BatchApprovalContractsRenewal(const BatchApprovalContractsRenewalRequest& req) {
    if (!DB_) return Error("sql: database is closed");
    const bool approved = req.Result == "通过";
    // A contract id sent twice must be handled once, or the second pass would collide with its own
    // successor.
    const std::vector<int64_t> ids = distinct(req.ContractIds);
    return DB_->Transaction([&](Database& tx) -> Status {
        if (approved)
            if (Status st = refuseClosedContract(tx, ids); !st.ok()) return st;
        Status st = reviewRenewalRows(tx, "contract_id IN ?", {ids}, req.RenewalDate, req.ApprovedBy,
                                      req.ApprovedComments, req.Result);
        if (!st.ok() || !approved) return st;
        // One successor per contract, from its first request; a contract
        // without a request has nothing to renew.
        for (int64_t id : ids) {
            auto renewal = firstRenewal(tx, id);
            if (!renewal) {
                if (renewal.IsNotFound()) continue;
                return renewal.status();
            }
            // A batch has no field for new numbers, so the successors take the old number with the
            // suffix. If one of those is taken, the whole batch is undone.
            if (Status s = openSuccessor(tx, *renewal, std::nullopt, req.RenewalDate); !s.ok()) return s;
        }
        return {};
    });
}

ContractsRenewalPage ContractsService::GetContractsRenewalList(const ContractsRenewalListRequest& req, bool isPage) {
    ContractsRenewalPage page;
    if (!DB_) return page;
    Filter f;
    // Contracts already terminated cannot be renewed and stay out whatever else is asked; renewed
    // ones remain visible.
    f.add("contracts.status != '已终止'");
    // Read once, so that the bounds below belong to the same day even around midnight.
    const TimeValue now = TimeValue::Now();
    const std::string today = now.DateText();
    auto dayText = [&](int days) { return now.AddDate(0, 0, days).DateText(); };
    // The ranges join without gap or overlap. On 10 June, expired means before 10 June, soon runs
    // from 10 June to 10 July, and medium from 11 July to 8 September. Expiring today counts as
    // soon here, although the status refresh already marks it expired.
    if (req.FilterTimeRange == "expired") f.add("contracts.expiry_date < ?", {today});
    else if (req.FilterTimeRange == "expiring-soon") f.add("contracts.expiry_date BETWEEN ? AND ?", {today, dayText(30)});
    else if (req.FilterTimeRange == "expiring-medium")
        f.add("contracts.expiry_date BETWEEN ? AND ?", {dayText(31), dayText(90)});
    const bool like = req.SeachModle != 2;
    addStringCondition(f, "contracts.bid", req.Bid, like);
    addStringCondition(f, "baseinfo.name", req.Name, like);
    addStringCondition(f, "contracts.contract_number", req.ContractNumber, like);
    addStringCondition(f, "contract_renewals.comments", req.Comments, like);
    addStringCondition(f, "contract_renewals.result", req.Result, like);
    addStringCondition(f, "contract_renewals.approved_by", req.ApprovedBy, like);
    addStringCondition(f, "contract_renewals.approved_comments", req.ApprovedComments, like);
    addBounds(f, "contracts.sign_date", req.SignDateStart, req.SignDateEnd);
    addBounds(f, "contracts.expiry_date", req.ExpiryDateStart, req.ExpiryDateEnd);
    // A condition on the request's columns is not met by NULL, so contracts without a request
    // vanish from the list as soon as one of these is set.
    addBounds(f, "contract_renewals.start_date", req.StartDateStart, req.StartDateEnd);
    addBounds(f, "contract_renewals.end_date", req.EndDateStart, req.EndDateEnd);
    addBounds(f, "contract_renewals.renewal_date", req.RenewalDateStart, req.RenewalDateEnd);
    // The bounds are texts; against a REAL expression they compare as numbers.
    auto salaryBounds = [&](const std::string& column, const std::string& lo, const std::string& hi) {
        const std::string cast = "CAST(" + column + " AS REAL)";
        if (!lo.empty() && !hi.empty()) f.add(cast + " BETWEEN ? AND ?", {lo, hi});
        else if (!lo.empty()) f.add(cast + " >= ?", {lo});
        else if (!hi.empty()) f.add(cast + " <= ?", {hi});
    };
    salaryBounds("contracts.salary", req.SalaryBegin, req.SalaryEnd);
    salaryBounds("contract_renewals.new_salary", req.NewSalaryBegin, req.NewSalaryEnd);
    const bool byIds = !req.Selections.empty() && req.Selections != "all";
    if (byIds) {
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) f.add("contracts.id IN ?", {std::move(ids)});
    }

    // Counts joined rows, so a contract with two requests counts twice, just as it takes two lines
    // in the list.
    page.Total = DB_->QueryInt("SELECT count(*) FROM " + kRenewalFrom.counted(f.where) + f.where, f.args).value_or(0);
    std::string sql = std::string(kRenewalSelect) + " FROM " + kRenewalFrom.rows() + f.where + kRenewalOrder;
    if (isPage && !byIds) sql += pageClause(req.Page);
    auto rows = DB_->Select<ContractsRenewalListResponse>(sql, f.args);
    if (!rows) {
        // A failed read clears the total as well, so the caller never gets a count without its
        // rows.
        page.Total = 0;
        return page;
    }
    page.Rows = std::move(*rows);
    // Worked out here and not in SQL, because it depends on the present day and on the formatted
    // expiry date from the select.
    for (auto& r : page.Rows) r.DaysLeft = DaysLeftUntil(r.ExpiryDate);
    return page;
}

// ---- terminations ---------------------------------------------------------------------

Status ContractsService::CreateContractsTermination(const SaveContractsTermination& req) {
    return BatchCreateContractsTermination({req}).status();
}

Result<int64_t> ContractsService::BatchCreateContractsTermination(const std::vector<SaveContractsTermination>& reqs) {
    return insertEach(DB_, reqs, terminationRow);
}

Status ContractsService::UpdateContractsTermination(const SaveContractsTermination& req) {
    if (!DB_) return Error("sql: database is closed");
    // Like the renewal edit, this reaches the requests through the contract and leaves status and
    // approval alone, so editing does not reopen a decided request.
    return DB_
        ->Update<ContractTermination>({{"termination_type", req.TerminationType},
                                       {"reason", req.Reason},
                                       {"application_date", req.ApplicationDate},
                                       {"termination_date", req.TerminationDate},
                                       {"remarks", req.Remarks}},
                                      "contract_id = ?", {req.ContractId})
        .status();
}

Result<ContractTermination> ContractsService::GetContractsTerminationByContractId(int64_t contractId) {
    if (!DB_) return Error("sql: database is closed");
    return firstRequest<ContractTermination>(*DB_, contractId);
}

Status ContractsService::ApprovalContractsTermination(const ApprovalContractsTerminationRequest& req) {
    if (!DB_) return Error("sql: database is closed");
    const bool approved = req.Status == "approved";
    const std::string status = approved ? "已批准" : req.Status == "rejected" ? "已拒绝" : "";
    return DB_->Transaction([&](Database& tx) -> Status {
        // An update that matches no row would pass silently, and the contract would then be
        // terminated without anyone having asked for it. The count prevents that.
        auto requests = tx.Count<ContractTermination>("contract_id = ?", {req.ContractId});
        if (!requests) return requests.status();
        if (*requests == 0) return Error(kNoTerminationRequest);
        ColumnMap decision = {{"approved_by", req.ApprovedBy},
                              {"approved_date", dateOfText(req.ApprovedDate)},
                              {"status", status}};
        // The approval dialog sends no remarks: the applicant's stay. A
        // rejection's reason replaces them.
        if (!req.Remarks.empty()) decision.emplace_back("remarks", req.Remarks);
        auto decided = tx.Update<ContractTermination>(decision, "contract_id = ?", {req.ContractId});
        // Covers two cases: a failed update returns its error, and a rejection returns success
        // here, before the contract is touched.
        if (!decided || !approved) return decided.status();
        return tx.Update<Contracts>({{"status", kContractTerminated}}, "id = ?", {req.ContractId}).status();
    });
}

ContractsTerminationPage ContractsService::GetContractsTerminationList(const ContractsTerminationListRequest& req,
                                                                       bool isPage) {
    ContractsTerminationPage page;
    if (!DB_) return page;
    Filter f;
    if (req.FilterStatus == "awaiting-approval") f.add("contract_terminations.status = ?", {"待审批"});
    else if (req.FilterStatus == "approved") f.add("contract_terminations.status = ?", {"已批准"});
    else if (req.FilterStatus == "rejected") f.add("contract_terminations.status = ?", {"已拒绝"});
    // With chosen ids the filters still apply, so an id whose request has another status is not
    // listed.
    if (!req.Selections.empty() && req.Selections != "all") {
        std::vector<int64_t> ids = parseIds(req.Selections);
        if (!ids.empty()) f.add("contract_terminations.contract_id IN ?", {std::move(ids)});
    }
    const bool like = req.SeachModle != 2;
    addStringCondition(f, "contracts.bid", req.Bid, like);
    addStringCondition(f, "baseinfo.name", req.Name, like);
    addStringCondition(f, "contracts.contract_number", req.ContractNumber, like);
    addStringCondition(f, "contract_terminations.termination_type", req.TerminationType, like);
    addStringCondition(f, "contract_terminations.reason", req.Reason, like);
    addStringCondition(f, "contract_terminations.status", req.Status, like);
    addStringCondition(f, "contract_terminations.approved_by", req.ApprovedBy, like);
    addStringCondition(f, "contract_terminations.remarks", req.Remarks, like);
    addRange(f, "contract_terminations.application_date", req.ApplicationDateStart, req.ApplicationDateEnd);
    addRange(f, "contract_terminations.termination_date", req.TerminationDateStart, req.TerminationDateEnd);
    addRange(f, "contract_terminations.approved_date", req.ApprovedDateStart, req.ApprovedDateEnd);

    page.Total = DB_->QueryInt("SELECT count(*) FROM " + kTerminationFrom.counted(f.where) + f.where, f.args).value_or(0);
    // The distance to the termination date counts from now on the local clock.
    std::string sql = std::string(kTerminationSelect) + " FROM " + kTerminationFrom.rows() + f.where +
                      " ORDER BY CASE WHEN contract_terminations.status = '待审批' THEN 0 ELSE 1 END, "
                      "ABS(julianday(contract_terminations.termination_date) - julianday(?)) ASC";
    // The sort has a placeholder of its own after those of the conditions, so its value goes last.
    // It is added to a copy because the count's statement has no such placeholder.
    SqlArgs args = f.args;
    args.push_back(TimeValue::Now().DatetimeText());
    // Paging applies here even with chosen ids, unlike in the contract and renewal lists.
    if (isPage) sql += pageClause(req.Page);
    auto rows = DB_->Select<ContractsTerminationListResponse>(sql, args);
    if (!rows) {
        page.Total = 0;
        return page;
    }
    page.Rows = std::move(*rows);
    return page;
}

// ---- the imports' look-ups ---------------------------------------------------------------

Result<std::vector<std::string>> ContractsService::PersonBidsAmong(const std::vector<std::string>& bids) {
    if (!DB_) return Error("sql: database is closed");
    // Reads the personnel table without asking whether the person is still in service, so the
    // number of someone who has resigned is found too.
    return firstColumnTexts(*DB_, "SELECT DISTINCT bid FROM baseinfo WHERE bid IN ?", {bids});
}

Result<std::vector<std::string>> ContractsService::BidsWithOpenContractAmong(const std::vector<std::string>& bids) {
    if (!DB_) return Error("sql: database is closed");
    // Answers a number once, however many open contracts it has; the add refuses the same numbers
    // by the same two statuses.
    return firstColumnTexts(*DB_, "SELECT DISTINCT bid FROM contracts WHERE bid IN ? AND status IN (?, ?)",
                            {bids, kContractInForce, kContractExpired});
}

Result<std::vector<std::string>> ContractsService::StoredContractNumbersAmong(const std::vector<std::string>& numbers) {
    if (!DB_) return Error("sql: database is closed");
    // Looks at contracts of any status, because a number stays taken after its contract has been
    // renewed or terminated.
    return firstColumnTexts(*DB_, "SELECT DISTINCT contract_number FROM contracts WHERE contract_number IN ?",
                            {numbers});
}

Result<std::vector<Contracts>> ContractsService::OpenContractsNumbered(const std::vector<std::string>& numbers) {
    if (!DB_) return Error("sql: database is closed");
    // Gives whole rows in id order, so a caller can go from a number to the contract id that a
    // request needs. Closed contracts are left out and numbers without an open contract are simply
    // absent.
    return DB_->Find<Contracts>(Query("contract_number IN ? AND status IN (?, ?)",
                                      {numbers, kContractInForce, kContractExpired})
                                    .Order("id ASC"));
}

Result<std::vector<ContractTermination>> ContractsService::UndecidedTerminationsOf(
    const std::vector<int64_t>& contractIds) {
    if (!DB_) return Error("sql: database is closed");
    // A rejected request counts as undecided beside a waiting one, since it did not end the
    // contract; only an approved one is left out.
    return DB_->Find<ContractTermination>(
        Query("contract_id IN ? AND status IN (?, ?)", {contractIds, "待审批", "已拒绝"}).Order("id ASC"));
}

}  // namespace corvex
