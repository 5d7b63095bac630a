/*
 * Describes an uploaded file entry and the upload answer nested in it, each as a record definition
 * built once and then shared.
 */
#include "app/dto/rsda/file_list_dto.h"

namespace corvex {

const RecordDef& FileResponse::Def() {
    using S = FileResponse;
    static const RecordDef def = RecordBuilder<S>("", "FileResponse")
                                     .REC_FIELD(S, Code)
                                     .REC_FIELD(S, Msg)
                                     .REC_FIELD(S, Url)
                                     .build();
    return def;
}

const RecordDef& FileListItem::Def() {
    using S = FileListItem;
    // Response is a struct, not a plain value; it can be listed like the other fields because the
    // header specializes FieldCodec for FileResponse.
    static const RecordDef def = RecordBuilder<S>("", "FileListItem")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Url)
                                     .REC_FIELD(S, Uid)
                                     .REC_FIELD(S, Response)
                                     .build();
    return def;
}

}  // namespace corvex
