#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One column of one list screen: its caption, visibility, width, alignment and place.
struct FieldshowSet {
    int64_t Id = 0;
    std::string TName;      // list key, e.g. "baseinfo"
    std::string FieldName;
    std::string FName;      // caption
    bool IsShow = false;
    int64_t FWidth = 0;     // pixels
    int64_t IndexId = 0;    // place among the list's columns
    std::string Align;
    bool IsModify = false;  // the caption may be renamed
    std::string OldName;    // default caption, restored from

    static const RecordDef& Def();
    static std::string TableName() { return "fieldshow"; }
};

}  // namespace corvex
