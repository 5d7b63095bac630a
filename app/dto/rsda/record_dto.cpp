/*
 * Defines the person columns, the extra parts of a record write and the party fee summary, and
 * turns an upload list into the references to store.
 */
#include "app/dto/rsda/record_dto.h"

namespace corvex {

const RecordDef& PersonColumns::Def() {
    using S = PersonColumns;
    static const RecordDef def = RecordBuilder<S>("", "PersonColumns")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, EmployDate)
                                     .REC_FIELD(S, Department)
                                     .build();
    return def;
}

const RecordDef& RecordWriteExtras::Def() {
    using S = RecordWriteExtras;
    static const RecordDef def = RecordBuilder<S>("", "RecordWriteExtras")
                                     .REC_FIELD(S, FileList)
                                     .REC_FIELD(S, CertificateReviews)
                                     .REC_FIELD(S, OldTrainingId)
                                     .build();
    return def;
}

// Walks the list in order and keeps duplicates. An entry with Response.Url "a.png" and Url "b.png"
// yields "a.png"; with an empty Response.Url it yields "b.png"; with both empty it adds nothing,
// so the result can be shorter than FileList and positions need not match.
std::vector<std::string> RecordWriteExtras::pictureRefs() const {
    std::vector<std::string> refs;
    for (const auto& f : FileList) {
        const std::string& ref = f.Response.Url.empty() ? f.Url : f.Response.Url;
        if (!ref.empty()) refs.push_back(ref);
    }
    return refs;
}

const RecordDef& PartyFeePaymentInfo::Def() {
    using S = PartyFeePaymentInfo;
    static const RecordDef def = RecordBuilder<S>("", "PartyFeePaymentInfo")
                                     .REC_FIELD(S, LastPaymentDate)
                                     .REC_FIELD(S, TotalCount)
                                     .build();
    return def;
}

}  // namespace corvex
