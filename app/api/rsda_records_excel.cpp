// The workbook exchange of the personnel sub-records.
#include "app/api/rsda_records.h"

namespace corvex {

void setInjuryExcel(RecordModule<OccupationInjury>&) {}
void setLeaveExcel(RecordModule<Leave>&) {}
void setCertificateExcel(RecordModule<Certificate>&) {}
void setPartyFeeExcel(RecordModule<PartyFee>&) {}
void setTrainingExcel(RecordModule<Training>&) {}
void setPositionDetailsExcel(RecordModule<PositionDetails>&) {}

}  // namespace corvex
