/*
 * Reads and writes the personnel table: filtered lists, lookups by number or id, and the creation,
 * change and removal of people singly or in batches. List requests pass through tables of column
 * names that buildQuery turns into bound conditions, shared by the paged list and the row-by-row
 * walk. Writes check the employee number inside their own transaction, because other tables refer
 * to a person by number and not by id. A changed number is therefore carried into those tables,
 * and a delete clears them only for numbers no remaining row bears. Stored files are removed after
 * the commit.
 */
#include "app/service/rsda/baseinfo_service.h"

#include <cstdio>

#include "app/model/rsda/contracts.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/rsda/baseinfo_query.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "config/config.h"

namespace corvex {

namespace {

using R = BaseInfoListRequest;

// The text filters of the list, in the order their conditions are added.
struct TextFilter {
    // This text is pasted into the SQL as it is, so it must stay a fixed name from the table
    // below.
    const char* column;
    // A pointer to a member of the request lets one loop in buildQuery read each filter. A new
    // text filter needs one more line in kTextFilters and no further code.
    std::string R::*value;
};
const TextFilter kTextFilters[] = {
    {"bid", &R::Bid},
    {"name", &R::Name},
    {"cym", &R::Cym},
    {"sex", &R::Sex},
    {"nation", &R::Nation},
    {"native_place", &R::NativePlace},
    {"political", &R::Political},
    {"political_date", &R::PoliticalDate},
    {"marriage", &R::Marriage},
    {"code_id", &R::CodeId},
    {"educational", &R::Educational},
    {"school", &R::School},
    {"bysj", &R::Bysj},
    {"major", &R::Major},
    {"mobile", &R::Mobile},
    {"interest", &R::Interest},
    {"address", &R::Address},
    {"dah", &R::Dah},
    {"department", &R::Department},
    {"professional", &R::Professional},
    {"position", &R::Position},
    {"trade", &R::Trade},
    {"jobtitle", &R::Jobtitle},
    {"hkgksj", &R::Hkgksj},
    {"hkqcsj", &R::Hkqcsj},
    {"hukou", &R::Hukou},
    {"jiankang", &R::Jiankang},
    {"zzdjqk", &R::Zzdjqk},
    {"ndkhqk", &R::Ndkhqk},
    {"professional_date", &R::ProfessionalDate},
    {"position_date", &R::PositionDate},
    {"gongzi", &R::Gongzi},
    {"grjl", &R::Grjl},
    {"jtcy", &R::Jtcy},
    {"xljy", &R::Xljy},
    {"jckh", &R::Jckh},
    {"gzjl", &R::Gzjl},
};

// A range of dates held as texts. buildQuery applies it only when both ends are given.
struct DateRange {
    const char* column;
    std::string R::*begin;
    std::string R::*end;
};
const DateRange kDateRanges[] = {
    {"birth_date", &R::BirthDateBegin, &R::BirthDateEnd},
    {"job_date", &R::JobDateBegin, &R::JobDateEnd},
    {"employ_date", &R::EmployDateBegin, &R::EmployDateEnd},
};

// A range of numbers whose ends are optional, so that 0 is a real bound and differs from no bound.
// Either end works alone.
struct NumberRange {
    const char* column;
    std::optional<double> R::*begin;
    std::optional<double> R::*end;
};
const NumberRange kNumberRanges[] = {
    {"gl", &R::GlBegin, &R::GlEnd},
    {"bdwgl", &R::BdwglBegin, &R::BdwglEnd},
};

// Builds the conditions of a list request. Values are bound in the order the conditions are added,
// which is also the order of their placeholders.
Query buildQuery(const BaseInfoListRequest& req) {
    SqlConditions c;
    // Mode 1 searches by substring; any other value asks for equality.
    const bool substring = req.SeachModle == 1;
    for (const auto& f : kTextFilters) c.addStringCondition(f.column, req.*f.value, substring);
    // Added without a check for emptiness, so a list holds either people in service or resigned
    // ones, never both.
    c.add("sflz = ?", {req.Sflz});
    // Only these two answers filter; an empty or different text leaves the column out of the
    // query.
    if (req.Hksfgk == "是" || req.Hksfgk == "否") c.add("hksfgk = ?", {req.Hksfgk == "是"});
    for (const auto& d : kDateRanges) {
        const std::string &b = req.*d.begin, &e = req.*d.end;
        // With a begin of "1990-01-01" and no end, nothing is added and each birth date passes.
        if (!b.empty() && !e.empty()) c.add(std::string(d.column) + " BETWEEN ? AND ?", {b, e});
    }
    for (const auto& n : kNumberRanges) {
        const auto &b = req.*n.begin, &e = req.*n.end;
        // BETWEEN includes both ends. With 5 and 10 the row must lie from 5 to 10; with 5 alone
        // the condition becomes "gl >= ?", and with 10 alone "gl <= ?".
        if (b && e) c.add(std::string(n.column) + " BETWEEN ? AND ?", {*b, *e});
        else if (b) c.add(std::string(n.column) + " >= ?", {*b});
        else if (e) c.add(std::string(n.column) + " <= ?", {*e});
    }
    // Paging needs a fixed order: without one, a row could appear on two pages or on none.
    return Query(c.where(), c.args).Order("id ASC");
}

// Drops repeats and keeps the first occurrence of each, so "B", "A", "B" becomes "B", "A".
std::vector<std::string> distinct(const std::vector<std::string>& items) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& s : items)
        if (seen.insert(s).second) out.push_back(s);
    return out;
}

// The numbers a query of one text column answers.
Result<std::set<std::string>> bidSet(Database& db, const std::string& sql, const SqlArgs& args) {
    std::set<std::string> out;
    auto rows = db.QueryRows(sql, args);
    if (!rows) return rows.error();
    // Only the first column is read, and a NULL or a value that is not text is skipped.
    for (const auto& r : rows->values)
        if (const auto* s = std::get_if<std::string>(&r[0])) out.insert(*s);
    return out;
}

const char* const kServingBids = "SELECT DISTINCT bid FROM baseinfo WHERE sflz = 0 AND bid IN ?";

// Only a person in service blocks a number; that of a resigned person may be given out again. The
// same check serves the early answer of createRefusal and the binding one inside CreateBaseInfo.
Result<std::string> refuseCreate(Database& tx, const BaseInfo& rec) {
    auto taken = servingPersonBears(tx, rec.Bid);
    if (!taken) return taken.error();
    return *taken ? "新增档案失败！该编号：" + rec.Bid + "已经存在！" : "";
}

// A changed number must be free among the people in service, and the old one
// must be this row's alone: rows of a namesake could not be told from its own.
Result<std::string> refuseUpdate(Database& tx, const BaseInfo& rec, const std::string& storedBid) {
    // An unchanged number passes at once, so other fields can be edited even when an old resigned
    // row bears the same number.
    if (rec.Bid == storedBid) return std::string();
    auto taken = servingPersonBears(tx, rec.Bid);
    if (!taken) return taken.error();
    if (*taken) return "修改的编号：" + rec.Bid + " 重复，该编号已经存在！";
    // Counts resigned rows too. If rows 3 and 9 both bear "0012", row 9 cannot change its number:
    // the linked records are moved by number, and those of row 3 would move with them.
    auto namesakes = tx.Count<BaseInfo>("bid = ? AND id <> ?", {storedBid, rec.Id});
    if (!namesakes) return namesakes.error();
    return *namesakes > 0 ? "编号" + storedBid + "还有其他人员档案，不能修改编号！" : "";
}

std::string personFolder() { return AppConfig().Velmor.UpFilesPath + "/person"; }
std::string laborFolder() { return AppConfig().Velmor.UpFilesPath + "/labor"; }

// The only fields a batch update may set. The request names the key and the SQL takes the column
// from here, so a request never puts its own text into the statement. The trailing true on
// "hksfgk" marks a yes/no column, whose text is converted before it is bound.
const BatchUpdateField kBatchUpdateFields[] = {
    {"nation", "nation", " 的民族类型为："},
    {"nativePlace", "native_place", " 的籍贯为："},
    {"political", "political", " 的政治面貌为："},
    {"marriage", "marriage", " 的婚姻状况为："},
    {"hukou", "hukou", " 的户口所在地为："},
    {"educational", "educational", " 的文化程度为："},
    {"interest", "interest", " 的兴趣爱好为："},
    {"jiankang", "jiankang", " 的健康状况为："},
    {"hksfgk", "hksfgk", " 的户口是否挂靠为：", true},
    {"hkgksj", "hkgksj", " 的户口挂靠时间为："},
    {"hkqcsj", "hkqcsj", " 的户口迁出时间为："},
    {"trade", "trade", " 的工种为："},
    {"department", "department", " 的部门为："},
    {"professional", "professional", " 的职称为："},
    {"position", "position", " 的职务为："},
    {"jobtitle", "jobtitle", " 的岗位为："},
};

}  // namespace

// Gives a pointer into the static table, which the caller must not free, or null for an unknown
// key. The comparison is exact, so "nativePlace" is found and "native_place" is not.
const BatchUpdateField* findBatchUpdateField(const std::string& key) {
    for (const auto& f : kBatchUpdateFields)
        if (key == f.key) return &f;
    return nullptr;
}

// Any other text counts as no, including an empty one and "True" with a capital.
bool batchUpdateFlag(const std::string& value) { return value == "是" || value == "true"; }

// ---- reads -------------------------------------------------------------------------

namespace {

// Narrows the filtered rows to the ids that selections lists; true when
// selections is such a list (then nothing is paged), even one without a number.
bool narrowToSelections(Query& q, const std::string& selections) {
    // An empty text and "all" both leave the filtered query as it is, and paging stays allowed.
    if (selections.empty() || selections == "all") return false;
    std::vector<int64_t> ids = parseIds(selections);
    if (!ids.empty()) {
        // The ids are added to the filters and do not replace them: a selected person who fails a
        // filter is left out.
        q.where += " AND id IN ?";
        q.args.push_back(ids);
    }
    return true;
}

}  // namespace

// Reads one page, or the whole list when unpaged or narrowed to selections. Failures are hidden: a
// read that fails looks like an empty list.
BaseInfoPage BaseInfoService::GetBaeInfoList(const BaseInfoListRequest& req, bool paged) {
    Query q = buildQuery(req);
    BaseInfoPage page;
    if (!narrowToSelections(q, req.Selections) && paged) {
        // Counts all rows that meet the conditions, not just those of the page.
        page.total = DB_->Count<BaseInfo>(q.where, q.args).value_or(0);
        q.Page(req.Page.PageNum, req.Page.PageSize);
    }
    page.rows = DB_->Find<BaseInfo>(q).value_or({});
    // Unpaged, or with selections, the total is the number of rows read.
    if (!req.Selections.empty() || !paged) page.total = static_cast<int64_t>(page.rows.size());
    return page;
}

// Visits the same rows in the same order as GetBaeInfoList, but hands them to fn one by one and
// returns a failed read as an error instead of an empty list.
Status BaseInfoService::ForEachBaseInfo(const BaseInfoListRequest& req, bool paged,
                                        const std::function<Status(const BaseInfo&)>& fn) {
    Query q = buildQuery(req);
    if (!narrowToSelections(q, req.Selections) && paged) q.Page(req.Page.PageNum, req.Page.PageSize);
    return DB_->ForEach<BaseInfo>(q, fn);
}

BaseInfo BaseInfoService::GetBaseInfoByBid(const std::string& bid) {
    // A service without a database answers with a blank person instead of dereferencing null.
    if (!DB_) return BaseInfo{};
    auto found = DB_->Last<BaseInfo>(Query("bid = ? AND sflz = ?", {bid, false}));
    // Nobody in service and a failed read both give a blank record, so the caller cannot tell them
    // apart.
    return found ? std::move(*found) : BaseInfo{};
}

BaseInfo BaseInfoService::GetBaseInfoById(int64_t id) {
    auto found = DB_->FindByKey<BaseInfo>(id);
    return found ? std::move(*found) : BaseInfo{};
}

// Takes the oldest row of the number, in service or not. A failed read and an unknown number both
// give an empty name.
std::string BaseInfoService::firstNameOfBid(const std::string& bid) {
    auto rows = DB_->Select<BaseInfo>("SELECT name FROM baseinfo WHERE bid = ? ORDER BY id ASC LIMIT 1", {bid});
    return rows && !rows->empty() ? rows->front().Name : "";
}

std::map<std::string, std::string> BaseInfoService::namesOfBids(const std::vector<std::string>& bids) {
    std::map<std::string, std::string> names;
    if (bids.empty()) return names;
    auto rows = DB_->Select<BaseInfo>("SELECT bid, name FROM baseinfo WHERE bid IN ? ORDER BY id ASC", {bids});
    // Rows come in id order and later ones overwrite earlier ones, so the newest row's name stays.
    // If row 3 is "A" and row 9 is "B" under one number, this gives "B" where firstNameOfBid gives
    // "A". Numbers without a row are absent from the map.
    for (const auto& r : rows.value_or({})) names[r.Bid] = r.Name;
    return names;
}

// Which of the given numbers are borne by people in service; bidsOnRecord also counts the
// resigned. Both return a failed read as an error, so it cannot pass for "none found".
Result<std::set<std::string>> BaseInfoService::bidsInService(const std::vector<std::string>& bids) {
    return bidSet(*DB_, kServingBids, {distinct(bids)});
}

Result<std::set<std::string>> BaseInfoService::bidsOnRecord(const std::vector<std::string>& bids) {
    return bidSet(*DB_, "SELECT DISTINCT bid FROM baseinfo WHERE bid IN ?", {distinct(bids)});
}

// ---- writes of one person ---------------------------------------------------------------

std::string BaseInfoService::createRefusal(const BaseInfo& rec) { return refuseCreate(*DB_, rec).value_or(""); }

// An early answer that writes nothing. An empty text can also mean that a read failed, so it is no
// promise: UpdateBaseInfo checks again inside its transaction.
std::string BaseInfoService::updateRefusal(const BaseInfo& rec) {
    auto stored = DB_->FindByKey<BaseInfo>(rec.Id);
    return stored ? refuseUpdate(*DB_, rec, stored->Bid).value_or("") : "";
}

// Compares the reference as plain text and leaves out row id itself. A failed count is returned as
// an error, so it is not mistaken for a photo that nobody else uses.
Result<bool> BaseInfoService::photoHeldByOther(const std::string& ref, int64_t id) {
    auto n = DB_->Count<BaseInfo>("avatar = ? AND id <> ?", {ref, id});
    if (!n) return n.error();
    return *n > 0;
}

BaseInfoWriteOutcome BaseInfoService::CreateBaseInfo(BaseInfo rec, const std::string& createBy) {
    // Whatever the request says, a new person starts in service, without a chosen id and with the
    // given creator.
    rec.Id = 0;
    rec.Sflz = false;
    rec.CreateBy = createBy;
    BaseInfoWriteOutcome out;
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        // Check and insert share one transaction, and a refusal ends it before anything is
        // written.
        if (Status st = refuseIf(refuseCreate(tx, rec), out.refused); !st) return st;
        return tx.Insert(rec);
    });
    return out;
}

BaseInfoWriteOutcome BaseInfoService::UpdateBaseInfo(const UpdateBaseInfoRequest& req, const std::string& updateBy) {
    BaseInfo rec = req.Info;
    rec.UpdateBy = updateBy;
    rec.UpdateTime = Date(TimeValue::Now());
    BaseInfoWriteOutcome out;
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        auto stored = tx.FindByKey<BaseInfo>(rec.Id);
        if (!stored) return stored.error();
        // The stored number, not one from the request, decides whether the number changes and
        // which linked records move.
        const std::string oldBid = stored->Bid;
        if (Status st = refuseIf(refuseUpdate(tx, rec, oldBid), out.refused); !st) return st;
        // The key, the resigned flag and the creator are never the page's to change.
        ColumnMap cols;
        // The columns come from the model's own definition, so a field added there is written
        // without a change here. Empty values are written too: the request must carry the whole
        // record, or the missing fields are blanked.
        for (const auto& f : BaseInfo::Def().fields)
            if (f.stored() && !f.primaryKey && f.column != "sflz" && f.column != "create_by")
                cols.emplace_back(f.column, SqlArg(f.toSql(&rec)));
        auto written = tx.Update<BaseInfo>(cols, "id = ?", {rec.Id});
        if (!written) return written.error();
        // With the same number the linked records already point at this person.
        if (rec.Bid == oldBid) return {};
        // These tables know the person only by number. Moving all rows of the old number is right
        // because refuseUpdate has made sure that no other personnel row bears it. A failure here
        // also takes back the person's own update.
        for (const char* table : personLinkedTables) {
            auto moved = tx.Exec(std::string("UPDATE ") + table + " SET bid = ? WHERE bid = ?", {rec.Bid, oldBid});
            if (!moved) return moved.error();
        }
        return {};
    });
    return out;
}

// Of the numbers given, returns those that will have no personnel row once the rows in leaving are
// gone. If rows 3 and 9 share "0012", deleting 9 alone leaves it out, while deleting both returns
// it once.
Result<std::vector<std::string>> numbersNoOtherRowBears(Database& tx, const std::vector<std::string>& numbers,
                                                        const std::vector<int64_t>& leaving) {
    const std::vector<std::string> all = distinct(numbers);
    // A number that another row still bears keeps its sub-records: they may be that person's.
    auto stillBorne = bidSet(tx, "SELECT DISTINCT bid FROM baseinfo WHERE bid IN ? AND id NOT IN ?", {all, leaving});
    if (!stillBorne) return stillBorne.error();
    std::vector<std::string> orphaned;
    for (const auto& n : all)
        if (!stillBorne->count(n)) orphaned.push_back(n);
    return orphaned;
}

// Deletes what hangs on the numbers and returns the contract attachments it removed. It touches no
// file: the caller may do so only after its transaction has committed.
Result<std::vector<ContractAttachment>> deleteRecordsOfNumbers(Database& tx, const std::vector<std::string>& numbers) {
    std::vector<ContractAttachment> attachments;
    if (numbers.empty()) return attachments;
    // Contract ids and attachments are read before any delete. The three contract tables below
    // refer to contract_id and not to the number, and the file paths are lost with the attachment
    // rows.
    auto contracts = tx.Select<Contracts>("SELECT id FROM contracts WHERE bid IN ?", {numbers});
    if (!contracts) return contracts.error();
    std::vector<int64_t> contractIds;
    for (const auto& c : *contracts) contractIds.push_back(c.Id);
    if (!contractIds.empty()) {
        auto files = tx.Find<ContractAttachment>(Query("contract_id IN ?", {contractIds}));
        if (!files) return files.error();
        attachments = std::move(*files);
    }
    for (const char* table : personLinkedTables) {
        auto gone = tx.Exec(std::string("DELETE FROM ") + table + " WHERE bid IN ?", {numbers});
        if (!gone) return gone.error();
    }
    if (!contractIds.empty()) {
        for (const char* table : {"contract_renewals", "contract_terminations", "contract_attachments"}) {
            auto gone = tx.Exec(std::string("DELETE FROM ") + table + " WHERE contract_id IN ?", {contractIds});
            if (!gone) return gone.error();
        }
    }
    return attachments;
}

// Removes people with the records that only they account for. Ids without a row are passed over.
Status BaseInfoService::DeleteBaseInfo(const std::vector<int64_t>& ids) {
    // Both lists live outside the transaction because the files they name are removed after it.
    std::vector<BaseInfo> people;
    std::vector<ContractAttachment> attachments;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        auto rows = tx.Find<BaseInfo>(Query("id IN ?", {ids}));
        if (!rows) return rows.error();
        people = std::move(*rows);
        std::vector<std::string> numbers;
        for (const auto& p : people) numbers.push_back(p.Bid);
        auto orphaned = numbersNoOtherRowBears(tx, numbers, ids);
        if (!orphaned) return orphaned.error();
        auto removed = deleteRecordsOfNumbers(tx, *orphaned);
        if (!removed) return removed.error();
        attachments = std::move(*removed);
        return tx.Delete<BaseInfo>("id IN ?", {ids}).status();
    });
    // After a rollback the rows still refer to their files, so no file may be touched.
    if (!st) return st;
    // The files go only once the rows are gone for good; a failed removal never undoes the delete.
    for (const auto& p : people)
        if (!TrimSpace(p.Avatar).empty()) deleteAvatarFile(p.Avatar).ok();
    const std::string base = ExeDir();
    for (const auto& a : attachments) {
        if (a.FilePath.empty()) continue;
        // A failed removal is logged and the loop goes on; the method still reports success
        // because the rows are already gone.
        Status removed = RemoveStoredFile(base, laborFolder(), a.FilePath);
        if (!removed) {
            // For the log only: the cleaned path when the reference yields one, else the reference
            // as stored.
            auto rel = cleanRelativePath(a.FilePath);
            std::fprintf(stderr, "--删除合同附件文件失败: %s, 错误: %s\n",
                         (base + "/" + (rel ? *rel : a.FilePath)).c_str(), removed.message().c_str());
        }
    }
    return {};
}

// Clears only the reference, on the one row the number names; the file itself is left to
// deleteAvatarFile.
Status BaseInfoService::EmptyAvatar(const std::string& bid) {
    return DB_->Exec(std::string("UPDATE baseinfo SET avatar = '' WHERE ") + kOnePersonOfBid, {bid}).status();
}

Status BaseInfoService::deleteAvatarFile(const std::string& ref) {
    // No photo means nothing to remove and counts as success.
    if (TrimSpace(ref).empty()) return {};
    return RemoveStoredFile(ExeDir(), personFolder(), ref);
}

// ---- batch writes ------------------------------------------------------------------------

Status BaseInfoService::BatchUpdateBaseInfo(const BatchUpdateBaseInfoRequest& req, const std::string& operatorName) {
    // Entries without a positive id are dropped silently.
    std::vector<int64_t> ids;
    for (const auto& p : req.Data)
        if (p.Id > 0) ids.push_back(p.Id);
    const BatchUpdateField* field = findBatchUpdateField(req.Field);
    return DB_->Transaction([&](Database& tx) -> Status {
        // Must come before the next line, which dereferences field.
        if (!field) return Error("不支持的字段: " + req.Field);
        // For "hksfgk" the text "是" is bound as true and "否" as false; other fields take the text
        // unchanged.
        SqlArg value = field->flag ? SqlArg(batchUpdateFlag(req.Value)) : SqlArg(req.Value);
        // Writes baseinfo alone: a department or position changed this way adds no row to the
        // transfer history.
        return tx
            .Exec(std::string("UPDATE baseinfo SET ") + field->column +
                      " = ?, update_by = ?, update_time = ? WHERE id IN ?",
                  {value, operatorName, TimeValue::Now().DateText(), ids})
            .status();
    });
}

// Full years from d to today, with 0 for a missing date.
double BaseInfoService::calculateWorkingYearsFromDatetime(const Date& d) {
    if (d.IsZero() || d.Year() == 0) return 0;
    const CivilTime today = TimeValue::Now().Civil();
    const CivilTime from = d.Civil();
    int years = today.year - from.year;
    // The year counts only once its anniversary is reached. From 2020-05-10, the day 2024-05-09
    // gives 4 - 1 = 3 and the next day gives 4.
    if (today.month < from.month || (today.month == from.month && today.day < from.day)) --years;
    // A date in the future would give a negative number and counts as 0.
    return years < 0 ? 0 : years;
}

// Recomputes both year counts for each row, resigned people included: bdwgl from employ_date and
// gl from job_date. One failed write undoes the whole run.
Status BaseInfoService::BatchUpdateGongling() {
    return DB_->Transaction([&](Database& tx) -> Status {
        auto rows = tx.Select<BaseInfo>("SELECT id, job_date, gl, employ_date, bdwgl FROM baseinfo ORDER BY id");
        if (!rows) return rows.error();
        for (const auto& p : *rows) {
            // Starting from the stored values means that a person without one of the dates keeps
            // that number instead of dropping to 0.
            double gl = p.Gl, bdwgl = p.Bdwgl;
            bool changed = false;
            if (!p.EmployDate.IsZero() && p.EmployDate.Year() != 0) {
                double years = calculateWorkingYearsFromDatetime(p.EmployDate);
                if (years != bdwgl) bdwgl = years, changed = true;
            }
            if (!p.JobDate.IsZero() && p.JobDate.Year() != 0) {
                double years = calculateWorkingYearsFromDatetime(p.JobDate);
                if (years != gl) gl = years, changed = true;
            }
            if (!changed) continue;
            // Both columns are written even if one changed; the other receives its stored value
            // again. Rows with nothing new are skipped above.
            auto written = tx.Exec("UPDATE baseinfo SET gl = ?, bdwgl = ? WHERE id = ?", {gl, bdwgl, p.Id});
            if (!written) return written.error();
        }
        return {};
    });
}

// Inserts all records or none. It changes the caller's records, resetting id, resigned flag and
// update marks, but leaves CreateBy as the caller filled it.
BaseInfoBatchOutcome BaseInfoService::BatchCreateBaseInfo(std::vector<BaseInfo>& recs) {
    BaseInfoBatchOutcome out;
    std::vector<std::string> bids;
    for (const auto& r : recs) bids.push_back(r.Bid);
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        auto serving = bidSet(tx, kServingBids, {distinct(bids)});
        if (!serving) return serving.error();
        // Collects the positions of all clashing records before refusing, so the caller can point
        // out each of them at once. Positions count from 0 in recs.
        for (size_t i = 0; i < recs.size(); ++i)
            if (serving->count(recs[i].Bid)) out.duplicates.push_back(i);
        if (!out.duplicates.empty()) return Error("duplicate employee number");
        for (auto& r : recs) {
            r.Id = 0;
            r.Sflz = false;
            r.UpdateBy.clear();
            r.UpdateTime = Date();
        }
        return tx.InsertAll(recs);
    });
    // Stays at its initial value after a failure, since the rollback leaves none of the records in
    // the table.
    if (out.status) out.inserted = static_cast<int64_t>(recs.size());
    return out;
}

}  // namespace corvex
