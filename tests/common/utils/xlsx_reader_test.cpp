#include "common/utils/xlsx_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace corvex {
namespace {

using ::testing::HasSubstr;

// The workbooks are written by make_fixtures.py (openpyxl) once per run.
class XlsxReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<xlsxtest::TempDir>();
        auto made = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/make_fixtures.py", dir_->path()});
        ASSERT_TRUE(made.ok()) << made.message();
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::string Fixture(const std::string& name) { return dir_->File(name); }

    static XlsxReader MustOpen(const std::string& name) {
        auto r = XlsxReader::Open(Fixture(name));
        EXPECT_TRUE(r.ok()) << name << ": " << r.message();
        if (!r.ok()) std::abort();
        return std::move(r).value();
    }

    static inline std::unique_ptr<xlsxtest::TempDir> dir_;
};

TEST_F(XlsxReaderTest, FirstSheetRowsAsDisplayed) {
    XlsxReader reader = MustOpen("values.xlsx");
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"人员", "备用"}));
    auto rows = reader.Rows();
    ASSERT_TRUE(rows.ok()) << rows.message();
    const XlsxRows want = {
        // shared strings, a rich-text item with a blank run, an escaped newline
        {"姓名", "出生日期", "入职时间", "手机", "工资", "在职", "备注", "富 文本", "甲\n乙"},
        // built-in 14 before 1969, built-in 22, long integer, float, boolean, formula-like text
        {"张三", "1965-03-01", "2024-01-05 08:30:15", "13800138000", "3.5", "TRUE", "=1+1"},
        {},  // a blank row keeps its place
        {"李四", "2024-01-05", "1968-12-31 23:59:59", "123456789012345", "0.3", "FALSE", "  前后空格  "},
        // a gap in the row, 16 digits, inline strings plain and rich, cached formula results
        {"王五", "", "跳过B", "", "1.23456789012346E+15", "内联文字", "富文本", "王五!", "2"},
        // a Chinese date format; "0.00" is shown as the plain number; styled empty D6 left out
        {"赵六", "1965-03-01", "45292.5"},
        // time, text in quotes and a colour in brackets are no date tokens; 1900 around the leap bug
        {"12:00:00", "44927", "3", "1900-01-01", "1900-03-01", "1950-06-30 12:00:00", "-5", "1E-05"},
        // row 9 holds only styled empty cells and is left out
    };
    ASSERT_EQ(rows->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ((*rows)[i], want[i]) << "sheet row " << i + 1;
}

TEST_F(XlsxReaderTest, CellsByAddress) {
    XlsxReader reader = MustOpen("values.xlsx");
    struct Case {
        const char* address;
        const char* want;
    };
    const std::vector<Case> cells = {
        {"A1", "姓名"},     {"B2", "1965-03-01"}, {"b2", "1965-03-01"}, {"C2", "2024-01-05 08:30:15"},
        {"D2", "13800138000"}, {"A3", ""},         {"I5", "2"},          {"D6", ""},
        {"Z100", ""},       {"XFD1048576", ""},
    };
    for (const auto& c : cells) {
        auto v = reader.Cell(c.address);
        ASSERT_TRUE(v.ok()) << c.address << ": " << v.message();
        EXPECT_EQ(*v, c.want) << c.address;
    }
    for (const char* bad : {"", "1A", "A0", "A", "A1B", "XFE1", "A1048577"}) {
        auto v = reader.Cell(bad);
        ASSERT_FALSE(v.ok()) << bad;
        EXPECT_EQ(v.message(), std::string("无效的单元格地址: ") + bad);
    }

    // Reading cells and rows in any order gives the same answers.
    auto rows = reader.Rows();
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ((*rows)[0][0], "姓名");
    EXPECT_EQ(*reader.Cell("G4"), "  前后空格  ");
    auto again = reader.Rows();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *rows);
}

TEST_F(XlsxReaderTest, OtherSheetsByName) {
    XlsxReader reader = MustOpen("values.xlsx");
    // This sheet lives in sheet1.xml, prefixes its elements and gives no addresses.
    auto rows = reader.Rows("备用");
    ASSERT_TRUE(rows.ok()) << rows.message();
    EXPECT_EQ(*rows, (XlsxRows{{"第二张表", "乙"}, {"丙"}}));
    EXPECT_EQ(*reader.Cell("备用", "B1"), "乙");
    EXPECT_EQ(reader.Rows("没有").message(), "工作表 没有 不存在");

    reader.Close();
    EXPECT_EQ(reader.Rows().message(), "工作簿已关闭");
    EXPECT_EQ(reader.Cell("A1").message(), "工作簿已关闭");
}

TEST_F(XlsxReaderTest, Dates1904System) {
    XlsxReader reader = MustOpen("date1904.xlsx");
    auto rows = reader.Rows();
    ASSERT_TRUE(rows.ok()) << rows.message();
    EXPECT_EQ(*rows, (XlsxRows{{"2024-01-05"}, {"1965-03-01"}, {"2024-01-05 08:30:00"}}));
}

TEST_F(XlsxReaderTest, RefusesWhatIsNoWorkbook) {
    struct Case {
        const char* file;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"missing.xlsx", "无法打开文件: "},
        {"not_xlsx.xlsx", "不是有效的xlsx文件: "},
        {"plain.xlsx", "不是有效的xlsx文件: 缺少工作簿部件 xl/workbook.xml"},
        {"docx_like.xlsx", "不是有效的xlsx文件: word/document.xml 不是工作簿"},
        {"broken_workbook.xlsx", "工作簿部件 xl/workbook.xml 不是有效的XML: "},
        {"oversized.xlsx", "工作簿部件 xl/sharedStrings.xml 解压后超过 64 MiB"},
    };
    for (const auto& c : cases) {
        auto r = XlsxReader::Open(Fixture(c.file));
        ASSERT_FALSE(r.ok()) << c.file;
        EXPECT_THAT(r.message(), HasSubstr(c.want)) << c.file;
    }
}

TEST_F(XlsxReaderTest, WorkbookWithoutSheets) {
    XlsxReader reader = MustOpen("no_sheets.xlsx");
    EXPECT_TRUE(reader.SheetNames().empty());
    EXPECT_EQ(reader.Rows().message(), "工作簿中没有工作表");
    EXPECT_EQ(reader.Cell("A1").message(), "工作簿中没有工作表");
}

TEST_F(XlsxReaderTest, DoctypeEntitiesAreNeverExpanded) {
    XlsxReader reader = MustOpen("doctype.xlsx");
    auto h1 = reader.Cell("H1");
    ASSERT_TRUE(h1.ok()) << h1.message();
    EXPECT_EQ(*h1, "&xxe;&big;");
    EXPECT_EQ(*reader.Cell("A1"), "姓名");
}

// One crafted part per fault: what a reader that trusts its input crashes on,
// or grows without bound on. Every refusal is a short error text.
TEST(XlsxReaderBounds, CraftedParts) {
    auto cell = [](const std::string& ref, const std::string& attrs, const std::string& value) {
        std::string row;
        for (char c : ref)
            if (c >= '0' && c <= '9') row += c;
        return "<row r=\"" + row + "\"><c r=\"" + ref + "\"" + attrs + "><v>" + value + "</v></c></row>";
    };
    auto shared = [&](const std::string& value) { return cell("A1", " t=\"s\"", value); };
    const std::string oneItem = xlsxtest::SharedStringsXml("<si><t>甲</t></si>");
    // A 64 KiB item named by 1,100 cells would be 70 MB of cell texts.
    std::string repeated;
    for (int r = 1; r <= 1100; ++r) repeated += cell("A" + std::to_string(r), " t=\"s\"", "0");
    // 130 rows of one cell in the last column would be 68 MB of empty cells.
    std::string farRight;
    for (int r = 1; r <= 130; ++r) farRight += cell("XFD" + std::to_string(r), "", "1");
    std::string entityRefs;
    for (int i = 0; i < 100; ++i) entityRefs += "&big;";

    struct Case {
        std::string what;
        std::string sheet;          // the whole sheet part
        std::string sharedStrings;  // the whole shared-string part; "" for none
        std::string want;           // part of the error text; "" when the sheet reads
        size_t rows = 0;            // rows read when it reads
    };
    const std::vector<Case> cases = {
        {"NaN index, no table", xlsxtest::SheetXml(shared("nan")), "", "的共享字符串编号无效: nan"},
        {"NaN index, empty table", xlsxtest::SheetXml(shared("nan")), xlsxtest::SharedStringsXml(""),
         "单元格 A1 的共享字符串编号无效: nan"},
        {"fraction", xlsxtest::SheetXml(shared("0.5")), oneItem, "的共享字符串编号无效: 0.5"},
        {"negative", xlsxtest::SheetXml(shared("-1")), oneItem, "的共享字符串编号无效: -1"},
        {"exponent", xlsxtest::SheetXml(shared("0e0")), oneItem, "的共享字符串编号无效: 0e0"},
        {"one past the table", xlsxtest::SheetXml(shared("1")), oneItem, "共享字符串编号 1 超出共享字符串表（共 1 条）"},
        {"beyond any table", xlsxtest::SheetXml(shared("99999999999")), oneItem, "的共享字符串编号无效"},
        {"a good index", xlsxtest::SheetXml(shared("0")), oneItem, "", 1},
        {"one item named by every row",
         xlsxtest::SheetXml(repeated), xlsxtest::SharedStringsXml("<si><t>" + std::string(64 << 10, 'x') + "</t></si>"),
         "工作表 Sheet1 过大"},
        {"cells far to the right", xlsxtest::SheetXml(farRight), "", "工作表 Sheet1 过大"},
        {"a long address is quoted short",
         xlsxtest::SheetXml("<row r=\"1\"><c r=\"" + std::string(100000, 'A') + "1\"><v>1</v></c></row>"), "",
         "单元格地址无效: AAAA"},
        {"entities that grow in attributes",
         "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY big \"" + std::string(100000, 'B') +
             "\">]><worksheet><sheetData><row r=\"1\" spans=\"" + entityRefs + "\"/></sheetData></worksheet>",
         "", "不是有效的XML"},
        {"the first and the last row", xlsxtest::SheetXml(cell("A1", "", "1") + cell("A1048576", "", "2")), "", "",
         1048576},
    };
    xlsxtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = xlsxtest::MinimalParts();
        parts["xl/worksheets/sheet1.xml"] = c.sheet;
        parts["xl/sharedStrings.xml"] = c.sharedStrings;
        const std::string path = dir.File("crafted.xlsx");
        ASSERT_TRUE(xlsxtest::WriteWorkbook(path, parts).ok());
        auto reader = XlsxReader::Open(path);
        ASSERT_TRUE(reader.ok()) << reader.message();
        auto rows = reader->Rows();
        if (c.want.empty()) {
            ASSERT_TRUE(rows.ok()) << rows.message();
            EXPECT_EQ(rows->size(), c.rows);
            continue;
        }
        ASSERT_FALSE(rows.ok());
        EXPECT_THAT(rows.message(), HasSubstr(c.want));
        EXPECT_LT(rows.message().size(), 300u);
        // The first cell reads the same sheet and meets the same refusal.
        EXPECT_EQ(reader->Cell("A1").message(), rows.message());
    }
}

}  // namespace
}  // namespace corvex
