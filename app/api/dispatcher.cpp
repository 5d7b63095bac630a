/*
 * Turns a method, a path and a body into an answer. The first path segment either names one of
 * four login routes, which go straight to the auth handler, or a module, which receives the
 * remaining segments. Between finding the module and calling it stands the login gate, with a
 * short list of exceptions. The handler objects come in through the API argument, so a caller can
 * swap the whole set without touching the routing.
 */
#include "app/api/dispatcher.h"

#include <mutex>

#include "app/api/auth.h"
#include "app/api/baseset.h"
#include "app/api/common.h"
#include "app/api/database.h"
#include "app/api/rsda.h"
#include "app/api/system.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// Gives at least one segment, which lets Dispatch read segs[0] unchecked: "" gives one empty
// segment, and "a//b" gives "a", "" and "b".
Segments splitPath(const std::string& path) {
    Segments out;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

// Routes that give their own answer while nobody is logged in.
bool answersWithoutLogin(const std::string& module, const Segments& rest) {
    // The length must agree too, so common/getMenuRoleByUserId/x does not pass as an exception.
    auto is = [&](std::initializer_list<const char*> segs) {
        if (rest.size() != segs.size()) return false;
        size_t i = 0;
        for (const char* s : segs)
            if (rest[i++] != s) return false;
        return true;
    };
    if (module == "common") return is({"getMenuRoleByUserId"});
    // The profile family and the own-picture upload answer {401, ""} themselves.
    if (module == "system") return rest.size() >= 2 && rest[0] == "user" && (rest[1] == "profile" || rest[1] == "userAvatar");
    return false;
}

}  // namespace

std::shared_ptr<API> NewAPI() {
    auto api = std::make_shared<API>();
    api->auth = NewAuthAPI();
    api->system = NewSystemAPI();
    api->baseset = NewBaseSetAPI();
    api->rsda = NewRsdaAPI();
    api->common = std::make_shared<CommonAPI>();
    api->database = NewDatabaseAPI();
    return api;
}

// Drops one leading slash and splits just as Dispatch does, so both read a path alike:
// /database/restore/x counts, database/restored does not.
bool IsRestoreRoute(const std::string& path) {
    Segments segs = splitPath(!path.empty() && path[0] == '/' ? path.substr(1) : path);
    return segs.size() >= 2 && segs[0] == "database" && segs[1] == "restore";
}

// The match is case-sensitive. "POST:/a" gives POST and "/a", while "post:/a" becomes a GET of
// "post:/a".
std::pair<std::string, std::string> SplitRouteText(const std::string& route) {
    for (const char* m : {"GET", "PUT", "POST", "DELETE"}) {
        std::string prefix = std::string(m) + ":";
        if (route.compare(0, prefix.size(), prefix) == 0) return {m, route.substr(prefix.size())};
    }
    return {"GET", route};
}

Answer Dispatch(const API& api, const std::string& method, const std::string& path, const std::string& body) {
    std::string p = path;
    // Only one slash goes: "//login" still starts with an empty segment and gets the plain success
    // below.
    if (!p.empty() && p[0] == '/') p.erase(0, 1);
    Segments segs = splitPath(p);
    const std::string& first = segs[0];
    if (first.empty()) return success();
    Segments rest(segs.begin() + 1, segs.end());

    // These four come before the login gate and ignore the method and any later segments.
    if (first == "login") return api.auth->Login(body);
    if (first == "logout") return api.auth->Logout();
    if (first == "getInfo") return api.auth->GetInfo();
    if (first == "getRouters") return api.auth->GetRouters();

    using Handler = Answer (*)(const API&, const std::string&, const Segments&, const std::string&);
    // The table is static and outlives any one API object, so its functions capture nothing and
    // take the API as an argument.
    static const std::map<std::string, Handler> modules = {
        {"rsda", [](const API& a, const std::string& m, const Segments& s, const std::string& b) { return a.rsda->Handle(m, s, b); }},
        {"common", [](const API& a, const std::string& m, const Segments& s, const std::string& b) { return a.common->Handle(m, s, b); }},
        {"system", [](const API& a, const std::string& m, const Segments& s, const std::string& b) { return a.system->Handle(m, s, b); }},
        {"baseset", [](const API& a, const std::string& m, const Segments& s, const std::string& b) { return a.baseset->Handle(m, s, b); }},
        {"database", [](const API& a, const std::string& m, const Segments& s, const std::string& b) { return a.database->Handle(m, s, b); }},
    };
    auto it = modules.find(first);
    // Stands before the gate, so an unknown module is a 404 even with nobody logged in. The text
    // carries the path as it was given, leading slash included.
    if (it == modules.end()) return errorCode(404, ": " + path);
    // Login gate: a module's routes do nothing for nobody logged in.
    if (GetCurrentUserId() <= 0 && !answersWithoutLogin(first, rest)) return errorMsg("用户未登录");
    return it->second(api, method, rest, body);
}

}  // namespace corvex
