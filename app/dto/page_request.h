#pragma once
// Paging of every list: (pageNum−1)×pageSize rows skipped, pageSize taken.
#include <cstdint>

#include "framework/dal/record.h"

namespace corvex {

struct PageRequest {
    int64_t PageNum = 0;
    int64_t PageSize = 0;

    static const RecordDef& Def() {
        using S = PageRequest;
        static const RecordDef def =
            RecordBuilder<S>("", "PageRequest").REC_FIELD(S, PageNum).notStored().REC_FIELD(S, PageSize).notStored().build();
        return def;
    }
};

}  // namespace corvex
