/*
 * Defines the records of certificates, their pictures and their reviews, each built once on first
 * use. Pictures and reviews point to their certificate by its numeric id, in CertificateID and
 * CId, and both index that field. No foreign key is declared in these chains.
 */
#include "app/model/rsda/certificate.h"

namespace corvex {

const RecordDef& Certificate::Def() {
    using S = Certificate;
    static const RecordDef def = RecordBuilder<S>(TableName(), "Certificate")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, CName)
                                     .REC_FIELD(S, CNumber)
                                     .REC_FIELD(S, CType)
                                     .REC_FIELD(S, CLssuingDepart)
                                     .REC_FIELD(S, StartDate)
                                     .REC_FIELD(S, EndDate)
                                     .REC_FIELD(S, CurrentStatus)
                                     .REC_FIELD(S, Remarks)
                                     .build();
    return def;
}

const RecordDef& CertificatePicture::Def() {
    using S = CertificatePicture;
    // The json() names are given outright, so a picture's keys keep the capitals of the members,
    // unlike the other two records here. Bid is stored beside CertificateID, although the
    // certificate row has it too.
    static const RecordDef def = RecordBuilder<S>(TableName(), "CertificatePicture")
                                     .REC_KEY(S, ID).json("ID")
                                     .REC_FIELD(S, CertificateID).json("CertificateID").index("idx_certificate_picture_certificate_id")
                                     .REC_FIELD(S, Bid).json("Bid")
                                     .REC_FIELD(S, PicUrl).json("PicUrl")
                                     .build();
    return def;
}

const RecordDef& CertificateReview::Def() {
    using S = CertificateReview;
    // CId and PlannedReviewDate give the same index name, with CId first. The planned date is
    // text, so it sorts by characters: "2024-9-1" comes after "2024-10-01".
    static const RecordDef def = RecordBuilder<S>(TableName(), "CertificateReview")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, CId).index("idx_certificate_review_c_id")
                                     .REC_FIELD(S, PlannedReviewDate).index("idx_certificate_review_c_id")
                                     .REC_FIELD(S, ReviewDate)
                                     .REC_FIELD(S, NewEndDate).column("new_end_date")
                                     .REC_FIELD(S, Result)
                                     .REC_FIELD(S, Remarks)
                                     .build();
    return def;
}

}  // namespace corvex
