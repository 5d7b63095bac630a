#pragma once
// Reads the cells of an uploaded .xlsx workbook as the texts a spreadsheet
// shows, for the Excel imports.
//
// Nothing of the workbook is trusted: each part is streamed and never held
// whole, and what the reader keeps (shared strings, cells and the gaps between
// them, styles, sheets) may grow to a few times what it has unpacked, or to
// 64 MiB for a small workbook. Beyond that, or on a cell it cannot read, it
// answers a short error text.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/result/result.h"

namespace corvex {

// Row i is sheet row i + 1; a row holds the texts of its cells from column A,
// gaps as "", trailing empty cells left out. Trailing empty rows are left out.
using XlsxRows = std::vector<std::vector<std::string>>;

class XlsxReader {
public:
    // Largest unpacked size of one part of the workbook that is read.
    static constexpr size_t kMaxPartBytes = 64u << 20;
    // Largest number of cells (gaps included) that one sheet may unfold into.
    static constexpr size_t kMaxSheetCells = 8u << 20;

    static Result<XlsxReader> Open(const std::string& path);

    XlsxReader(XlsxReader&&) noexcept;
    XlsxReader& operator=(XlsxReader&&) noexcept;
    ~XlsxReader();

    // Releases the file; later reads fail.
    void Close();

    // Sheet names in the workbook's own order.
    const std::vector<std::string>& SheetNames() const;

    // The first sheet.
    Result<XlsxRows> Rows();
    Result<std::string> Cell(const std::string& address);

    Result<XlsxRows> Rows(const std::string& sheetName);
    Result<std::string> Cell(const std::string& sheetName, const std::string& address);

private:
    struct Impl;
    explicit XlsxReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvex
