/*
 * Builds each reminder list as the bytes of an xlsx workbook through libxlsxwriter. Each export
 * passes a sheet name, its captions with widths and a function that turns one row into cells to a
 * shared template, which writes the header, the rows and the widths and then closes the file.
 * Captions and cells are matched by position alone, so a column must be added, moved or removed in
 * both places. The first library error ends the export, and its message is returned instead of a
 * workbook.
 */
#include "app/service/rsda/reminder_export.h"

#include <variant>

#include "common/utils/workbook_file.h"

namespace corvex {

namespace {

struct Column {
    const char* header;
    double width;
};

// Every cell is text except the leave days, which a spreadsheet should be able to sum.
using Cell = std::variant<std::string, int64_t>;

Status check(lxw_error err) { return err == LXW_NO_ERROR ? Status::Ok() : Status(lxw_strerror(err)); }

// cellsOf must return the cells in the order of columns, since nothing compares the two lengths.
// With no items the sheet still gets its header and widths.
template <typename Item, typename CellsOf>
Result<std::string> buildSheet(const char* sheetName, const std::vector<Column>& columns,
                               const std::vector<Item>& items, CellsOf cellsOf) {
    WorkbookFile file;
    if (Status s = file.Create(); !s) return s.error();
    lxw_workbook* wb = file.get();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName);
    lxw_format* headerStyle = workbook_add_format(wb);
    lxw_format* dataStyle = workbook_add_format(wb);
    // Sheet and formats belong to the workbook, so they are not freed one by one here.
    if (!ws || !headerStyle || !dataStyle) return Error(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(headerStyle);
    format_set_font_size(headerStyle, 12);
    format_set_pattern(headerStyle, LXW_PATTERN_SOLID);
    format_set_bg_color(headerStyle, 0xE7E7ED);
    for (lxw_format* f : {headerStyle, dataStyle}) {
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }

    for (size_t c = 0; c < columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        if (Status s = check(worksheet_write_string(ws, 0, col, columns[c].header, headerStyle)); !s) return s.error();
    }
    // Row 0 holds the captions, so the first item goes to row 1 and item i to row i + 1.
    lxw_row_t row = 1;
    for (const Item& item : items) {
        // Lives for one row only. The library keeps its own copy of each string, so the c_str()
        // pointers need not last until the file is closed.
        const std::vector<Cell> cells = cellsOf(item);
        for (size_t c = 0; c < cells.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            // Null for a text cell, which selects the write call below. An int64_t 3 is stored as
            // the number 3, and an empty text as a blank cell that still carries dataStyle.
            const auto* number = std::get_if<int64_t>(&cells[c]);
            lxw_error err =
                number ? worksheet_write_number(ws, row, col, static_cast<double>(*number), dataStyle)
                       : worksheet_write_string(ws, row, col, std::get<std::string>(cells[c]).c_str(), dataStyle);
            // A row past the sheet's limit or a text longer than a cell can hold comes back as an
            // error here and fails the whole export.
            if (Status s = check(err); !s) return s.error();
        }
        ++row;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        if (Status s = check(worksheet_set_column(ws, col, col, columns[c].width, nullptr)); !s) return s.error();
    }
    // This must stay last, because libxlsxwriter assembles the file from the collected cells and
    // formats when the workbook is closed.
    return file.CloseAndRead();
}

}  // namespace

// Expects zero or more: 5 gives "5天后", but a negative count would keep its minus sign in front of
// "天后".
std::string birthdayDueText(int64_t daysUntil) {
    if (daysUntil == 0) return "今天";
    if (daysUntil == 1) return "明天";
    return std::to_string(daysUntil) + "天后";
}

// The sign is dropped once the day is past, so -3 gives "已过期3天". Tomorrow has no word of its own
// here: 1 gives "1天后".
std::string overdueText(int64_t daysUntil) {
    if (daysUntil == 0) return "今天";
    if (daysUntil < 0) return "已过期" + std::to_string(-daysUntil) + "天";
    return std::to_string(daysUntil) + "天后";
}

Result<std::string> BirthdayRemindersWorkbook(const std::vector<BirthdayReminderListItem>& rows) {
    static const std::vector<Column> columns = {{"编号", 15}, {"姓名", 12},     {"性别", 8},
                                                {"出生日期", 14}, {"部门", 20}, {"距离生日(天)", 14}};
    return buildSheet("生日提醒", columns, rows, [](const BirthdayReminderListItem& r) {
        return std::vector<Cell>{r.Bid, r.Name, r.Sex, r.BirthDate, r.Department, birthdayDueText(r.DaysUntil)};
    });
}

Result<std::string> LaborRemindersWorkbook(const std::vector<LaborReminderListItem>& rows) {
    static const std::vector<Column> columns = {{"编号", 15},     {"姓名", 15},     {"部门", 15},
                                                {"合同编号", 15}, {"合同类型", 15}, {"签订日期", 15},
                                                {"到期日期", 15}, {"距离到期(天)", 15}};
    return buildSheet("合同到期提醒", columns, rows, [](const LaborReminderListItem& r) {
        return std::vector<Cell>{r.Bid,      r.Name,       r.Department, r.ContractNumber, r.ContractType,
                                 r.SignDate, r.ExpiryDate, overdueText(r.DaysUntil)};
    });
}

Result<std::string> ReviewRemindersWorkbook(const std::vector<ReviewReminderListItem>& rows) {
    static const std::vector<Column> columns = {{"编号", 15},     {"姓名", 15},     {"证件名称", 15},
                                                {"证件编号", 15}, {"证件类型", 15}, {"发证日期", 15},
                                                {"有效期至", 15}, {"计划复审日期", 15}, {"距离复审(天)", 15}};
    return buildSheet("证件复审提醒", columns, rows, [](const ReviewReminderListItem& r) {
        return std::vector<Cell>{r.Bid,       r.Name,    r.CName,
                                 r.CNumber,   r.CType,   r.IssueDate,
                                 r.EndDate,   r.PlannedReviewDate, overdueText(r.DaysUntil)};
    });
}

Result<std::string> LeaveRemindersWorkbook(const std::vector<LeaveReminderListItem>& rows) {
    static const std::vector<Column> columns = {{"编号", 15},     {"姓名", 15},     {"部门", 15},
                                                {"请假类型", 15}, {"开始日期", 15}, {"结束日期", 15},
                                                {"天数", 15},     {"距离销假(天)", 15}};
    // LeaveDays goes in unconverted as the seventh cell, under "天数", and so takes the numeric
    // branch of the template; the due text beside it is a string.
    return buildSheet("请假提醒", columns, rows, [](const LeaveReminderListItem& r) {
        return std::vector<Cell>{r.Bid,          r.Name,         r.Department, r.LeaveType,
                                 r.LeaveStartDate, r.LeaveEndDate, r.LeaveDays,  overdueText(r.DaysUntil)};
    });
}

}  // namespace corvex
