#pragma once
// A workbook under construction and its file: libxlsxwriter 1.1.4 can only
// write to a named file, so it goes to a private temp file (mode 0600) that
// never outlives the export.
#include <string>

#include <xlsxwriter.h>

#include "framework/result/result.h"

namespace corvex {

class WorkbookFile {
public:
    WorkbookFile() = default;
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;
    ~WorkbookFile();

    // rowByRow: each row goes to disk once a later row is begun, so that a
    // large sheet is never held whole; rows must then be written in order.
    Status Create(bool rowByRow = false);
    lxw_workbook* get() const { return wb_; }
    // Closes the workbook (freeing it on every outcome) and hands back the file's bytes.
    Result<std::string> CloseAndRead();

private:
    std::string path_;
    lxw_workbook* wb_ = nullptr;
};

}  // namespace corvex
