#pragma once
// The upload list that the record dialogs send with a save: one entry per file
// uploaded since the dialog opened.
#include <cstdint>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// The upload route's answer as the page keeps it with the entry.
struct FileResponse {
    int64_t Code = 0;
    std::string Msg;
    std::string Url;

    static const RecordDef& Def();
};

// A nested answer travels as an object of its own.
template <>
struct FieldCodec<FileResponse> : NestedRecordCodec<FileResponse> {
    static bool isZero(const FileResponse& v) { return v.Code == 0 && v.Msg.empty() && v.Url.empty(); }
};

struct FileListItem {
    std::string Name;
    std::string Url;
    int64_t Uid = 0;
    FileResponse Response;

    static const RecordDef& Def();
};

}  // namespace corvex
