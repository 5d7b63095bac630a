/*
 * Gathers the definitions of the personnel side into one list for the migration, calling each
 * Def() and so building those not yet built.
 */
#include "app/model/rsda/tables.h"

#include "app/model/rsda/baseinfo.h"
#include "app/model/rsda/certificate.h"
#include "app/model/rsda/contracts.h"
#include "app/model/rsda/info_resign.h"
#include "app/model/rsda/info_transfer.h"
#include "app/model/rsda/leave.h"
#include "app/model/rsda/occupation_injury.h"
#include "app/model/rsda/party_fee.h"
#include "app/model/rsda/position_details.h"
#include "app/model/rsda/training.h"

namespace corvex {

std::vector<const RecordDef*> RsdaTableDefs() {
    // A parent table stands before the tables that refer to it, as Leave before LeavePicture and
    // Contracts before ContractAttachment. A new table needs a line here to be part of the list.
    return {
        &BaseInfo::Def(),         &Training::Def(),           &PositionDetails::Def(),
        &PartyFee::Def(),         &OccupationInjury::Def(),   &Leave::Def(),
        &LeavePicture::Def(),     &InjuryPicture::Def(),      &InfoTransfer::Def(),
        &InfoResign::Def(),       &Contracts::Def(),          &ContractAttachment::Def(),
        &ContractRenewal::Def(),  &ContractTermination::Def(), &Certificate::Def(),
        &CertificatePicture::Def(), &CertificateReview::Def(),
    };
}

}  // namespace corvex
