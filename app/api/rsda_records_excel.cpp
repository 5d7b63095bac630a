// The workbook exchange of the personnel sub-records: exports and templates
// through the generic record export, imports through the generic record
// import, and the two importers of their own (party fees and training).
#include <regex>
#include <set>

#include "app/api/rsda_records.h"
#include "app/dto/system/user_dto.h"
#include "app/service/system/fieldshow_service.h"
#include "common/utils/base64.h"
#include "common/utils/value_helpers.h"

namespace corvex {

namespace {

// The common shape of template rows and stored rows, which lets both leave through the same export
// call.
template <class R>
using RowList = std::vector<RecordRow<R>>;

// Builds the sample times of the templates; with only a date given, the time is midnight.
TimeValue local(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) { return TimeValue::FromLocal(y, m, d, hh, mm, ss); }

// Makes a template row. Name, department and employment date are the person's, not the record's,
// so they are set on the person part; those left out stay empty.
template <class R>
RecordRow<R> sample(R rec, const std::string& name, const std::string& department = "", const TimeValue& employ = {}) {
    RecordRow<R> row;
    row.rec = std::move(rec);
    row.person.Name = name;
    row.person.Department = department;
    row.person.EmployDate = Date(employ);
    return row;
}

// A date cell as the import date reader reads it; an empty one gives no date
// (an unreadable one has been refused by the import's date check).
template <class T>
T importedTime(const ImportRow& row, const std::string& key) {
    // Gives the default T both for an empty cell and for text ParseDate cannot read. A date key
    // missing from an import's date check would therefore lose a bad value silently.
    auto t = ParseDate(importValue(row, key));
    return t ? T(*t) : T();
}

// The first of keys whose value is empty names the row's message.
std::function<ImportRowCheck()> firstEmpty(std::vector<std::pair<std::string, std::string>> required) {
    // The list order decides which message a row gets: with number and time both missing, a row
    // listed as number first answers only the number's message.
    ImportRowCheck check = [required](const ImportRow& row) -> std::optional<std::string> {
        for (const auto& [key, message] : required)
            if (importValue(row, key).empty()) return message;
        return std::nullopt;
    };
    // ImportRules wants a maker of checks. This check keeps no state, so the same one can be
    // handed out for each import.
    return [check] { return check; };
}

// "编号 %s 在基础档案数据中不存在" unless a person in service bears the number;
// each number is looked up once per import.
std::function<std::optional<std::string>(const std::string&)> inServiceCheck(BaseInfoService& baseinfo) {
    // A std::function may be copied; the shared pointer makes the copies use one map instead of
    // starting over. The service is held by reference and must outlive the check.
    auto known = std::make_shared<std::map<std::string, bool>>();
    return [&baseinfo, known](const std::string& bid) -> std::optional<std::string> {
        auto it = known->find(bid);
        // Found and not found are both remembered, so 300 rows with two different numbers cost two
        // lookups.
        if (it == known->end()) it = known->emplace(bid, baseinfo.GetBaseInfoByBid(bid).Id > 0).first;
        if (it->second) return std::nullopt;
        return "编号 " + bid + " 在基础档案数据中不存在";
    };
}

// Both members go by field key. In each kind below, redKeys are the keys its import requires, so
// the two lists should change together; widths may be left empty.
struct ExportColumns {
    std::vector<std::string> redKeys;
    std::map<std::string, double> widths;
};

// The export route of a kind: a template is open to everybody, a data export
// asks the kind's export permission first.
template <class R>
Answer exportKind(RecordModule<R>& m, const std::string& body, const ExportColumns& columns,
                  const std::function<RowList<R>()>& templateRows) {
    ListArgs args = ListArgs::Parse(body);
    const bool isTemplate = args.isTemplate();
    // The permission is asked before any stored row is read. A template contains only sample rows
    // and skips it.
    if (!isTemplate)
        if (auto refused = requirePerm(m.perm("export"), 403)) return *refused;
    // Captures the locals of this call by reference, so it may be used only while exportByField is
    // running.
    std::function<RowList<R>(bool)> fetch = [&](bool paged) -> RowList<R> {
        // A template ignores both the paging flag and the filter arguments.
        if (isTemplate) return templateRows();
        auto page = m.service.List(args, paged);
        // A failed read becomes an empty list, so the export goes on without data rows.
        return page ? std::move(page->rows) : RowList<R>{};
    };
    // The word template is needed because m depends on R; without it the "<" would be parsed as a
    // comparison.
    return m.api.template exportByField<RecordRow<R>>(m.kind.segment, isTemplate, args.selections(), fetch,
                                                      columns.redKeys, columns.widths);
}

// What an import needs beyond the conversion of a row into a record.
struct ImportRules {
    // The two lists run in parallel: captions[i] is the header text for keys[i], so an entry added
    // to one needs its partner in the other.
    std::vector<std::string> keys, captions;
    // Matters for checks with a cache: one kept between imports would still answer for a person
    // added or removed since.
    std::function<ImportRowCheck()> check;  // made anew for each import
    std::vector<std::string> dates;         // every date the record reads from its row
    std::string title, failTitle;  // "%d" takes the rows saved
};

// Runs the generic import and logs one entry for it. The generic part receives two callbacks'
// worth of rules: the row check, and the save step below that turns accepted rows into records.
template <class R>
Answer importKind(RecordModule<R>& m, const std::string& body, const ImportRules& rules,
                  const std::function<R(const ImportRow&)>& toRecord) {
    // Filled from inside the save callback. It stays 0 when the import ends before saving or the
    // save fails.
    int64_t saved = 0;
    Answer a = m.api.genericImport(
        body, m.kind.segment, rules.keys, rules.check(), rules.captions,
        [&](const std::vector<ImportRow>& rows) -> Result<int64_t> {
            std::vector<R> recs;
            for (const auto& row : rows) recs.push_back(toRecord(row));
            // All records go to the service in a single batch, and its error is handed back for
            // the import to answer.
            auto n = m.service.BatchCreate(recs);
            if (n) saved = *n;
            return n;
        },
        rules.dates);
    // The log entry follows the answer's code, so an import refused before saving is logged as
    // failed too. The failure titles contain no "%d" and pass through unchanged.
    const bool ok = AnswerCode(a) == 200;
    std::string title = ok ? rules.title : rules.failTitle;
    if (auto at = title.find("%d"); at != std::string::npos) title.replace(at, 2, std::to_string(saved));
    m.log(title, kBusinessImport, ok);
    return a;
}

// The rules, sample maker and converter are copied into the handlers, because the setter's locals
// are gone when a request arrives. The module is captured by reference, which is sound because the
// handlers are its own members and end with it.
template <class R>
void setExcel(RecordModule<R>& m, ExportColumns ex, std::function<RowList<R>()> templateRows, ImportRules im,
              std::function<R(const ImportRow&)> toRecord) {
    m.exportHandler = [&m, ex, templateRows](const std::string& body) { return exportKind(m, body, ex, templateRows); };
    m.importHandler = [&m, im, toRecord](const std::string& body) { return importKind(m, body, im, toRecord); };
}

// The number is the sheet's row, with the header as row 1: the first data row reads "第 2 行的…".
std::string rowMessage(size_t row, const std::string& text) { return "第 " + std::to_string(row) + " 行的" + text; }

}  // namespace

// ---- occupational injuries ----------------------------------------------------------------

void setInjuryExcel(RecordModule<OccupationInjury>& m) {
    // The first sample fills most columns, the second just the required ones, so the template
    // itself shows what may stay blank.
    auto templateRows = [] {
        OccupationInjury a;
        a.Bid = "001";
        a.InjuryDate = Datetime(local(2026, 4, 12, 13, 55, 37));
        a.InjuryPlace = "一厂区";
        a.InjuryLocation = "脚踝";
        a.AccidentSummary = "软组织挫伤";
        a.InjurySeverity = "一般性扭伤";
        a.HospitalAttended = "厂医院";
        a.Diagnosis = "扭伤";
        a.StartDate = Date(local(2026, 4, 10));
        a.EndDate = Date(local(2026, 4, 17));
        a.InjuryFilingStatus = "未上报";
        a.RecoveryStatus = "完全康复";
        a.ReturnDate = Date(local(2026, 4, 18));
        a.Remarks = "测试";
        OccupationInjury b;
        b.Bid = "002";
        b.InjuryDate = Datetime(local(2026, 4, 22, 15, 55, 37));
        b.InjuryPlace = "食堂";
        b.AccidentSummary = "摔伤骨折";
        return RowList<OccupationInjury>{sample(a, "张三", "财务室"), sample(b, "李四")};
    };
    ImportRules im;
    // Same order as the captions on the next line, and the same four keys as the red columns of
    // the export.
    im.keys = {"bid", "injuryDate", "injuryPlace", "accidentSummary"};
    im.captions = {"编号", "受伤时间", "受伤地点", "事故简述"};
    im.check = firstEmpty({{"bid", "编号为空"}, {"injuryDate", "受伤时间为空"}, {"injuryPlace", "受伤地点为空"},
                           {"accidentSummary", "事故简述为空"}});
    // Holds each date that the converter below reads; importedTime would turn an unreadable one
    // into no date without a word.
    im.dates = {"injuryDate", "startDate", "endDate", "returnDate"};
    im.title = "批量导入工伤情况记录，共 %d 条";
    im.failTitle = "批量导入工伤情况记录失败";
    setExcel<OccupationInjury>(m, {{"bid", "injuryDate", "injuryPlace", "accidentSummary"}, {}}, templateRows, im,
                               [](const ImportRow& row) {
                                   OccupationInjury r;
                                   r.Bid = importValue(row, "bid");
                                   // Kept as Datetime because an injury has a time of day; the
                                   // other dates of the record are plain days.
                                   r.InjuryDate = importedTime<Datetime>(row, "injuryDate");
                                   r.InjuryPlace = importValue(row, "injuryPlace");
                                   // An optional column that is missing from the sheet reads as
                                   // "", so the converter needs no test for it.
                                   r.InjuryLocation = importValue(row, "injuryLocation");
                                   r.AccidentSummary = importValue(row, "accidentSummary");
                                   r.InjurySeverity = importValue(row, "injurySeverity");
                                   r.HospitalAttended = importValue(row, "hospitalAttended");
                                   r.Diagnosis = importValue(row, "diagnosis");
                                   r.StartDate = importedTime<Date>(row, "startDate");
                                   r.EndDate = importedTime<Date>(row, "endDate");
                                   r.InjuryNumber = importValue(row, "injuryNumber");
                                   r.InjuryFilingStatus = importValue(row, "injuryFilingStatus");
                                   r.RecoveryStatus = importValue(row, "recoveryStatus");
                                   r.ReturnDate = importedTime<Date>(row, "returnDate");
                                   r.Remarks = importValue(row, "remarks");
                                   return r;
                               });
}

// ---- leave ----------------------------------------------------------------------------

void setLeaveExcel(RecordModule<Leave>& m) {
    // The second sample has no more than the number and the two dates the import asks for.
    auto templateRows = [] {
        Leave a;
        a.Bid = "001";
        a.LeaveType = "病假";
        a.LeaveStartDate = Date(local(2026, 4, 10));
        a.LeaveEndDate = Date(local(2026, 4, 17));
        a.LeaveReason = "流感";
        a.ApprovingLeader = "王主任";
        a.CurrentStatus = "已批准";
        Leave b;
        b.Bid = "002";
        b.LeaveStartDate = Date(local(2026, 4, 20));
        b.LeaveEndDate = Date(local(2026, 4, 27));
        return RowList<Leave>{sample(a, "张三", "财务室"), sample(b, "李四")};
    };
    ImportRules im;
    im.keys = {"bid", "leaveStartDate", "leaveEndDate"};
    im.captions = {"编号", "起始时间", "结束时间"};
    im.check = firstEmpty({{"bid", "编号为空"}, {"leaveStartDate", "起始时间为空"}, {"leaveEndDate", "结束时间为空"}});
    // The return date is optional but still listed, so that a filled one with a bad format is
    // refused.
    im.dates = {"leaveStartDate", "leaveEndDate", "actualReturnDate"};
    im.title = "批量导入请假记录，共 %d 条";
    im.failTitle = "批量导入请假记录失败";
    setExcel<Leave>(m, {{"bid", "leaveStartDate", "leaveEndDate"}, {}}, templateRows, im, [](const ImportRow& row) {
        Leave r;
        r.Bid = importValue(row, "bid");
        r.LeaveType = importValue(row, "leaveType");
        r.LeaveReason = importValue(row, "leaveReason");
        r.ApprovingLeader = importValue(row, "approvingLeader");
        r.CurrentStatus = importValue(row, "currentStatus");
        r.LeaveStartDate = importedTime<Date>(row, "leaveStartDate");
        r.LeaveEndDate = importedTime<Date>(row, "leaveEndDate");
        // The day count is derived from the two dates and not read from the sheet. It is left at
        // its default if either date is missing.
        if (!r.LeaveStartDate.IsZero() && !r.LeaveEndDate.IsZero()) r.CalculatedDays = leaveDays(r.LeaveStartDate, r.LeaveEndDate);
        // A return date outranks the status column: a row with "已批准" and a return date is stored
        // as "已销假". This must stay after the status has been read from the row, or the cell would
        // overwrite it.
        if (!importValue(row, "actualReturnDate").empty()) {
            r.ActualReturnDate = importedTime<Date>(row, "actualReturnDate");
            r.CurrentStatus = "已销假";
        }
        return r;
    });
}

// ---- certificates -----------------------------------------------------------------------

void setCertificateExcel(RecordModule<Certificate>& m) {
    // The second sample stops at the number and the certificate name, the two required fields.
    auto templateRows = [] {
        Certificate a;
        a.Bid = "001";
        a.CName = "软考中级证书";
        a.CNumber = "rk0001";
        a.CType = "职业资格证书";
        a.CLssuingDepart = "国家人社部";
        a.StartDate = Date(local(2026, 12, 10));
        a.CurrentStatus = "有效";
        a.Remarks = "这是一个测试";
        Certificate b;
        b.Bid = "002";
        b.CName = "电焊操作证书";
        return RowList<Certificate>{sample(a, "张三"), sample(b, "李四")};
    };
    ImportRules im;
    im.keys = {"bid", "cName"};
    im.captions = {"编号", "证件名称"};
    // Each call makes a new inServiceCheck, so the remembered lookups last for one import only.
    im.check = [&m]() -> ImportRowCheck {
        return [inService = inServiceCheck(*m.api.baseinfo)](const ImportRow& row) -> std::optional<std::string> {
            const std::string bid = importValue(row, "bid");
            // The empty number is caught first, which keeps it from being looked up and reported
            // as unknown. The name is tested last, so a row with an unknown number and no name
            // reports the number.
            if (bid.empty()) return "编号为空";
            if (auto refused = inService(bid)) return refused;
            if (importValue(row, "cName").empty()) return "证件名称为空";
            return std::nullopt;
        };
    };
    // Neither date is required, but a filled one still has to be readable.
    im.dates = {"startDate", "endDate"};
    im.title = "批量导入证件资料，共 %d 条";
    im.failTitle = "批量导入证件资料失败";
    // Widths are given just for the columns named here, by field key.
    setExcel<Certificate>(m, {{"bid", "cName"}, {{"currentStatus", 12}, {"cName", 22}, {"cLssuingDepart", 22}, {"remarks", 30}}},
                          templateRows, im, [](const ImportRow& row) {
                              Certificate r;
                              r.Bid = importValue(row, "bid");
                              r.CName = importValue(row, "cName");
                              r.CNumber = importValue(row, "cNumber");
                              r.CType = importValue(row, "cType");
                              r.CLssuingDepart = importValue(row, "cLssuingDepart");
                              r.CurrentStatus = importValue(row, "currentStatus");
                              r.Remarks = importValue(row, "remarks");
                              r.StartDate = importedTime<Date>(row, "startDate");
                              r.EndDate = importedTime<Date>(row, "endDate");
                              return r;
                          });
}

// ---- position details -------------------------------------------------------------------

void setPositionDetailsExcel(RecordModule<PositionDetails>& m) {
    // The second sample again holds only what the import requires.
    auto templateRows = [] {
        PositionDetails a;
        a.Bid = "001";
        a.PositionName = "技术总监";
        a.PositionCategory = "技术类";
        a.PositionDescription = "这是一个技术岗";
        a.ChangeType = "晋升";
        a.PositionStartTime = Date(local(2020, 4, 27));
        a.PositionEndTime = Date(local(2026, 4, 27));
        a.ChangeReason = "这是一个测试";
        a.Remarks = "这是一个备注";
        a.IsCurrent = true;
        PositionDetails b;
        b.Bid = "002";
        b.PositionName = "销售总监";
        b.PositionStartTime = Date(local(2022, 4, 27));
        // The empty department is there to reach the employment date argument behind it; the
        // second row leaves out both.
        return RowList<PositionDetails>{sample(a, "张三", "", local(2002, 1, 27)), sample(b, "李四")};
    };
    ImportRules im;
    im.keys = {"bid", "positionName", "positionStartTime"};
    im.captions = {"编号", "岗位名称", "岗位起始时间"};
    // Made anew for each import for the same reason as the certificate check: its cache of known
    // numbers must not outlive the import.
    im.check = [&m]() -> ImportRowCheck {
        return [inService = inServiceCheck(*m.api.baseinfo)](const ImportRow& row) -> std::optional<std::string> {
            const std::string bid = importValue(row, "bid");
            // One message per row, in this order: missing number, unknown number, missing position
            // name, missing start.
            if (bid.empty()) return "编号为空";
            if (auto refused = inService(bid)) return refused;
            if (importValue(row, "positionName").empty()) return "岗位名称为空";
            if (importValue(row, "positionStartTime").empty()) return "岗位起始时间为空";
            return std::nullopt;
        };
    };
    // The end is optional, the start has already been required by the check; both must be readable
    // when filled.
    im.dates = {"positionStartTime", "positionEndTime"};
    im.title = "批量导入岗位情况记录，共 %d 条";
    im.failTitle = "批量导入岗位情况记录失败";
    setExcel<PositionDetails>(
        m, {{"bid", "positionName", "positionStartTime"}, {{"positionDescription", 30}, {"changeReason", 30}, {"remarks", 30}}},
        templateRows, im, [](const ImportRow& row) {
            PositionDetails r;
            r.Bid = importValue(row, "bid");
            r.PositionName = importValue(row, "positionName");
            r.PositionCategory = importValue(row, "positionCategory");
            r.PositionDescription = importValue(row, "positionDescription");
            r.ChangeType = importValue(row, "changeType");
            r.ChangeReason = importValue(row, "changeReason");
            r.Remarks = importValue(row, "remarks");
            r.PositionStartTime = importedTime<Date>(row, "positionStartTime");
            r.PositionEndTime = importedTime<Date>(row, "positionEndTime");
            // Only the exact text "是" makes the position current. A blank cell, "否" or a missing
            // column all give false.
            r.IsCurrent = importValue(row, "isCurrent") == "是";
            return r;
        });
}

// ---- the importers of their own ----------------------------------------------------------

namespace {

// The body of an own importer, refused when it is unreadable or holds no file.
std::optional<Answer> refusedUpload(const std::string& body, UploadFileRequest& req) {
    // Fills req for the caller and returns a value only to refuse. The caller must return that
    // answer and may use req.FileData only when there is none.
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    return std::nullopt;
}

// Stores the rows an own importer kept and logs the outcome; refusals before it log nothing.
template <class R>
Answer saveImported(RecordModule<R>& m, std::vector<R>& recs, const std::string& what) {
    // The count in the log and in the answer is the one the service reports, not the size of recs.
    auto saved = m.service.BatchCreate(recs);
    if (!saved) {
        m.log("批量导入" + what + "失败", kBusinessImport, false);
        return errorMsg("导入失败：" + saved.message());
    }
    const std::string n = std::to_string(*saved);
    m.log("批量导入" + what + "，共 " + n + " 条", kBusinessImport, true);
    return successMsg("导入成功，共 " + n + " 条数据");
}

// A decimal number with an optional sign and fraction, nothing else.
bool isDecimal(const std::string& text) {
    // Compiled once on first use. regex_match has to cover the whole text: "1000", "-5.", "+3.25"
    // and ".5" pass, while "", "1,000", "1e3" and "12元" do not.
    static const std::regex decimal(R"([+-]?(\d+\.?\d*|\.\d+))");
    return std::regex_match(text, decimal);
}

}  // namespace

void setPartyFeeExcel(RecordModule<PartyFee>& m) {
    // Differs from the other kinds in its messages only: the rows and the permission check come
    // from exportKind, and the answer's text is adjusted afterwards.
    m.exportHandler = [&m](const std::string& body) {
        auto templateRows = [] {
            PartyFee a;
            a.Bid = "001";
            a.FeeStartDate = Date(local(2025, 1, 1));
            a.FeeEndDate = Date(local(2025, 12, 31));
            a.AmountPaid = 1000;
            a.PaymentDate = Date(local(2025, 2, 1));
            a.LastPaymentDate = Date(local(2024, 2, 1));
            a.TotalPaymentCount = 1;
            a.Remarks = "测试数据";
            PartyFee b;
            b.Bid = "002";
            b.FeeStartDate = Date(local(2026, 1, 1));
            b.FeeEndDate = Date(local(2026, 12, 31));
            b.AmountPaid = 2000;
            b.PaymentDate = Date(local(2026, 2, 1));
            return RowList<PartyFee>{sample(a, "张三", "技术部", local(2023, 3, 1)), sample(b, "李四", "财务部", local(2023, 10, 10))};
        };
        Answer a = exportKind<PartyFee>(m, body,
                                        {{"bid", "feeStartDate", "feeEndDate", "amountPaid", "paymentDate"},
                                         {{"feeStartDate", 18}, {"feeEndDate", 18}, {"department", 25}, {"remarks", 25}}},
                                        templateRows);
        // Success and error texts are reworded, and any other code, such as the 403 of a missing
        // permission, keeps its message.
        const int code = AnswerCode(a);
        if (code == 200) a["msg"] = "操作成功";
        else if (code == 500) a["msg"] = "导出失败: " + AnswerMsg(a);
        return a;
    };
    // Runs in stages, each ending the import when it refuses: decode the file, read the sheet,
    // find the required columns, look up the employee numbers, check the rows, then save. Nothing
    // is stored before the last stage.
    m.importHandler = [&m](const std::string& body) -> Answer {
        UploadFileRequest req;
        if (auto refused = refusedUpload(body, req)) return *refused;
        auto bytes = DecodeBase64(req.FileData);
        if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
        UploadFailure failure = UploadFailure::None;
        auto sheet = readUploadedSheet("partyfee_import_", *bytes, failure);
        // The failure value tells which stage broke; whatever is neither the work file nor the
        // opening counts as reading the rows.
        if (!sheet) {
            if (failure == UploadFailure::WorkFile) return errorMsg("创建临时文件失败: " + sheet.message());
            if (failure == UploadFailure::Open) return errorMsg("打开Excel文件失败: " + sheet.message());
            return errorMsg("读取Excel行数据失败: " + sheet.message());
        }
        const XlsxRows& rows = *sheet;
        // Row 0 is the header, so fewer than two rows means there is nothing to import.
        if (rows.size() < 2) return errorMsg("Excel文件没有数据！");
        if (auto refused = oversizedCellsAnswer(rows)) return *refused;
        // The order is relied on twice below: the employee number must stay first, because
        // columns[0] is read as its column, and columns[c] belongs to required[c].
        const std::vector<std::pair<std::string, std::string>> required = {
            {"bid", "编号"}, {"feeStartDate", "缴费周期起始日"}, {"feeEndDate", "缴费周期截止日"},
            {"amountPaid", "缴费金额"}, {"paymentDate", "缴费日期"}};
        std::vector<std::optional<size_t>> columns;
        for (const auto& [key, caption] : required) {
            columns.push_back(findColumn(rows[0], caption));
            // The first required caption missing from the header ends the import, so each entry of
            // columns holds a value from here on.
            if (!columns.back()) return errorMsg("Excel表头中未找到 “" + caption + "” 这一列！");
        }
        // Used for two things: matching header captions to field keys, and naming the column in a
        // date error.
        const std::vector<FieldShowStruct> settings = m.api.fieldShow->GetFieldShowList("partyFee");
        const auto keys = columnKeys(rows[0], captionMap(settings));

        // Which employee numbers of the file a personnel row bears, in one read.
        std::vector<std::string> bids;
        for (size_t i = 1; i < rows.size(); ++i)
            if (std::string bid = cellAt(rows[i], columns[0]); !bid.empty()) bids.push_back(bid);
        std::set<std::string> known;
        // With no numbers there is nothing to put in the IN list, so the query is skipped.
        if (!bids.empty()) {
            // The whole list binds to the single placeholder. The query has no condition on the
            // person's state: any baseinfo row with the number counts.
            auto found = m.service.DB_->QueryRows("SELECT DISTINCT bid FROM baseinfo WHERE bid IN ?", {bids});
            if (found)
                for (const auto& v : found->values)
                    if (const auto* s = std::get_if<std::string>(&v[0])) known.insert(*s);
        }

        std::vector<std::string> errors;
        std::vector<ImportRow> kept;
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto& cells = rows[i];
            // Blank rows are passed over without an error, and do not shift the numbers of the
            // rows after them because n is taken from i.
            if (isBlankRow(cells)) continue;
            // The row number a user sees in the sheet: index 1, the first data row, is row 2.
            const size_t n = i + 1;
            ImportRow row;
            // Required cells are taken by their fixed captions, independent of how the column
            // settings name them.
            for (size_t c = 0; c < required.size(); ++c) row[required[c].first] = cellAt(cells, columns[c]);
            auto fail = [&](const std::string& text) { errors.push_back(rowMessage(n, text)); };
            // Each failed test skips to the next row, so a row adds one message at most and later
            // tests can rely on the earlier ones.
            if (row["bid"].empty()) { fail("编号为空！"); continue; }
            if (!known.count(row["bid"])) { fail("编号在人员档案中不存在！"); continue; }
            if (row["feeStartDate"].empty()) { fail("缴费周期起始日为空！"); continue; }
            if (row["feeEndDate"].empty()) { fail("缴费周期截止日为空！"); continue; }
            if (row["amountPaid"].empty()) { fail("缴费金额为空！"); continue; }
            if (row["paymentDate"].empty()) { fail("缴费日期为空！"); continue; }
            // Adds the optional columns and may replace a required value if the settings map
            // another column to the same key. The tests below therefore read the row again, since
            // these are the values that get saved.
            mapRowByKeys(keys, cells, row);
            // Adds its own message when it fails, so the row is just skipped here.
            if (!validateDateFields(row, {"feeStartDate", "feeEndDate", "paymentDate", "lastPaymentDate"}, settings,
                                    static_cast<int64_t>(n), errors))
                continue;
            auto start = ParseDate(importValue(row, "feeStartDate")), end = ParseDate(importValue(row, "feeEndDate"));
            // The end must be strictly later: a period from 2025-01-01 to 2025-01-01 is refused.
            if (start && end && *end <= *start) { fail("缴费周期截止日必须大于起始日！"); continue; }
            // Has to come before the conversion further down, where std::stod would read "12元" as
            // 12 and throw on text without a number.
            if (!isDecimal(importValue(row, "amountPaid"))) { fail("缴费金额格式不正确！"); continue; }
            kept.push_back(std::move(row));
        }
        // One bad row refuses the whole file: with nine good rows and one bad, none is saved and
        // the user gets the list of errors.
        if (!errors.empty()) return importErrorsAnswer(errors);
        // Reached without errors when the rows below the header were all blank.
        if (kept.empty()) return errorMsg("没有有效数据需要导入！");
        std::vector<PartyFee> recs;
        for (const auto& row : kept) {
            PartyFee r;
            r.Bid = importValue(row, "bid");
            // The text has passed isDecimal, so no trailing characters are dropped here.
            r.AmountPaid = std::stod(importValue(row, "amountPaid"));
            r.Remarks = importValue(row, "remarks");
            r.FeeStartDate = importedTime<Date>(row, "feeStartDate");
            r.FeeEndDate = importedTime<Date>(row, "feeEndDate");
            r.PaymentDate = importedTime<Date>(row, "paymentDate");
            // Optional: an empty cell gives no date. A total payment count in the sheet is not
            // taken over, although the template shows one.
            r.LastPaymentDate = importedTime<Date>(row, "lastPaymentDate");
            recs.push_back(std::move(r));
        }
        return saveImported(m, recs, "党费缴纳记录");
    };
}

void setTrainingExcel(RecordModule<Training>& m) {
    // The sample rows carry an empty person name because a training has no person.
    m.exportHandler = [&m](const std::string& body) {
        auto templateRows = [] {
            Training a;
            a.TrainingId = "001";
            a.TrainingName = "AI学习培训";
            a.TrainingLocation = "北京";
            a.TrainingTopic = "AI赋能，创造未来";
            a.TrainingAttendees = "全体人员";
            a.StartTime = Date(local(2026, 4, 27));
            a.EndTime = Date(local(2026, 4, 30));
            a.Lecturer = "王明";
            a.TrainingScore = "合格";
            a.TrainingContent = "学习小龙虾，提升工作效率，感受到科技改变生活";
            Training b;
            b.TrainingId = "002";
            b.TrainingName = "入党培训";
            return RowList<Training>{sample(a, ""), sample(b, "")};
        };
        return exportKind<Training>(
            m, body,
            {{"trainingId", "trainingName"}, {{"trainingName", 30}, {"trainingTopic", 30}, {"trainingAttendees", 20}, {"trainingContent", 50}}},
            templateRows);
    };
    // Follows the stages of the party fee import, with a different row rule: training numbers must
    // be new, both to the table and within the file.
    m.importHandler = [&m](const std::string& body) -> Answer {
        UploadFileRequest req;
        if (auto refused = refusedUpload(body, req)) return *refused;
        // Undecodable data is not reported by itself: the workbook then fails to open.
        UploadFailure failure = UploadFailure::None;
        // Data that cannot be decoded is passed on as an empty file.
        auto sheet = readUploadedSheet("training_import_", DecodeBase64(req.FileData).value_or(""), failure);
        // A work file problem and an unopenable workbook share this message. A read failure passes
        // on and becomes an empty sheet on the next line, which then answers that there is no
        // data.
        if (!sheet && failure != UploadFailure::Read) return errorMsg("打开Excel文件失败: " + sheet.message());
        const XlsxRows rows = sheet.value_or(XlsxRows{});
        if (rows.size() < 2) return errorMsg("Excel文件没有数据！");
        if (auto refused = oversizedCellsAnswer(rows)) return *refused;
        // Number and name are found by fixed captions before the column settings are consulted,
        // and each has its own message when missing.
        const auto idColumn = findColumn(rows[0], "培训编号");
        if (!idColumn) return errorMsg("Excel表头中未找到 “培训编号” 列！");
        const auto nameColumn = findColumn(rows[0], "培训名称");
        if (!nameColumn) return errorMsg("Excel表头中未找到 “培训名称” 列！");
        const std::vector<FieldShowStruct> settings = m.api.fieldShow->GetFieldShowList("training");
        const auto keys = columnKeys(rows[0], captionMap(settings));

        // The stored numbers among the file's, in one read.
        std::vector<std::string> numbers;
        // Empty numbers are left out; their rows are reported one by one later.
        for (size_t i = 1; i < rows.size(); ++i)
            if (std::string id = cellAt(rows[i], idColumn); !id.empty()) numbers.push_back(id);
        std::set<std::string> stored;
        if (!numbers.empty()) {
            auto found = m.service.DB_->QueryRows("SELECT DISTINCT training_id FROM training WHERE training_id IN ?", {numbers});
            // The import stops here on a failed query, since without the stored numbers an
            // existing training could not be told from a new one.
            if (!found) return errorMsg("导入失败：" + found.message());
            for (const auto& v : found->values)
                if (const auto* s = std::get_if<std::string>(&v[0])) stored.insert(*s);
        }

        std::vector<std::string> errors;
        std::vector<ImportRow> kept;
        // The numbers met so far in this file, kept apart from the stored ones so that each case
        // gets its own message.
        std::set<std::string> earlier;
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto& cells = rows[i];
            if (isBlankRow(cells)) continue;
            const size_t n = i + 1;
            const std::string id = cellAt(cells, idColumn), name = cellAt(cells, nameColumn);
            // Evaluated before the chain so that a number is remembered even when its row is
            // refused. If row 2 has T1 without a name and row 3 has T1 with one, row 3 is reported
            // as repeated, unless T1 is already stored. An empty number is not inserted, so two of
            // them do not count as repeats.
            const bool repeated = !id.empty() && !earlier.insert(id).second;
            // The first matching case wins, one message per row: a number that is both stored and
            // repeated is reported as existing.
            if (id.empty()) errors.push_back(rowMessage(n, "培训编号为空！"));
            else if (name.empty()) errors.push_back(rowMessage(n, "培训名称为空！"));
            else if (stored.count(id)) errors.push_back(rowMessage(n, "培训编号 " + id + " 已存在！"));
            else if (repeated) errors.push_back(rowMessage(n, "培训编号 " + id + " 在Excel中重复！"));
            else {
                ImportRow row{{"trainingId", id}, {"trainingName", name}};
                // Fills the remaining columns by the column settings; a column mapped to one of
                // the two keys above replaces the value set there.
                mapRowByKeys(keys, cells, row);
                // Dates are checked only for rows that passed the rest, and a failure adds its
                // message to the same list.
                if (validateDateFields(row, {"startTime", "endTime"}, settings, static_cast<int64_t>(n), errors))
                    kept.push_back(std::move(row));
            }
        }
        // As with party fees, a single error keeps the whole file from being saved.
        if (!errors.empty()) return importErrorsAnswer(errors);
        if (kept.empty()) return errorMsg("没有有效数据需要导入！");
        std::vector<Training> recs;
        for (const auto& row : kept) {
            Training r;
            r.TrainingId = importValue(row, "trainingId");
            r.TrainingName = importValue(row, "trainingName");
            r.TrainingLocation = importValue(row, "trainingLocation");
            r.TrainingTopic = importValue(row, "trainingTopic");
            r.TrainingAttendees = importValue(row, "trainingAttendees");
            r.Lecturer = importValue(row, "lecturer");
            r.TrainingScore = importValue(row, "trainingScore");
            r.TrainingContent = importValue(row, "trainingContent");
            // Both times are optional; a filled one has passed the date check above, so a default
            // here means the cell was empty.
            r.StartTime = importedTime<Date>(row, "startTime");
            r.EndTime = importedTime<Date>(row, "endTime");
            recs.push_back(std::move(r));
        }
        return saveImported(m, recs, "培训记录");
    };
}

}  // namespace corvex
