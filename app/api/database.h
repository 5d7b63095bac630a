#pragma once
// The /database switch: backup, restore and data clearing.
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

class DatabaseAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);
};

std::shared_ptr<DatabaseAPI> NewDatabaseAPI();

}  // namespace corvex
