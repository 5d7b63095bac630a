#pragma once
// The personnel master records. Other record modules reach a person only
// through the look-up here, by employee number.
#include <string>

#include "app/model/rsda/baseinfo.h"
#include "framework/dal/database.h"

namespace corvex {

class BaseInfoService {
public:
    explicit BaseInfoService(DB db) : DB_(std::move(db)) {}

    // The person in service with that employee number, the newest row when
    // several; the all-empty record (id 0) when none or when the read fails.
    BaseInfo GetBaseInfoByBid(const std::string& bid);

    DB DB_;
};

}  // namespace corvex
