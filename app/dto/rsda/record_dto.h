#pragma once
// Request and answer records shared by the personnel sub-record kinds; each
// kind's own fields travel in its table record.
#include <cstdint>
#include <string>
#include <vector>

#include "app/dto/rsda/file_list_dto.h"
#include "app/model/rsda/certificate.h"
#include "framework/dal/record.h"

namespace corvex {

// The personnel columns a sub-record list shows beside the record's own.
struct PersonColumns {
    std::string Name;
    Date EmployDate;
    std::string Department;

    static const RecordDef& Def();
};

// What a create or update body carries beside the record's own keys.
struct RecordWriteExtras {
    std::vector<FileListItem> FileList;
    // Review rows as the certificate dialog sends them: a negative id for a row
    // not stored yet; an empty (or null) date means that it was not given.
    std::vector<CertificateReview> CertificateReviews;
    std::string OldTrainingId;

    static const RecordDef& Def();
    // The stored references of the upload list: response.url, else url; empty ones skipped.
    std::vector<std::string> pictureRefs() const;
};

struct PartyFeePaymentInfo {
    std::string LastPaymentDate;  // YYYY-MM-DD or ""
    int64_t TotalCount = 0;

    static const RecordDef& Def();
};

}  // namespace corvex
