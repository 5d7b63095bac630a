#pragma once
// The request layer's spine: the router object and the dispatcher.
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

class AuthAPI;
class SystemAPI;
class BaseSetAPI;
class RsdaAPI;
class CommonAPI;
class DatabaseAPI;

// One handler object per module; a restore builds a new one whole.
struct API {
    std::shared_ptr<AuthAPI> auth;
    std::shared_ptr<SystemAPI> system;
    std::shared_ptr<BaseSetAPI> baseset;
    std::shared_ptr<RsdaAPI> rsda;
    std::shared_ptr<CommonAPI> common;
    std::shared_ptr<DatabaseAPI> database;
};

// Builds every module's services anew on the shared handle as it is now.
std::shared_ptr<API> NewAPI();

Answer Dispatch(const API& api, const std::string& method, const std::string& path, const std::string& body);

// The restore route: a path whose first two segments are "database" and
// "restore", whatever follows.
bool IsRestoreRoute(const std::string& path);

// Splits a bridge route text into method and path: "GET", "PUT", "POST" or
// "DELETE" followed by a colon; anything else is a GET of the whole text.
std::pair<std::string, std::string> SplitRouteText(const std::string& route);

}  // namespace corvex
