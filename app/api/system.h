#pragma once
// The /system switch: users, roles, menus, logs, column display and settings.
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

class SystemAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);
};

std::shared_ptr<SystemAPI> NewSystemAPI();

}  // namespace corvex
