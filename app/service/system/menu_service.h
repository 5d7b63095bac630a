#pragma once
#include "framework/dal/database.h"

namespace corvex {

// Holds nothing: reaches the shared handle as it is at each call.
class MenuService {
public:
};

}  // namespace corvex
