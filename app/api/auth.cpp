#include "app/api/auth.h"

namespace corvex {

std::shared_ptr<AuthAPI> NewAuthAPI() { return std::make_shared<AuthAPI>(); }

Answer AuthAPI::Login(const std::string&) { return errorMsg(""); }
Answer AuthAPI::Logout() { return errorMsg(""); }
Answer AuthAPI::GetInfo() { return errorCode(401, ""); }
Answer AuthAPI::GetRouters() { return errorCode(401, ""); }

}  // namespace corvex
