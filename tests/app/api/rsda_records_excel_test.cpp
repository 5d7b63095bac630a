// Exports, templates and imports of the personnel sub-records: workbooks read
// back and written by openpyxl, as a user's spreadsheet program would.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/utils/excel_exporter.h"
#include "common/utils/base64.h"
#include "tests/app/api/records_fixture.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace corvex::testing {
namespace {

namespace fs = std::filesystem;

// Sends real workbooks through the export and import routes of the personnel sub-records and
// compares the answers with the stored rows. For an import, JSON rows become a workbook through a
// Python script, travel base64-encoded in the request body and are then checked by SQL, by the
// list routes and by the log rows. For an export, the answered bytes go to a file that a second
// script turns into JSON, or are read back as rows of text. The tests share the fixture's database
// and work folder, and the process-wide TMPDIR is redirected for the length of each test. Log rows
// pile up within a test, so they are cleared wherever an exact list is expected after earlier
// writes.
class RecordsExcel : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The work files go to a folder of this test, so that none left behind goes unseen.
        const char* old = std::getenv("TMPDIR");
        // The old value is copied before setenv runs, because the pointer getenv returned may no
        // longer be valid afterwards. An unset variable becomes nullopt, which keeps it apart from
        // one set to an empty text.
        savedTmp = old ? std::optional<std::string>(old) : std::nullopt;
        // The folder has to exist even in a test that writes no work file, since workFilesLeft
        // iterates over it and a directory iterator throws on a path that is not there.
        fs::create_directories(dir.file("tmp"));
        setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    }
    // The environment belongs to the whole process, so a TMPDIR left pointing here would send the
    // work files of later tests into this test's folder. A variable that was unset at the start is
    // removed again rather than set to an empty text.
    void TearDown() override {
        if (savedTmp) setenv("TMPDIR", savedTmp->c_str(), 1);
        else unsetenv("TMPDIR");
        RecordsFixture::TearDown();
    }

    // The import body of a workbook holding rows (texts, numbers, null for an empty cell).
    Json workbook(const Json& rows, const std::string& fileName = "导入.xlsx") {
        // Both names are fixed, so each call overwrites the files of the one before. Bodies built
        // earlier stay valid, because the workbook's bytes are encoded into the returned JSON and
        // not referred to by path.
        const std::string rowsFile = dir.file("rows.json"), out = dir.file("in.xlsx");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script opens it.
        std::ofstream(rowsFile) << rows.dump();
        auto ran = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/write_workbook.py", out, rowsFile});
        EXPECT_TRUE(ran.ok()) << ran.message();
        std::ifstream in(out, std::ios::binary);
        return {{"fileName", fileName},
                {"fileData", EncodeBase64(std::string(std::istreambuf_iterator<char>(in), {}))}};
    }
    // Posts the rows to the import route of one record kind and returns the answer unjudged, so
    // that refusals and successes go through the same call. The segment is the part of the path
    // after /rsda/, such as "leave".
    Answer import(const std::string& seg, const Json& rows, const std::string& fileName = "导入.xlsx") {
        return call("POST", "/rsda/" + seg + "/importData", workbook(rows, fileName));
    }
    // What openpyxl sees in an export answer.
    Json inspect(const Answer& a) {
        const std::string path = dir.file("export.xlsx");
        xlsxtest::WriteBytes(path, exportedBytes(a));
        auto out = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", path});
        EXPECT_TRUE(out.ok()) << out.message();
        // A failed script has already been recorded as a test failure above. The empty object lets
        // the caller carry on, as looking up a key in it gives null instead of parsing a text that
        // is not there.
        return out.ok() ? Json::parse(*out) : Json::object();
    }
    // Reads the expected column order from the same table that the tests edit to hide columns.
    // With shownOnly false the hidden captions are included, as for templates; with true they are
    // left out, as for data exports.
    std::vector<std::string> captions(const std::string& tName, bool shownOnly) {
        std::vector<std::string> out;
        auto rows = db->QueryRows("SELECT f_name FROM fieldshow WHERE t_name = ?" +
                                      std::string(shownOnly ? " AND is_show = 1" : "") + " ORDER BY index_id",
                                  {tName});
        for (const auto& r : rows->values) out.push_back(std::get<std::string>(r[0]));
        return out;
    }
    // Counts the direct entries of the redirected temporary folder, a subfolder counting as one.
    // An import that removed its work files leaves 0, whether it succeeded or was refused.
    size_t workFilesLeft() {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir.file("tmp")), fs::directory_iterator()));
    }

    // Holds nullopt when TMPDIR was not set as the test began, which tells TearDown to unset it.
    std::optional<std::string> savedTmp;
};

// ---- exports and templates ----------------------------------------------------------------

struct TemplateCase {
    // Serves twice: as the path segment of the export route and as the t_name under which captions
    // finds the columns.
    const char* seg;
    // The success text differs by kind: party fees answer 操作成功 where the other five answer 成功.
    const char* msg;
    std::map<std::string, double> widths;  // by caption; the others 15
    std::vector<std::string> red;          // captions
    // A null here demands an empty cell, as for 请假天数 in the leave template.
    std::map<std::string, Json> row2;      // caption → the first sample row's cell
};

TEST_F(RecordsExcel, TemplatesCarryEveryColumnWithTheRequiredCaptionsInRed) {
    const TemplateCase cases[] = {
        {"occupationInjury", "成功", {}, {"编号", "受伤时间", "受伤地点", "事故简述"},
         {{"编号", "001"}, {"受伤时间", "2026-04-12 13:55:37"}, {"部门", "财务室"}, {"停工留薪结束日", "2026-04-17"}}},
        {"leave", "成功", {}, {"编号", "起始时间", "结束时间"},
         {{"编号", "001"}, {"起始时间", "2026-04-10"}, {"请假原因", "流感"}, {"请假天数", nullptr}}},
        {"certificate", "成功", {{"状态", 12}, {"证件名称", 22}, {"发证部门", 22}, {"备注", 30}}, {"编号", "证件名称"},
         {{"编号", "001"}, {"证件名称", "软考中级证书"}, {"发证日期", "2026-12-10"}, {"有效期至", nullptr}}},
        {"partyFee", "操作成功", {{"缴费周期起始日", 18}, {"缴费周期截止日", 18}, {"部门", 25}, {"备注", 25}},
         {"编号", "缴费周期起始日", "缴费周期截止日", "缴费金额", "缴费日期"},
         {{"编号", "001"}, {"缴费金额", 1000}, {"当前缴费次数", 1}, {"入本单位时间", "2023-03-01"}}},
        {"training", "成功", {{"培训名称", 30}, {"培训主题", 30}, {"参培人员", 20}, {"培训内容及评价", 50}}, {"培训编号", "培训名称"},
         {{"培训编号", "001"}, {"起始时间", "2026-04-27"}, {"主讲人", "王明"}}},
        {"positionDetails", "成功", {{"岗位说明", 30}, {"变动原因", 30}, {"备注", 30}}, {"编号", "岗位名称", "岗位起始时间"},
         {{"编号", "001"}, {"是否当前岗位", "是"}, {"入本单位时间", "2002-01-27"}, {"岗位结束时间", "2026-04-27"}}},
    };
    // A hidden column still belongs to the template.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE f_name = '备注'").ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seg);
        // The selection and the number "nobody" would matter to a data export. A template has to
        // ignore both and still bring its sample rows.
        Answer a = call("GET", std::string("/rsda/") + c.seg + "/export",
                        {{"isTemplate", true}, {"selections", "all"}, {"bid", "nobody"}});
        EXPECT_ANSWER(a, 200, c.msg);
        Json book = inspect(a);
        const auto want = captions(c.seg, false);
        ASSERT_EQ(book["max_col"], want.size());
        // One header row and two sample rows.
        EXPECT_EQ(book["max_row"], 3);
        std::map<std::string, std::string> letterOf;
        for (size_t i = 0; i < want.size(); ++i) {
            // Column names count from 1, so index 0 gives "A" and the header cell looked up is
            // "A1".
            const std::string col = ExcelColumnName(static_cast<int>(i) + 1);
            const Json& head = book["cells"][col + "1"];
            EXPECT_EQ(head["value"], want[i]);
            // Both colours are checked: a caption outside the red list must be black, so marking
            // an optional column as required fails as well.
            const bool red = std::find(c.red.begin(), c.red.end(), want[i]) != c.red.end();
            EXPECT_EQ(head["color"], red ? "#FF0000" : "#000000") << want[i];
            auto w = c.widths.find(want[i]);
            // The width read back is allowed to differ from the expected one by up to 0.8. A
            // caption without a width of its own has to come out near 15.
            EXPECT_NEAR(book["cols"][col].get<double>(), w == c.widths.end() ? 15 : w->second, 0.8) << want[i];
            letterOf[want[i]] = col;
        }
        for (const auto& [caption, value] : c.row2) {
            // Without this stop, the lookup below would insert an empty letter for an unknown
            // caption and compare the cell named just "2".
            ASSERT_TRUE(letterOf.count(caption)) << caption;
            EXPECT_EQ(book["cells"][letterOf[caption] + "2"]["value"], value) << caption;
        }
    }
}

TEST_F(RecordsExcel, DataExportsTheShownColumnsOfTheRowsSelections) {
    // The order of these three matters later: the last id is the leave of 3 days and the one
    // before it the leave of 0 days. The first belongs to 001, a number two people bear, and so
    // would appear twice if the join were not limited to one person.
    for (auto [bid, days] : {std::pair{"001", 1.5}, std::pair{"002", 0.0}, std::pair{"002", 3.0}})
        ASSERT_EQ(AnswerCode(call("POST", "/rsda/leave/addLeave",
                                  {{"bid", bid}, {"leaveStartDate", "2026-04-01"}, {"calculatedDays", days}})), 200);
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name = 'leave' AND field_name = 'leaveReason'").ok());
    auto exported = [&](const Json& req) {
        Json r = req;
        // Each request carries a page size of 2, so the row counts tell the selections apart. Page
        // 1 gives 2 records and the header, 3 rows; "all" disregards the size and gives 3 records
        // and the header, 4 rows.
        r["pageSize"] = 2;
        return workbookRows(call("GET", "/rsda/leave/export", r));
    };
    // Read after leaveReason was hidden, so the comparison with the exported header fails if that
    // column still comes out.
    const auto header = captions("leave", true);
    XlsxRows page = exported({{"pageNum", 1}});
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0], header);
    XlsxRows all = exported({{"selections", "all"}});
    EXPECT_EQ(all.size(), 4u) << "each record once, though two people bear 001";
    XlsxRows picked = exported({{"selections", std::to_string(lastId("leave_manage"))}});
    ASSERT_EQ(picked.size(), 2u);
    // The reader leaves trailing empty cells out.
    const auto cell = [&](const std::vector<std::string>& row, const std::string& caption) {
        // A row shorter than the header counts as having empty cells at its end. A caption that is
        // not in the header gives an index past the last column and so an empty text too.
        size_t i = static_cast<size_t>(std::find(header.begin(), header.end(), caption) - header.begin());
        return i < row.size() ? row[i] : std::string();
    };
    EXPECT_EQ(cell(picked[1], "编号"), "002");
    EXPECT_EQ(cell(picked[1], "起始时间"), "2026-04-01");
    EXPECT_EQ(cell(picked[1], "请假天数"), "3");
    XlsxRows zero = exported({{"selections", std::to_string(lastId("leave_manage") - 1)}});
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(cell(zero[1], "请假天数"), "") << "a day count of 0 is an empty cell";
    // The three rows come from the three leaves added at the start; the exports before this point
    // added none.
    EXPECT_TRUE(operRows().size() == 3u) << "an export writes no log row";

    // No shown column: the writer's refusal, for party fees behind their own prefix.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name IN ('training', 'partyFee')").ok());
    // Hiding all columns leaves the writer without a header. The training export passes the
    // writer's message on as it is, while party fees put 导出失败 in front.
    EXPECT_ANSWER(call("GET", "/rsda/training/export", {{"selections", "all"}}), 500, "表头或字段名不能为空");
    EXPECT_ANSWER(call("GET", "/rsda/partyFee/export", {{"selections", "all"}}), 500, "导出失败: 表头或字段名不能为空");
}

// ---- the generic import, on injuries ----------------------------------------------------------

const Json kInjuryHeader = Json::array({"编号", "受伤时间", "受伤地点", "事故简述", "备注", "停工留薪起始日", "陌生列"});

TEST_F(RecordsExcel, AnInjuryWorkbookImportsWholeWithItsLogRow) {
    // The middle row holds only nulls and a blank, so it is skipped and the answer counts 2. The
    // last row ends before the final caption, and the cell under the unknown caption 陌生列 does not
    // hinder the import.
    Answer a = import("occupationInjury", Json::array({kInjuryHeader,
                                                       {"003", "2026-04-12 13:55:37", "一厂区", "扭伤", "旧伤", 46139, "x"},
                                                       {nullptr, " ", nullptr},
                                                       {"002", "2026-04-22 08:30", "食堂", "摔伤", nullptr, "2026/4/27"}}));
    EXPECT_ANSWER(a, 200, "导入成功，共 2 条数据");
    Answer list = call("GET", "/rsda/occupationInjury/list", {{"pageSize", 10}, {"bid", "003"}});
    ASSERT_EQ(list.at("total"), 1);
    const Json row = list.at("rows")[0];
    EXPECT_EQ(row["injuryDate"], "2026-04-12 13:55:37");
    EXPECT_EQ(row["remarks"], "旧伤");
    // The cell holds the number 46139, a day count and not a text. In the same numbering 46143 is
    // 2026-05-01, so four days earlier gives 2026-04-27.
    EXPECT_EQ(row["startDate"], "2026-04-27") << "a serial day number";
    const Json other = call("GET", "/rsda/occupationInjury/list", {{"pageSize", 10}, {"bid", "002"}}).at("rows")[0];
    EXPECT_EQ(other["injuryDate"], "2026-04-22 08:30:00") << "every form the date reader takes, not only the first thirteen";
    EXPECT_EQ(other["startDate"], "2026-04-27");
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"批量导入工伤情况记录，共 2 条", 5, "0", "admin"}}));
    EXPECT_EQ(workFilesLeft(), 0u);
}

// An import is all or nothing: one refused row keeps the good ones out too. Messages use the
// sheet's own row numbers, header included. In the last case rows 2, 3 and 6 are refused, the
// blank row 4 is passed over but still counted, and the valid row 5 is not stored.
TEST_F(RecordsExcel, AFaultyInjuryWorkbookStoresNothingAndSaysWhy) {
    struct Case {
        const char* what;
        Json rows;
        const char* msg;
    } cases[] = {
        {"a required column missing", Json::array({{"编号", "受伤时间", "受伤地点"}, {"002", "2026-04-12", "x"}}),
         "Excel表头中未找到 “事故简述” 列！"},
        {"header only", Json::array({kInjuryHeader}), "Excel文件没有数据！"},
        {"only blank cells", Json::array({kInjuryHeader, {" ", nullptr, "  "}}), "没有有效数据需要导入！"},
        {"rows refused, numbered in sheet order",
         Json::array({kInjuryHeader, {"999", "2026-04-12", "x", "y"}, {"002", "2026-04-12", nullptr, "y"}, {nullptr},
                      {"002", "2026-04-12", "x", "y"}, {nullptr, "2026-04-12", "x", "y"}}),
         "导入失败，共 3 条数据错误：<br/>1、第 2 行的编号在人员档案中不存在！<br/>2、第 3 行的受伤地点为空<br/>3、第 6 行的编号为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case so that the comparison below sees just this import's
        // row. Unlike training and party fees, a refused injury import does leave one, with status
        // "1".
        clearLogs();
        EXPECT_ANSWER(import("occupationInjury", c.rows), 500, c.msg);
        EXPECT_EQ(count("SELECT count(*) FROM occupation_injury"), 0);
        EXPECT_EQ(operRows(), (std::vector<OperRow>{{"批量导入工伤情况记录失败", 5, "1", "admin"}}));
    }
    EXPECT_ANSWER(call("POST", "/rsda/occupationInjury/importData", {{"fileName", "a.xlsx"}, {"fileData", ""}}), 500,
                  "上传文件不能为空");
    // These bytes decode well but are no workbook. Only the start of the message is compared,
    // since what follows the colon depends on the reader's own error text.
    Answer notBook = call("POST", "/rsda/occupationInjury/importData", {{"fileName", "a.xls"}, {"fileData", EncodeBase64("old xls")}});
    EXPECT_EQ(AnswerMsg(notBook).rfind("打开Excel文件失败: ", 0), 0u) << AnswerMsg(notBook);
    // A failing batch insert takes every row back.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER full BEFORE INSERT ON occupation_injury WHEN new.injury_place = 'b' "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END").ok());
    // The first row passes the trigger and the second aborts. SQLite's ABORT undoes just the
    // failing statement, so a count of 0 shows that a row inserted earlier by a statement of its
    // own is taken back as well.
    EXPECT_ANSWER(import("occupationInjury", Json::array({kInjuryHeader, {"002", "2026-04-12", "a", "y"}, {"002", "2026-04-12", "b", "y"}})),
                  500, "导入失败：disk full");
    EXPECT_EQ(count("SELECT count(*) FROM occupation_injury"), 0);
    EXPECT_EQ(workFilesLeft(), 0u);
}

// A date text that no form reads was stored as no date while the import
// answered success; now it refuses its row, all or nothing. A date typed into
// a spreadsheet, a number shown through a date format, still imports.
TEST_F(RecordsExcel, ImportsRefuseDatesNoFormReadsAndTakeSpreadsheetDates) {
    // The termination rows below refer to contracts by number, T-0 to T-3, so these have to be
    // stored first.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(db->Exec("INSERT INTO contracts (bid, contract_number, status) VALUES ('002', ?, '履行中')",
                             {"T-" + std::to_string(i)})
                        .ok());
    // 2026-05-01 as Excel stores it, shown in its built-in short date format.
    const Json typedDate = {{"number", 46143}, {"format", "mm-dd-yy"}};
    using RowOf = std::function<Json(const Json& date, int i)>;
    struct Case {
        // The path after /rsda/, with the action included, because terminations are imported by a
        // route of their own beside the contracts.
        const char* route;
        Json header;
        // Builds a complete valid row around the date under test, so that the date is the single
        // reason for a refusal. The index gives rows their own numbers where a repeated one would
        // be refused for another reason, as with N-0 to N-3.
        RowOf row;
        std::string refused;  // a bad row's message, "%d" taking its row number
        // The words between the count and the colon of the refusal: 条数据错误 for most kinds, 条错误 for
        // the two contract imports.
        const char* counted;
        // Has to yield exactly one row, which works without a filter where the table was empty
        // before. Two of the queries append the status to the date, so one comparison also covers
        // the state the import gave the record.
        std::string storedSql;  // the first row's date once imported
        const char* stored;
    };
    const auto n = [](const char* prefix, int i) { return prefix + std::to_string(i); };
    const Case cases[] = {
        {"baseinfo/importData", {"编号", "姓名", "出生日期"},
         [&](const Json& d, int i) { return Json{n("P", i), "某", d}; }, "第 %d 行的 出生日期 格式不正确！", "条数据错误",
         "SELECT birth_date FROM baseinfo WHERE bid = 'P0'", "2026-05-01"},
        {"labor/importData", {"编号", "合同编号", "签订日期", "生效日期", "到期日期"},
         [&](const Json& d, int i) { return Json{"003", n("N-", i), "2026-01-01", "2026-01-01", d}; },
         "第 %d 行的 到期日期 格式不正确！", "条错误", "SELECT expiry_date || status FROM contracts WHERE contract_number = 'N-0'",
         "2026-05-01履行中"},
        {"labor/importDataTerminations", {"编号", "合同编号", "终止类型", "终止原因", "申请日期", "终止生效日期"},
         [&](const Json& d, int i) { return Json{"002", n("T-", i), "裁员", "r", "2026-04-01", d}; },
         "第 %d 行的终止生效日期格式不正确！", "条错误", "SELECT termination_date FROM contract_terminations", "2026-05-01"},
        {"leave/importData", {"编号", "起始时间", "结束时间", "销假日期"},
         [&](const Json& d, int) { return Json{"002", "2026-04-01", "2026-04-03", d}; }, "第 %d 行的 销假日期 格式不正确！",
         "条数据错误", "SELECT actual_return_date || current_status FROM leave_manage", "2026-05-01已销假"},
        {"occupationInjury/importData", {"编号", "受伤时间", "受伤地点", "事故简述"},
         [&](const Json& d, int) { return Json{"002", d, "一厂区", "扭伤"}; }, "第 %d 行的 受伤时间 格式不正确！",
         "条数据错误", "SELECT injury_date FROM occupation_injury", "2026-05-01 00:00:00"},
        {"certificate/importData", {"编号", "证件名称", "有效期至"},
         [&](const Json& d, int) { return Json{"002", "电工证", d}; }, "第 %d 行的 有效期至 格式不正确！", "条数据错误",
         "SELECT end_date FROM certificate", "2026-05-01"},
        {"positionDetails/importData", {"编号", "岗位名称", "岗位起始时间"},
         [&](const Json& d, int) { return Json{"002", "顾问", d}; }, "第 %d 行的 岗位起始时间 格式不正确！", "条数据错误",
         "SELECT position_start_time FROM position_details", "2026-05-01"},
    };
    // Each is shaped like a date but names no day of the calendar: a 30 February, a month 13 and a
    // date of zeros.
    const char* unread[] = {"2025-02-30", "2028-13-45", "0000-00-00"};
    // Adds up the rows of the seven tables the cases write to, so a row that one import puts into
    // another kind's table is noticed as well.
    const auto rowsNow = [&] {
        return count("SELECT (SELECT count(*) FROM baseinfo) + (SELECT count(*) FROM contracts) + "
                     "(SELECT count(*) FROM contract_terminations) + (SELECT count(*) FROM leave_manage) + "
                     "(SELECT count(*) FROM occupation_injury) + (SELECT count(*) FROM certificate) + "
                     "(SELECT count(*) FROM position_details)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // The valid row comes first, at sheet row 2, so an import that stored rows as it read them
        // would have written it before meeting the bad ones.
        Json rows = Json::array({c.header, c.row(typedDate, 0)});
        std::string listed;
        for (int i = 0; i < 3; ++i) {
            rows.push_back(c.row(unread[i], i + 1));
            std::string line = c.refused;
            // The bad rows start at sheet row 3, below the header and the valid row. For i = 0 and
            // the birth date this makes "<br/>1、第 3 行的 出生日期 格式不正确！".
            line.replace(line.find("%d"), 2, std::to_string(i + 3));
            listed += "<br/>" + std::to_string(i + 1) + "、" + line;
        }
        const int64_t before = rowsNow();
        EXPECT_ANSWER(call("POST", std::string("/rsda/") + c.route, workbook(rows)), 500,
                      std::string("导入失败，共 3 ") + c.counted + "：" + listed);
        EXPECT_EQ(rowsNow(), before) << "nothing of the file is stored";
        // The same valid row now goes alone. This also shows that the refused file left no trace,
        // since a contract N-0 stored by it would stand in the way here.
        EXPECT_ANSWER(call("POST", std::string("/rsda/") + c.route, workbook(Json::array({c.header, c.row(typedDate, 0)}))),
                      200, "导入成功，共 1 条数据");
        auto stored = db->QueryRows(c.storedSql);
        ASSERT_TRUE(stored.ok() && stored->values.size() == 1);
        EXPECT_EQ(std::get<std::string>(stored->values[0][0]), c.stored);
    }
    EXPECT_EQ(workFilesLeft(), 0u);
}

// A text longer than a cell holds would make every later export fail: it is
// refused where it enters, at add, edit and every workbook import, and nothing
// is stored, nor logged. Personnel, contracts and sub-records alike.
TEST_F(RecordsExcel, TextsLongerThanACellAreRefusedAtAddEditAndImport) {
    // The limit in the messages is 32767 characters, and 40000 is well above it.
    const std::string tooLong(40000, 'x');
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury",
                              {{"bid", "001"}, {"injuryPlace", "一厂区"}, {"accidentSummary", "扭伤"}})),
              200);
    // This stored injury is the target of the edit below, and the one row that the counts at the
    // end must find unchanged.
    const int64_t injury = lastId("occupation_injury");
    const int64_t person = count("SELECT min(id) FROM baseinfo WHERE bid = '002'");
    // One request that has to be refused, with the caption its message names. The caption tells
    // which field was caught, for instance 备注 when the long text sits in a review row inside a
    // certificate.
    struct Write {
        const char* what;
        const char* method;
        std::string path;
        Json body;
        const char* msg;
    };
    // The contract edit names id 1 although no contract is stored, so a length message instead of
    // "record not found" shows that texts are checked before the record is looked for. The two
    // batches start with a valid entry, which must not take effect when the second is refused.
    const std::vector<Write> writes = {
        {"sub-record add", "POST", "/rsda/occupationInjury/addOccupationInjury",
         {{"bid", "001"}, {"injuryPlace", "一厂区"}, {"accidentSummary", tooLong}}, "事故简述不能超过32767个字符"},
        {"sub-record edit", "POST", "/rsda/occupationInjury/updateOccupationInjury",
         {{"id", injury}, {"bid", "001"}, {"injuryPlace", "一厂区"}, {"remarks", tooLong}}, "备注不能超过32767个字符"},
        {"a review row of a certificate", "POST", "/rsda/certificate/addCertificate",
         {{"bid", "002"}, {"cName", "电工证"}, {"certificateReviews", {{{"id", -1}, {"remarks", tooLong}}}}},
         "备注不能超过32767个字符"},
        {"person add", "POST", "/rsda/baseinfo/addBaseInfo", {{"bid", "100"}, {"name", "钱七"}, {"grjl", tooLong}},
         "个人简历不能超过32767个字符"},
        {"person edit", "PUT", "/rsda/baseinfo/updateBaseInfo",
         {{"id", person}, {"bid", "002"}, {"oldBID", "002"}, {"name", tooLong}}, "姓名不能超过32767个字符"},
        {"contract add", "POST", "/rsda/labor/addLabors",
         {{"bid", "001"}, {"contractNumber", "HT-1"}, {"specialTerms", tooLong}}, "特别条款不能超过32767个字符"},
        {"contract edit, through the table of logged writes", "PUT", "/rsda/labor/updateLabors",
         {{"id", 1}, {"bid", "001"}, {"contractNumber", tooLong}}, "合同编号不能超过32767个字符"},
        {"transfer", "POST", "/rsda/baseinfo/transfer", {{"bid", "001"}, {"newDepartment", "二部"}, {"remark", tooLong}},
         "调动说明不能超过32767个字符"},
        {"batch transfer, its second row", "POST", "/rsda/baseinfo/batchTransfer",
         {{"transferList", {{{"bid", "001"}, {"newDepartment", "二部"}}, {{"bid", "002"}, {"newDepartment", tooLong}}}}},
         "现部门不能超过32767个字符"},
        {"resignation", "POST", "/rsda/baseinfo/resign", {{"bid", "001"}, {"remark", tooLong}}, "离职原因不能超过32767个字符"},
        {"batch resignation", "POST", "/rsda/baseinfo/batchResign",
         {{"resignList", {{{"bid", "001"}, {"remark", "合同到期"}}, {{"bid", "002"}, {"remark", tooLong}}}}},
         "离职原因不能超过32767个字符"},
    };
    // Some people are resigned from the start, so the check afterwards compares with this number
    // and not with 0.
    const int64_t resignedBefore = count("SELECT count(*) FROM baseinfo WHERE sflz");
    // Drops the log row of the injury added above, so that the log can be expected to be empty
    // after the refusals.
    clearLogs();
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_ANSWER(call(w.method, w.path, w.body), 500, w.msg);
    }
    EXPECT_TRUE(operRows().empty());
    // Covers the add and the edit at once. A row with an empty or null remark and the summary 扭伤
    // is the one stored at the start and does not count, because comparing null with a text is not
    // true in SQL.
    EXPECT_EQ(count("SELECT count(*) FROM occupation_injury WHERE remarks <> '' OR accident_summary <> '扭伤'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM certificate"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM contracts"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE bid = '100' OR length(name) > 100"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer") + count("SELECT count(*) FROM info_resign"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE sflz"), resignedBefore);
    // Looks at the personnel rows themselves: a transfer also changes the department there, so an
    // empty transfer table alone would not prove that nothing happened.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE department = '二部'"), 0);

    // Every import, whatever its columns, refuses the rows holding such a cell before it reads them.
    // Written by hand: openpyxl cuts such a text to what a cell holds, a crafted file does not.
    const std::string bookPath = dir.file("long.xlsx");
    // Each long text sits in a different column, in sheet rows 3, 4 and 5, while row 2 is valid.
    // The last row has a single cell, the number itself.
    ASSERT_TRUE(xlsxtest::WriteRowsWorkbook(bookPath, {{"编号", "个人简历", "备注"}, {"001", "x", "y"}, {"002", tooLong, "y"},
                                                       {"003", "x", tooLong}, {tooLong}})
                    .ok());
    std::ifstream in(bookPath, std::ios::binary);
    const Json book = {{"fileName", "导入.xlsx"},
                       {"fileData", EncodeBase64(std::string(std::istreambuf_iterator<char>(in), {}))}};
    const std::string refused = "导入失败，共 3 条数据错误：<br/>1、第 3 行的个人简历不能超过32767个字符<br/>"
                                "2、第 4 行的备注不能超过32767个字符<br/>3、第 5 行的编号不能超过32767个字符";
    // The same file goes to six routes, though it lacks captions some of them require, such as
    // 培训编号. The identical answer shows that cell lengths are checked before the header is.
    for (const char* path : {"occupationInjury/importData", "partyFee/importData", "training/importData",
                             "baseinfo/importData", "labor/importData", "labor/importDataTerminations"}) {
        SCOPED_TRACE(path);
        EXPECT_ANSWER(call("POST", std::string("/rsda/") + path, book), 500, refused);
    }
    // The one row is the injury added at the start of the test.
    EXPECT_EQ(count("SELECT count(*) FROM occupation_injury"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE bid = '001' AND grjl = 'x'"), 0);
    EXPECT_EQ(workFilesLeft(), 0u);
}

// A workbook of many bad rows answers the first hundred and how many more there were.
TEST_F(RecordsExcel, AnImportListsItsFirstHundredRowErrors) {
    Json rows = Json::array({kInjuryHeader});
    // Nobody bears 999, so all 150 rows are refused, from sheet row 2 to row 151.
    for (int i = 0; i < 150; ++i) rows.push_back({"999", "2026-04-12", "x", "y"});
    const std::string msg = AnswerMsg(import("occupationInjury", rows));
    EXPECT_EQ(msg.rfind("导入失败，共 150 条数据错误：<br/>1、第 2 行的编号在人员档案中不存在！<br/>", 0), 0u) << msg.substr(0, 200);
    // Error 100 falls on sheet row 101, as the header takes row 1. The remaining 150 - 100 = 50
    // are only counted.
    EXPECT_NE(msg.find("<br/>100、第 101 行的编号在人员档案中不存在！<br/>……另有 50 条错误未列出"), std::string::npos);
    // Looks for a list item numbered 101. The row number in item 100 does not match, because a
    // space follows it and not the list mark.
    EXPECT_EQ(msg.find("101、"), std::string::npos);

    // The contract import's list of numbers repeated in the file is bounded the same way.
    Json contracts = Json::array({{"编号", "合同编号", "签订日期", "生效日期", "到期日期"}});
    // Each row names a person of its own: a second contract of one person is a row error.
    for (int i = 0; i < 151; ++i) {
        const std::string bid = "C" + std::to_string(i);
        addPerson(bid, "某", false, "", "2020-01-01");
        contracts.push_back({bid, "HT-9", "2026-01-01", "2026-01-01", "2027-01-01"});
    }
    // The 151 contracts fill sheet rows 2 to 152 and share one number. The first use is no
    // repetition, so rows 3 to 152 give 150 errors, of which the hundred up to row 102 are listed
    // and 50 counted.
    const std::string twins = AnswerMsg(import("labor", contracts));
    EXPECT_EQ(twins.rfind("导入失败，合同编号重复：<br/>第 3 行的合同编号 'HT-9' 在Excel中重复<br/>", 0), 0u) << twins.substr(0, 200);
    const std::string end = "<br/>第 102 行的合同编号 'HT-9' 在Excel中重复<br/>……另有 50 条错误未列出";
    // Compares the end of the message, so nothing may follow the count. Taking the smaller size
    // keeps the subtraction from wrapping round when the answer is shorter than expected.
    EXPECT_EQ(twins.substr(twins.size() - std::min(twins.size(), end.size())), end);
}

// ---- what the other kinds' imports do of their own -----------------------------------------------

TEST_F(RecordsExcel, LeaveImportCountsCalendarDaysAndTakesAReturnAsBack) {
    // Both end days count: the 10th to the 17th gives 8, the 10th alone gives 1, the 15th to the
    // 17th gives 3. The 99 in the sheet is disregarded in favour of the computed 8. In the second
    // row the return date overrides the status 审批中.
    EXPECT_ANSWER(import("leave", Json::array({{"编号", "起始时间", "结束时间", "当前状态", "销假日期", "请假天数"},
                                               {"002", "2026-04-10", "2026-04-17", "审批中", nullptr, 99},
                                               {"002", "2026-04-10", "2026-04-10", "审批中", "2026/4/11"},
                                               {"002", "2026/4/15", "2026-04-17", "已批准"}})),
                  200, "导入成功，共 3 条数据");
    Answer a = call("GET", "/rsda/leave/list", {{"pageSize", 10}});
    // The reference points into the answer, which is therefore kept in a variable. With the newest
    // record first, index 2 is the first row of the sheet and index 0 the last.
    const Json& rows = a.at("rows");  // newest first
    EXPECT_EQ(rows[2]["calculatedDays"], 8);
    EXPECT_EQ(rows[2]["currentStatus"], "审批中");
    EXPECT_EQ(rows[1]["calculatedDays"], 1);
    EXPECT_EQ(rows[1]["currentStatus"], "已销假");
    EXPECT_EQ(rows[1]["actualReturnDate"], "2026-04-11");
    EXPECT_EQ(rows[0]["calculatedDays"], 3);
    EXPECT_EQ(rows[0]["leaveStartDate"], "2026-04-15");
    EXPECT_EQ(rows[0]["currentStatus"], "已批准");
    EXPECT_EQ(operRows().back(), (OperRow{"批量导入请假记录，共 3 条", 5, "0", "admin"}));
}

TEST_F(RecordsExcel, CertificateAndPositionImportsNeedSomebodyInService) {
    // 003 is on file but not in service, 999 is not on file at all, and each gets its own message.
    // The outer list needs Json::array: a plain brace list of two-cell rows that begin with a text
    // would become a JSON object.
    EXPECT_ANSWER(import("certificate", Json::array({{"编号", "证件名称"}, {"003", "证"}, {"999", "证"}, {"002", nullptr}})), 500,
                  "导入失败，共 3 条数据错误：<br/>1、第 2 行的编号 003 在基础档案数据中不存在<br/>"
                  "2、第 3 行的编号在人员档案中不存在！<br/>3、第 4 行的证件名称为空");
    EXPECT_ANSWER(import("positionDetails", Json::array({{"编号", "岗位名称", "岗位起始时间"}, {"003", "顾问", "2026-01-01"},
                                                         {"002", nullptr, "2026-01-01"}, {"002", "顾问", nullptr}})),
                  500,
                  "导入失败，共 3 条数据错误：<br/>1、第 2 行的编号 003 在基础档案数据中不存在<br/>2、第 3 行的岗位名称为空<br/>"
                  "3、第 4 行的岗位起始时间为空");
    // Both refused imports are logged, in the order they were made.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"批量导入证件资料失败", 5, "1", "admin"}, {"批量导入岗位情况记录失败", 5, "1", "admin"}}));
    // A certificate already stored goes in again: no duplicate check.
    for (int i = 0; i < 2; ++i)
        EXPECT_ANSWER(import("certificate", Json::array({{"编号", "证件名称", "有效期至"}, {"002", "证", nullptr}})), 200, "导入成功，共 1 条数据");
    // The empty cell under 有效期至 is stored as NULL and not as an empty text, in both copies.
    EXPECT_EQ(count("SELECT count(*) FROM certificate WHERE end_date IS NULL"), 2);
    // Who is in service is read again at every import.
    addPerson("003", "赵六", false, "技术部", "2026-01-01");
    EXPECT_ANSWER(import("certificate", Json::array({{"编号", "证件名称"}, {"003", "证"}})), 200, "导入成功，共 1 条数据");
}

TEST_F(RecordsExcel, ImportedCurrentPostsGoToThePersonInService) {
    // The helper serves here to read a single id. The two bearers of 001 are told apart by sflz, 0
    // being the one in service, so that each one's job title can be followed.
    const int64_t serving = count("SELECT id FROM baseinfo WHERE bid = '001' AND sflz = 0");
    const int64_t resigned = count("SELECT id FROM baseinfo WHERE bid = '001' AND sflz = 1");
    const int64_t other = count("SELECT id FROM baseinfo WHERE bid = '002'");
    // The template as it is imports: 001 and 002 are in service.
    Answer tmpl = call("GET", "/rsda/positionDetails/export", {{"isTemplate", true}});
    const std::string path = dir.file("template.xlsx");
    xlsxtest::WriteBytes(path, exportedBytes(tmpl));
    std::ifstream in(path, std::ios::binary);
    EXPECT_ANSWER(call("POST", "/rsda/positionDetails/importData",
                       {{"fileName", "岗位情况资料导入模板.xlsx"}, {"fileData", EncodeBase64(std::string(std::istreambuf_iterator<char>(in), {}))}}),
                  200, "导入成功，共 2 条数据");
    // The sample row of 001 is marked as the current post and reaches the serving bearer alone.
    // The title of 002 stays as it was, its sample row not being current.
    EXPECT_EQ(jobtitleOf(serving), "技术总监");
    EXPECT_EQ(jobtitleOf(resigned), "职员");
    EXPECT_EQ(jobtitleOf(other), "职员");
    EXPECT_ANSWER(import("positionDetails", Json::array({{"编号", "岗位名称", "岗位起始时间", "是否当前岗位"},
                                                         {"001", "甲", "2026-01-01", "是"}, {"001", "乙", "2026-02-01", "是"},
                                                         {"002", "丙", "2026-01-01", "否"}, {"002", "丁", "2026-01-01", 0},
                                                         {"002", "戊", "27/4/2026"}})),
                  200, "导入成功，共 5 条数据");
    // Rows take effect in sheet order, so 乙 replaces 甲, which had itself replaced the template's
    // 技术总监.
    EXPECT_EQ(jobtitleOf(serving), "乙") << "the later current row wins";
    EXPECT_EQ(jobtitleOf(resigned), "职员");
    EXPECT_EQ(jobtitleOf(other), "职员");
    // The current rows are the template's one for 001 and the two just imported, 甲 and 乙: a newer
    // current post leaves the mark of older ones in place. The text 否, the number 0 and an absent
    // cell are all stored as not current.
    EXPECT_EQ(count("SELECT count(*) FROM position_details WHERE is_current = 1"), 3);
    // The date 27/4/2026 is read with the day first.
    EXPECT_EQ(count("SELECT count(*) FROM position_details WHERE position_name = '戊' AND position_start_time = '2026-04-27'"), 1);
}

// A training number may occur once in the table and once in a file, and a row gets one message,
// the first that applies. The repeated T1 in sheet row 7 is reported as stored rather than as
// repeated in the file, T3 is refused at row 6 but not at row 5, and row 9, lacking both number
// and name, is told only of the number.
TEST_F(RecordsExcel, TrainingImportKeepsNumbersUniqueInTheTableAndTheFile) {
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/training/addTraining", {{"trainingId", "T1"}, {"trainingName", "旧"}})), 200);
    clearLogs();
    // The name stands before the number here, unlike a fixed layout would have it, so the import
    // has to find columns by caption. Blanks around a caption are tolerated, as the second case
    // shows, but added words are not.
    const Json head = Json::array({"培训名称", "培训编号", "起始时间", "结束时间", "主讲人"});
    struct Case {
        const char* what;
        Json rows;
        const char* msg;
    } cases[] = {
        {"no number column, whatever else is missing", Json::array({{"名称"}, {"x"}}), "Excel表头中未找到 “培训编号” 列！"},
        {"no name column", Json::array({{" 培训编号 "}, {"x"}}), "Excel表头中未找到 “培训名称” 列！"},
        {"a longer header is no header", Json::array({{"培训编号（必填）", "培训名称"}, {"x", "y"}}), "Excel表头中未找到 “培训编号” 列！"},
        {"every refusal",
         Json::array({head, {"甲", nullptr}, {nullptr, "T2"}, {"丙", "T1"}, {"丁", "T3"}, {"戊", "T3"}, {"己", "T1"},
                      {"庚", "T4", "27.04.2026"}, {nullptr, nullptr, nullptr, nullptr, "只有主讲人"}}),
         "导入失败，共 7 条数据错误：<br/>1、第 2 行的培训编号为空！<br/>2、第 3 行的培训名称为空！<br/>"
         "3、第 4 行的培训编号 T1 已存在！<br/>4、第 6 行的培训编号 T3 在Excel中重复！<br/>5、第 7 行的培训编号 T1 已存在！<br/>"
         "6、第 8 行的 起始时间 格式不正确！<br/>7、第 9 行的培训编号为空！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(import("training", c.rows), 500, c.msg);
    }
    EXPECT_TRUE(operRows().empty()) << "refused training imports write no log row";
    // Just the T1 added at the start; the acceptable row with T3 was not stored with its faulty
    // neighbours.
    EXPECT_EQ(count("SELECT count(*) FROM training"), 1);
    // T2 and T3 are free although the refused file used them. The second date is the day number
    // 46142, one day before 2026-05-01, and the time of day in the last row is accepted. The
    // folders in the file name do not hinder the import.
    EXPECT_ANSWER(import("training", Json::array({head, {"甲", "T2", "2026/4/27", 46142, "王明"}, {nullptr}, {"乙", "T3", "2026-04-27 09:30:00"}}),
                         "../../x.xlsx"),
                  200, "导入成功，共 2 条数据");
    Answer a = call("GET", "/rsda/training/list", {{"pageSize", 10}, {"trainingId", "T2"}});
    EXPECT_EQ(a.at("rows")[0]["startTime"], "2026-04-27");
    EXPECT_EQ(a.at("rows")[0]["endTime"], "2026-04-30");
    EXPECT_EQ(a.at("rows")[0]["lecturer"], "王明");
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"批量导入培训记录，共 2 条", 5, "0", "admin"}}));
    // A body that is no valid JSON is refused before any field is read, while a body without file
    // data gets the same message as an empty upload.
    EXPECT_ANSWER(callText("POST", "/rsda/training/importData", "[1"), 500, "invalid character in JSON body");
    EXPECT_ANSWER(call("POST", "/rsda/training/importData", {{"fileName", "a.xlsx"}}), 500, "上传文件不能为空");
    // Data that is not base64 is reported here as a workbook that cannot be opened. The party-fee
    // import answers the same input with a decoding error of its own.
    EXPECT_EQ(AnswerMsg(call("POST", "/rsda/training/importData", {{"fileName", "a.xlsx"}, {"fileData", "%%%"}})).rfind("打开Excel文件失败: ", 0), 0u);
    EXPECT_EQ(workFilesLeft(), 0u);
}

// The last caption is not a field of the fee: a later test puts another person's name under it and
// the rows still import.
const Json kFeeHeader = Json::array({"编号", "缴费周期起始日", "缴费周期截止日", "缴费金额", "缴费日期", "上次缴费日期", "备注", "姓名"});

// A row gets one message, for the first rule it breaks: sheet row 2 lacks four cells but is told
// only of its number. Row 6 is blank and skipped, so 11 rows give 10 errors. A period ending on
// its first day is refused in row 11, while one ending a day later passes in row 12, where the
// comma in "1,000" is what fails.
TEST_F(RecordsExcel, PartyFeeImportMessages) {
    struct Case {
        const char* what;
        Json rows;
        const char* msg;
    } cases[] = {
        {"a missing caption, in the fixed order", Json::array({{"编号", "缴费金额"}, {"002", 1}}), "Excel表头中未找到 “缴费周期起始日” 这一列！"},
        {"no data", Json::array({kFeeHeader}), "Excel文件没有数据！"},
        {"blank rows only", Json::array({kFeeHeader, {nullptr, " "}}), "没有有效数据需要导入！"},
        {"every row message",
         Json::array({kFeeHeader,
                      {nullptr, "2025-01-01", nullptr, nullptr, nullptr},
                      {"999", "2025-01-01", "2025-12-31", 1, "2025-02-01"},
                      {"002", nullptr, "2025-12-31", 1, "2025-02-01"},
                      {"002", "2025-01-01", nullptr, 1, "2025-02-01"},
                      {nullptr},
                      {"002", "2025-01-01", "2025-12-31", nullptr, "2025-02-01"},
                      {"002", "2025-01-01", "2025-12-31", 1, nullptr},
                      {"002", "2025.01.01", "2025-12-31", 1, "2025-02-01"},
                      {"002", "2025-01-01", "2025-12-31", 1, "2025-02-01", "上周"},
                      {"002", "2025-01-01", "2025-01-01", 1, "2025-02-01"},
                      {"002", "2025-01-01", "2025-01-02", "1,000", "2025-02-01"}}),
         "导入失败，共 10 条数据错误：<br/>1、第 2 行的编号为空！<br/>2、第 3 行的编号在人员档案中不存在！<br/>"
         "3、第 4 行的缴费周期起始日为空！<br/>4、第 5 行的缴费周期截止日为空！<br/>5、第 7 行的缴费金额为空！<br/>"
         "6、第 8 行的缴费日期为空！<br/>7、第 9 行的 缴费周期起始日 格式不正确！<br/>8、第 10 行的 上次缴费日期 格式不正确！<br/>"
         "9、第 11 行的缴费周期截止日必须大于起始日！<br/>10、第 12 行的缴费金额格式不正确！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(import("partyFee", c.rows), 500, c.msg);
    }
    EXPECT_ANSWER(callText("POST", "/rsda/partyFee/importData", "{"), 500, "invalid character in JSON body");
    EXPECT_ANSWER(call("POST", "/rsda/partyFee/importData", {{"fileName", "a.xlsx"}, {"fileData", ""}}), 500, "上传文件不能为空");
    EXPECT_EQ(AnswerMsg(call("POST", "/rsda/partyFee/importData", {{"fileName", "a.xlsx"}, {"fileData", "%%"}})).rfind("文件解码失败: ", 0), 0u);
    EXPECT_EQ(AnswerMsg(call("POST", "/rsda/partyFee/importData", {{"fileName", "a.xls"}, {"fileData", EncodeBase64("x")}})).rfind("打开Excel文件失败: ", 0), 0u);
    // This holds for files refused by a check. An insert that fails in the database does write a
    // failed log row, as the next test shows.
    EXPECT_TRUE(operRows().empty()) << "refused party-fee imports write no log row";
    EXPECT_EQ(count("SELECT count(*) FROM party_fee_records"), 0);
}

TEST_F(RecordsExcel, PartyFeeImportReadsEveryDateFormAndNumbersAfterStoredRows) {
    // Two stored fees for 003 make the first imported row its third payment.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(AnswerCode(call("POST", "/rsda/partyFee/addPartyFee", {{"bid", "003"}, {"amountPaid", 1}})), 200);
    // The separator decides the order: with hyphens and a two-digit year the month comes first, so
    // 03-07-25 is 7 March, while with slashes the day comes first, so 07/03/2025 is 7 March too.
    // The last entry is a day number written as text.
    const std::pair<const char*, const char*> forms[] = {
        {"2025-03-07", "2025-03-07"}, {"2025-3-7", "2025-03-07"},   {"2025/03/07", "2025-03-07"},
        {"2025/3/7", "2025-03-07"},   {"2025年3月7日", "2025-03-07"}, {"2025-03-07 08:30:00", "2025-03-07"},
        {"2025-3-7 8:30:00", "2025-03-07"}, {"03-07-25", "2025-03-07"}, {"3-7-25", "2025-03-07"},
        {"07/03/2025", "2025-03-07"}, {"7/3/2025", "2025-03-07"},   {"07/03/25", "2025-03-07"},
        {"7/3/25", "2025-03-07"},     {"45723", "2025-03-07"},
    };
    Json rows = Json::array({kFeeHeader});
    // The amount -5 stands under the first of the two amount captions, so it would show in the
    // stored rows if that column were read.
    for (const auto& [text, date] : forms) rows.push_back({"003", "2025-01-01", "2025-12-31", "-5", "2025-02-01", text, "备注", "别人"});
    // The amount's caption twice: the right-most counts.
    rows[0].push_back("缴费金额");
    // Each data row gets a ninth cell to match the ninth caption. It is a text, which the import
    // has to turn into the number 12.5.
    for (size_t i = 1; i < rows.size(); ++i) rows[i].push_back("12.5");
    EXPECT_ANSWER(import("partyFee", rows, "../../x.xlsx"), 200, "导入成功，共 14 条数据");
    // Ids 1 and 2 are the fees added through the form, and ordering by id gives the imported rows
    // in sheet order, matching the list of forms.
    auto stored = db->QueryRows("SELECT last_payment_date, total_payment_count, amount_paid, remarks FROM party_fee_records "
                                "WHERE id > 2 ORDER BY id");
    ASSERT_EQ(stored->values.size(), std::size(forms));
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(forms[i].first);
        EXPECT_EQ(std::get<std::string>(stored->values[i][0]), forms[i].second);
        // Numbering goes on from the stored rows and also counts the earlier rows of the same
        // file: 3 for the first row, 16 for the last.
        EXPECT_EQ(std::get<int64_t>(stored->values[i][1]), static_cast<int64_t>(i) + 3);
        EXPECT_EQ(std::get<double>(stored->values[i][2]), 12.5);
        EXPECT_EQ(std::get<std::string>(stored->values[i][3]), "备注");
    }
    EXPECT_EQ(operRows().back(), (OperRow{"批量导入党费缴纳记录，共 14 条", 5, "0", "admin"}));
    EXPECT_EQ(workFilesLeft(), 0u);
    // A failing insert stores none of the file's rows.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER full BEFORE INSERT ON party_fee_records WHEN new.remarks = 'b' "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END").ok());
    // The row with remark a passes the trigger and the one with b aborts, so the first has to be
    // taken back.
    EXPECT_ANSWER(import("partyFee", Json::array({kFeeHeader, {"003", "2025-01-01", "2025-12-31", 1, "2025-02-01", nullptr, "a"},
                                                  {"003", "2025-01-01", "2025-12-31", 1, "2025-02-01", nullptr, "b"}})),
                  500, "导入失败：disk full");
    // The 2 fees added through the form and the 14 imported ones remain.
    EXPECT_EQ(count("SELECT count(*) FROM party_fee_records"), 16);
    EXPECT_EQ(operRows().back(), (OperRow{"批量导入党费缴纳记录失败", 5, "1", "admin"}));
}

}  // namespace
}  // namespace corvex::testing
