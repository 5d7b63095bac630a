/*
 * Turns a method, path segments and a body into an Answer for the administration requests of the
 * application. The family handlers share one SystemAPI object and do their work through its
 * service pointers. Those pointers have to be set before requests arrive, because the handlers
 * that use a service do so without a null check.
 */
#pragma once
// The /system switch: users, roles, menus, logs, column display and settings.
// Each family's handlers live in their own source (system_user.cpp, …).
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

// Forward declarations are enough for the shared_ptr members below; a source that calls a service
// includes that service's header itself.
class UserService;
class RoleService;
class MenuService;
class LogininforService;
class OperLogService;
class FieldShowService;
class SystemSettingService;

class SystemAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    Answer handleUser(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleRole(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleMenu(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleFieldShow(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleOperlog(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleSetting(const std::string& method, const Segments& rest, const std::string& body);
    Answer handleLogininfor(const std::string& method, const Segments& rest, const std::string& body);

    // These are public because free functions in the family sources take a SystemAPI reference and
    // call the services directly.
    std::shared_ptr<UserService> userService;
    std::shared_ptr<RoleService> roleService;
    std::shared_ptr<MenuService> menuService;
    std::shared_ptr<LogininforService> logininfor;
    std::shared_ptr<OperLogService> operlog;
    std::shared_ptr<FieldShowService> fieldshow;
    std::shared_ptr<SystemSettingService> setting;
};

std::shared_ptr<SystemAPI> NewSystemAPI();

}  // namespace corvex
