// The Excel exchange of the labour contracts: the contract, renewal and
// termination exports with the two templates, and the contract and
// termination imports.
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "app/api/rsda_labor.h"
#include "app/api/rsda_record_excel.h"
#include "app/dto/system/user_dto.h"
#include "app/service/baseset/text_helpers.h"
#include "app/service/rsda/contracts_service.h"
#include "app/service/system/operlog_service.h"
#include "common/utils/base64.h"
#include "common/utils/excel_exporter.h"
#include "common/utils/import_errors.h"
#include "common/utils/import_work_file.h"
#include "common/utils/stored_files.h"
#include "common/utils/value_helpers.h"

namespace corvex {

namespace {

// ---- exports -------------------------------------------------------------------------

struct Column {
    // Header text of the column; the contract and termination imports look their columns up by the
    // same captions, so a reworded one must change in both places.
    const char* caption;
    // Name of the member that holds this column's value in each row object handed to exportSheet.
    const char* key;
    // Goes to the exporter's list of column widths, at the same index as the caption and the key.
    double width;
};

// The order here is the order in the sheet. The status must stay last, because the template list
// is this one without its final entry: a column appended after it would drop out of the template
// and let the status in.
const std::vector<Column> kContractColumns = {
    {"编号", "bid", 12},          {"姓名", "name", 12},           {"合同编号", "contractNumber", 18},
    {"合同类型", "contractType", 12}, {"签订日期", "signDate", 15},   {"生效日期", "effectiveDate", 15},
    {"到期日期", "expiryDate", 15},   {"基本工资", "salary", 15},     {"特别条款", "specialTerms", 30},
    {"状态", "status", 10},
};
// The template leaves the status out.
const std::vector<Column> kContractTemplateColumns(kContractColumns.begin(), kContractColumns.end() - 1);
// These are the keys of the five captions that handleContractsImport insists on, so the template
// shows in red what the import refuses to miss. The two lists are kept in step by hand.
const std::vector<std::string> kContractRequiredKeys = {"bid", "contractNumber", "signDate", "effectiveDate",
                                                        "expiryDate"};

// No function here builds these rows: the keys have to equal the member names that ToJson gives
// the renewal list's rows.
const std::vector<Column> kRenewalColumns = {
    {"编号", "bid", 12},           {"姓名", "name", 12},          {"合同编号", "contractNumber", 18},
    {"签订日期", "signDate", 15},    {"到期日期", "expiryDate", 15}, {"剩余天数", "daysLeft", 12},
    {"原基本工资", "salary", 16},    {"状态", "status", 12},        {"新起始日期", "startDate", 15},
    {"新到期日期", "endDate", 15},   {"新基本工资", "newSalary", 16}, {"续签意见", "comments", 22},
    {"续签结果", "result", 12},      {"续签日期", "renewalDate", 15}, {"审核人", "approvedBy", 12},
    {"审核意见", "approvedComments", 22},
};

// As with the renewals, the keys must equal the member names that ToJson writes for the
// termination list. The template has its own list, since the columns it drops are not all at the
// end.
const std::vector<Column> kTerminationColumns = {
    {"编号", "bid", 12},           {"姓名", "name", 12},           {"合同编号", "contractNumber", 18},
    {"终止类型", "terminationType", 15}, {"终止原因", "reason", 18},   {"申请日期", "applicationDate", 15},
    {"终止生效日期", "terminationDate", 15}, {"状态", "status", 12},  {"审批人", "approvedBy", 12},
    {"审批日期", "approvedDate", 15}, {"备注", "remarks", 20},
};
// Leaves out the status, the approver and the approval date, which the import does not read. The
// name is there for the person filling in the sheet; the import finds the contract by 编号 and 合同编号
// alone.
const std::vector<Column> kTerminationTemplateColumns = {
    {"编号", "bid", 12},           {"姓名", "name", 12},           {"合同编号", "contractNumber", 18},
    {"终止类型", "terminationType", 15}, {"终止原因", "reason", 18},   {"申请日期", "applicationDate", 15},
    {"终止生效日期", "terminationDate", 15}, {"备注", "remarks", 20},
};
// The keys of the six captions that handleContractsTerminationImport requires; 姓名 and 备注 stay
// optional and so are not red.
const std::vector<std::string> kTerminationRequiredKeys = {"bid",    "contractNumber",  "terminationType",
                                                           "reason", "applicationDate", "terminationDate"};

// The answer of an export: the workbook of the rows (an array of objects that
// carry the columns' keys) in Base64, or the writer's error.
Answer exportSheet(const std::vector<Column>& columns, Json rows, const std::vector<std::string>& redKeys = {}) {
    // The standard options are the base; only the widths and the red fields are set here.
    ExportOptions options = ExportOptions::Standard();
    std::vector<std::string> captions, keys;
    // One pass fills captions, keys and widths, so that index i means the same column in all three
    // lists.
    for (const auto& c : columns) {
        captions.push_back(c.caption);
        keys.push_back(c.key);
        options.ColumnWidths.push_back(c.width);
    }
    options.RedFontFields = redKeys;
    ExcelExporter exporter;
    exporter.SetOptions(std::move(options)).SetHeadersAndFields(std::move(captions), std::move(keys));
    exporter.SetData(std::move(rows));
    auto bytes = exporter.ExportToBytes();
    // A workbook that could not be written answers with the writer's message and no data.
    if (!bytes) return errorMsg(bytes.message());
    return successData(EncodeBase64(*bytes));
}

// A number cell, or an empty one for 0.
Json salaryCell(double salary) { return salary == 0 ? Json("") : Json(salary); }

// Bridges the nested list entry and the flat keys of kContractColumns: the name comes from the
// entry, the rest from its contract. Dates go in as text. The template uses this too; the status
// it puts in the row then has no column to appear in.
Json contractRow(const ContractsListResponse& r) {
    const SaveContracts& c = r.Contract;
    Json row = Json::object();
    row["bid"] = c.Bid;
    row["name"] = r.Name;
    row["contractNumber"] = c.ContractNumber;
    row["contractType"] = c.ContractType;
    row["signDate"] = c.SignDate.Text();
    row["effectiveDate"] = c.EffectiveDate.Text();
    row["expiryDate"] = c.ExpiryDate.Text();
    row["salary"] = salaryCell(c.Salary);
    row["specialTerms"] = c.SpecialTerms;
    row["status"] = c.Status;
    return row;
}

// Starts from an explicit array, so an empty list gives [] and not a JSON null.
Json contractRows(const std::vector<ContractsListResponse>& list) {
    Json rows = Json::array();
    for (const auto& r : list) rows.push_back(contractRow(r));
    return rows;
}

// Months count from 1: localDate(2025, 12, 31) is the last day of 2025 in local time.
Date localDate(int y, int m, int d) { return Date(TimeValue::FromLocal(y, m, d)); }

// Sample rows in the list's own type, so that they pass through contractRow and their dates take
// the same text form as in a real export.
std::vector<ContractsListResponse> createContractsTemplateData() {
    std::vector<ContractsListResponse> rows(2);
    auto fill = [](ContractsListResponse& r, const char* bid, const char* name, const char* number, int year) {
        r.Contract.Bid = bid;
        r.Name = name;
        r.Contract.ContractNumber = number;
        r.Contract.SignDate = localDate(year, 1, 1);
        r.Contract.EffectiveDate = localDate(year, 1, 2);
        r.Contract.ExpiryDate = localDate(year, 12, 31);
    };
    // The first sample is signed on 1 January 2025, takes effect on 2 January and expires on 31
    // December; the second does the same in 2026.
    fill(rows[0], "001", "张三", "HT-0001", 2025);
    fill(rows[1], "002", "李四", "HT-0002", 2026);
    // Only the first row fills the optional columns, with one example value for each.
    rows[0].Contract.ContractType = "固定期限";
    rows[0].Contract.Salary = 5000;
    rows[0].Contract.SpecialTerms = "这是一个测试";
    return rows;
}

// Written directly as JSON, so the keys must match kTerminationTemplateColumns. In both samples
// the termination date is later than the application date, as the import demands: 2024-01-15 and
// 2024-02-01, for instance.
Json terminationTemplateRows() {
    Json first = {{"bid", "001"},           {"name", "张三"},          {"contractNumber", "HT-2024-001"},
                  {"terminationType", "协商解除"}, {"reason", "个人原因"},     {"applicationDate", "2024-01-15"},
                  {"terminationDate", "2024-02-01"}, {"remarks", "测试数据"}};
    Json second = {{"bid", "002"},           {"name", "李四"},          {"contractNumber", "HT-2024-002"},
                   {"terminationType", "到期终止"}, {"reason", "合同到期"},     {"applicationDate", "2024-03-01"},
                   {"terminationDate", "2024-03-15"}, {"remarks", ""}};
    return Json::array({first, second});
}

// ---- imports -------------------------------------------------------------------------

// The first sheet of an uploaded workbook, read whole; the work file is gone
// when this returns, whatever the outcome.
Result<XlsxRows> readUploadedSheet(const std::string& body, const std::string& prefix) {
    // An unreadable body and an empty upload are turned away before any file is created.
    auto req = decodeStrict<UploadFileRequest>(body);
    if (!req) return req.error();
    if (req->FileData.empty()) return Error("上传文件不能为空");
    // Undecodable data is written as nothing, which then fails to open.
    std::string bytes = DecodeBase64(req->FileData).value_or("");
    std::string name = PlainFileName(req->FileName);
    if (name.find('\0') != std::string::npos) name.clear();  // no file system takes it
    // The reader opens a path, not bytes in memory, so the upload is first written to disk. The
    // caller's prefix and the uploaded name form the work file's name.
    auto work = ImportWorkFile::Create(prefix, "_" + name, bytes);
    if (!work) return Error("创建临时文件失败: " + work.message());
    auto opened = XlsxReader::Open((*work)->path());
    if (!opened) return Error("打开Excel文件失败: " + opened.message());
    (*work)->reader.emplace(std::move(*opened));
    // The reader was moved into the work file object, so one owner holds both and they go together
    // when work leaves scope.
    auto rows = (*work)->reader->Rows();
    if (!rows) return Error("打开Excel文件失败: " + rows.message());
    // Row 0 is the header, so a sheet with captions alone has size 1 and is refused. A successful
    // result therefore has at least two rows, and the callers may use rows[0] unchecked.
    if (rows->size() < 2) return Error("Excel文件没有数据！");
    return std::move(*rows);
}

// Columns of the header row by caption; of two equal captions the right-most.
class SheetColumns {
public:
    // Captions are trimmed before they become keys, since this reader leaves the cells as they are
    // in the sheet. The plain assignment makes a later equal caption win: for 编号, 姓名, 编号 the index
    // of 编号 ends as 2.
    explicit SheetColumns(const std::vector<std::string>& header) {
        for (size_t i = 0; i < header.size(); ++i) index_[TrimSpace(header[i])] = i;
    }
    // The first caption that is missing, as the imports word it.
    std::optional<std::string> missing(const std::vector<std::string>& captions) const {
        // Checked in the order the caller gives, so only the first absent column is reported.
        for (const auto& c : captions)
            if (!index_.count(c)) return "未找到 “" + c + "” 列！";
        return std::nullopt;
    }
    // The trimmed cell under the caption; "" past the row's end or without the column.
    std::string cell(const std::vector<std::string>& row, const std::string& caption) const {
        // A row may hold fewer cells than the header. Its absent cells count as empty, so a
        // required one is reported as such by the row checks.
        auto it = index_.find(caption);
        if (it == index_.end() || it->second >= row.size()) return "";
        return TrimSpace(row[it->second]);
    }

private:
    // Trimmed caption to zero-based column index.
    std::map<std::string, size_t> index_;
};

// A row of spaces counts as blank, and so does a row with no cells at all. The imports skip such
// rows, but they still count in the row numbers of the messages.
bool blankRow(const std::vector<std::string>& row) {
    for (const auto& c : row)
        if (!TrimSpace(c).empty()) return false;
    return true;
}

// Takes the row number as a spreadsheet shows it, starting at 1 with the header; the first data
// row is 2.
std::string rowText(int64_t row) { return "第 " + std::to_string(row) + " 行"; }

// A decimal number; anything else (a thousands separator, letters) leaves 0.
double salaryOf(const std::string& text) {
    // from_chars takes no leading plus sign, so one is stepped over first.
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be used up: "5000.5" gives 5000.5, while "5,000" stops at the comma and
    // gives 0. from_chars also accepts the words inf and nan, which the finiteness test turns into
    // 0.
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v)) return 0;
    return v;
}

// Unreadable text gives a default Date and no error, so the contract import runs its date check
// over the same cells beforehand.
Date importDate(const std::string& text) {
    auto t = ParseDate(text);
    return t ? Date(*t) : Date();
}

// The list keeps the order of first appearance and the set only answers whether a value was met.
// 001, "", 002, 001 leaves 001 and 002.
template <typename T>
void addDistinct(std::vector<T>& list, std::set<T>& seen, const T& v) {
    if (!v.empty() && seen.insert(v).second) list.push_back(v);
}

}  // namespace

// ---- export routes -------------------------------------------------------------------------

// The template is open to everybody: the body is read before the permission.
Answer ContractsAPI::handleContractsExport(const std::string& body) {
    auto req = decodeLenient<ContractsListRequest>(body);
    if (req.IsTemplate) return exportSheet(kContractTemplateColumns, contractRows(createContractsTemplateData()), kContractRequiredKeys);
    if (auto refused = requirePerm("files:labor:export", 403)) return *refused;
    // The flag is true for every Selections other than "all", an empty one included. The renewal
    // and termination exports derive theirs from an empty Selections and pass it after the
    // request.
    return exportSheet(kContractColumns, contractRows(contracts->GetContractsList(req.Selections != "all", req).Rows));
}

Answer ContractsAPI::handleContractsRenewalExport(const std::string& body) {
    auto req = decodeLenient<ContractsRenewalListRequest>(body);
    // The list rows carry the export's keys, numbers as numbers.
    return exportSheet(kRenewalColumns, ToJson(contracts->GetContractsRenewalList(req, req.Selections.empty()).Rows));
}

Answer ContractsAPI::handleContractsTerminationExport(const std::string& body) {
    auto req = decodeLenient<ContractsTerminationListRequest>(body);
    // The sample rows are ready-made JSON, so the template needs no read from the service.
    if (req.IsTemplate) return exportSheet(kTerminationTemplateColumns, terminationTemplateRows(), kTerminationRequiredKeys);
    if (auto refused = requirePerm("files:termination:export", 403)) return *refused;
    return exportSheet(kTerminationColumns,
                       ToJson(contracts->GetContractsTerminationList(req, req.Selections.empty()).Rows));
}

// ---- import routes --------------------------------------------------------------------------

Answer ContractsAPI::handleContractsImport(const std::string& body) {
    // The import is all or nothing: the rows are checked one by one, then the contract numbers
    // against each other and against the stored ones, and only a file that passes everything
    // reaches the single batch call.
    auto sheet = readUploadedSheet(body, "contracts_import_");
    if (!sheet) return errorMsg(sheet.message());
    const XlsxRows& rows = *sheet;
    // Comes before any cell is looked up or quoted, so an oversized text gets neither into a query
    // nor into another message.
    if (auto refused = oversizedCellsAnswer(rows)) return *refused;
    const SheetColumns columns(rows[0]);
    if (auto missing = columns.missing({"编号", "合同编号", "签订日期", "生效日期", "到期日期"}))
        return errorMsg(*missing);

    // The distinct employee numbers are gathered first, so that each of the two lookups below runs
    // once for the file and not once for each row.
    std::vector<std::string> bids;
    std::set<std::string> seenBids;
    for (size_t i = 1; i < rows.size(); ++i) addDistinct(bids, seenBids, columns.cell(rows[i], "编号"));
    // With nobody found, each row that carries a number is refused as unknown, so a failed read
    // cannot let anything in.
    auto found = contracts->PersonBidsAmong(bids);  // a failed read finds nobody
    const std::set<std::string> people = found ? std::set<std::string>(found->begin(), found->end())
                                               : std::set<std::string>();
    // A person holds one open contract at most, as the single add keeps it.
    auto holding = contracts->BidsWithOpenContractAmong(bids);
    // This failure must end the import: taken as an empty list it would mean that nobody holds an
    // open contract, and second ones would pass.
    if (!holding) return errorMsg("导入失败：" + holding.message());
    std::set<std::string> withOpenContract(holding->begin(), holding->end());

    // The sheet row travels with the contract because the repeated and taken numbers are reported
    // after this loop, when the position in kept no longer tells the row: blank rows have been
    // skipped.
    struct Kept {
        int64_t row;
        SaveContracts contract;
    };
    std::vector<Kept> kept;
    std::vector<std::string> errors;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (blankRow(row)) continue;
        // i counts from 0 at the header, so i = 1 is row 2 of the sheet.
        const int64_t n = static_cast<int64_t>(i) + 1;
        auto cell = [&](const char* caption) { return columns.cell(row, caption); };
        const std::string bid = cell("编号");
        // The chain stops at the first problem, so a row with several gaps gives one message. The
        // texts continue the row label, as in 第 2 行编号为空！
        const char* problem = nullptr;
        if (bid.empty()) problem = "编号为空！";
        else if (!people.count(bid)) problem = "的编号在人员档案中不存在！";
        else if (cell("合同编号").empty()) problem = "合同编号为空！";
        else if (cell("签订日期").empty()) problem = "签订日期为空！";
        else if (cell("生效日期").empty()) problem = "生效日期为空！";
        else if (cell("到期日期").empty()) problem = "到期日期为空！";
        if (problem) {
            errors.push_back(rowText(n) + problem);
            continue;
        }
        // The cells are keyed by caption and no field settings are passed along, so the check
        // names a bad date by its key, which here is the caption. It adds its own error to the
        // list.
        const ImportRow dates = {{"签订日期", cell("签订日期")}, {"生效日期", cell("生效日期")}, {"到期日期", cell("到期日期")}};
        if (!validateDateFields(dates, {"签订日期", "生效日期", "到期日期"}, {}, n, errors, kImportDateFormCount, true))
            continue;
        // Every imported contract is open, so an earlier row of the file counts as one too.
        if (!withOpenContract.insert(bid).second) {
            // The insert both tests and records. If 001 holds no open contract and stands in rows
            // 2 and 3, row 2 takes the place and row 3 is refused. A row that failed an earlier
            // check does not get this far and takes no place.
            errors.push_back(rowText(n) + OpenContractRefusal(bid));
            continue;
        }
        SaveContracts c;
        c.Bid = bid;
        c.ContractNumber = cell("合同编号");
        c.ContractType = cell("合同类型");
        c.SignDate = importDate(cell("签订日期"));
        c.EffectiveDate = importDate(cell("生效日期"));
        c.ExpiryDate = importDate(cell("到期日期"));
        // Not checked like the dates: an empty or unreadable salary becomes 0 without an error,
        // and the export shows 0 as an empty cell.
        c.Salary = salaryOf(cell("基本工资"));
        c.SpecialTerms = cell("特别条款");
        kept.push_back({n, std::move(c)});
    }
    // One bad row holds back the whole file, so the user can correct it and upload it again
    // without creating the good rows twice.
    if (!errors.empty()) return importErrorsAnswer(errors, "条错误");
    // Reached without errors when all the data rows are blank.
    if (kept.empty()) return errorMsg("没有有效数据");

    // Contract number to the sheet row where it first appears; numbers holds the same keys in file
    // order.
    std::map<std::string, int64_t> firstRow;
    std::vector<std::string> numbers;
    // Both lists keep their first lines only, like the row errors: a sheet of
    // one number repeated a million times answers a short message.
    ImportErrors repeated;
    for (const auto& k : kept) {
        const std::string& number = k.contract.ContractNumber;
        // emplace fails for a number already met. With HT-0001 in rows 2 and 5, row 2 is
        // remembered and only row 5 is reported.
        if (firstRow.emplace(number, k.row).second) numbers.push_back(number);
        else repeated.Add(rowText(k.row) + "的合同编号 '" + number + "' 在Excel中重复");
    }
    if (!repeated.Empty()) return errorMsg("导入失败，合同编号重复：<br/>" + repeated.Lines());
    auto stored = contracts->StoredContractNumbersAmong(numbers);
    // Without this answer a taken number could not be told from a free one, so the import stops.
    if (!stored) return errorMsg("导入失败：" + stored.message());
    const std::set<std::string> storedSet(stored->begin(), stored->end());
    // Each number is distinct by now, so firstRow gives the one row that carries it, and the
    // messages follow the order of the file.
    ImportErrors taken;
    for (const auto& number : numbers)
        if (storedSet.count(number)) taken.Add(rowText(firstRow[number]) + "的合同编号 '" + number + "' 已存在");
    if (!taken.Empty()) return errorMsg("导入失败，合同编号已存在：<br/>" + taken.Lines());

    std::vector<SaveContracts> list;
    // The contracts are moved out, so kept must not be read after this loop.
    for (auto& k : kept) list.push_back(std::move(k.contract));
    auto inserted = contracts->BatchCreateContracts(list);
    if (!inserted) {
        operlog->Log("导入劳动合同数据失败", kBusinessUpdate, false);
        return errorMsg("导入失败：" + inserted.message());
    }
    // The log and the answer both use the count the service returned, not the size of the list.
    operlog->Log("导入劳动合同数据，共" + std::to_string(*inserted) + "条", kBusinessInsert, true);
    return successMsg("导入成功，共 " + std::to_string(*inserted) + " 条数据");
}

Answer ContractsAPI::handleContractsTerminationImport(const std::string& body) {
    // Same all-or-nothing course as the contract import, but each row must first be matched to an
    // existing open contract, since a termination request is stored by contract id.
    auto sheet = readUploadedSheet(body, "termination_import_");
    if (!sheet) return errorMsg(sheet.message());
    const XlsxRows& rows = *sheet;
    if (auto refused = oversizedCellsAnswer(rows)) return *refused;
    const SheetColumns columns(rows[0]);
    if (auto missing = columns.missing({"编号", "合同编号", "终止类型", "终止原因", "申请日期", "终止生效日期"}))
        return errorMsg(*missing);

    // The contracts and their open requests, read once for all the numbers of the file.
    std::vector<std::string> numbers;
    std::set<std::string> seenNumbers;
    // Only the numbers narrow the read; whether a contract belongs to the person in the row is
    // decided below by the pair of both cells.
    for (size_t i = 1; i < rows.size(); ++i) addDistinct(numbers, seenNumbers, columns.cell(rows[i], "合同编号"));
    // emplace keeps the first contract met for a pair, so the lowest id depends on the service
    // returning them in ascending order.
    std::map<std::pair<std::string, std::string>, int64_t> openContract;  // (bid, number) → lowest id
    // One id for each pair, the one kept in the map; open requests are looked up for these
    // contracts only.
    std::vector<int64_t> contractIds;
    // A failed read leaves the map empty, and each row with both numbers is then refused as having
    // no such contract.
    if (auto open = contracts->OpenContractsNumbered(numbers)) {
        for (const auto& c : *open)
            if (openContract.emplace(std::make_pair(c.Bid, c.ContractNumber), c.Id).second) contractIds.push_back(c.Id);
    }
    std::map<int64_t, std::string> undecided;  // contract id → status of its first open request
    if (auto requests = contracts->UndecidedTerminationsOf(contractIds)) {
        for (const auto& t : *requests) undecided.emplace(t.ContractId, t.Status);
    }

    std::vector<SaveContractsTermination> kept;
    std::vector<std::string> errors;
    // Contracts already claimed by an earlier row. The claim is made before the remaining cells
    // are checked, so a second row for the same contract is reported as a repeat even when the
    // first one fails later.
    std::set<int64_t> namedInFile;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (blankRow(row)) continue;
        const int64_t n = static_cast<int64_t>(i) + 1;
        const std::string at = rowText(n);
        auto cell = [&](const char* caption) { return columns.cell(row, caption); };
        const std::string bid = cell("编号");
        const std::string number = cell("合同编号");
        if (bid.empty()) { errors.push_back(at + "编号为空！"); continue; }
        if (number.empty()) { errors.push_back(at + "合同编号为空！"); continue; }
        // Both cells must match one contract: a valid number beside another person's 编号 finds
        // nothing.
        auto contract = openContract.find({bid, number});
        if (contract == openContract.end()) {
            errors.push_back(at + "的编号和合同编号在劳动合同列表中不存在，或者只能导入合同状态为 “履行中” 或 “已到期” 的合同终止申请！");
            continue;
        }
        const int64_t contractId = contract->second;
        if (auto open = undecided.find(contractId); open != undecided.end()) {
            // The message quotes the status of the request that stands in the way, so the user
            // knows which one to settle first.
            errors.push_back(at + "的合同已存在状态为 “" + open->second + "” 的终止申请，无法重复导入！");
            continue;
        }
        if (!namedInFile.insert(contractId).second) {
            errors.push_back(at + "的合同编号 '" + number + "' 在Excel中重复");
            continue;
        }
        // As in the contract import, only the first empty cell of a row is reported.
        const char* empty = nullptr;
        if (cell("终止类型").empty()) empty = "终止类型为空！";
        else if (cell("终止原因").empty()) empty = "终止原因为空！";
        else if (cell("申请日期").empty()) empty = "申请日期为空！";
        else if (cell("终止生效日期").empty()) empty = "终止生效日期为空！";
        if (empty) { errors.push_back(at + empty); continue; }
        // Both dates are parsed before either is reported, so this is the one step where a single
        // row can add two errors.
        auto applied = ParseDate(cell("申请日期"));
        auto ends = ParseDate(cell("终止生效日期"));
        if (!applied) errors.push_back(at + "的申请日期格式不正确！");
        if (!ends) errors.push_back(at + "的终止生效日期格式不正确！");
        if (!applied || !ends) continue;
        // Strictly later: an application and a termination both on 2024-03-01 are refused, while a
        // termination on 2024-03-02 passes.
        if (!(*ends > *applied)) { errors.push_back(at + "的终止生效日期必须大于申请日期！"); continue; }
        SaveContractsTermination t;
        // The id stands for the person and the contract number, which are not copied into the
        // request.
        t.ContractId = contractId;
        t.TerminationType = cell("终止类型");
        t.Reason = cell("终止原因");
        t.ApplicationDate = Date(*applied);
        t.TerminationDate = Date(*ends);
        t.Remarks = cell("备注");
        kept.push_back(std::move(t));
    }
    // No request is created while any row has an error, even if others were kept.
    if (!errors.empty()) return importErrorsAnswer(errors, "条错误");
    if (kept.empty()) return errorMsg("没有有效数据");

    // The whole file goes to the service in one call, in sheet order.
    auto inserted = contracts->BatchCreateContractsTermination(kept);
    if (!inserted) {
        operlog->Log("批量导入劳动合同终止申请失败", kBusinessUpdate, false);
        return errorMsg("导入失败：" + inserted.message());
    }
    operlog->Log("批量导入劳动合同终止申请，共 " + std::to_string(*inserted) + " 条", kBusinessInsert, true);
    return successMsg("导入成功，共 " + std::to_string(*inserted) + " 条数据");
}

}  // namespace corvex
