// The contract, renewal and termination workbooks and templates, read back
// with openpyxl, and the two imports of workbooks that openpyxl wrote.
#include <cmath>

#include "app/service/rsda/contracts_service.h"
#include "common/utils/excel_exporter.h"
#include "tests/app/api/rsda_labor_fixture.h"

namespace corvex::testing {
namespace {

using Logs = std::vector<OperRow>;

// Holds what both the export and the import tests need: readers that turn the JSON given by
// inspect() into plain vectors to compare, and an upload helper. The readers are static and take
// the book as an argument, so one test can hold several workbooks side by side.
class LaborExcelTest : public LaborFixture {
protected:
    // Captions of row 1 and the width of each column, in column order.
    static std::vector<std::string> header(const Json& book) {
        // Walks columns 1 to max_col instead of the stored cells, so the result has one entry per
        // column, in order. A column without a cell in row 1 gives "", which keeps later captions
        // at their own index and makes a gap fail the comparison.
        std::vector<std::string> out;
        for (int c = 1; c <= book["max_col"].get<int>(); ++c) {
            const std::string at = ExcelColumnName(c) + "1";
            out.push_back(book["cells"].contains(at) ? book["cells"][at]["value"].get<std::string>() : "");
        }
        return out;
    }
    static std::vector<double> widths(const Json& book) {
        std::vector<double> out;
        // Looks up each column by its letter, so every column up to max_col needs its own width
        // entry. Taking the floor lets the tests compare whole numbers: a stored 12.7 reads as 12.
        for (int c = 1; c <= book["max_col"].get<int>(); ++c) {
            // The file keeps the width plus the padding of the default font.
            out.push_back(std::floor(book["cols"][ExcelColumnName(c)].get<double>()));
        }
        return out;
    }
    // Collects the captions in red, which in the templates mark the columns that the imports
    // demand. Each other caption must be black: a third colour is reported as a failure here and
    // not passed over as merely "not red".
    static std::vector<std::string> redCaptions(const Json& book) {
        std::vector<std::string> out;
        for (int c = 1; c <= book["max_col"].get<int>(); ++c) {
            const Json& cell = book["cells"][ExcelColumnName(c) + "1"];
            if (cell["color"] == "#FF0000") out.push_back(cell["value"]);
            else EXPECT_EQ(cell["color"], "#000000") << cell.dump();
        }
        return out;
    }
    // A cell as value and openpyxl's type: "s" text, "n" number; null when empty.
    static Json cell(const Json& book, const std::string& at) {
        // An absent cell and a stored cell without a value give the same null, so a comparison
        // with nullptr accepts either. Comparing the type as well as the value tells the text
        // "5000" from the number 5000.
        if (!book["cells"].contains(at) || book["cells"][at]["value"].is_null()) return nullptr;
        return Json::array({book["cells"][at]["value"], book["cells"][at]["type"]});
    }
    // Takes off the caption row, so a sheet with nothing but its header gives 0.
    static int dataRows(const Json& book) { return book["max_row"].get<int>() - 1; }

    // Sends a workbook from the test directory as base64. The file name carries a Windows folder
    // in front, so each import made through this helper also shows that a full client path is
    // accepted.
    Json import(const std::string& route, const std::string& file) {
        return call(route, {{"fileName", "C:\\Users\\hr\\" + file}, {"fileData", fileBase64(file)}});
    }
};

// ---- exports ---------------------------------------------------------------------------

TEST_F(LaborExcelTest, ContractExportAndTemplate) {
    // Asks for pages of 2 together with "all"; the 5 rows counted below show that "all" sets the
    // paging aside.
    Json all = call("GET:/rsda/labor/export", {{"selections", "all"}, {"pageNum", 1}, {"pageSize", 2}});
    ASSERT_EQ(all["code"], 200);
    EXPECT_EQ(all["msg"], "成功");
    Json book = inspect(all);
    EXPECT_EQ(book["sheets"], Json::array({"Sheet1"}));
    EXPECT_EQ(header(book), (std::vector<std::string>{"编号", "姓名", "合同编号", "合同类型", "签订日期", "生效日期",
                                                      "到期日期", "基本工资", "特别条款", "状态"}));
    EXPECT_EQ(widths(book), (std::vector<double>{12, 12, 18, 12, 15, 15, 15, 15, 30, 10}));
    EXPECT_TRUE(redCaptions(book).empty());
    EXPECT_EQ(dataRows(book), 5);  // every filtered row, unpaged
    // Numbers and dates of contracts are expected as text and only the salary as a number. The
    // exact row positions also pin the order of the export.
    EXPECT_EQ(cell(book, "A2"), Json::array({"A003", "s"}));
    EXPECT_EQ(cell(book, "C2"), Json::array({"HT-004", "s"}));
    EXPECT_EQ(cell(book, "E2"), Json::array({"2025-01-01", "s"}));
    EXPECT_EQ(cell(book, "H2"), Json::array({6500, "n"}));
    EXPECT_EQ(cell(book, "J2"), Json::array({"履行中", "s"}));
    // A001, borne by a resigned and a serving person: its contract once, named by the serving one.
    EXPECT_EQ(cell(book, "C3"), Json::array({"HT-001", "s"}));
    EXPECT_EQ(cell(book, "B3"), Json::array({"张明", "s"}));
    EXPECT_EQ(cell(book, "C4"), Json::array({"HT-003", "s"}));
    EXPECT_EQ(cell(book, "H6"), Json::array({4500.5, "n"}));
    EXPECT_EQ(cell(book, "I6"), Json::array({"保密", "s"}));
    EXPECT_EQ(book["cells"]["A3"]["fill"], "#F2F2F2");  // striped
    EXPECT_EQ(book["cells"]["A2"]["h"], "center");

    // A salary of 0 and a missing date give empty cells.
    exec("UPDATE contracts SET salary = 0, effective_date = NULL WHERE id = 4");
    // Empty selections fall back on the paging, so two rows come. Contract 4 is HT-004, the first
    // row, which is why the emptied salary and date are looked for in row 2.
    Json page = inspect(call("GET:/rsda/labor/export", {{"selections", ""}, {"pageNum", 1}, {"pageSize", 2}}));
    EXPECT_EQ(dataRows(page), 2);
    EXPECT_EQ(cell(page, "H2"), nullptr);
    EXPECT_EQ(cell(page, "F2"), nullptr);
    // A list of ids replaces the paging. Id 99 matches no contract and is dropped without an
    // error, which leaves one row.
    Json ids = inspect(call("GET:/rsda/labor/export", {{"selections", "2,99"}}));
    EXPECT_EQ(dataRows(ids), 1);
    EXPECT_EQ(cell(ids, "C2"), Json::array({"HT-002", "s"}));
    EXPECT_EQ(dataRows(inspect(callText("GET:/rsda/labor/export", ""))), 0);  // page size 0: the header alone

    // The template ignores every filter.
    Json tpl = inspect(call("GET:/rsda/labor/export", {{"isTemplate", true}, {"selections", "all"}, {"bid", "A001"}}));
    EXPECT_EQ(header(tpl), (std::vector<std::string>{"编号", "姓名", "合同编号", "合同类型", "签订日期", "生效日期",
                                                     "到期日期", "基本工资", "特别条款"}));
    EXPECT_EQ(widths(tpl), (std::vector<double>{12, 12, 18, 12, 15, 15, 15, 15, 30}));
    // These five are exactly the columns that the contract import insists on. The status column is
    // gone from the template, since the import works the status out itself.
    EXPECT_EQ(redCaptions(tpl), (std::vector<std::string>{"编号", "合同编号", "签订日期", "生效日期", "到期日期"}));
    EXPECT_EQ(dataRows(tpl), 2);
    // The number must be text: stored as a numeric cell it would lose its leading zeros, and the
    // import would then look for "1" in place of "001".
    EXPECT_EQ(cell(tpl, "A2"), Json::array({"001", "s"}));
    EXPECT_EQ(cell(tpl, "C3"), Json::array({"HT-0002", "s"}));
    EXPECT_EQ(cell(tpl, "D2"), Json::array({"固定期限", "s"}));
    // The second sample row leaves type and salary empty, and TheContractTemplateImportsAsItIs
    // shows that such a row is still accepted.
    EXPECT_EQ(cell(tpl, "D3"), nullptr);
    EXPECT_EQ(cell(tpl, "G3"), Json::array({"2026-12-31", "s"}));
    EXPECT_EQ(cell(tpl, "H2"), Json::array({5000, "n"}));
    EXPECT_EQ(cell(tpl, "H3"), nullptr);
    EXPECT_EQ(cell(tpl, "I2"), Json::array({"这是一个测试", "s"}));
    // size() counts bytes, and each of these characters takes three in UTF-8, hence 6.
    EXPECT_EQ(tpl["cells"]["B2"]["value"].get<std::string>().size(), 6u);  // two characters
    EXPECT_TRUE(takeLogs().empty());
}

TEST_F(LaborExcelTest, RenewalExport) {
    // The tests run with 2025-06-01 as today, so contract 1 now expires today. That is the
    // boundary case, and its remaining days are read as 0 further down.
    exec("UPDATE contracts SET expiry_date = '2025-06-01' WHERE id = 1");
    Json book = inspect(call("GET:/rsda/labor/exportRenewal", {{"selections", "all"}, {"filterTimeRange", "expired"}}));
    EXPECT_EQ(header(book), (std::vector<std::string>{"编号", "姓名", "合同编号", "签订日期", "到期日期", "剩余天数",
                                                      "原基本工资", "状态", "新起始日期", "新到期日期", "新基本工资",
                                                      "续签意见", "续签结果", "续签日期", "审核人", "审核意见"}));
    EXPECT_EQ(widths(book), (std::vector<double>{12, 12, 18, 15, 15, 12, 16, 12, 15, 15, 16, 22, 12, 15, 12, 22}));
    EXPECT_EQ(dataRows(book), 3);  // the expired, non-terminated contracts, unpaged
    EXPECT_EQ(cell(book, "C2"), Json::array({"HT-002", "s"}));
    // Remaining days go below zero after the expiry: a contract that ended on 2025-05-31 gives -1,
    // as a number.
    EXPECT_EQ(cell(book, "F2"), Json::array({-1, "n"}));
    EXPECT_EQ(cell(book, "G2"), Json::array({4500.5, "n"}));
    EXPECT_EQ(cell(book, "M4"), Json::array({"通过", "s"}));
    EXPECT_EQ(cell(book, "N4"), Json::array({"2024-12-20", "s"}));

    // A contract without a request: empty request cells, 0 as a number; today gives 0 days.
    Json all = inspect(call("GET:/rsda/labor/exportRenewal", {{"selections", "all"}}));
    EXPECT_EQ(cell(all, "C2"), Json::array({"HT-004", "s"}));
    for (const char* at : {"I2", "J2", "L2", "M2", "N2", "O2", "P2"}) EXPECT_EQ(cell(all, at), nullptr) << at;
    // Column K, the new salary, is left out of the loop above because it gives a numeric 0 when
    // there is no request. The contract export does the opposite and leaves a salary of 0 empty.
    EXPECT_EQ(cell(all, "K2"), Json::array({0, "n"}));
    EXPECT_EQ(cell(all, "C4"), Json::array({"HT-001", "s"}));
    EXPECT_EQ(cell(all, "F4"), Json::array({0, "n"}));
    EXPECT_EQ(dataRows(inspect(call("GET:/rsda/labor/exportRenewal", {{"selections", ""}, {"pageNum", 1}, {"pageSize", 2}}))), 2);
    // The chosen ids win over the page size: two ids with a page size of 1 still give two rows.
    EXPECT_EQ(dataRows(inspect(call("GET:/rsda/labor/exportRenewal", {{"selections", "4,1"}, {"pageSize", 1}}))), 2);
}

TEST_F(LaborExcelTest, TerminationExportAndTemplate) {
    // The selections are contract ids, not request ids: 2 and 4 stand for HT-002 and HT-004, while
    // the three stored requests have no id above 3.
    Json book = inspect(call("GET:/rsda/labor/exportTermination", {{"selections", "2,4"}}));
    EXPECT_EQ(header(book), (std::vector<std::string>{"编号", "姓名", "合同编号", "终止类型", "终止原因", "申请日期",
                                                      "终止生效日期", "状态", "审批人", "审批日期", "备注"}));
    EXPECT_EQ(widths(book), (std::vector<double>{12, 12, 18, 15, 18, 15, 15, 12, 12, 15, 20}));
    EXPECT_EQ(dataRows(book), 2);
    EXPECT_EQ(cell(book, "C2"), Json::array({"HT-002", "s"}));
    EXPECT_EQ(cell(book, "J2"), nullptr);  // not yet decided
    EXPECT_EQ(cell(book, "K2"), Json::array({"待定", "s"}));
    // HT-004's request was rejected, so the decision date is filled for a refusal as well.
    EXPECT_EQ(cell(book, "J3"), Json::array({"2025-05-28", "s"}));

    Json tpl = inspect(call("GET:/rsda/labor/exportTermination", {{"isTemplate", true}, {"selections", "2"}}));
    EXPECT_EQ(header(tpl), (std::vector<std::string>{"编号", "姓名", "合同编号", "终止类型", "终止原因", "申请日期",
                                                     "终止生效日期", "备注"}));
    EXPECT_EQ(widths(tpl), (std::vector<double>{12, 12, 18, 15, 18, 15, 15, 20}));
    // The six red captions are the fields that TerminationImport finds refused when empty. Name
    // and remarks stay black and may be left out.
    EXPECT_EQ(redCaptions(tpl),
              (std::vector<std::string>{"编号", "合同编号", "终止类型", "终止原因", "申请日期", "终止生效日期"}));
    EXPECT_EQ(dataRows(tpl), 2);
    EXPECT_EQ(cell(tpl, "C2"), Json::array({"HT-2024-001", "s"}));
    EXPECT_EQ(cell(tpl, "G3"), Json::array({"2024-03-15", "s"}));
    EXPECT_EQ(cell(tpl, "H2"), Json::array({"测试数据", "s"}));
    EXPECT_EQ(cell(tpl, "H3"), nullptr);
}

// ---- imports ---------------------------------------------------------------------------

TEST_F(LaborExcelTest, ContractImportChecksEveryRowFirst) {
    // People without a contract, for the files whose rows all pass.
    exec("INSERT INTO baseinfo (bid, name, sflz) VALUES ('B01', '甲', 0), ('B02', '乙', 0), ('B03', '丙', 0), ('B04', '丁', 0)");
    const Json head = {"编号", "姓名", "合同编号", "合同类型", "签订日期", "生效日期", "到期日期", "基本工资", "特别条款"};
    const Json good = {"A002", "李明明", "N-1", "固定期限", "2025-01-01", "2025-01-02", "2025-12-31", "5000", "x"};
    // A nullptr is an empty cell and {} an empty row. Captions are trimmed but must then match
    // whole: " 编号 " is found, " 编号号" is not. Of several absent columns only the first is named, as
    // no_two.xlsx shows. In taken.xlsx "ht-003" draws no error beside the stored HT-003, so
    // contract numbers are compared case-sensitively.
    writeWorkbooks({
        {"header_only.xlsx", {head}},
        {"no_bid.xlsx", {{" 编号号", "合同编号", "签订日期", "生效日期", "到期日期"}, good}},
        {"no_two.xlsx", {{"编号", "生效日期", "到期日期"}, good}},
        {"rows.xlsx",
         {{" 编号 ", "合同编号", "签订日期", "生效日期", "到期日期"},
          {"A001", "N-1", "2025-01-01", "2025-01-01", "2025-12-31"},
          {nullptr, "N-2", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"ZZZ", "N-3", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"A002", nullptr, nullptr, "2025-01-01", "2025-12-31"},
          {"A002", "N-5", "2025-01-01"},
          {"A004", "N-6", "2025-01-01", "2025-01-01", " "},
          {"A002", "N-7", nullptr, "2025-01-01", "2025-12-31"}}},
        {"twins.xlsx",
         {{"编号", "合同编号", "签订日期", "生效日期", "到期日期"},
          {"B01", "HT-001", "2025-01-01", "2025-01-01", "2025-12-31"},
          {},
          {"B02", "HT-001", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"B03", "HT-002", "2025-01-01", "2025-01-01", "2025-12-31"}}},
        {"taken.xlsx",
         {{"编号", "合同编号", "签订日期", "生效日期", "到期日期"},
          {"B01", "N-9", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"B02", "HT-004", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"B03", "HT-002", "2025-01-01", "2025-01-01", "2025-12-31"},
          {"B04", "ht-003", "2025-01-01", "2025-01-01", "2025-12-31"}}},
        {"blank_only.xlsx", {{"编号", "合同编号", "签订日期", "生效日期", "到期日期"}, {" ", nullptr, "\u3000"}}},
    });
    xlsxtest::WriteBytes(dir.file("old.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old", 12));
    struct Case {
        std::string file;
        std::string msg;
    };
    // Row numbers are those of the sheet, with the captions as row 1. A row reports only its first
    // error: row 5 lacks number and signing date, but only the number is named. Empty fields come
    // before the open-contract check, as A002 holds an open contract and rows 5, 6 and 8 still
    // name the empty field. In twins.xlsx the blank row 3 is skipped but counted, so the repeat is
    // in row 4. HT-001 and HT-002 are stored too, yet only the repeat is named: repeats within the
    // file are settled before the stored numbers are looked at.
    const Case cases[] = {
        {"header_only.xlsx", "Excel文件没有数据！"},
        {"no_bid.xlsx", "未找到 “编号” 列！"},
        {"no_two.xlsx", "未找到 “合同编号” 列！"},
        {"rows.xlsx",
         "导入失败，共 7 条错误：<br/>1、第 2 行" + OpenContractRefusal("A001") +
             "<br/>2、第 3 行编号为空！<br/>3、第 4 行的编号在人员档案中不存在！<br/>"
             "4、第 5 行合同编号为空！<br/>5、第 6 行生效日期为空！<br/>6、第 7 行到期日期为空！<br/>7、第 8 行签订日期为空！"},
        {"twins.xlsx", "导入失败，合同编号重复：<br/>第 4 行的合同编号 'HT-001' 在Excel中重复"},
        {"taken.xlsx",
         "导入失败，合同编号已存在：<br/>第 3 行的合同编号 'HT-004' 已存在<br/>第 4 行的合同编号 'HT-002' 已存在"},
        {"blank_only.xlsx", "没有有效数据"},
    };
    for (const auto& c : cases) {
        Json a = import("POST:/rsda/labor/importData", c.file);
        EXPECT_EQ(a["code"], 500) << c.file;
        EXPECT_EQ(a["msg"], c.msg) << c.file;
    }
    Json old = import("POST:/rsda/labor/importData", "old.xls");
    // Only the start of the message is compared, as the rest is the detail of why opening failed.
    // Data that is not base64 gets the same start two lines down, while empty data has a message
    // of its own.
    EXPECT_EQ(old["msg"].get<std::string>().rfind("打开Excel文件失败: ", 0), 0u) << old.dump();
    EXPECT_EQ(call("POST:/rsda/labor/importData", {{"fileName", "a.xlsx"}, {"fileData", ""}})["msg"], "上传文件不能为空");
    EXPECT_EQ(call("POST:/rsda/labor/importData", {{"fileName", "a.xlsx"}, {"fileData", "%%%"}})["msg"].get<std::string>().rfind("打开Excel文件失败: ", 0), 0u);
    EXPECT_EQ(count("contracts"), 5);
    // A file refused by the checks leaves no log entry. An insert that fails does leave one, as
    // the next test shows.
    EXPECT_TRUE(takeLogs().empty());
    EXPECT_FALSE(workFilesLeft());
}

TEST_F(LaborExcelTest, ContractImportStoresTheRowsAndLogsTheInsert) {
    exec("INSERT INTO baseinfo (bid, name, sflz) VALUES ('B01', '甲', 0), ('B02', '乙', 0), ('B03', '丙', 0), ('B04', '丁', 0)");
    // The columns are shuffled to show that they are found by caption and not by position. The
    // left of the two 编号 columns holds "x" in the first row, which is nobody's number, so reading
    // it would refuse the file. The dates come in four spellings; the day number 45658 is
    // 2025-01-01. Neither "4,500" nor "abc" as a salary refuses its row.
    writeWorkbooks({{"in.xlsx",
                     {{"状态", "特别条款", "基本工资", "合同类型", "到期日期", "生效日期", "签订日期", "合同编号", "编号", "编号"},
                      {"已终止", "条款", "5000", "固定期限", "2025-06-01", "2025-01-02", "2025/1/1", "N-1", "x", "A004"},
                      {},
                      {nullptr, nullptr, "4,500", nullptr, "2026-06-01", "45658", "2025年1月1日", "N-2", nullptr, "B01"},
                      {nullptr, nullptr, "abc", nullptr, "2025/6/2", "2025-01-01", "2025-01-01", "N-3", nullptr, "B02"}}}});
    Json a = import("POST:/rsda/labor/importData", "in.xlsx");
    EXPECT_EQ(a, Json({{"code", 200}, {"msg", "导入成功，共 3 条数据"}}));
    // The fixture's contracts take the ids up to 5, so anything above came from this file.
    // Ordering by id gives the rows back in sheet order.
    auto rows = db->Find<Contracts>(Query("id > 5").Order("id")).value_or({});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Bid, "A004");  // the right-most of two equal captions
    EXPECT_EQ(rows[0].ContractType, "固定期限");
    EXPECT_EQ(rows[0].SignDate.Text(), "2025-01-01");
    EXPECT_EQ(rows[0].Salary, 5000);
    EXPECT_EQ(rows[0].SpecialTerms, "条款");
    EXPECT_EQ(rows[0].Status, "已到期");  // expires today; the sheet's status is not read
    EXPECT_EQ(rows[1].EffectiveDate.Text(), "2025-01-01");  // an Excel day number
    EXPECT_EQ(rows[1].Salary, 0);                         // a thousands separator leaves 0
    EXPECT_EQ(rows[1].Status, "履行中");
    EXPECT_EQ(rows[2].ExpiryDate.Text(), "2025-06-02");
    EXPECT_EQ(rows[2].Status, "履行中");                  // expires tomorrow
    // takeLogs() also empties the log: the comparison after the failing import below expects that
    // import's entry alone.
    EXPECT_EQ(takeLogs(), (Logs{{"导入劳动合同数据，共3条", 1, "0", "admin"}}));
    EXPECT_FALSE(workFilesLeft());

    // A failing insert leaves nothing of the file and logs the failure.
    exec("CREATE TRIGGER no_more BEFORE INSERT ON contracts WHEN NEW.contract_number = 'N-12' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    writeWorkbooks({{"fail.xlsx",
                     {{"编号", "合同编号", "签订日期", "生效日期", "到期日期"},
                      {"B03", "N-11", "2025-01-01", "2025-01-01", "2025-12-31"},
                      {"B04", "N-12", "2025-01-01", "2025-01-01", "2025-12-31"}}}});
    EXPECT_EQ(import("POST:/rsda/labor/importData", "fail.xlsx"), Json({{"code", 500}, {"msg", "导入失败：disk full"}}));
    EXPECT_EQ(count("contracts", "contract_number = 'N-11'"), 0);
    EXPECT_EQ(takeLogs(), (Logs{{"导入劳动合同数据失败", 2, "1", "admin"}}));
}

TEST_F(LaborExcelTest, TheContractTemplateImportsAsItIs) {
    // The people that the two sample rows name. The second has sflz 1, and a contract is imported
    // for them all the same.
    exec("INSERT INTO baseinfo (bid, name, sflz) VALUES ('001', '张三', 0), ('002', '李四', 1)");
    Json tpl = call("GET:/rsda/labor/export", {{"isTemplate", true}});
    xlsxtest::WriteBytes(dir.file("template.xlsx"), *DecodeBase64(tpl["data"]));
    EXPECT_EQ(import("POST:/rsda/labor/importData", "template.xlsx")["msg"], "导入成功，共 2 条数据");
    EXPECT_EQ(text("SELECT status FROM contracts WHERE contract_number = 'HT-0001'"), "履行中");
    EXPECT_EQ(text("SELECT status FROM contracts WHERE contract_number = 'HT-0002'"), "履行中");
    // An export read back: its status column is ignored, and each of its seven
    // rows, one per stored contract, but A004's names somebody who holds an open
    // contract already.
    Json exported = call("GET:/rsda/labor/export", {{"selections", "all"}});
    xlsxtest::WriteBytes(dir.file("export.xlsx"), *DecodeBase64(exported["data"]));
    const std::string msg = import("POST:/rsda/labor/importData", "export.xlsx")["msg"];
    // Five contracts of the fixture and two from the template make seven rows. A004's only
    // contract is terminated, so that row passes this check. The six others fail, A003 twice, for
    // the renewed contract and for the open one. Row errors end the import, so the contract
    // numbers, all of them stored already, are never complained about.
    EXPECT_EQ(msg.rfind("导入失败，共 6 条错误：", 0), 0u) << msg;
    EXPECT_NE(msg.find(OpenContractRefusal("001")), std::string::npos) << msg;
    EXPECT_EQ(msg.find(OpenContractRefusal("A004")), std::string::npos) << msg;
    EXPECT_EQ(count("contracts"), 7);
}

// A person holds at most one open contract ("履行中" or "已到期"): the single
// add keeps it so, and so does the import, against the stored contracts and
// the earlier rows of the file, in the add's own words. Nothing is stored.
TEST_F(LaborExcelTest, ContractImportGivesNobodyASecondOpenContract) {
    exec("INSERT INTO baseinfo (bid, name, sflz) VALUES ('B01', '甲', 0), ('B02', '乙', 0)");
    const Json head = {"编号", "合同编号", "签订日期", "生效日期", "到期日期"};
    // The default expiry lies after today, so such a contract counts as in force. A case that
    // needs an expired one passes its own date.
    auto contract = [](const char* bid, const char* number, const char* expiry = "2026-12-31") {
        return Json{bid, number, "2025-01-01", "2025-01-01", expiry};
    };
    struct Case {
        const char* what;
        Json rows;
        std::string msg;
    };
    // In the last case B01's first row expired in 2024 and still blocks the later one, since an
    // expired contract is an open one. The blank row 3 is skipped but counted, which puts the
    // refusal in row 5. B02 in between is not affected.
    const Case cases[] = {
        {"one in force stored", {head, contract("A001", "N-1")}, "导入失败，共 1 条错误：<br/>1、第 2 行" + OpenContractRefusal("A001")},
        {"one expired stored", {head, contract("A002", "N-1")}, "导入失败，共 1 条错误：<br/>1、第 2 行" + OpenContractRefusal("A002")},
        {"an open one beside a renewed one", {head, contract("A003", "N-1")},
         "导入失败，共 1 条错误：<br/>1、第 2 行" + OpenContractRefusal("A003")},
        {"an earlier row of the file, even one that expired",
         {head, contract("B01", "N-1", "2024-12-31"), Json::array(), contract("B02", "N-2"), contract("B01", "N-3")},
         "导入失败，共 1 条错误：<br/>1、第 5 行" + OpenContractRefusal("B01")},
    };
    Json books = Json::object();
    for (size_t i = 0; i < std::size(cases); ++i) books["case" + std::to_string(i) + ".xlsx"] = cases[i].rows;
    // Both files give A004 a contract, under different numbers, so the second can only fail on the
    // open contract and not on a repeated number. They must be imported in this order, and after
    // the check that the cases stored nothing.
    books["closed.xlsx"] = {head, contract("A004", "N-4")};
    books["again.xlsx"] = {head, contract("A004", "N-5")};
    writeWorkbooks(books);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(import("POST:/rsda/labor/importData", "case" + std::to_string(i) + ".xlsx"),
                  Json({{"code", 500}, {"msg", cases[i].msg}}));
    }
    EXPECT_EQ(count("contracts"), 5);
    EXPECT_TRUE(takeLogs().empty());
    // The add answers the same words.
    EXPECT_EQ(call("POST:/rsda/labor/addLabors", {{"bid", "A001"}, {"contractNumber", "N-9"}})["msg"],
              OpenContractRefusal("A001"));

    // Terminated contracts leave a person free for one more, and that one counts at the next import.
    EXPECT_EQ(import("POST:/rsda/labor/importData", "closed.xlsx"), Json({{"code", 200}, {"msg", "导入成功，共 1 条数据"}}));
    EXPECT_EQ(import("POST:/rsda/labor/importData", "again.xlsx"),
              Json({{"code", 500}, {"msg", "导入失败，共 1 条错误：<br/>1、第 2 行" + OpenContractRefusal("A004")}}));
    // A004's terminated contract is still stored, so the count is limited to the two open
    // statuses.
    EXPECT_EQ(count("contracts", "bid = 'A004' AND status IN ('履行中', '已到期')"), 1);
    EXPECT_FALSE(workFilesLeft());
}

TEST_F(LaborExcelTest, TerminationImport) {
    const Json head = {"编号", "姓名", "合同编号", "终止类型", "终止原因", "申请日期", "终止生效日期", "备注"};
    // Three more open contracts without a request, so the rows below can reach the later checks.
    // They are written straight to the table, because A001 and A002 hold an open contract already
    // and the service would refuse them another.
    exec("INSERT INTO contracts (id, bid, contract_number, status) VALUES (6, 'A001', 'HT-006', '履行中'), "
         "(7, 'A001', 'HT-007', '已到期'), (8, 'A002', 'HT-008', '履行中')");
    writeWorkbooks({
        {"no_reason.xlsx", {{"编号", "合同编号", "终止类型", "申请日期", "终止生效日期"}, {"A001"}}},
        {"no_bid.xlsx", {{"合同编号", "终止类型", "终止原因", "申请日期", "终止生效日期"}, {"A001"}}},
        {"blank.xlsx", {head, Json::array(), {nullptr, " "}}},
        {"rows.xlsx",
         {head,
          {nullptr, nullptr, "HT-001"},
          {"A001", nullptr, nullptr},
          {"A003", nullptr, "HT-003", "协商解除", "r", "2025-06-01", "2025-06-02"},   // renewed
          {"A004", nullptr, "HT-005", "协商解除", "r", "2025-06-01", "2025-06-02"},   // terminated
          {"A003", nullptr, "HT-001", "协商解除", "r", "2025-06-01", "2025-06-02"},   // another person's
          {"A002", nullptr, "HT-002", "协商解除", "r", "2025-06-01", "2025-06-02"},   // pending request
          {"A003", nullptr, "HT-004", nullptr, nullptr, "2025-06-01", "2025-06-02"},  // rejected request
          {"A001", nullptr, "HT-001", nullptr, "r", "2025-06-01", "2025-06-02"},
          {},
          {"A001", nullptr, "HT-006", "裁员", nullptr},
          {"A001", nullptr, "HT-007", "裁员", "r", nullptr, "2025-06-02"},
          {"A002", nullptr, "HT-008", "裁员", "r", "2025-06-01", nullptr}}},
        {"dates.xlsx",
         {head,
          {"A001", nullptr, "HT-001", "裁员", "r", "yesterday", "tomorrow"},
          {"A001", nullptr, "HT-006", "裁员", "r", "2025-03-01", "2025-03-01"},
          {"A001", nullptr, "HT-007", "裁员", "r", "2025-03-01", "soon"},
          {"A001", nullptr, "HT-007", "裁员", "r", "2025-03-01", "2025-03-02"}}},
        {"ok.xlsx",
         {head,
          {"A001", "张明", "HT-001", "协商解除", "个人原因", "2025-03-01", "2025-03-02", "备注一"},
          {"A001", nullptr, "HT-006", "裁员", "经营调整", "45717", "2025/3/3"},
          {"A001", nullptr, "HT-001 ", "其他", "又一次", "2025-03-01", "2025-03-09"}}},
    });
    // One text covers three causes: no such contract, a contract of somebody else, and a contract
    // that is neither in force nor expired.
    const std::string notFound =
        "的编号和合同编号在劳动合同列表中不存在，或者只能导入合同状态为 “履行中” 或 “已到期” 的合同终止申请！";
    struct Case {
        std::string file;
        std::string msg;
    };
    // For empty fields a row stops at its first error. An existing request is looked for before
    // them: row 8 of rows.xlsx also lacks type and reason, but only the request is named. Dates
    // are checked one by one, so row 2 of dates.xlsx gives two errors and four rows give five. The
    // end must be strictly later than the application, so equal dates fail. A row with errors
    // still claims its contract: HT-007 in row 5 repeats row 4, whose own date was refused. In
    // ok.xlsx "HT-001 " is trimmed before it is compared.
    const Case cases[] = {
        {"no_reason.xlsx", "未找到 “终止原因” 列！"},
        {"no_bid.xlsx", "未找到 “编号” 列！"},
        {"blank.xlsx", "没有有效数据"},
        {"rows.xlsx", "导入失败，共 11 条错误：<br/>1、第 2 行编号为空！<br/>2、第 3 行合同编号为空！<br/>3、第 4 行" +
                          notFound + "<br/>4、第 5 行" + notFound + "<br/>5、第 6 行" + notFound +
                          "<br/>6、第 7 行的合同已存在状态为 “待审批” 的终止申请，无法重复导入！<br/>"
                          "7、第 8 行的合同已存在状态为 “已拒绝” 的终止申请，无法重复导入！<br/>"
                          "8、第 9 行终止类型为空！<br/>9、第 11 行终止原因为空！<br/>10、第 12 行申请日期为空！<br/>"
                          "11、第 13 行终止生效日期为空！"},
        {"dates.xlsx", "导入失败，共 5 条错误：<br/>1、第 2 行的申请日期格式不正确！<br/>2、第 2 行的终止生效日期格式不正确！<br/>"
                       "3、第 3 行的终止生效日期必须大于申请日期！<br/>4、第 4 行的终止生效日期格式不正确！<br/>"
                       "5、第 5 行的合同编号 'HT-007' 在Excel中重复"},
        // One request per contract and file, counted with the other errors.
        {"ok.xlsx", "导入失败，共 1 条错误：<br/>1、第 4 行的合同编号 'HT-001' 在Excel中重复"},
    };
    for (const auto& c : cases) {
        Json a = import("POST:/rsda/labor/importDataTerminations", c.file);
        EXPECT_EQ(a, Json({{"code", 500}, {"msg", c.msg}})) << c.file;
    }
    EXPECT_EQ(count("contract_terminations"), 3);
    EXPECT_TRUE(takeLogs().empty());

    // Writes ok.xlsx again without the repeated third row, so that the same two good rows are now
    // stored.
    writeWorkbooks({{"ok.xlsx",
                     {head,
                      {"A001", "张明", "HT-001", "协商解除", "个人原因", "2025-03-01", "2025-03-02", "备注一"},
                      {"A001", nullptr, "HT-006", "裁员", "经营调整", "45717", "2025/3/3"}}}});
    EXPECT_EQ(import("POST:/rsda/labor/importDataTerminations", "ok.xlsx"), Json({{"code", 200}, {"msg", "导入成功，共 2 条数据"}}));
    auto rows = db->Find<ContractTermination>(Query("id > 3").Order("id")).value_or({});
    ASSERT_EQ(rows.size(), 2u);
    // The sheet has no contract id; it is looked up from person and contract number together.
    EXPECT_EQ(rows[0].ContractId, 1);
    EXPECT_EQ(rows[0].Status, "待审批");
    EXPECT_EQ(rows[0].Remarks, "备注一");
    EXPECT_EQ(rows[1].ContractId, 6);
    // The day number 45717 is 59 days after 45658, which is 2025-01-01, and so gives 2025-03-01.
    EXPECT_EQ(rows[1].ApplicationDate.Text(), "2025-03-01");
    EXPECT_EQ(rows[1].TerminationDate.Text(), "2025-03-03");
    EXPECT_EQ(rows[1].Remarks, "");
    EXPECT_EQ(statusOf(1), "履行中");  // ended only by an approval
    EXPECT_EQ(takeLogs(), (Logs{{"批量导入劳动合同终止申请，共 2 条", 1, "0", "admin"}}));
    EXPECT_FALSE(workFilesLeft());

    // The template names nobody of this archive; its rows fail the contract check.
    Json tpl = call("GET:/rsda/labor/exportTermination", {{"isTemplate", true}});
    xlsxtest::WriteBytes(dir.file("template.xlsx"), *DecodeBase64(tpl["data"]));
    EXPECT_EQ(import("POST:/rsda/labor/importDataTerminations", "template.xlsx")["msg"],
              "导入失败，共 2 条错误：<br/>1、第 2 行" + notFound + "<br/>2、第 3 行" + notFound);
    // Adding the two contracts is enough for the same file to pass, without adding the people:
    // this import looks at the contracts and not at the personnel archive.
    exec("INSERT INTO contracts (bid, contract_number, status) VALUES ('001', 'HT-2024-001', '履行中'), "
         "('002', 'HT-2024-002', '已到期')");
    EXPECT_EQ(import("POST:/rsda/labor/importDataTerminations", "template.xlsx")["msg"], "导入成功，共 2 条数据");

    // This trigger has no condition, so it stops every new request. HT-008 is open and has no
    // request yet, so the row passes the checks and fails only at the insert.
    exec("CREATE TRIGGER no_requests BEFORE INSERT ON contract_terminations BEGIN SELECT RAISE(ABORT, 'locked'); END");
    writeWorkbooks({{"one.xlsx", {head, {"A002", nullptr, "HT-008", "裁员", "r", "2025-03-01", "2025-03-02"}}}});
    EXPECT_EQ(import("POST:/rsda/labor/importDataTerminations", "one.xlsx"), Json({{"code", 500}, {"msg", "导入失败：locked"}}));
    // Two entries from three imports: the template's success and the failed insert. The template's
    // first try, refused by the checks, left none.
    EXPECT_EQ(takeLogs(), (Logs{{"批量导入劳动合同终止申请，共 2 条", 1, "0", "admin"},
                                {"批量导入劳动合同终止申请失败", 2, "1", "admin"}}));
    EXPECT_FALSE(workFilesLeft());
}

}  // namespace
}  // namespace corvex::testing
