#pragma once
// The /baseset switch: the department tree and the ten dictionaries.
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

class BaseSetAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);
};

std::shared_ptr<BaseSetAPI> NewBaseSetAPI();

}  // namespace corvex
