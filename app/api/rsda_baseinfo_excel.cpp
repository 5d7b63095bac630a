// The personnel workbook: the export (and its import template) through the
// column-display rows of "baseinfo", and the all-or-nothing import.
#include <algorithm>
#include <map>

#include "app/api/rsda_baseinfo.h"
#include "app/dto/system/user_dto.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "common/utils/base64.h"
#include "common/utils/stored_files.h"
#include "common/utils/value_helpers.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// The personnel import reads the first five text forms of the import date reader.
constexpr size_t kPersonDateForms = 5;

const std::map<std::string, double>& exportWidths() {
    static const std::map<std::string, double> widths = {
        {"gl", 8},      {"sex", 8},     {"nation", 12}, {"marriage", 12}, {"educational", 12},
        {"codeId", 23}, {"gongzi", 23}, {"zzdjqk", 23}, {"ndkhqk", 23},   {"grjl", 35},
        {"jtcy", 35},   {"xljy", 35},   {"jckh", 35},   {"gzjl", 35},
    };
    return widths;
}

// The three dates a person's row carries, in the order they are checked.
const std::vector<std::string> kPersonDateKeys = {"birthDate", "jobDate", "employDate"};

Date dateOf(const std::string& text) {
    auto t = ParseDate(text, kPersonDateForms, false);
    return t ? Date(*t) : Date();
}

// What a column of the workbook fills in a record: a text field, the flag or
// a date, both read once the row is checked, or nothing (the year counts, the
// flag of resignation, the registration fields are the program's).
struct ColumnTarget {
    enum Kind { Ignored, Text, Flag, DateCell } kind = Ignored;
    const FieldDef* field = nullptr;
    std::string key;  // of a date
};

std::vector<ColumnTarget> columnTargets(const std::vector<std::string>& keys) {
    std::vector<ColumnTarget> targets;
    for (const auto& key : keys) {
        ColumnTarget t;
        if (key == "hksfgk") {
            t.kind = ColumnTarget::Flag;
        } else if (std::find(kPersonDateKeys.begin(), kPersonDateKeys.end(), key) != kPersonDateKeys.end()) {
            t = {ColumnTarget::DateCell, nullptr, key};
        } else {
            for (const auto& f : BaseInfo::Def().fields) {
                if (f.json != key || f.kind != FieldKind::Text || key == "avatar" || key == "createBy" ||
                    key == "updateBy")
                    continue;
                t = {ColumnTarget::Text, &f, ""};
            }
        }
        targets.push_back(t);
    }
    return targets;
}

// One accepted row: the record so far, and the raw texts of the values that
// are checked or converted once the whole row is read.
struct ImportedPerson {
    BaseInfo rec;
    std::string flag;
    ImportRow dates;
};

// The cells are taken: each is read once.
ImportedPerson readPerson(const std::vector<ColumnTarget>& targets, std::vector<std::string>& cells,
                          const std::string& bid, const std::string& name) {
    ImportedPerson p;
    p.rec.Bid = bid;
    p.rec.Name = name;
    for (size_t i = 0; i < cells.size() && i < targets.size(); ++i) {
        const ColumnTarget& t = targets[i];
        switch (t.kind) {
            case ColumnTarget::Ignored: break;
            case ColumnTarget::Text: t.field->fromSql(&p.rec, SqlValue(std::move(cells[i]))).ok(); break;
            case ColumnTarget::Flag: p.flag = std::move(cells[i]); break;
            case ColumnTarget::DateCell: p.dates[t.key] = std::move(cells[i]); break;
        }
    }
    return p;
}

// The record to insert: the flag, three dates, the year counts computed from
// them as the recalculation of working years computes them, and the program's
// registration fields.
BaseInfo finish(ImportedPerson p, const std::string& createBy, const Date& today) {
    BaseInfo& r = p.rec;
    r.Hksfgk = p.flag == "是";
    r.BirthDate = dateOf(importValue(p.dates, "birthDate"));
    r.JobDate = dateOf(importValue(p.dates, "jobDate"));
    r.EmployDate = dateOf(importValue(p.dates, "employDate"));
    r.Gl = BaseInfoService::calculateWorkingYearsFromDatetime(r.JobDate);
    r.Bdwgl = BaseInfoService::calculateWorkingYearsFromDatetime(r.EmployDate);
    r.CreateBy = createBy;
    r.CreateTime = today;
    return std::move(r);
}

std::string existsMessage(size_t row, const std::string& bid) {
    return "第 " + std::to_string(row) + " 行的编号 " + bid + " 已存在！";
}

}  // namespace

std::vector<BaseInfo> createTemplateData() {
    BaseInfo a;
    a.Bid = "001";
    a.Name = "张明远";
    a.Cym = "张小远";
    a.Sex = "男";
    a.Nation = "汉";
    a.BirthDate = Date(TimeValue::FromLocal(1980, 4, 27));
    a.NativePlace = "山东济南";
    a.Political = "中共党员";
    a.PoliticalDate = "1999.12";
    a.Marriage = "已婚";
    a.Address = "济南市历下区";
    a.Hukou = "山东济南";
    a.Educational = "大学";
    a.Major = "工商管理";
    a.School = "山东建筑大学";
    a.Bysj = "2000.8";
    a.CodeId = "370102198004270011";
    a.Mobile = "13800000000";
    a.Interest = "阅读";
    a.Jiankang = "健康";
    a.JobDate = Date(TimeValue::FromLocal(2000, 8, 1));
    a.Gl = 26;
    a.EmployDate = Date(TimeValue::FromLocal(2011, 4, 1));
    a.Bdwgl = 15;
    a.Hksfgk = true;
    a.Hkgksj = "2020-01-01";
    a.Trade = "正式工";
    a.Department = "技术部";
    a.Professional = "工程师";
    a.ProfessionalDate = "2005.6";
    a.Position = "经理";
    a.PositionDate = "2010.1";
    a.Zzdjqk = "2015年经过选举转正";
    a.Ndkhqk = "2020年优秀";
    a.Grjl = "2000年毕业于山东建筑大学，同年参加工作。";
    a.Jtcy = "父亲：张大山，母亲：李秀英";
    a.Xljy = "山东建筑大学 工商管理专业 本科";
    a.Jckh = "2010年获优秀员工称号";
    a.Gzjl = "2000-2010 技术员；2010-至今 经理";
    a.Dah = "DA001";
    BaseInfo b;
    b.Bid = "002";
    b.Name = "李晓红";
    return {a, b};
}

Answer handleBaseInfoExport(RsdaAPI& api, const std::string& body) {
    BaseInfoListRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    // The template is free; data need the string of the list it comes from.
    if (!req.IsTemplate) {
        if (auto refused = requirePerm(req.Sflz ? "files:baseinfo:lizhiHistory" : "files:baseinfo:export",
                                       kBaseInfoRefusalCode))
            return *refused;
    }
    const std::vector<std::string> redKeys = {"bid", "name"};
    if (req.IsTemplate)
        return api.exportByField<BaseInfo>(
            "baseinfo", true, req.Selections, [](bool) { return createTemplateData(); }, redKeys, exportWidths());
    // Every person is written as read: a large export never holds its people at once.
    return api.exportStreamByField<BaseInfo>(
        "baseinfo", false, req.Selections,
        [&](bool paged, const std::function<Status(const BaseInfo&)>& visit) {
            return api.baseinfo->ForEachBaseInfo(req, paged, visit);
        },
        redKeys, exportWidths());
}

Answer handleBaseInfoImport(RsdaAPI& api, const std::string& body) {
    UploadFileRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    auto bytes = DecodeBase64(req.FileData);
    if (!bytes) return errorMsg("base64解码失败: " + bytes.message());
    UploadFailure failure = UploadFailure::None;
    auto sheet = readUploadedSheet("baseinfo_import_", *bytes, failure);
    switch (failure) {
        case UploadFailure::WorkFile: return errorMsg("保存临时文件失败: " + sheet.message());
        case UploadFailure::Open: return errorMsg("打开Excel文件失败: " + sheet.message());
        case UploadFailure::Read: return errorMsg("读取Excel行数据失败: " + sheet.message());
        case UploadFailure::None: break;
    }
    XlsxRows& rows = *sheet;
    if (rows.size() < 2) return errorMsg("Excel文件没有数据！");
    if (auto refused = oversizedCellsAnswer(rows)) return *refused;
    const std::vector<std::string>& header = rows[0];
    const auto bidColumn = findColumn(header, "编号");
    if (!bidColumn) return errorMsg("Excel表头中未找到 “编号” 这一列！");
    const auto nameColumn = findColumn(header, "姓名");
    if (!nameColumn) return errorMsg("Excel表头中未找到 “姓名” 这一列！");
    const std::vector<FieldShowStruct> settings = api.fieldShow->GetFieldShowList("baseinfo");
    const auto targets = columnTargets(columnKeys(header, captionMap(settings)));

    // The numbers the file names are looked up in one read; the write checks them again.
    std::vector<std::string> bids;
    for (size_t r = 1; r < rows.size(); ++r) bids.push_back(cellAt(rows[r], bidColumn));
    const std::set<std::string> serving = api.baseinfo->bidsInService(bids).value_or({});

    std::vector<std::string> errors;
    std::vector<ImportedPerson> accepted;
    std::vector<size_t> acceptedRows;
    std::map<std::string, size_t> firstRowOf;
    for (size_t r = 1; r < rows.size(); ++r) {
        auto& cells = rows[r];
        if (isBlankRow(cells)) continue;
        const size_t rowNo = r + 1;
        const std::string bid = cellAt(cells, bidColumn), name = cellAt(cells, nameColumn);
        auto first = bid.empty() ? firstRowOf.end() : firstRowOf.emplace(bid, rowNo).first;
        if (bid.empty() || name.empty()) {
            errors.push_back("第 " + std::to_string(rowNo) + " 行的编号或姓名为空！");
            continue;
        }
        if (HasControlCharacter(bid)) {
            errors.push_back("第 " + std::to_string(rowNo) + " 行的编号不能包含控制字符");
            continue;
        }
        if (serving.count(bid)) {
            errors.push_back(existsMessage(rowNo, bid));
            continue;
        }
        if (first->second != rowNo) {
            errors.push_back("第 " + std::to_string(rowNo) + " 行的编号 " + bid + " 与第 " +
                             std::to_string(first->second) + " 行重复！");
            continue;
        }
        ImportedPerson person = readPerson(targets, cells, bid, name);
        if (!person.flag.empty() && person.flag != "是" && person.flag != "否") {
            errors.push_back("第 " + std::to_string(rowNo) + " 行的户口是否挂靠值不正确");
            continue;
        }
        if (!validateDateFields(person.dates, kPersonDateKeys, settings, static_cast<int64_t>(rowNo), errors,
                                kPersonDateForms, false))
            continue;
        accepted.push_back(std::move(person));
        acceptedRows.push_back(rowNo);
    }
    if (!errors.empty()) return importErrorsAnswer(errors);
    if (accepted.empty()) return errorMsg("没有有效数据需要导入！");

    const std::string creator = GetCurrentUserName();
    const Date today(TimeValue::Now());
    std::vector<BaseInfo> records;
    records.reserve(accepted.size());
    for (auto& person : accepted) records.push_back(finish(std::move(person), creator, today));
    BaseInfoBatchOutcome out = api.baseinfo->BatchCreateBaseInfo(records);
    if (!out.duplicates.empty()) {
        for (size_t i : out.duplicates) errors.push_back(existsMessage(acceptedRows[i], records[i].Bid));
        return importErrorsAnswer(errors);
    }
    if (!out.status) {
        api.operlog->Log("批量导入档案记录失败", kBusinessImport, false);
        return errorMsg("导入失败：" + out.status.message());
    }
    api.operlog->Log("批量导入档案记录，共 " + std::to_string(out.inserted) + " 条", kBusinessImport, true);
    return successMsg("导入成功，共 " + std::to_string(out.inserted) + " 条数据");
}

}  // namespace corvex
