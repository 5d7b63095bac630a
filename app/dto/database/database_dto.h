#pragma once
// Request records of the /database routes.
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// The schedule as the settings dialog sends it.
struct AutoBackupParametersRequest {
    bool IsBackupEveryday = false;
    bool IsBackupEveryWeek = false;
    std::string Value1;      // daily time "hh:mm"
    std::string WeekSelect;  // "1" Sunday … "7" Saturday
    std::string Value2;      // weekly time "hh:mm"

    static const RecordDef& Def();
};

struct RestoreRequest {
    std::string Filename;

    static const RecordDef& Def();
};

// The kinds of data a clearing empties; IsBaseInfo takes the ten dependent
// kinds from IsLabor to IsResignHistory with it.
struct ClearRequest {
    bool IsNation = false;
    bool IsMarriage = false;
    bool IsPolitical = false;
    bool IsEducational = false;
    bool IsMajor = false;
    bool IsProfessional = false;
    bool IsPosition = false;
    bool IsTrade = false;
    bool IsJobtitle = false;
    bool IsDepartment = false;
    bool IsResignation = false;
    bool IsBaseInfo = false;
    bool IsLabor = false;
    bool IsTraining = false;
    bool IsCertificate = false;
    bool IsPositionDetail = false;
    bool IsOccupationInjury = false;
    bool IsLeave = false;
    bool IsPartyFee = false;
    bool IsTransfer = false;
    bool IsResign = false;
    bool IsResignHistory = false;
    bool IsUsers = false;
    bool IsRole = false;
    bool IsOperLog = false;
    bool IsLoginLog = false;

    static const RecordDef& Def();
};

// Nine kinds cleared by their key date, both days included.
struct ClearByDateRequest {
    std::string StartDate;  // "YYYY-MM-DD", compared as text
    std::string EndDate;
    bool IsTransferByDate = false;
    bool IsResignByDate = false;
    bool IsLaborByDate = false;
    bool IsTrainingByDate = false;
    bool IsCertificateByDate = false;
    bool IsPositionDetailByDate = false;
    bool IsOccupationInjuryByDate = false;
    bool IsLeaveByDate = false;
    bool IsPartyFeeByDate = false;

    static const RecordDef& Def();
};

}  // namespace corvex
