#pragma once
#include "framework/dal/database.h"

namespace corvex {

class FieldShowService {
public:
    explicit FieldShowService(DB db) : DB_(std::move(db)) {}

    DB DB_;
};

}  // namespace corvex
