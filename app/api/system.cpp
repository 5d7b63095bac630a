/*
 * Builds the system API object and passes each request on by the first segment of its path.
 * NewSystemAPI fills in the services, and Handle looks the segment up in a table of member
 * functions. A missing or unknown segment ends in unknownSubRoute.
 */
#include "app/api/system.h"

#include <map>

#include "app/service/system/fieldshow_service.h"
#include "app/service/system/logininfor_service.h"
#include "app/service/system/menu_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/role_service.h"
#include "app/service/system/setting_service.h"
#include "app/service/system/user_service.h"

namespace corvex {

std::shared_ptr<SystemAPI> NewSystemAPI() {
    DB db = SharedDB();
    auto api = std::make_shared<SystemAPI>();
    api->userService = std::make_shared<UserService>(db);
    api->roleService = std::make_shared<RoleService>(db);
    // Unlike the other services, this one is built without the database handle.
    api->menuService = std::make_shared<MenuService>();
    api->logininfor = std::make_shared<LogininforService>(db);
    api->operlog = std::make_shared<OperLogService>(db);
    api->fieldshow = std::make_shared<FieldShowService>(db);
    api->setting = std::make_shared<SystemSettingService>(db);
    return api;
}

Answer SystemAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    using Family = Answer (SystemAPI::*)(const std::string&, const Segments&, const std::string&);
    // Built on the first call and shared by later ones.
    static const std::map<std::string, Family> families = {
        {"user", &SystemAPI::handleUser},           {"role", &SystemAPI::handleRole},
        {"menu", &SystemAPI::handleMenu},           {"custom", &SystemAPI::handleFieldShow},
        {"operlog", &SystemAPI::handleOperlog},     {"setting", &SystemAPI::handleSetting},
        {"logininfor", &SystemAPI::handleLogininfor},
    };
    // Has to come first, since segs[0] needs at least one segment.
    if (segs.empty()) return unknownSubRoute(segs);
    auto it = families.find(segs[0]);
    if (it == families.end()) return unknownSubRoute(segs);
    // The matched segment is dropped: {"user", "list"} calls handleUser with {"list"}, and
    // {"user"} alone calls it with no segments.
    return (this->*(it->second))(method, Segments(segs.begin() + 1, segs.end()), body);
}

}  // namespace corvex
