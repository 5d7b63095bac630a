/*
 * Deletes chosen kinds of personnel, dictionary, user and log data, whole or within a date range,
 * along with uploaded files that the rows name. A request becomes a list of Kind values, built by
 * clearKindsOf or dateKindsOf. clearAndRemoveFiles runs that list in one transaction, which notes
 * file references before their rows go, and passes them to deleteFile once the transaction has
 * succeeded. Order inside a Kind matters: file reads, then child tables, then the parent table
 * they point to.
 */
#include "app/service/database/dataclear.h"

#include <functional>
#include <set>

#include "app/model/rsda/baseinfo.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "config/config.h"
#include "framework/datetime/datetime.h"

namespace corvex {

namespace {

// A file reference read before its rows go, with the upload folder it must lie in.
struct NotedFile {
    std::string folder;
    std::string reference;
};

// noteFiles takes the file reference from row[0], so it must be the first column of sql. The
// condition must match that of the Kind's deletions, or files of surviving rows would be removed.
struct FileRead {
    std::string sql;
    SqlArgs args;
    std::string folder;
};

struct Deletion {
    std::string sql;
    SqlArgs args;
    std::string failure;  // the database error follows after ": "
};

// A step that reads what it deletes as it goes; the database error follows
// its failure text after ": ".
struct Step {
    std::function<Status(Database&, std::vector<NotedFile>&)> run;
    std::string failure;
};

// One kind of data: the files its rows name, then its statements in order,
// then its step, if any.
struct Kind {
    std::vector<FileRead> files;
    std::vector<Deletion> deletions;
    Step step = {};
};

// A table name cannot be bound as a parameter and is joined into the SQL text, so it must come
// from the fixed names in this code.
Deletion wholeTable(const std::string& table, const std::string& failure) {
    return {"DELETE FROM " + table, {}, failure};
}

// Notes the files the read's rows name; a read that fails notes nothing.
void noteFiles(Database& tx, const FileRead& read, std::vector<NotedFile>& noted) {
    auto rows = tx.QueryRows(read.sql, read.args);
    if (!rows) return;
    for (const auto& row : rows->values)
        if (auto text = std::get_if<std::string>(&row[0])) noted.push_back({read.folder, *text});
}

// Runs the kinds inside the caller's transaction.
Status clearKinds(Database& tx, const std::vector<Kind>& kinds, std::vector<NotedFile>& noted) {
    for (const Kind& kind : kinds) {
        for (const FileRead& read : kind.files) noteFiles(tx, read, noted);
        for (const Deletion& d : kind.deletions) {
            // The first failure ends the run; the error goes back through Transaction, and
            // clearAndRemoveFiles then leaves the files in place.
            auto done = tx.Exec(d.sql, d.args);
            if (!done) return Error(d.failure + ": " + done.message());
        }
        if (kind.step.run) {
            if (Status done = kind.step.run(tx, noted); !done) return Error(kind.step.failure + ": " + done.message());
        }
    }
    return {};
}

// The resigned people go as a person delete takes them: with the records of
// each number no remaining row bears (else the next person given the number
// would show them as theirs), the files those name, and their photos.
Status clearResignedPeople(Database& tx, std::vector<NotedFile>& noted) {
    auto people = tx.Select<BaseInfo>("SELECT id, bid, avatar FROM baseinfo WHERE sflz = ?", {true});
    if (!people) return people.error();
    std::vector<int64_t> ids;
    std::vector<std::string> numbers;
    for (const auto& p : *people) {
        ids.push_back(p.Id);
        numbers.push_back(p.Bid);
    }
    // ids marks the rows about to go, so they do not count as bearers. If resigned rows 5 and 7
    // bear 1001 and 1002, and row 9 stays with 1001, the result is 1002 alone.
    auto orphaned = numbersNoOtherRowBears(tx, numbers, ids);
    if (!orphaned) return orphaned.error();
    // The picture references must be read before deleteRecordsOfNumbers runs. An empty list skips
    // the reads, as IN would have nothing to match.
    if (!orphaned->empty()) {
        for (const auto& [table, folder] : {std::pair{"certificate_picture", "certificate"},
                                            std::pair{"injury_picture", "injury"}, std::pair{"leave_picture", "leave"}})
            noteFiles(tx, {std::string("SELECT pic_url FROM ") + table + " WHERE bid IN ?", {*orphaned}, folder}, noted);
    }
    auto attachments = deleteRecordsOfNumbers(tx, *orphaned);
    if (!attachments) return attachments.error();
    for (const auto& a : *attachments) noted.push_back({"labor", a.FilePath});
    if (auto gone = tx.Exec("DELETE FROM baseinfo WHERE sflz = ?", {true}); !gone) return gone.status();
    // A photo that a remaining row names as well stays with it.
    auto named = tx.QueryRows("SELECT DISTINCT avatar FROM baseinfo WHERE avatar != ''");
    // Asked after the delete, so a photo named by resigned rows alone no longer appears.
    std::set<std::string> kept;
    if (named)
        for (const auto& row : named->values)
            if (auto text = std::get_if<std::string>(&row[0])) kept.insert(*text);
    for (const auto& p : *people)
        if (!kept.count(p.Avatar)) noted.push_back({"person", p.Avatar});
    return {};
}

// The ten kinds that hang off the personnel records, in their order.
std::vector<Kind> personnelKinds(const ClearRequest& r) {
    // The other personnel records belong to baseinfo rows, so clearing those takes in each kind
    // below. IsResignHistory is then not looked at, because the whole table goes anyway.
    const bool all = r.IsBaseInfo;
    std::vector<Kind> kinds;
    // Attachments, terminations and renewals refer to a contract by contract_id, so contracts go
    // last.
    if (all || r.IsLabor)
        kinds.push_back({{{"SELECT file_path FROM contract_attachments", {}, "labor"}},
                         {wholeTable("contract_attachments", "清除合同附件数据失败"),
                          wholeTable("contract_terminations", "清除合同终止数据失败"),
                          wholeTable("contract_renewals", "清除合同续签数据失败"),
                          wholeTable("contracts", "清除合同数据失败")}});
    if (all || r.IsTraining) kinds.push_back({{}, {wholeTable("training", "清除培训数据失败")}});
    if (all || r.IsCertificate)
        kinds.push_back({{{"SELECT pic_url FROM certificate_picture", {}, "certificate"}},
                         {wholeTable("certificate_picture", "清除证件图片数据失败"),
                          wholeTable("certificate_review", "清除证件复审数据失败"),
                          wholeTable("certificate", "清除证件数据失败")}});
    if (all || r.IsPositionDetail) kinds.push_back({{}, {wholeTable("position_details", "清除岗位情况数据失败")}});
    if (all || r.IsOccupationInjury)
        kinds.push_back({{{"SELECT pic_url FROM injury_picture", {}, "injury"}},
                         {wholeTable("injury_picture", "清除工伤图片数据失败"),
                          wholeTable("occupation_injury", "清除工伤数据失败")}});
    if (all || r.IsLeave)
        kinds.push_back({{{"SELECT pic_url FROM leave_picture", {}, "leave"}},
                         {wholeTable("leave_picture", "清除请假图片数据失败"),
                          wholeTable("leave_manage", "清除请销假数据失败")}});
    if (all || r.IsPartyFee) kinds.push_back({{}, {wholeTable("party_fee_records", "清除党费数据失败")}});
    if (all || r.IsTransfer) kinds.push_back({{}, {wholeTable("info_transfer", "清除人员调动数据失败")}});
    // Without IsBaseInfo this clears the resignation records alone; the baseinfo rows of resigned
    // people are the part of IsResignHistory.
    if (all || r.IsResign) kinds.push_back({{}, {wholeTable("info_resign", "清除人员离职数据失败")}});
    // Every personnel row goes, and with it every photo.
    if (all)
        kinds.push_back({{{"SELECT avatar FROM baseinfo", {}, "person"}},
                         {{"DELETE FROM baseinfo WHERE sflz = ?", {true}, "清除离职历史档案失败"},
                          wholeTable("baseinfo", "清除基础档案数据失败")}});
    else if (r.IsResignHistory)
        kinds.push_back({{}, {}, {clearResignedPeople, "清除离职历史档案失败"}});
    return kinds;
}

std::vector<Kind> clearKindsOf(const ClearRequest& r) {
    std::vector<Kind> kinds;
    // Each entry ties a request flag, through a member pointer, to its table and error text. With
    // IsNation set, r.*flag is true for the first entry and "DELETE FROM nation_set" is queued.
    const std::pair<bool ClearRequest::*, std::pair<const char*, const char*>> dictionaries[] = {
        {&ClearRequest::IsNation, {"nation_set", "清除民族类型数据失败"}},
        {&ClearRequest::IsMarriage, {"marriage_set", "清除婚姻状况数据失败"}},
        {&ClearRequest::IsPolitical, {"political_set", "清除政治面貌数据失败"}},
        {&ClearRequest::IsEducational, {"educational_set", "清除文化程度数据失败"}},
        {&ClearRequest::IsMajor, {"major_set", "清除所学专业数据失败"}},
        {&ClearRequest::IsProfessional, {"professional_set", "清除职称级别数据失败"}},
        {&ClearRequest::IsPosition, {"position_set", "清除职务类型数据失败"}},
        {&ClearRequest::IsTrade, {"trade_set", "清除工种类型数据失败"}},
        {&ClearRequest::IsJobtitle, {"jobtitle_set", "清除岗位名称数据失败"}},
    };
    for (const auto& [flag, what] : dictionaries)
        if (r.*flag) kinds.push_back({{}, {wholeTable(what.first, what.second)}});
    if (r.IsDepartment) kinds.push_back({{}, {{"DELETE FROM department_set WHERE dept_id != ?", {100}, "清除部门数据失败"}}});
    if (r.IsResignation) kinds.push_back({{}, {wholeTable("resignation_set", "清除离职原因数据失败")}});
    for (Kind& k : personnelKinds(r)) kinds.push_back(std::move(k));
    // User 1 keeps its row and role links, and the avatar read has the same condition so that its
    // picture is not noted. The restore refuses a backup without an active user 1, so a backup
    // made after this clearing depends on that row.
    if (r.IsUsers)
        kinds.push_back({{{"SELECT avatar FROM sys_user WHERE user_id != ?", {1}, "avatar"}},
                         {{"DELETE FROM sys_user_role WHERE user_id != ?", {1}, "清除用户角色关联失败"},
                          {"DELETE FROM sys_user WHERE user_id != ?", {1}, "清除用户数据失败"}}});
    // Menu links go before the roles they name; role 1 keeps both its row and its links.
    if (r.IsRole)
        kinds.push_back({{},
                         {{"DELETE FROM sys_role_menu WHERE role_id != ?", {1}, "清除角色菜单关联失败"},
                          {"DELETE FROM sys_role WHERE role_id != ?", {1}, "清除角色数据失败"}}});
    if (r.IsOperLog) kinds.push_back({{}, {wholeTable("sys_oper_log", "清除操作日志失败")}});
    if (r.IsLoginLog) kinds.push_back({{}, {wholeTable("sys_logininfor", "清除登录日志失败")}});
    return kinds;
}

std::vector<Kind> dateKindsOf(const ClearByDateRequest& r) {
    // Fills the two ? marks of a range condition. BETWEEN includes both ends, so equal dates cover
    // that one day.
    const SqlArgs days{r.StartDate, r.EndDate};
    // Child rows are picked by a sub-select on the parent's range, so any
    // number of parents fits in one statement.
    auto among = [](const std::string& column, const std::string& parent, const std::string& condition) {
        // The condition brings its own ? marks, so the result takes the same arguments as the
        // parent's delete. For leaves it reads "leave_id IN (SELECT id FROM leave_manage WHERE
        // leave_end_date BETWEEN ? AND ?)".
        return column + " IN (SELECT id FROM " + parent + " WHERE " + condition + ")";
    };
    std::vector<Kind> kinds;
    if (r.IsTransferByDate)
        kinds.push_back({{}, {{"DELETE FROM info_transfer WHERE transfer_date BETWEEN ? AND ?", days, "按时间段清除人员调动数据失败"}}});
    // The people are found through info_resign, so baseinfo goes first; in reverse order the
    // sub-select would find no numbers in the range. The sflz test spares a row that has a
    // resignation on record but is not marked as resigned.
    if (r.IsResignByDate)
        kinds.push_back(
            {{},
             {{"DELETE FROM baseinfo WHERE sflz = ? AND bid IN (SELECT bid FROM info_resign WHERE resign_date BETWEEN ? AND ?)",
               {true, r.StartDate, r.EndDate}, "按时间段清除离职历史档案(baseinfo)失败"},
              {"DELETE FROM info_resign WHERE resign_date BETWEEN ? AND ?", days, "按时间段清除人员离职数据失败"}}});
    if (r.IsLaborByDate) {
        // The expiry date decides: for 2024-01-01 to 2024-12-31, a contract begun in 2022 and
        // expiring on 2024-06-30 is taken. Its child rows go first, because this condition looks
        // up the contract.
        const std::string contracts = among("contract_id", "contracts", "expiry_date BETWEEN ? AND ?");
        kinds.push_back({{{"SELECT file_path FROM contract_attachments WHERE " + contracts, days, "labor"}},
                         {{"DELETE FROM contract_attachments WHERE " + contracts, days, "按时间段清除合同附件失败"},
                          {"DELETE FROM contract_terminations WHERE " + contracts, days, "按时间段清除合同终止记录失败"},
                          {"DELETE FROM contract_renewals WHERE " + contracts, days, "按时间段清除合同续签记录失败"},
                          {"DELETE FROM contracts WHERE expiry_date BETWEEN ? AND ?", days, "按时间段清除劳动合同数据失败"}}});
    }
    if (r.IsTrainingByDate)
        kinds.push_back({{}, {{"DELETE FROM training WHERE end_time BETWEEN ? AND ?", days, "按时间段清除培训数据失败"}}});
    if (r.IsCertificateByDate) {
        const std::string condition = "end_date BETWEEN ? AND ?";
        // The picture table points to its certificate by certificate_id, the review table by c_id,
        // so the review delete builds its own condition.
        const std::string pictures = among("certificate_id", "certificate", condition);
        kinds.push_back({{{"SELECT pic_url FROM certificate_picture WHERE " + pictures, days, "certificate"}},
                         {{"DELETE FROM certificate_picture WHERE " + pictures, days, "按时间段清除证件图片失败"},
                          {"DELETE FROM certificate_review WHERE " + among("c_id", "certificate", condition), days,
                           "按时间段清除证件复审记录失败"},
                          {"DELETE FROM certificate WHERE " + condition, days, "按时间段清除证件数据失败"}}});
    }
    if (r.IsPositionDetailByDate)
        kinds.push_back({{},
                         {{"DELETE FROM position_details WHERE position_start_time BETWEEN ? AND ?", days,
                           "按时间段清除岗位情况数据失败"}}});
    if (r.IsOccupationInjuryByDate) {
        // The injury time holds a time of day as well: the range covers both whole days.
        const SqlArgs widened{r.StartDate + " 00:00:00", r.EndDate + " 23:59:59"};
        const std::string pictures = among("injury_id", "occupation_injury", "injury_date BETWEEN ? AND ?");
        kinds.push_back({{{"SELECT pic_url FROM injury_picture WHERE " + pictures, widened, "injury"}},
                         {{"DELETE FROM injury_picture WHERE " + pictures, widened, "按时间段清除工伤图片失败"},
                          {"DELETE FROM occupation_injury WHERE injury_date BETWEEN ? AND ?", widened,
                           "按时间段清除工伤数据失败"}}});
    }
    if (r.IsLeaveByDate) {
        // The end date decides: for a range over March, a leave from 27 February to 2 March goes,
        // and one from 30 March to 2 April stays.
        const std::string pictures = among("leave_id", "leave_manage", "leave_end_date BETWEEN ? AND ?");
        kinds.push_back({{{"SELECT pic_url FROM leave_picture WHERE " + pictures, days, "leave"}},
                         {{"DELETE FROM leave_picture WHERE " + pictures, days, "按时间段清除请假图片失败"},
                          {"DELETE FROM leave_manage WHERE leave_end_date BETWEEN ? AND ?", days,
                           "按时间段清除请销假数据失败"}}});
    }
    if (r.IsPartyFeeByDate)
        kinds.push_back(
            {{}, {{"DELETE FROM party_fee_records WHERE payment_date BETWEEN ? AND ?", days, "按时间段清除党费数据失败"}}});
    return kinds;
}

// One transaction, then the files of the committed deletions.
Status clearAndRemoveFiles(DataClearService& service, const std::vector<Kind>& kinds) {
    std::vector<NotedFile> noted;
    // noted is filled through the reference while the transaction runs. A removed file cannot be
    // rolled back, so the list is used only after success.
    Status st = service.DB_->Transaction([&](Database& tx) { return clearKinds(tx, kinds, noted); });
    if (!st.ok()) return st;
    for (const NotedFile& f : noted) service.deleteFile(f.folder, f.reference);
    return {};
}

}  // namespace

// A request with no flag set gives an empty list: no statement runs, and a successful transaction
// answers success.
Status DataClearService::ClearData(const ClearRequest& req) { return clearAndRemoveFiles(*this, clearKindsOf(req)); }

// In the zero-padded form, text order is the order of days. A start after the end passes the
// checks but matches no row, so nothing is deleted.
Status DataClearService::ClearDataByDate(const ClearByDateRequest& req) {
    if (req.StartDate.empty() || req.EndDate.empty()) return Error("请选择完整的时间范围");
    // The bounds are compared as texts: only a real day in the stored form bounds the range.
    for (const std::string* day : {&req.StartDate, &req.EndDate})
        if (!parseTimeLayout(*day, "YYYY-MM-DD")) return Error("日期格式不正确：" + *day);
    return clearAndRemoveFiles(*this, dateKindsOf(req));
}

// References come in several forms. With "upFiles" as the upload path, "/upFiles/labor/a.pdf",
// "/labor/a.pdf" and "labor/a.pdf" all become "labor/a.pdf", and the upload path is put in front
// again for the removal.
void DataClearService::deleteFile(const std::string& kindFolder, const std::string& reference) {
    std::string ref(trimBlank(reference));
    // A row without a file can arrive here with a blank text; without this return the path would
    // name the upload folder itself.
    if (ref.empty()) return;
    const std::string upFiles = AppConfig().Velmor.UpFilesPath;
    const std::string prefix = "/" + upFiles + "/";
    // The full prefix is tested before the bare slash; otherwise "upFiles/" would stay in ref and
    // appear twice in the final path.
    if (ref.compare(0, prefix.size(), prefix) == 0) ref.erase(0, prefix.size());
    else if (ref[0] == '/') ref.erase(0, 1);
    // The result is dropped: the rows are already gone, so a file that cannot be removed does not
    // make the clearing fail.
    RemoveStoredFile(AppDir_, upFiles + "/" + kindFolder, upFiles + "/" + ref).ok();
}

}  // namespace corvex
