#pragma once
#include "framework/dal/database.h"

namespace corvex {

class SystemSettingService {
public:
    explicit SystemSettingService(DB db) : DB_(std::move(db)) {}

    DB DB_;
};

}  // namespace corvex
