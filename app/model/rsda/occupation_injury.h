#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One work injury of a person.
struct OccupationInjury {
    int64_t Id = 0;
    std::string Bid;
    Datetime InjuryDate;
    std::string InjuryPlace;
    std::string AccidentSummary;
    std::string InjuryLocation;  // injured part of the body
    std::string InjurySeverity;
    std::string HospitalAttended;
    std::string Diagnosis;
    Date StartDate;  // paid stop from work for the injury
    Date EndDate;
    std::string InjuryNumber;
    std::string InjuryFilingStatus;
    std::string RecoveryStatus;
    Date ReturnDate;
    std::string Remarks;

    static const RecordDef& Def();
    static std::string TableName() { return "occupation_injury"; }
};

// One picture of an injury record; travels under the field names.
struct InjuryPicture {
    int64_t ID = 0;
    int64_t InjuryID = 0;
    std::string Bid;
    std::string PicUrl;  // "/upFiles/injury/" + stored name

    static const RecordDef& Def();
    static std::string TableName() { return "injury_picture"; }
};

}  // namespace corvex
