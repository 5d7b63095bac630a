#pragma once
// What the system's export routes share: the workbook of a record list with
// the common look, time cells, file names and the Base64 answer text.
#include <string>
#include <vector>

#include "common/utils/base64.h"
#include "common/utils/record_export.h"

namespace corvex {

// The workbook bytes of rows of one record type: columns from its export
// captions, sheet "Sheet1", the standard look.
template <typename T>
Result<std::string> ExportRecords(const std::string& fileName, const std::vector<T>& rows) {
    ExcelExporter exporter = NewExcelExporter(fileName, RecordExportRows(rows));
    exporter.SheetName = "Sheet1";
    exporter.SetOptions(ExportOptions::Standard());
    SetAutoHeadersFromStruct<T>(exporter);
    return exporter.ExportToBytes();
}

// A time as export cells write it: YYYY-MM-DD hh:mm:ss, the zero time as 0001-01-01 00:00:00.
std::string ExportTimeText(const TimeValue& t);

// prefix followed by the current Unix time in milliseconds.
std::string MillisFileName(const std::string& prefix);


}  // namespace corvex
