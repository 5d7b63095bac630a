#pragma once
#include "framework/dal/database.h"

namespace corvex {

class RoleService {
public:
    explicit RoleService(DB db) : DB_(std::move(db)) {}

    DB DB_;
};

}  // namespace corvex
