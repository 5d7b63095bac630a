#pragma once
// The dashboard weather panel's routes of the personnel route table
// (/rsda/baseinfo/…): any method, body ignored, no permission beyond the login.
#include <vector>

#include "app/api/route_table.h"

namespace corvex {

// weatherConfig: {enabled, ipLocationUrl, geocodingHost, forecastHost, apiHost};
// weatherToken: a new signed token, "" when none can be made. Each call reads
// the application folder's settings file afresh.
std::vector<Route> WeatherRoutes();

}  // namespace corvex
