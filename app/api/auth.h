#pragma once
// Login, logout, user information and the sidebar routes.
#include <memory>
#include <string>

#include "framework/response/response.h"

namespace corvex {

class AuthAPI {
public:
    Answer Login(const std::string& body);
    Answer Logout();
    Answer GetInfo();
    Answer GetRouters();
};

std::shared_ptr<AuthAPI> NewAuthAPI();

}  // namespace corvex
