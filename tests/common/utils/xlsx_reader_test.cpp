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

}  // namespace
}  // namespace corvex
