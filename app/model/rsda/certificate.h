#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One certificate a person holds.
struct Certificate {
    int64_t Id = 0;
    std::string Bid;
    std::string CName;
    std::string CNumber;
    std::string CType;
    std::string CLssuingDepart;  // issuing authority; the column is spelled so
    Date StartDate;
    Date EndDate;  // moved by reviews
    std::string CurrentStatus;  // "有效", "即将到期", "已过期", "待复审" or ""
    std::string Remarks;

    static const RecordDef& Def();
    static std::string TableName() { return "certificate"; }
};

// One scan or photo of a certificate; travels under the field names.
struct CertificatePicture {
    int64_t ID = 0;
    int64_t CertificateID = 0;
    std::string Bid;
    std::string PicUrl;  // "/upFiles/certificate/" + stored name

    static const RecordDef& Def();
    static std::string TableName() { return "certificate_picture"; }
};

// One review of a certificate. The three dates are texts kept as received,
// never parsed; a row without a review date is pending.
struct CertificateReview {
    int64_t Id = 0;
    int64_t CId = 0;  // certificate.id
    std::string PlannedReviewDate;
    std::string ReviewDate;
    std::string NewEndDate;
    std::string Result;
    std::string Remarks;

    static const RecordDef& Def();
    static std::string TableName() { return "certificate_review"; }
};

}  // namespace corvex
