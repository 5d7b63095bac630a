#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One training course; it names no person, the attendees are free text.
struct Training {
    int64_t Id = 0;
    std::string TrainingId;  // business key, kept unique by the service's checks
    std::string TrainingName;
    std::string TrainingLocation;
    std::string TrainingTopic;
    std::string TrainingAttendees;
    Date StartTime;
    Date EndTime;
    std::string Lecturer;
    std::string TrainingScore;
    std::string TrainingContent;

    static const RecordDef& Def();
    static std::string TableName() { return "training"; }
};

}  // namespace corvex
