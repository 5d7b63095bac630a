/*
 * Finds the route for a request in a table, runs its guards and then its handler. The guards are
 * two functions that access control installs from outside; one mutex protects both. Routes are
 * tried in table order, and the first one that matches settles the answer, even when its guard
 * refuses.
 */
#include "app/api/route_table.h"

#include <mutex>

namespace corvex {

namespace {
std::mutex g_permMutex;
PermissionCheck g_permCheck;
MenuCheck g_menuCheck;

Segments splitPattern(const std::string& path) {
    Segments out;
    // Without this the loop would give one empty segment, and a "" pattern would not match an
    // empty rest.
    if (path.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}
}  // namespace

void SetPermissionCheck(PermissionCheck check) {
    std::lock_guard lock(g_permMutex);
    g_permCheck = std::move(check);
}

std::optional<Answer> requirePerm(const std::string& perm) {
    // The check is copied under the lock and called after its release, so a slow check holds up no
    // other request and may use these functions itself.
    PermissionCheck check;
    {
        std::lock_guard lock(g_permMutex);
        check = g_permCheck;
    }
    if (!check) return errorCode(403, "当前操作没有权限");
    return check(perm);
}

void SetMenuCheck(MenuCheck check) {
    std::lock_guard lock(g_permMutex);
    g_menuCheck = std::move(check);
}

std::optional<Answer> requireMenu(const std::vector<std::string>& components) {
    MenuCheck check;
    {
        std::lock_guard lock(g_permMutex);
        check = g_menuCheck;
    }
    if (!check) return errorCode(403, "当前操作没有权限");
    return check(components);
}

std::optional<Answer> requirePerm(const std::string& perm, int refusalCode) {
    auto refused = requirePerm(perm);
    if (refused && AnswerCode(*refused) == 403) (*refused)["code"] = refusalCode;
    return refused;
}

std::optional<Answer> requireAnyPerm(const std::vector<std::string>& perms, int refusalCode) {
    std::optional<Answer> refused;
    for (const auto& perm : perms) {
        refused = requirePerm(perm, refusalCode);
        if (!refused) return std::nullopt;
    }
    return refused;
}

std::optional<Answer> DispatchRoutes(const std::vector<Route>& routes, const std::string& method,
                                     const Segments& segs, const std::string& body,
                                     const RouteTableOptions& options) {
    for (const auto& r : routes) {
        if (r.method != "*" && r.method != method) continue;
        Segments pattern = splitPattern(r.path);
        // Also keeps segs[i] below in range. The pattern "user/{id}" fits user/5, but user/5/x
        // only with prefixMatch.
        if (options.prefixMatch ? pattern.size() > segs.size() : pattern.size() != segs.size()) continue;
        // Starts empty for each route, so values from a route that failed halfway do not leak into
        // the next.
        std::vector<std::string> vars;
        bool match = true;
        for (size_t i = 0; i < pattern.size() && match; ++i) {
            const auto& p = pattern[i];
            // A placeholder takes any segment, even an empty one: "{a}/x/{b}" on 1/x/2 gives "1"
            // and "2".
            if (p.size() >= 2 && p.front() == '{' && p.back() == '}') vars.push_back(segs[i]);
            else match = p == segs[i];
        }
        if (!match) continue;
        // A refusal writes nothing: the checks run before the body is decoded.
        if (!r.menus.empty()) {
            // A menu refusal keeps its own code; refusalCode applies only to the permission string
            // below.
            if (auto refused = requireMenu(r.menus)) return refused;
        }
        if (!r.perm.empty()) {
            if (auto refused = requirePerm(r.perm, options.refusalCode)) return refused;
        }
        // The call holds references to method, segs and body, so a handler must not keep it after
        // returning.
        return r.handler(RouteCall{method, segs, body, std::move(vars)});
    }
    return std::nullopt;
}

Answer unknownSubRoute(const Segments& segs) {
    if (segs.empty()) return errorMsg("");
    return errorMsg(": " + segs[0]);
}

}  // namespace corvex
