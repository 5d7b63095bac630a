#pragma once
#include "framework/dal/database.h"

namespace corvex {

class UserService {
public:
    explicit UserService(DB db) : DB_(std::move(db)) {}

    DB DB_;
};

}  // namespace corvex
