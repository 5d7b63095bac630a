#pragma once
// The /common switch: file routes and the permission query.
#include <string>

#include "app/api/route_table.h"

namespace corvex {

class CommonAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);
};

}  // namespace corvex
