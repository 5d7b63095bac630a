#pragma once
// The statistics, dashboard and reminder routes of the personnel route table
// (/rsda/baseinfo/…): any method, no permission beyond the login.
#include <vector>

#include "app/api/route_table.h"

namespace corvex {

// The rows, their services bound to the shared database handle as it is now.
std::vector<Route> StatisticsRoutes();

}  // namespace corvex
