/*
 * Exports small tables through ExcelExporter and judges the workbook bytes from two sides. Inspect
 * runs a Python script over them and gets styles, sizes, merges and typed values as JSON, while
 * ReadBack passes them through XlsxReader and gets the rows as plain text. A typical test builds
 * an exporter, sets options and columns, calls MustExport and compares one or both views. Later
 * tests cover temp files, row sources, masking and captions taken from tags. TMPDIR belongs to the
 * whole process, so the tests that redirect it put the old value back when they end.
 */
#include "common/utils/excel_exporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "common/utils/xlsx_reader.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace corvex {
namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using xlsxtest::TempDir;

// What openpyxl sees in the workbook (see inspect_xlsx.py).
Json Inspect(const std::string& bytes) {
    // The script takes a path, so the bytes go to a file first. The folder object has to stay
    // alive until the script has run.
    TempDir dir;
    std::string path = dir.File("export.xlsx");
    xlsxtest::WriteBytes(path, bytes);
    auto out = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", path});
    EXPECT_TRUE(out.ok()) << out.message();
    // A failed script gives an empty object. Lookups with [] on a non-const Json then add nulls,
    // so the caller's comparisons fail too.
    return out.ok() ? Json::parse(*out) : Json::object();
}

// What our own reader sees.
XlsxRows ReadBack(const std::string& bytes) {
    TempDir dir;
    std::string path = dir.File("export.xlsx");
    xlsxtest::WriteBytes(path, bytes);
    auto reader = XlsxReader::Open(path);
    EXPECT_TRUE(reader.ok()) << reader.message();
    // EXPECT_TRUE does not stop the function, so this return keeps a failed reader from being
    // dereferenced below.
    if (!reader) return {};
    auto rows = reader->Rows();
    EXPECT_TRUE(rows.ok()) << rows.message();
    return rows.ok() ? *rows : XlsxRows{};
}

// Takes the exporter by non-const reference because an export may change it: filled-in alignments
// are written back to its options. A failure is recorded here and gives an empty string.
std::string MustExport(ExcelExporter& e) {
    auto bytes = e.ExportToBytes();
    EXPECT_TRUE(bytes.ok()) << bytes.message();
    return bytes.ok() ? *bytes : std::string();
}

// Checks that the four sides are thin lines of one colour. The caller passes the cell's reference
// as the label, so a wrong left border on B3 is reported as "B3 left".
void ExpectBorders(const Json& cell, const std::string& colour, const std::string& where) {
    for (const char* side : {"left", "right", "top", "bottom"}) {
        EXPECT_EQ(cell["border"][side]["style"], "thin") << where << " " << side;
        EXPECT_EQ(cell["border"][side]["color"], colour) << where << " " << side;
    }
}

// The rows differ on purpose. The first has text that looks like a formula and digits given as
// text, the second a zero, a null and a missing "note" key, the third a negative number and two
// empty texts at its end.
std::vector<OJson> PeopleRows() {
    return {
        {{"name", "张三"}, {"age", 30}, {"salary", 3.5}, {"note", "=1+1"}, {"phone", "13800138000"}},
        {{"name", "李四"}, {"age", 0}, {"salary", nullptr}, {"phone", "01012345678"}},
        {{"name", "王五"}, {"age", -2}, {"salary", 1234.25}, {"note", ""}, {"phone", ""}},
    };
}

// The field list sets the column order: name is A, age B, salary C, note D and phone E. Cell
// references in the tests rely on it.
ExcelExporter PeopleExporter(ExportOptions options) {
    ExcelExporter e = NewExcelExporter("user_1700000000000", PeopleRows());
    e.SetOptions(std::move(options))
        .SetHeadersAndFields({"姓名", "年龄", "工资", "备注", "手机"}, {"name", "age", "salary", "note", "phone"});
    return e;
}

TEST(ExcelExporter, StandardOptionsStyleHeaderStripesAndValues) {
    ExcelExporter e = PeopleExporter(ExportOptions::Standard());
    std::string bytes = MustExport(e);
    Json x = Inspect(bytes);

    EXPECT_EQ(x["sheets"], Json::array({"Sheet1"}));
    // One header row and three people make 4 rows; the second person's missing key does not
    // shorten the sheet's 5 columns.
    EXPECT_EQ(x["max_row"], 4);
    EXPECT_EQ(x["max_col"], 5);
    EXPECT_TRUE(x["merged"].empty());

    // col is a std::string because col + "1" would not compile with two plain C strings.
    for (std::string col : {"A", "B", "C", "D", "E"}) {
        const Json& h = x["cells"][col + "1"];
        EXPECT_EQ(h["type"], "s") << col;
        EXPECT_TRUE(h["bold"]) << col;
        EXPECT_EQ(h["size"], 12) << col;
        EXPECT_EQ(h["color"], "#000000") << col;
        EXPECT_EQ(h["pattern"], "solid") << col;
        EXPECT_EQ(h["fill"], "#E7E7ED") << col;
        EXPECT_EQ(h["h"], "center") << col;
        EXPECT_EQ(h["v"], "center") << col;
        ExpectBorders(h, "#000000", col + "1");

        // The default width of 15 is checked as a range, since the stored number is a little above
        // the one asked for; ColumnWidths tests this in detail.
        EXPECT_GE(x["cols"][col].get<double>(), 15) << col;
        EXPECT_LT(x["cols"][col].get<double>(), 16) << col;
    }
    EXPECT_EQ(x["cells"]["A1"]["value"], "姓名");
    EXPECT_EQ(x["cells"]["E1"]["value"], "手机");

    // Row 2 and 4 are the 1st and 3rd data rows: odd fill; row 3 even fill.
    const std::map<int, std::string> fills = {{2, "#FFFFFF"}, {3, "#F2F2F2"}, {4, "#FFFFFF"}};
    for (const auto& [row, fill] : fills) {
        for (std::string col : {"A", "B", "C", "D", "E"}) {
            std::string ref = col + std::to_string(row);
            const Json& c = x["cells"][ref];
            // x is not const, so [] on an absent cell yields a null instead of failing. Stopping
            // here keeps the const lookups below from throwing on that null.
            ASSERT_TRUE(c.is_object()) << ref << " has no style";
            EXPECT_FALSE(c["bold"]) << ref;
            EXPECT_EQ(c["size"], 12) << ref;
            EXPECT_EQ(c["pattern"], "solid") << ref;
            EXPECT_EQ(c["fill"], fill) << ref;
            EXPECT_EQ(c["h"], "center") << ref;
            EXPECT_EQ(c["v"], "center") << ref;
            ExpectBorders(c, "#CCCCCC", ref);
        }
        EXPECT_EQ(x["rows"][std::to_string(row)], 18);
    }
    EXPECT_EQ(x["rows"]["1"], 20);

    // An empty cell is reported with type "n" as well, so the zero in B3 and the null in C3 differ
    // in value alone.
    struct Want {
        const char* ref;
        Json value;
        const char* type;
    };
    const std::vector<Want> values = {
        {"A2", "张三", "s"},        {"B2", 30, "n"},   {"C2", 3.5, "n"},
        {"D2", "=1+1", "s"},        // a text, never a formula
        {"E2", "13800138000", "s"},  // digits given as text stay text
        {"B3", 0, "n"},              // 0 is written, not left empty
        {"C3", nullptr, "n"},        // null: empty, still styled
        {"D3", nullptr, "n"},        // missing key: empty
        {"D4", nullptr, "n"},        // empty text: empty
        {"B4", -2, "n"},           {"C4", 1234.25, "n"},
    };
    // The type check also proves that an empty cell exists: a cell absent from the report would
    // give null for its type, not "n".
    for (const auto& w : values) {
        EXPECT_EQ(x["cells"][w.ref]["value"], w.value) << w.ref;
        EXPECT_EQ(x["cells"][w.ref]["type"], w.type) << w.ref;
    }

    // The reader drops empty cells at the end of a row but keeps those before a filled one. The
    // second person keeps two empty texts because the phone follows; the third ends after the
    // salary, so three cells remain of five.
    XlsxRows want = {
        {"姓名", "年龄", "工资", "备注", "手机"},
        {"张三", "30", "3.5", "=1+1", "13800138000"},
        {"李四", "0", "", "", "01012345678"},
        {"王五", "-2", "1234.25"},
    };
    EXPECT_EQ(ReadBack(bytes), want);
}

// No SetOptions call is made here, so the values checked are those a new exporter brings along.
// They differ from Standard in header colours, row heights, data font size and alignment.
TEST(ExcelExporter, FreshExporterDefaultsAndSetDefaultsWritesBack) {
    ExcelExporter e = NewExcelExporter("x", PeopleRows());
    e.SetHeadersAndFields({"姓名", "年龄"}, {"name", "age"});
    // The pointer is copied before the export, so the checks at the end look at the very object
    // the exporter started with. They would fail if it filled in a replacement instead.
    auto options = e.Options;
    Json x = Inspect(MustExport(e));

    const Json& h = x["cells"]["A1"];
    EXPECT_EQ(h["fill"], "#366092");
    EXPECT_EQ(h["color"], "#FFFFFF");
    EXPECT_EQ(h["size"], 12);
    EXPECT_EQ(h["h"], "center");
    EXPECT_EQ(x["rows"]["1"], 25);
    // Row 3 is the one that gets the darker stripe under Standard, so the loop has to include it
    // to show that the default has none.
    for (int row = 2; row <= 4; ++row) {
        const Json& c = x["cells"]["B" + std::to_string(row)];
        EXPECT_EQ(c["fill"], "#FFFFFF") << "no stripes by default, row " << row;
        EXPECT_EQ(c["size"], 10);
        EXPECT_EQ(c["h"], "left");
        EXPECT_EQ(c["v"], "center");
        EXPECT_EQ(x["rows"][std::to_string(row)], 20);
    }
    // The options the exporter was given carry the filled-in alignments.
    EXPECT_EQ(options->DataAlignH, "left");
    EXPECT_EQ(options->HeaderAlignV, "center");
}

// Widths come from one source at a time. If the exporter has its own, they alone count, and
// columns past their end keep the sheet's default; otherwise ColumnWidths is used and
// DefaultColumnWidth fills the rest. So {11} against {30, 30} gives A 11 and leaves B unset,
// neither 30 nor 15.
TEST(ExcelExporter, ColumnWidths) {
    struct Case {
        const char* name;
        std::vector<double> widths;        // the exporter's own
        std::vector<double> columnWidths;  // from the options
        double defaultWidth;
        int columns;
        // May be longer than the column count. With 2 columns and 3 entries, the last entry checks
        // that C, just past the table, has no width.
        std::vector<std::optional<double>> want;  // nullopt: the sheet's default
    };
    const std::vector<Case> cases = {
        {"exporter widths, fewer than columns", {10, 20}, {}, 15, 4, {10, 20, std::nullopt, std::nullopt}},
        {"exporter widths beyond the last column ignored", {10, 20, 30}, {}, 15, 2, {10, 20, std::nullopt}},
        {"exporter widths win over ColumnWidths", {11}, {30, 30}, 15, 2, {11, std::nullopt}},
        {"ColumnWidths then DefaultColumnWidth", {}, {8, 9, 12}, 15, 5, {8, 9, 12, 15, 15}},
        {"DefaultColumnWidth only", {}, {}, 22, 3, {22, 22, 22, std::nullopt}},
    };
    for (const auto& c : cases) {
        ExportOptions o = ExportOptions::Standard();
        o.ColumnWidths = c.columnWidths;
        o.DefaultColumnWidth = c.defaultWidth;
        std::vector<std::string> headers, fields;
        for (int i = 0; i < c.columns; ++i) {
            headers.push_back("列" + std::to_string(i + 1));
            fields.push_back("f" + std::to_string(i));
        }
        // An empty list is enough, because widths are set even when there are no data rows.
        ExcelExporter e = NewExcelExporter("w", std::vector<OJson>{});
        e.SetOptions(o).SetHeadersAndFields(headers, fields).SetWidths(c.widths);
        Json x = Inspect(MustExport(e));
        for (size_t i = 0; i < c.want.size(); ++i) {
            // ExcelColumnName counts from 1, so index 0 is asked for as 1 and gives "A".
            std::string col = ExcelColumnName(static_cast<int>(i) + 1);
            // contains is used because [] on the non-const x would add the very key whose absence
            // is being checked.
            if (!c.want[i]) {
                EXPECT_FALSE(x["cols"].contains(col)) << c.name << " " << col;
                continue;
            }
            ASSERT_TRUE(x["cols"].contains(col)) << c.name << " " << col;
            // The file stores the width plus the cell padding of the default font.
            EXPECT_GE(x["cols"][col].get<double>(), *c.want[i]) << c.name << " " << col;
            // The upper bound keeps neighbouring cases apart: a request for 8 must land in [8, 9),
            // so it cannot pass for 9.
            EXPECT_LT(x["cols"][col].get<double>(), *c.want[i] + 1) << c.name << " " << col;
        }
    }
}

// A name in RedFontFields is compared with the fields, not the captions. "UserName" is the field
// of column A and turns A1 red, the caption of column B matches no field and leaves B1 black, and
// "Missing" matches nothing without causing an error.
TEST(ExcelExporter, RedCaptionsMatchFieldNamesOnly) {
    ExportOptions o = ExportOptions::Standard();
    o.RedFontFields = {"UserName", "用户昵称", "Missing"};  // the second is a caption, not a field
    ExcelExporter e = NewExcelExporter("t", std::vector<OJson>{});
    e.SetOptions(o).SetHeadersAndFields({"用户账号", "用户昵称", "性别"}, {"UserName", "NickName", "Sex"});
    Json x = Inspect(MustExport(e));

    const std::map<std::string, std::string> colours = {{"A1", "#FF0000"}, {"B1", "#000000"}, {"C1", "#000000"}};
    for (const auto& [ref, colour] : colours) {
        const Json& c = x["cells"][ref];
        // The font colour is the one thing that changes; a red caption keeps the bold type, fill,
        // alignment and borders of the other headers.
        EXPECT_EQ(c["color"], colour) << ref;
        EXPECT_TRUE(c["bold"]) << ref;
        EXPECT_EQ(c["fill"], "#E7E7ED") << ref;
        EXPECT_EQ(c["h"], "center") << ref;
        ExpectBorders(c, "#000000", ref);
    }
    EXPECT_EQ(x["max_row"], 1) << "an empty list gives the header row alone";
    // The same exporter is exported a second time, so a run must leave its headers, fields and
    // data usable.
    EXPECT_EQ(ReadBack(MustExport(e)), (XlsxRows{{"用户账号", "用户昵称", "性别"}}));
}

// Column 27 is the first with a two-letter name, which catches code that derives the letter by
// adding the index to 'A'.
TEST(ExcelExporter, TwentySevenColumnsReachColumnAA) {
    std::vector<std::string> headers, fields;
    OJson row = OJson::object();
    for (int i = 1; i <= 27; ++i) {
        headers.push_back("H" + std::to_string(i));
        fields.push_back("k" + std::to_string(i));
        row["k" + std::to_string(i)] = i;
    }
    // Two rows are needed so that AA3 exists and shows the even stripe in the last column.
    ExcelExporter e = NewExcelExporter("wide", std::vector<OJson>{row, row});
    e.SetOptions(ExportOptions::Standard()).SetHeadersAndFields(headers, fields);
    Json x = Inspect(MustExport(e));

    EXPECT_EQ(x["max_col"], 27);
    EXPECT_EQ(x["cells"]["AA1"]["value"], "H27");
    EXPECT_EQ(x["cells"]["AA1"]["fill"], "#E7E7ED");
    EXPECT_EQ(x["cells"]["AA2"]["value"], 27);
    EXPECT_EQ(x["cells"]["AA3"]["fill"], "#F2F2F2");
    ASSERT_TRUE(x["cols"].contains("AA"));
    EXPECT_GE(x["cols"]["AA"].get<double>(), 15);
    // The default width stops at the last column of the table.
    EXPECT_FALSE(x["cols"].contains("AB"));
}

// The title takes row 1 and the notice row 2, each merged over the table's three columns, which
// pushes the header to row 3 and the data to row 4.
TEST(ExcelExporter, TitleAndNoticeRowsComeFirst) {
    ExportOptions o = ExportOptions::Standard();
    o.WatermarkText = "内部资料";
    ExcelExporter e = NewExcelExporter("t", std::vector<OJson>{{{"a", "x"}, {"b", 1}, {"c", 2}}});
    e.SetOptions(o).SetHeadersAndFields({"甲", "乙", "丙"}, {"a", "b", "c"});
    e.Title = "人员名单";
    std::string bytes = MustExport(e);
    Json x = Inspect(bytes);

    EXPECT_EQ(x["merged"], Json::array({"A1:C1", "A2:C2"}));
    EXPECT_EQ(x["cells"]["A1"]["value"], "人员名单");
    EXPECT_TRUE(x["cells"]["A1"]["bold"]);
    // 14.4 is 1.2 times the header's font size of 12. It has no exact binary form, hence the
    // tolerance.
    EXPECT_NEAR(x["cells"]["A1"]["size"].get<double>(), 14.4, 1e-9);
    EXPECT_EQ(x["rows"]["1"], 30);  // 1.5 × header height
    EXPECT_EQ(x["cells"]["A2"]["value"], "内部资料");
    EXPECT_EQ(x["cells"]["A2"]["color"], "#FF0000");
    EXPECT_EQ(x["cells"]["A2"]["size"], 16);
    EXPECT_EQ(x["rows"]["2"], 30);
    EXPECT_EQ(x["cells"]["A3"]["fill"], "#E7E7ED");
    EXPECT_EQ(x["rows"]["3"], 20);
    // The first data row still begins with the odd fill and the data height of 18, although it now
    // sits in row 4.
    EXPECT_EQ(x["cells"]["A4"]["fill"], "#FFFFFF");
    EXPECT_EQ(x["rows"]["4"], 18);
    // A merged row reads back as a single cell, because the covered cells are empty and the reader
    // drops them at the end of the row.
    EXPECT_EQ(ReadBack(bytes), (XlsxRows{{"人员名单"}, {"内部资料"}, {"甲", "乙", "丙"}, {"x", "1", "2"}}));

    // With one column the title cell is simply A1.
    ExcelExporter one = NewExcelExporter("t", std::vector<OJson>{{{"a", "x"}}});
    one.SetHeadersAndFields({"甲"}, {"a"});
    // No notice is set on this exporter, so one row comes before the header: the caption lands in
    // A2 and the value in A3. A range of one cell is not merged.
    one.Title = "名单";
    Json y = Inspect(MustExport(one));
    EXPECT_TRUE(y["merged"].empty());
    EXPECT_EQ(y["cells"]["A1"]["value"], "名单");
    EXPECT_EQ(y["cells"]["A2"]["value"], "甲");
    EXPECT_EQ(y["cells"]["A3"]["value"], "x");
}

// The cases also fix the order of the checks: data present, then headers and fields, then the
// header style, then whether the data is a list, and last the fill of a data row. Where an
// exporter has two things wrong, the message shows which check came first.
TEST(ExcelExporter, Errors) {
    // setup changes an exporter that has neither data nor columns yet, and want is the whole
    // message.
    struct Case {
        const char* name;
        std::function<void(ExcelExporter&)> setup;
        std::string want;
    };
    auto withColumns = [](ExcelExporter& e) { e.SetHeadersAndFields({"甲"}, {"a"}); };
    const std::vector<Case> cases = {
        {"no data list", [&](ExcelExporter& e) { withColumns(e); }, "数据不能为空"},
        {"null data is no data", [&](ExcelExporter& e) { withColumns(e); e.SetData(OJson(nullptr)); }, "数据不能为空"},
        {"unset data reported before missing headers", [](ExcelExporter&) {}, "数据不能为空"},
        {"no headers", [](ExcelExporter& e) { e.SetData(std::vector<OJson>{}); e.SetHeadersAndFields({}, {"a"}); },
         "表头或字段名不能为空"},
        {"no fields", [](ExcelExporter& e) { e.SetData(std::vector<OJson>{}); e.SetHeadersAndFields({"甲"}, {}); },
         "表头或字段名不能为空"},
        {"data is a number", [&](ExcelExporter& e) { withColumns(e); e.SetData(OJson(42)); }, "数据必须是切片类型"},
        {"data is a single row", [&](ExcelExporter& e) { withColumns(e); e.SetData(OJson{{"a", "x"}}); },
         "数据必须是切片类型"},
        {"a header style error comes before the list check",
         [&](ExcelExporter& e) {
             withColumns(e);
             // The data is wrong as well, so getting the colour message proves that the header
             // style is built before the list check.
             e.SetData(OJson(42));
             ExportOptions o;
             o.HeaderBgColor = "red";
             e.SetOptions(o);
         },
         "无效的颜色值 \"red\""},
        {"a bad data fill fails once a row needs it",
         [&](ExcelExporter& e) {
             withColumns(e);
             // One row is needed: the odd fill belongs to the first data row, and an empty list
             // would not ask for it.
             e.SetData(std::vector<OJson>{{{"a", 1}}});
             ExportOptions o;
             o.DataBgColorOdd = "#12345";
             e.SetOptions(o);
         },
         "无效的颜色值 \"#12345\""},
        {"unknown alignment",
         [&](ExcelExporter& e) {
             withColumns(e);
             // With an empty list no data row is styled, so the message can come from the header
             // alone.
             e.SetData(std::vector<OJson>{});
             ExportOptions o;
             o.HeaderAlignH = "middle";
             e.SetOptions(o);
         },
         "无效的水平对齐方式 \"middle\""},
    };
    for (const auto& c : cases) {
        // A new exporter for each case keeps the settings of one setup out of the next.
        ExcelExporter e = NewExcelExporter("err");
        c.setup(e);
        auto bytes = e.ExportToBytes();
        ASSERT_FALSE(bytes.ok()) << c.name;
        EXPECT_EQ(bytes.message(), c.want) << c.name;
    }

    ExcelExporter badSheet = NewExcelExporter("err", std::vector<OJson>{});
    withColumns(badSheet);
    badSheet.SheetName = "a/b";
    auto bytes = badSheet.ExportToBytes();
    ASSERT_FALSE(bytes.ok());
    // Matches a part of the message, unlike the table above, which compares whole messages.
    EXPECT_THAT(bytes.message(), HasSubstr("invalid characters"));
}

// Points the system temp folder somewhere else for one test.
class ScopedTmpDir {
public:
    // Changes the environment of the whole process until the object is destroyed, so no other
    // thread should read TMPDIR meanwhile.
    explicit ScopedTmpDir(const std::string& dir) {
        // The value is copied before setenv runs, since the pointer from getenv may stop being
        // valid once the variable changes.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~ScopedTmpDir() {
        // A variable that was unset is removed again and not set to an empty text, which a program
        // could treat differently.
        if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    // Empty when TMPDIR was not set at all.
    std::optional<std::string> old_;
};

// Runs one export that succeeds and one that fails with the temp folder pointed at an empty
// directory, which must be empty again afterwards. Then it points TMPDIR at a folder that does not
// exist, so that the workbook cannot be written.
TEST(ExcelExporter, LeavesNoTempFileAndReportsWriteFailure) {
    TempDir dir;
    {
        ScopedTmpDir tmp(dir.path());
        ExcelExporter ok = PeopleExporter(ExportOptions::Standard());
        EXPECT_TRUE(ok.ExportToBytes().ok());
        ExcelExporter failing = PeopleExporter(ExportOptions::Standard());
        // The even fill is first needed by the second of the three people, so this export breaks
        // off after it has begun on the rows.
        failing.Options->DataBgColorEven = "nope";
        EXPECT_FALSE(failing.ExportToBytes().ok());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a temp file was left behind";

    // dir.File gives a path and the folder is not created. The inner scope has already restored
    // TMPDIR, so this object remembers the original value and not the first test folder.
    ScopedTmpDir tmp(dir.File("missing"));
    ExcelExporter e = PeopleExporter(ExportOptions::Standard());
    auto bytes = e.ExportToBytes();
    ASSERT_FALSE(bytes.ok());
    EXPECT_THAT(bytes.message(), StartsWith("写入Excel缓冲区失败: "));
}

// Cells share styles by role. One style per row would give 202 formats for these 200 rows, and a
// workbook can hold a limited number of them.
TEST(ExcelExporter, ManyRowsShareTwoDataStyles) {
    std::vector<OJson> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({{"a", i}, {"b", "行" + std::to_string(i)}});
    ExcelExporter e = NewExcelExporter("big", rows);
    e.SetOptions(ExportOptions::Standard()).SetHeadersAndFields({"序号", "名称"}, {"a", "b"});
    std::string bytes = MustExport(e);
    Json x = Inspect(bytes);
    EXPECT_EQ(x["max_row"], 201);
    EXPECT_EQ(x["cell_xfs"], 4);  // the default, the header and one per stripe colour
    XlsxRows back = ReadBack(bytes);
    ASSERT_EQ(back.size(), 201u);
    // Index 0 is the header, so index 200 is the row made with i = 199.
    EXPECT_EQ(back[200], (std::vector<std::string>{"199", "行199"}));
}

// Booleans stay booleans, a nested object becomes compact JSON text, NaN leaves an empty cell, and
// text starting with "=" stays text.
TEST(ExcelExporter, OtherValueKinds) {
    OJson row = {{"flag", true},
                 {"off", false},
                 {"nested", {{"k", 1}}},
                 {"big", 9007199254740993ull},
                 {"nan", std::numeric_limits<double>::quiet_NaN()},
                 {"formula", "=SUM(A1:A2)"}};
    // The second element is a plain string. It still takes up a sheet row, so max_row is 3, but
    // its cells are empty and the reader returns two rows.
    ExcelExporter e = NewExcelExporter("kinds", std::vector<OJson>{row, OJson("not a row")});
    e.SetHeadersAndFields({"1", "2", "3", "4", "5", "6"}, {"flag", "off", "nested", "big", "nan", "formula"});
    std::string bytes = MustExport(e);
    Json x = Inspect(bytes);
    EXPECT_EQ(x["cells"]["A2"]["type"], "b");
    EXPECT_EQ(x["cells"]["A2"]["value"], true);
    EXPECT_EQ(x["cells"]["C2"]["value"], "{\"k\":1}");
    EXPECT_EQ(x["cells"]["D2"]["type"], "n");
    EXPECT_EQ(x["cells"]["E2"]["value"], nullptr);
    EXPECT_EQ(x["cells"]["F2"]["type"], "s");
    EXPECT_EQ(x["max_row"], 3);
    XlsxRows back = ReadBack(bytes);
    ASSERT_EQ(back.size(), 2u) << "a row that is no map gives empty cells";
    // The reader shows a large number with 15 significant digits: 9007199254740993 has 16, so the
    // final 3 is lost. The empty NaN cell stays because a filled cell follows it.
    EXPECT_EQ(back[1], (std::vector<std::string>{"TRUE", "FALSE", "{\"k\":1}", "9.00719925474099E+15", "",
                                                 "=SUM(A1:A2)"}));
}

// Cells carry no keys and are matched to the columns by position. The one-cell row leaves Y and Z
// empty, and an empty text and a NaN both come out empty.
TEST(ExcelExporter, RowsMayBeCellsInColumnOrder) {
    ExcelExporter e = NewExcelExporter("cells");
    e.SetCells({{std::string("a"), int64_t{2}, 2.5}, {std::string("b")}, {std::string(), std::nan(""), std::string("13812345678")}});
    // Masking goes by field name even here: "z" is the third field, so the third cell is masked.
    // The text 13812345678 becomes 138****78, while the double 2.5 in the same column is written
    // as it is.
    e.Options->MaskFields = {"z"};
    e.SetHeadersAndFields({"X", "Y", "Z"}, {"x", "y", "z"});
    const std::string bytes = MustExport(e);
    XlsxRows back = ReadBack(bytes);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[1], (std::vector<std::string>{"a", "2", "2.5"}));
    EXPECT_EQ(back[2], (std::vector<std::string>{"b"}));
    EXPECT_EQ(back[3], (std::vector<std::string>{"", "", "138****78"}));
    Json x = Inspect(bytes);
    EXPECT_EQ(x["cells"]["B2"]["type"], "n");
}

// A source hands its rows over one at a time, each written as it comes; a
// failure on either side ends the export with it, and nothing is left behind.
TEST(ExcelExporter, RowsMayComeFromASource) {
    // Builds an exporter fed by a callback. rows and handed are captured by reference and must
    // outlive the exporter, since the callback runs during the export; last is a parameter of this
    // lambda and is captured by value.
    auto exporter = [](const std::vector<CellRow>& rows, size_t& handed, Status last) {
        ExcelExporter e = NewExcelExporter("source");
        e.SetOptions(ExportOptions::Standard());
        e.Options->MaskFields = {"z"};
        e.SetHeadersAndFields({"X", "Y", "Z"}, {"x", "y", "z"});
        e.SetCellSource([&rows, &handed, last](const CellSink& sink) -> Status {
            for (const CellRow& row : rows) {
                // Handing the sink's error back is what stops the source; going on would offer
                // rows after a refused one.
                if (Status s = sink(row); !s) return s;
                // Counted after the sink has accepted the row, so a refused row is not included.
                ++handed;
            }
            return last;
        });
        return e;
    };
    const std::vector<CellRow> rows = {{std::string("a"), int64_t{2}, 2.5},
                                       {std::string("b")},
                                       {std::string(), std::nan(""), std::string("13812345678")}};
    size_t handed = 0;
    ExcelExporter e = exporter(rows, handed, Status());
    const std::string bytes = MustExport(e);
    EXPECT_EQ(handed, 3u);
    EXPECT_EQ(ReadBack(bytes), (XlsxRows{{"X", "Y", "Z"}, {"a", "2", "2.5"}, {"b"}, {"", "", "138****78"}}));
    Json x = Inspect(bytes);
    EXPECT_EQ(x["cells"]["A2"]["type"], "s");
    EXPECT_EQ(x["cells"]["B2"]["type"], "n");
    EXPECT_EQ(x["cells"]["C3"]["fill"], "#F2F2F2");  // a short row is styled to the last column
    EXPECT_EQ(x["cells"]["A4"]["fill"], "#FFFFFF");
    EXPECT_EQ(x["rows"]["4"], 18);
    EXPECT_EQ(x["cell_xfs"], 4);

    TempDir dir;
    // Stays in force to the end of the test, so both failing exports below place their temp files
    // in the folder that is checked last.
    ScopedTmpDir tmp(dir.path());
    handed = 0;
    // The source delivers its three rows and then reports an error. The export must fail with that
    // message even though the rows themselves were accepted.
    ExcelExporter cut = exporter(rows, handed, Status("读取中断"));
    auto read = cut.ExportToBytes();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(), "读取中断") << "no workbook short of its rows";

    // A cell holds at most 32767 characters, so the text of 40000 is refused. It is the second
    // data row under one header row, which makes it A3, and the third row is not reached.
    const std::vector<CellRow> tooLong = {{std::string("ok")}, {std::string(40000, 'x')}, {std::string("never")}};
    handed = 0;
    ExcelExporter refused = exporter(tooLong, handed, Status());
    auto written = refused.ExportToBytes();
    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.message(), StartsWith("写入单元格 A3 失败: "));
    EXPECT_EQ(handed, 1u) << "the source stops at the row the sheet refused";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a temp file was left behind";
}

// Eleven digits keep the first three and last two around four stars. The values of 15 and 18
// characters keep the same ends with one star per hidden character, so 18 - 5 gives 13 stars.
// Other texts of three or more characters become first, three stars, last, and shorter ones are
// unchanged. Length is counted in characters, not bytes: three Chinese characters take 9 bytes but
// count as 3.
TEST(ExcelExporter, MaskFieldsHideTheMiddle) {
    struct Case {
        OJson value;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"13800138000", "138****00"},
        {13800138000, "138****00"},  // numbers are masked by their text
        {"11010519900307123X", "110*************3X"},
        {"110105900307123", "110**********23"},
        {"1380013800a", "1***a"},  // 11 bytes but not all digits
        {"档案", "档案"},
        {"档案室", "档***室"},
        {"ab", "ab"},
        {"abc", "a***c"},
        {"", ""},
        {nullptr, ""},
    };
    std::vector<OJson> rows;
    // The second column repeats a maskable number to show that masking stays in its column. It
    // also keeps rows with an empty secret from ending early, since the reader drops empty cells
    // at a row's end.
    for (const auto& c : cases) rows.push_back({{"secret", c.value}, {"plain", "13800138000"}});
    ExportOptions o;
    o.MaskFields = {"secret"};
    ExcelExporter e = NewExcelExporter("mask", rows);
    e.SetOptions(o).SetHeadersAndFields({"保密", "明文"}, {"secret", "plain"});
    XlsxRows back = ReadBack(MustExport(e));
    ASSERT_EQ(back.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(back[i + 1].size(), 2u) << i;
        EXPECT_EQ(back[i + 1][0], cases[i].want) << cases[i].value.dump();
        EXPECT_EQ(back[i + 1][1], "13800138000") << "unmasked column";
    }
}

// A tag is a list of key=value parts. Parts are split at ";" if the tag has one and at ","
// otherwise, blanks around keys and values are trimmed, and a missing key or a key without "="
// gives an empty text.
TEST(ExcelExporter, ParseExportTag) {
    struct Case {
        const char* tag;
        const char* key;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"name=用户账号,width=15", "name", "用户账号"},
        {"name=用户账号,width=15", "width", "15"},
        {" name = 姓名 ; width = 12 ", "name", "姓名"},
        {" name = 姓名 ; width = 12 ", "width", "12"},
        {"name=a,b;width=3", "name", "a,b"},  // with ";" present, "," is part of a value
        {"name=x=y", "name", "x=y"},          // split at the first "="
        {"width=10", "name", ""},
        {"names=x,name=y", "name", "y"},  // keys match exactly
        {"name", "name", ""},
        {"", "name", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(parseExportTag(c.tag, c.key), c.want) << c.tag << " / " << c.key;
}

TEST(ExcelExporter, HeadersFromExportTags) {
    // Eight fields become five columns: UserId and Email have no name in their tag, and Status is
    // excluded.
    const std::vector<ExportFieldTag> fields = {
        {"UserId", ""},
        {"UserName", "name=用户账号,width=15"},
        {"NickName", " name = 用户昵称 ; width = 12 "},
        {"Sex", "name=性别,width=abc"},
        {"Phone", "name=手机号码,width=18.5cm"},
        {"Email", "width=25"},
        {"Status", "name=状态"},
        {"Remark", "name=备注,width=32"},
    };
    ExportOptions o;
    o.DefaultColumnWidth = 9;
    o.ExcludeFields = {"Status", "备注"};  // a caption excludes nothing
    ExcelExporter e = NewExcelExporter("tags", std::vector<OJson>{});
    // The options must be set first, because this call already applies ExcludeFields and
    // DefaultColumnWidth when it fills Headers, Fields and Widths.
    e.SetOptions(o).SetHeadersFromExportTags(fields);
    EXPECT_EQ(e.Headers, (std::vector<std::string>{"用户账号", "用户昵称", "性别", "手机号码", "备注"}));
    EXPECT_EQ(e.Fields, (std::vector<std::string>{"UserName", "NickName", "Sex", "Phone", "Remark"}));
    // "abc" holds no number, so Sex gets the default of 9; "18.5cm" is read up to the unit and
    // gives 18.5.
    EXPECT_EQ(e.Widths, (std::vector<double>{15, 12, 9, 18.5, 32}));

    Json x = Inspect(MustExport(e));
    EXPECT_EQ(x["cells"]["E1"]["value"], "备注");
    EXPECT_GE(x["cols"]["E"].get<double>(), 32);
}

// Column names count in base 26 without a zero, so Z is followed by AA. XFD is 24 × 676 + 6 × 26 +
// 4 = 16384, the last column of an xlsx sheet.
TEST(ExcelExporter, ColumnNames) {
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, want] : cases) EXPECT_EQ(ExcelColumnName(n), want) << n;
}

}  // namespace
}  // namespace corvex
