#pragma once
// The exchange form of one column-display row.
#include <cstdint>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

struct FieldShowStruct {
    int64_t Id = 0;
    std::string TName;
    std::string FieldName;
    std::string FName;
    bool IsShow = false;
    int64_t FWidth = 0;
    int64_t IndexId = 0;
    std::string Align;
    bool IsModify = false;
    std::string OldName;
    std::string NewName;  // a requested caption; never read from the table

    static const RecordDef& Def();
};

struct FieldShowListRequest {
    std::string TName;

    static const RecordDef& Def();
};

// Body of the restore: an id of 1 or more restores one row, anything else all.
struct FieldShowRestoreRequest {
    int64_t Id = 0;

    static const RecordDef& Def();
};

}  // namespace corvex
