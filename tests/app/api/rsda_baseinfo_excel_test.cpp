// The personnel workbook (export, template, import) through the routes, and
// the generic record helpers through a caller of their own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/api/rsda.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/fieldshow_service.h"
#include "common/utils/excel_exporter.h"
#include "tests/app/api/personnel_fixture.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"
#include "tests/support/text_workbook.h"

namespace corvex::testing {

namespace fs = std::filesystem;

namespace {

using Sheet = TextSheet;

// A column's width as set, without the padding the workbook stores with it.
double widthOf(const Json& book, const std::string& column) {
    // A column set to 8 is stored as 8.7109375 and comes back as 8. A column without a stored
    // width gives a negative number, which matches no expected width.
    return book["cols"].value(column, 0.0) - 0.7109375;
}

std::string workbook(const Sheet& sheet) { return TextWorkbook(sheet); }

class PersonnelExcel : public PersonnelFixture {
protected:
    // Sends the bytes as the page would, with a full client path as the file name. The check for
    // leftover work files sits here so that accepted and refused imports are both covered by it.
    Json importBytes(const std::string& bytes) {
        Json a = call("POST:/rsda/baseinfo/importData",
                      Json{{"fileName", "C:\\users\\x\\人员.xlsx"}, {"fileData", EncodeBase64(bytes)}});
        EXPECT_FALSE(workFilesLeft());
        return a;
    }
    Json importSheet(const Sheet& sheet) { return importBytes(workbook(sheet)); }
};

TEST_F(PersonnelExcel, TheTemplateListsEveryColumnAndMarksTheRequiredOnes) {
    // The selections and the bid that matches nobody must have no effect: a template holds its own
    // sample rows, here 001 and 002, even though the table is empty.
    Json a = call("GET:/rsda/baseinfo/export", Json{{"isTemplate", true}, {"selections", "all"}, {"bid", "zzz"}});
    EXPECT_REPLY(a, 200, "成功");
    const std::string path = saveWorkbook(a);
    auto seen = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", path});
    ASSERT_TRUE(seen.ok()) << seen.message();
    Json book = Json::parse(*seen);
    EXPECT_EQ(book["sheets"], Json::array({"Sheet1"}));
    EXPECT_EQ(book["max_col"], 47);  // hidden columns included
    // One heading row and two sample rows.
    EXPECT_EQ(book["max_row"], 3);
    const Json& cells = book["cells"];
    EXPECT_EQ(cells["A1"]["value"], "编号");
    EXPECT_EQ(cells["A1"]["color"], "#FF0000");
    EXPECT_EQ(cells["B1"]["color"], "#FF0000");
    EXPECT_EQ(cells["C1"]["color"], "#000000");
    EXPECT_EQ(cells["C1"]["fill"], "#E7E7ED");
    // AU is column 26 + 21 = 47, so this is the last of the 47 columns counted above.
    EXPECT_EQ(cells["AU1"]["value"], "修改日期");
    EXPECT_EQ(cells["A2"]["value"], "001");
    EXPECT_EQ(cells["F2"]["value"], "1980-04-27");
    EXPECT_EQ(cells["V2"]["value"], 26);  // gl as a number
    EXPECT_EQ(cells["V2"]["type"], "n");
    EXPECT_EQ(cells["Y2"]["value"], "是");
    EXPECT_EQ(cells["A3"]["value"], "002");
    // The second sample has no working years; the cell must stay empty and not turn into 0.
    EXPECT_EQ(cells["V3"]["value"], nullptr);
    EXPECT_EQ(cells["A3"]["fill"], "#F2F2F2");
    EXPECT_EQ(cells["A2"]["h"], "center");
    EXPECT_EQ(widthOf(book, "D"), 8);    // sex
    EXPECT_EQ(widthOf(book, "E"), 12);   // nation
    EXPECT_EQ(widthOf(book, "Q"), 23);   // codeId
    EXPECT_EQ(widthOf(book, "AL"), 35);  // grjl
    EXPECT_EQ(widthOf(book, "B"), 15);
    EXPECT_EQ(book["rows"]["1"], 20);
    EXPECT_EQ(book["rows"]["2"], 18);
}

TEST_F(PersonnelExcel, DataExportsFollowTheRequest) {
    // The ids are kept for the selections case, which asks for these two people by key.
    const int64_t a = addPerson({"001", "张经理"}), b = addPerson({"002", "李四"});
    addPerson({"003", "王五"});
    addPerson({"R01", "离职", true});
    // Person has no position field, so it is set by SQL. 副经理 contains 经理, which lets the cases
    // tell an exact search from a partial one.
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET position = '经理' WHERE bid = '001'").ok());
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET position = '副经理' WHERE bid = '002'").ok());
    struct Case {
        Json body;
        std::vector<std::string> bids;
    };
    // The first case gets page one of size two. With selections "all" or a list of ids the page is
    // ignored: page 9 of size 1 still gives both people, and listing b before a does not change
    // the order of the rows. seachModle 2 matches 经理 exactly and finds 001, while 1 also finds the
    // 副经理 of 002. The resigned R01 appears just when sflz is true, so even "all" leaves that
    // person out.
    const Case cases[] = {
        {{{"pageNum", 1}, {"pageSize", 2}}, {"001", "002"}},
        {{{"pageNum", 2}, {"pageSize", 2}, {"selections", "all"}}, {"001", "002", "003"}},
        {{{"pageNum", 9}, {"pageSize", 1}, {"selections", std::to_string(b) + "," + std::to_string(a)}}, {"001", "002"}},
        {{{"pageSize", 9}, {"position", "经理"}, {"seachModle", 2}}, {"001"}},
        {{{"pageSize", 9}, {"position", "经理"}, {"seachModle", 1}}, {"001", "002"}},
        {{{"pageSize", 9}, {"sflz", true}}, {"R01"}},
    };
    for (const auto& c : cases) {
        Json answer = call("GET:/rsda/baseinfo/export", c.body);
        EXPECT_REPLY(answer, 200, "成功");
        XlsxRows rows = workbookRows(answer);
        ASSERT_FALSE(rows.empty());
        // Four fewer than the template's 47, because a data export leaves out the hidden columns.
        EXPECT_EQ(rows[0].size(), 43u) << "the shown columns";
        std::vector<std::string> bids;
        // Row 0 is the heading, and the number is in the first column.
        for (size_t i = 1; i < rows.size(); ++i) bids.push_back(rows[i][0]);
        EXPECT_EQ(bids, c.bids) << c.body.dump();
    }
    EXPECT_REPLY(callText("GET:/rsda/baseinfo/export", "{\"sflz\":1}"), 500,
                 "json: cannot unmarshal number into value of type bool");
    // With each column of the table hidden there is no heading left to write, so the export is
    // refused although people exist.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name = 'baseinfo'").ok());
    EXPECT_REPLY(call("GET:/rsda/baseinfo/export", Json::object()), 500, "表头或字段名不能为空");
    // Neither the successful nor the refused exports leave a log row.
    EXPECT_TRUE(logRows().empty());
}

// People are written as they are read: a row that cannot be read fails the
// whole export instead of ending the workbook early, and leaves no file.
TEST_F(PersonnelExcel, ARowThatCannotBeReadFailsTheExport) {
    for (const char* bid : {"001", "002", "003"}) addPerson({bid, "某人"});
    // Four rows are the heading and three people, which shows the export works before one record
    // is spoiled.
    EXPECT_EQ(workbookRows(call("GET:/rsda/baseinfo/export", Json{{"selections", "all"}})).size(), 4u);
    // SQLite keeps text in a numeric column when it cannot convert it. The bad record is the
    // middle one, so an export that merely stopped there would still yield a plausible workbook
    // holding 001.
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET gl = 'abc' WHERE bid = '002'").ok());
    EXPECT_REPLY(call("GET:/rsda/baseinfo/export", Json{{"selections", "all"}}), 500,
                 "sql: Scan error on column \"gl\": converting \"abc\" to float is unsupported");
    EXPECT_FALSE(workFilesLeft());
}

TEST_F(PersonnelExcel, TheUnchangedTemplateImports) {
    Json tmpl = call("GET:/rsda/baseinfo/export", Json{{"isTemplate", true}});
    const std::string bytes = DecodeBase64(tmpl["data"]).value_or("");
    // Takes the number of the template's first sample, so one of the two rows clashes. Sheet rows
    // count from the heading as 1, which makes that sample row 2.
    const int64_t holder = addPerson({"001", "已在职"});
    EXPECT_REPLY(importBytes(bytes), 500, "导入失败，共 1 条数据错误：<br/>1、第 2 行的编号 001 已存在！");
    // The count is the holder alone: sample 002 had no error, yet it was not saved either.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 1);
    EXPECT_TRUE(logRows().empty());

    // Frees the number, so the very same bytes can now be imported.
    ASSERT_TRUE(db->Exec("DELETE FROM baseinfo WHERE id = ?", {holder}).ok());
    EXPECT_REPLY(importBytes(bytes), 200, "导入成功，共 2 条数据");
    auto people = db->Find<BaseInfo>(Query().Order("id")).value_or({});
    ASSERT_EQ(people.size(), 2u);
    const BaseInfo& p = people[0];
    EXPECT_EQ(p.Bid, "001");
    EXPECT_EQ(p.BirthDate.Text(), "1980-04-27");
    EXPECT_EQ(p.Gl, 24);  // completed years since 2000-08-01 on 2025-06-15, not the template's 26
    EXPECT_EQ(p.Bdwgl, 14);
    EXPECT_TRUE(p.Hksfgk);
    EXPECT_EQ(p.Hkgksj, "2020-01-01");
    EXPECT_EQ(p.Gzjl, "2000-2010 技术员；2010-至今 经理");
    EXPECT_EQ(p.CreateBy, "admin");
    EXPECT_EQ(p.CreateTime.Text(), "2025-06-15");
    // A new record gets a creator and a creation day but no modifier, although the workbook has a
    // 修改日期 column.
    EXPECT_TRUE(p.UpdateBy.empty() && p.UpdateTime.IsZero() && p.Avatar.empty());
    EXPECT_FALSE(p.Sflz);
    EXPECT_EQ(people[1].Bid, "002");
    EXPECT_EQ(people[1].Gl, 0);
    // The batch leaves one log row with its total, not one per person.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"批量导入档案记录，共 2 条", 5, "0", "admin"}}));
}

TEST_F(PersonnelExcel, EveryRowIsCheckedAndNothingSavesWithAnError) {
    addPerson({"S01", "在职"});
    addPerson({"R01", "离职", true});
    // The heading is row 1. Row 3 holds just blanks and is skipped, but it still counts, so the
    // nameless 002 is reported as row 4. Row 5 has a value that is neither yes nor no, row 6
    // repeats 001, row 7 takes the number of a person in service, row 9 has no number and row 11
    // repeats 005. Row 8 is accepted, because a resigned person's number may be used again. The
    // unknown column is ignored.
    const Sheet sheet = {
        {"编号", "姓名", "户口是否挂靠", "未知列"},
        {"001", "甲", "是", "x"},
        {"  ", " "},
        {"002", ""},
        {"003", "丙", "有"},
        {"001", "重"},
        {"S01", "冲突"},
        {"R01", "回来"},
        {"", "无号"},
        {"005", "戊"},
        {"005", "再戊"},
    };
    EXPECT_REPLY(importSheet(sheet), 500,
                 "导入失败，共 6 条数据错误：<br/>1、第 4 行的编号或姓名为空！<br/>2、第 5 行的户口是否挂靠值不正确"
                 "<br/>3、第 6 行的编号 001 与第 2 行重复！<br/>4、第 7 行的编号 S01 已存在！"
                 "<br/>5、第 9 行的编号或姓名为空！<br/>6、第 11 行的编号 005 与第 10 行重复！");
    // Just the two people added above remain: rows 2, 8 and 10 were good but are held back by the
    // errors elsewhere.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 2);
    // A repeat names the first row of its number, whatever that row's result.
    EXPECT_REPLY(importSheet({{"编号", "姓名"}, {"009", ""}, {"009", "乙"}}), 500,
                 "导入失败，共 2 条数据错误：<br/>1、第 2 行的编号或姓名为空！<br/>2、第 3 行的编号 009 与第 2 行重复！");
    EXPECT_TRUE(logRows().empty());
}

TEST_F(PersonnelExcel, DatesAreReadInFiveFormsAndAnyOtherTextRefusesItsRow) {
    struct Case {
        const char* text;
        const char* stored;  // nullptr: the row is refused
    };
    // The accepted texts must stay first in the table, because the imported people are later
    // compared with cases by the same index. 1980-02-30 has an accepted form but is no real day.
    // The bare number 29000 is refused here, while validateDateFields accepts some plain numbers.
    const Case cases[] = {
        {"1980-04-27", "1980-04-27"}, {"1980-4-7", "1980-04-07"},      {"1980/04/27", "1980-04-27"},
        {"1980/4/27", "1980-04-27"},  {"1980年4月27日", "1980-04-27"}, {"1980.04.27", nullptr},
        {"04-27-80", nullptr},        {"1980-04-27 10:00:00", nullptr}, {"1980-02-30", nullptr},
        {"29000", nullptr},
    };
    // Collects the readable dates for one import after the loop; the unreadable ones are tried
    // separately, since a single bad row would refuse the whole sheet.
    Sheet read = {{"编号", "姓名", "出生日期", "参加工作时间", "工龄"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const std::string bid = "D" + std::to_string(i);
        if (cases[i].stored) {
            // Just the first row gets a working date, and each row claims 99 years, so the typed
            // figure can be told from the calculated one.
            read.push_back({bid, "某", cases[i].text, i == 0 ? "2000-08-01" : "", "99"});
            continue;
        }
        // Beside a good row, and with the same text as a job date: each refuses its row under its own caption.
        EXPECT_REPLY(importSheet({{"编号", "姓名", "出生日期", "参加工作时间"},
                                  {"ok", "某", "1980-04-27"},
                                  {bid, "某", cases[i].text},
                                  {bid + "j", "某", "", cases[i].text}}),
                     500,
                     "导入失败，共 2 条数据错误：<br/>1、第 3 行的 出生日期 格式不正确！<br/>2、第 4 行的 参加工作时间 格式不正确！");
        // The good row "ok" must not be saved, and the table has to stay empty for the count of
        // five people below.
        EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 0);
    }
    EXPECT_REPLY(importSheet(read), 200, "导入成功，共 5 条数据");
    auto people = db->Find<BaseInfo>(Query().Order("id")).value_or({});
    ASSERT_EQ(people.size(), 5u);
    for (size_t i = 0; i < people.size(); ++i) EXPECT_EQ(people[i].BirthDate.Text(), cases[i].stored) << cases[i].text;
    // From 2000-08-01 the 25th year is complete in August 2025, so on 2025-06-15 the count is 24.
    // Without a working date it is 0, not the typed 99.
    EXPECT_EQ(people[0].Gl, 24);
    EXPECT_EQ(people[1].Gl, 0);
    EXPECT_TRUE(logRows().size() == 1u) << "refused imports write no log row";
}

// The year counts are the completed years on the program's day (2025-06-15),
// as the recalculation gives them, which then finds nothing to change.
TEST_F(PersonnelExcel, ImportedWorkingYearsAreTheRecalculationsOwn) {
    struct Case {
        const char* since;
        double years;
    };
    // A start in 2026 lies after the program's day and gives 0, not a negative count; an empty
    // date gives 0 as well.
    const Case cases[] = {
        {"2010-07-01", 14},  // a plain year difference would give 15
        {"2010-06-15", 15},  // the anniversary itself counts
        {"2010-06-16", 14},  // the day after does not yet
        {"2010-01-01", 15},  {"2025-06-15", 0}, {"2026-01-01", 0}, {"", 0},
    };
    Sheet sheet = {{"编号", "姓名", "参加工作时间", "入本单位时间", "工龄", "本单位工龄"}};
    // Both dates take the same value, so both counts must agree, and the typed 99 must be replaced
    // in each.
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet.push_back({"Y" + std::to_string(i), "某", cases[i].since, cases[i].since, "99", "99"});
    EXPECT_REPLY(importSheet(sheet), 200, "导入成功，共 7 条数据");
    auto imported = db->Find<BaseInfo>(Query().Order("id")).value_or({});
    ASSERT_EQ(imported.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(imported[i].Gl, cases[i].years) << cases[i].since;
        EXPECT_EQ(imported[i].Bdwgl, cases[i].years) << cases[i].since;
    }
    // Recalculates the stored people; the two lists are read in id order, so equal indexes mean
    // the same person.
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateGongling", Json::object()), 200, "成功");
    auto recalculated = db->Find<BaseInfo>(Query().Order("id")).value_or({});
    ASSERT_EQ(recalculated.size(), imported.size());
    for (size_t i = 0; i < imported.size(); ++i) {
        EXPECT_EQ(recalculated[i].Gl, imported[i].Gl) << cases[i].since;
        EXPECT_EQ(recalculated[i].Bdwgl, imported[i].Bdwgl) << cases[i].since;
    }
}

// A number holding a control character would be stored as it is, a number the
// page can neither show nor type; the import refuses its row, all or nothing.
TEST_F(PersonnelExcel, NumbersWithControlCharactersRefuseTheirRows) {
    // The first string uses an octal escape because in "\x01B" the B would be read as another hex
    // digit. 0x1F is the last control character before the space, and 0x7F is the one beyond the
    // printable range.
    const std::string numbers[] = {"A\001B", "A\tB", "A\nB", "AB\x1F", "AB\x7F"};
    Sheet sheet = {{"编号", "姓名"}, {" ok\t", "甲"}};
    std::string listed;
    for (size_t i = 0; i < std::size(numbers); ++i) {
        sheet.push_back({numbers[i], "某"});
        // Row 1 is the heading and row 2 the good person, so numbers[0] stands in row 3 and is
        // listed as error 1.
        listed += "<br/>" + std::to_string(i + 1) + "、第 " + std::to_string(i + 3) + " 行的编号不能包含控制字符";
    }
    EXPECT_REPLY(importSheet(sheet), 500, "导入失败，共 5 条数据错误：" + listed);
    // The good row in the same sheet is not saved either.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 0);
    // Blanks around a number are trimmed, as in every cell.
    EXPECT_REPLY(importSheet({{"编号", "姓名"}, {" ok\t", "甲"}}), 200, "导入成功，共 1 条数据");
    EXPECT_EQ(db->Last<BaseInfo>().value_or(BaseInfo{}).Bid, "ok");
}

TEST_F(PersonnelExcel, WorkbookShapes) {
    struct Case {
        std::string bytes;
        const char* msg;
    };
    // Empty cells count as no data, while cells holding just spaces count as rows that turn out to
    // have nothing to import, hence two different messages. In the fifth sheet row 2 is blank and
    // skipped, but row 3 has text in an unknown column; that is enough to make it a real row,
    // which is then refused for its missing number and name.
    const Case cases[] = {
        {workbook({{"姓名", "x"}, {"甲", "1"}}), "Excel表头中未找到 “编号” 这一列！"},
        {workbook({{"编号", "x"}, {"1", "1"}}), "Excel表头中未找到 “姓名” 这一列！"},
        {workbook({{"编号", "姓名"}}), "Excel文件没有数据！"},
        {workbook({{"编号", "姓名"}, {"", ""}, {"", ""}}), "Excel文件没有数据！"},
        {workbook({{"编号", "姓名", "x"}, {" ", "", "  "}, {"", "", "y"}}), "导入失败，共 1 条数据错误：<br/>1、第 3 行的编号或姓名为空！"},
        {workbook({{"编号", "姓名", "x"}, {" ", "", "  "}}), "没有有效数据需要导入！"},
    };
    for (const auto& c : cases) EXPECT_REPLY(importBytes(c.bytes), 500, c.msg);
    // The right-hand one of two columns of a caption counts.
    EXPECT_REPLY(importSheet({{"编号", "姓名", "编号"}, {"L", "甲", "R"}}), 200, "导入成功，共 1 条数据");
    EXPECT_EQ(db->Last<BaseInfo>().value_or(BaseInfo{}).Bid, "R");

    Json notBase64 = call("POST:/rsda/baseinfo/importData", Json{{"fileName", "a.xlsx"}, {"fileData", "@@"}});
    // rfind with position 0 tests for a prefix, so the decoder's own wording after it is left
    // open.
    EXPECT_EQ(notBase64["msg"].get<std::string>().rfind("base64解码失败: ", 0), 0u) << notBase64.dump();
    // This text is valid base64 once encoded, so it passes the decoding step and fails on opening
    // the workbook.
    Json notBook = importBytes("not a workbook");
    EXPECT_EQ(notBook["msg"].get<std::string>().rfind("打开Excel文件失败: ", 0), 0u) << notBook.dump();
    EXPECT_REPLY(callText("POST:/rsda/baseinfo/importData", "{\"fileData\":5}"), 500,
                 "json: cannot unmarshal number into value of type string");
}

TEST_F(PersonnelExcel, ATriggerFailedImportSavesNothing) {
    // The first person is inserted before the trigger refuses the second. RAISE(ABORT) undoes just
    // the failing statement, so an empty table afterwards means the import itself rolled 001 back.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON baseinfo WHEN NEW.bid = '002' "
                         "BEGIN SELECT RAISE(ABORT, '不收'); END")
                    .ok());
    EXPECT_REPLY(importSheet({{"编号", "姓名"}, {"001", "甲"}, {"002", "乙"}}), 500, "导入失败：不收");
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 0);
    // Unlike a sheet refused by the checks, a failed save does leave a log row, with status 1.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"批量导入档案记录失败", 5, "1", "admin"}}));
}

// ---- the generic helpers, as a record module calls them -------------------------------------

class RecordExcelHelpers : public PersonnelExcel {
protected:
    void SetUp() override {
        PersonnelExcel::SetUp();
        api = NewRsdaAPI();
    }
    // Runs genericImport with a save step that stores nothing: it copies the rows it was given to
    // saved and returns their number, which becomes the total in the message. saved is untouched
    // when the import is refused before that step. The captions are the headings the sheet must
    // have.
    Json import(const Sheet& sheet, const ImportRowCheck& check, std::vector<ImportRow>* saved = nullptr,
                const std::vector<std::string>& keys = {"bid", "positionName"},
                const std::vector<std::string>& captions = {"编号", "岗位名称"}) {
        const std::string body = Json{{"fileName", "x.xlsx"}, {"fileData", EncodeBase64(workbook(sheet))}}.dump();
        Answer a = api->genericImport(body, "positionDetails", keys, check, captions,
                                      [&](const std::vector<ImportRow>& rows) -> Result<int64_t> {
                                          if (saved) *saved = rows;
                                          return static_cast<int64_t>(rows.size());
                                      });
        EXPECT_FALSE(workFilesLeft());
        // Encoding and parsing the answer gives the same Json form as a route call, so
        // EXPECT_REPLY works on it.
        return Json::parse(EncodeAnswer(a));
    }
    // Lets these tests call genericImport, exportByField and the column settings directly, with no
    // route in between.
    std::shared_ptr<RsdaAPI> api;
};

TEST_F(RecordExcelHelpers, DateFieldsOfAnImportedRow) {
    // Supplies the captions for the messages, such as 起始时间 for startTime.
    const auto columns = api->fieldShow->GetFieldShowList("training");
    struct Case {
        const char* start;
        const char* end;
        const char* error;  // nullptr: accepted
    };
    // Plain numbers pass within a range: 100 and 2.5 are accepted, 0 and 100000 are not. A time of
    // day needs its seconds, so 8:05:09 passes and 08:05 does not. Empty fields are accepted. When
    // both dates are bad, as with x and y, just the first is reported, so a row adds at most one
    // error.
    const Case cases[] = {
        {"2024-2-30", "", "第 7 行的 起始时间 格式不正确！"},
        {"100", "2.5", nullptr},
        {"0", "", "第 7 行的 起始时间 格式不正确！"},
        {"", "100000", "第 7 行的 结束时间 格式不正确！"},
        {"3/4/2024", "03-04-24", nullptr},
        {"2024-03-04 8:05:09", "2024年3月4日", nullptr},
        {"2024-03-04 08:05", "", "第 7 行的 起始时间 格式不正确！"},
        {"", "", nullptr},
        {"x", "y", "第 7 行的 起始时间 格式不正确！"},
    };
    for (const auto& c : cases) {
        // The entry already in the list shows that the function appends its error and keeps those
        // of earlier rows.
        std::vector<std::string> errors{"earlier"};
        ImportRow row{{"startTime", c.start}, {"endTime", c.end}};
        EXPECT_EQ(validateDateFields(row, {"startTime", "endTime"}, columns, 7, errors), c.error == nullptr)
            << c.start << " " << c.end;
        std::vector<std::string> want{"earlier"};
        if (c.error) want.push_back(c.error);
        EXPECT_EQ(errors, want) << c.start << " " << c.end;
    }
    std::vector<std::string> errors;
    // A field missing from the column settings is reported under its own name in place of a
    // caption.
    EXPECT_FALSE(validateDateFields({{"uncaptioned", "bad"}}, {"uncaptioned"}, columns, 2, errors));
    EXPECT_EQ(errors, std::vector<std::string>{"第 2 行的 uncaptioned 格式不正确！"});
    // With no fields named, nothing is checked, so even a bad value passes.
    EXPECT_TRUE(validateDateFields({{"startTime", "bad"}}, {}, columns, 2, errors));
}

TEST_F(RecordExcelHelpers, GenericImportSkeleton) {
    addPerson({"001", "在职"});
    addPerson({"R01", "离职", true});
    std::vector<ImportRow> seen;
    // Keeps a copy of each row it is given, so the test can compare what the check sees with what
    // the save step receives.
    auto check = [&](const ImportRow& row) -> std::optional<std::string> {
        seen.push_back(row);
        if (importValue(row, "positionName").empty()) return "岗位名称为空";
        return std::nullopt;
    };
    std::vector<ImportRow> saved;
    // The heading has 岗位名称 twice and the right-hand column counts, so row 2 yields 主管 and not 旧.
    // The resigned R01 passes the existence check, and the two blank rows are skipped, leaving two
    // rows to save.
    Json ok = import({{"编号", "岗位名称", "备注", "岗位名称", "未知"},
                      {"001", "旧", "备一", "主管", "z"},
                      {"R01", "", "", "文员"},
                      {},
                      {" ", ""}},
                     check, &saved);
    EXPECT_REPLY(ok, 200, "导入成功，共 2 条数据");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], (ImportRow{{"bid", "001"}, {"positionName", "主管"}, {"remarks", "备一"}}));
    EXPECT_EQ(saved[1], (ImportRow{{"bid", "R01"}, {"positionName", "文员"}, {"remarks", ""}}));
    // The check saw just the key fields, without the remarks that the saved row carries.
    EXPECT_EQ(seen[0], (ImportRow{{"bid", "001"}, {"positionName", "主管"}}));

    // Number 404 belongs to nobody, which is reported next to the row check's own text; both
    // errors are gathered before the import is refused.
    EXPECT_REPLY(import({{"编号", "岗位名称"}, {"001", "a"}, {"404", "b"}, {"001", ""}}, check), 500,
                 "导入失败，共 2 条数据错误：<br/>1、第 3 行的编号在人员档案中不存在！<br/>2、第 4 行的岗位名称为空");
    // Only empty numbers: the existence check is off and the row check sees the empty number.
    seen.clear();
    EXPECT_REPLY(import({{"编号", "岗位名称"}, {"", "a"}}, check), 200, "导入成功，共 1 条数据");
    EXPECT_EQ(seen, (std::vector<ImportRow>{{{"bid", ""}, {"positionName", "a"}}}));
    // Both 编号 and 备注 are missing, but just the first missing caption is named.
    EXPECT_REPLY(import({{"岗位名称"}, {"a"}}, check, nullptr, {"bid", "positionName", "remarks"},
                        {"编号", "岗位名称", "备注"}),
                 500, "Excel表头中未找到 “编号” 列！");
    // The sheet also lacks 岗位名称, yet the missing data is what gets reported, so that test comes
    // before the one for captions.
    EXPECT_REPLY(import({{"编号"}}, check), 500, "Excel文件没有数据！");
    EXPECT_REPLY(import({{"编号", "岗位名称"}, {" ", " "}}, check), 500, "没有有效数据需要导入！");

    // This call and the next two fail before a row is checked or saved, so the null callbacks are
    // not reached.
    Answer empty = api->genericImport(R"({"fileName":"x.xlsx","fileData":""})", "positionDetails", {}, nullptr, {},
                                      nullptr);
    EXPECT_EQ(AnswerMsg(empty), "上传文件不能为空");
    Answer bad = api->genericImport(R"({"fileData":1})", "positionDetails", {}, nullptr, {}, nullptr);
    EXPECT_EQ(AnswerMsg(bad), "json: cannot unmarshal number into value of type string");
    Answer notBook = api->genericImport(Json{{"fileData", EncodeBase64("text")}}.dump(), "positionDetails", {}, nullptr, {},
                                        nullptr);
    EXPECT_EQ(AnswerMsg(notBook).rfind("打开Excel文件失败: ", 0), 0u) << AnswerMsg(notBook);
    // A null row check is allowed even with a data row: the import goes straight on to the save
    // step, whose error text ends up in the answer.
    Answer failed = api->genericImport(Json{{"fileData", EncodeBase64(workbook({{"编号"}, {"001"}}))}}.dump(),
                                       "positionDetails", {"bid"}, nullptr, {"编号"},
                                       [](const std::vector<ImportRow>&) -> Result<int64_t> { return Error("磁盘满"); });
    EXPECT_EQ(AnswerMsg(failed), "导入失败：磁盘满");
    EXPECT_TRUE(logRows().empty()) << "the callers write the log rows";
}

// Has five fields where the settings list twelve columns for positionDetails, so the export has to
// cope with columns the record cannot fill.
struct Sample {
    std::string Bid;
    std::string PositionName;
    Date PositionStartTime;
    double Score = 0;
    bool IsCurrent = false;
    static const RecordDef& Def() {
        // Built on the first call and kept for the rest of the program, so the returned reference
        // stays valid.
        static const RecordDef def = RecordBuilder<Sample>("", "Sample")
                                         .REC_FIELD(Sample, Bid)
                                         .REC_FIELD(Sample, PositionName)
                                         .REC_FIELD(Sample, PositionStartTime)
                                         .REC_FIELD(Sample, Score)
                                         .REC_FIELD(Sample, IsCurrent)
                                         .build();
        return def;
    }
};

TEST_F(RecordExcelHelpers, ExportByField) {
    // Hiding remarks leaves 11 of the 12 columns in a data export.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name = 'positionDetails' AND field_name = 'remarks'").ok());
    // The lowest index moves positionName in front of bid, so it becomes column A.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET index_id = 0 WHERE t_name = 'positionDetails' AND field_name = 'positionName'").ok());
    std::vector<bool> pagedCalls;
    // Notes whether a page was asked for and returns one filled record and one blank one.
    auto fetch = [&](bool paged) {
        pagedCalls.push_back(paged);
        Sample s;
        s.Bid = "001";
        s.PositionName = "主管";
        s.PositionStartTime = Date(TimeValue::FromLocal(2024, 3, 4));
        s.IsCurrent = true;
        return std::vector<Sample>{s, Sample{}};
    };
    Json data = Json::parse(EncodeAnswer(
        api->exportByField<Sample>("positionDetails", false, "all", fetch, {"bid"}, {{"positionName", 30}})));
    EXPECT_REPLY(data, 200, "成功");
    auto seen = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", saveWorkbook(data)});
    ASSERT_TRUE(seen.ok()) << seen.message();
    Json book = Json::parse(*seen);
    EXPECT_EQ(book["max_col"], 11);  // the shown columns
    const Json& cells = book["cells"];
    EXPECT_EQ(cells["A1"]["value"], "岗位名称");
    EXPECT_EQ(cells["B1"]["value"], "编号");
    EXPECT_EQ(cells["B1"]["color"], "#000000");  // red only in a template
    EXPECT_EQ(cells["A2"]["value"], "主管");
    EXPECT_EQ(cells["F2"]["value"], "是");
    EXPECT_EQ(cells["I2"]["value"], "2024-03-04");
    EXPECT_EQ(cells["D2"]["value"], nullptr);  // a field the record lacks
    // The width given for positionName is used; bid has none of its own and gets 15.
    EXPECT_EQ(widthOf(book, "A"), 30);
    EXPECT_EQ(widthOf(book, "B"), 15);

    Json tmpl = Json::parse(EncodeAnswer(api->exportByField<Sample>("positionDetails", true, "", fetch, {"bid"})));
    XlsxRows rows = workbookRows(tmpl);
    EXPECT_EQ(rows[0].size(), 12u);  // the hidden column too
    auto tmplSeen = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", saveWorkbook(tmpl)});
    // bid is still column B, and the required mark passed for it shows now that this is a
    // template.
    EXPECT_EQ(Json::parse(*tmplSeen)["cells"]["B1"]["color"], "#FF0000");
    // Selections "all" asks for the records without paging, while the template call with empty
    // selections asks for a page; this also shows that a template made here fetches records.
    EXPECT_EQ(pagedCalls, (std::vector<bool>{false, true}));

    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET is_show = 0 WHERE t_name = 'positionDetails'").ok());
    // With no column left to show, the export is refused, as it is on the personnel route.
    EXPECT_EQ(AnswerMsg(api->exportByField<Sample>("positionDetails", false, "", fetch, {})), "表头或字段名不能为空");
}

}  // namespace
}  // namespace corvex::testing
