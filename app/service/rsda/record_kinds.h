#pragma once
// The six personnel sub-record kinds as the generic service sees them (list,
// update columns, pictures and hooks), and the rules that are a kind's own.
#include <string>
#include <vector>

#include "app/model/rsda/certificate.h"
#include "app/model/rsda/leave.h"
#include "app/model/rsda/occupation_injury.h"
#include "app/model/rsda/party_fee.h"
#include "app/model/rsda/position_details.h"
#include "app/model/rsda/training.h"
#include "app/service/rsda/record_service.h"

namespace corvex {

const RecordStore<OccupationInjury>& InjuryStore();
const RecordStore<Leave>& LeaveStore();
const RecordStore<Certificate>& CertificateStore();
const RecordStore<PartyFee>& PartyFeeStore();
const RecordStore<Training>& TrainingStore();
const RecordStore<PositionDetails>& PositionDetailsStore();

// Today's local date, as the return rules stamp it.
Date todayDate();

// ---- leave ----
// Marks the records without a return date as back today; the others keep both.
Status BatchActualReturn(Database& db, const std::vector<int64_t>& ids);
// Calendar days from start to end, both counted; below 1 when the end comes first.
double leaveDays(const TimeValue& start, const TimeValue& end);

// ---- certificates ----
// Recomputes every certificate's status from its end date and latest review.
Status RefreshCertificateStatus(Database& db);
Result<std::vector<CertificateReview>> ListCertificateReview(Database& db, int64_t certificateId);
// The single-row update of the review routes, moving the certificate's end date.
Status UpdateCertificateReview(Database& db, const CertificateReview& row);
Status DelCertificateReview(Database& db, int64_t id);
// Review rows as the review list answers them: an absent date as null.
Json reviewRowsJson(const std::vector<CertificateReview>& rows);
inline constexpr const char* kBadNewEndDate = "新有效期至日期格式不正确！";

// ---- party fees ----
PartyFeePaymentInfo GetPaymentInfoByBid(Database& db, const std::string& bid);

// ---- training ----
inline constexpr const char* kTrainingIdExists = "培训编号：%s已经存在！";

}  // namespace corvex
