/*
 * Declares a handler object whose services are only forward-declared, so including it pulls in no
 * service headers. The handlers use their service pointers without a null check, so build the
 * object with NewAuthAPI.
 */
#pragma once
// Login, logout, user information and the sidebar routes.
#include <memory>
#include <string>

#include "framework/response/response.h"

namespace corvex {

class UserService;
class RoleService;
class MenuService;
class LogininforService;
class OperLogService;

class AuthAPI {
public:
    Answer Login(const std::string& body);
    Answer Logout();
    Answer GetInfo();
    Answer GetRouters();

    std::shared_ptr<UserService> userService;
    std::shared_ptr<RoleService> roleService;
    std::shared_ptr<MenuService> menuService;
    std::shared_ptr<LogininforService> logininfor;
    std::shared_ptr<OperLogService> operlog;
};

std::shared_ptr<AuthAPI> NewAuthAPI();

}  // namespace corvex
