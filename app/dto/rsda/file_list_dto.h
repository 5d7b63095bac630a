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

// A nested answer travels as an object of its own and is never stored.
template <>
struct FieldCodec<FileResponse> {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* sqlType() { return "text"; }
    static Json toJson(const FileResponse& v) { return RecordToJson(FileResponse::Def(), &v); }
    static Status fromJson(FileResponse& v, const Json& j) {
        if (j.is_null()) return {};
        if (!j.is_object()) return detail::typeError(detail::jsonTypeName(j), "object");
        return RecordFromJson(FileResponse::Def(), &v, j);
    }
    static SqlValue toSql(const FileResponse&) { return nullptr; }
    static Status fromSql(FileResponse&, const SqlValue&) { return {}; }
    static bool isZero(const FileResponse& v) { return v.Code == 0 && v.Msg.empty() && v.Url.empty(); }
    static FieldValue value(const FileResponse& v) { return toJson(v); }
};

struct FileListItem {
    std::string Name;
    std::string Url;
    int64_t Uid = 0;
    FileResponse Response;

    static const RecordDef& Def();
};

}  // namespace corvex
