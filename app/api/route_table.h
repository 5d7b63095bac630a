#pragma once
// Routing helpers shared by the module switches: a switch picks an entity
// router by the first segment; an entity router is a table of
// (method, path pattern, permission string) → handler.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/response/response.h"

namespace corvex {

using Segments = std::vector<std::string>;

struct RouteCall {
    const std::string& method;
    const Segments& segs;           // the segments the pattern was matched against
    const std::string& body;
    std::vector<std::string> vars;  // values of "{…}" pattern segments, in order
};

using RouteHandler = std::function<Answer(const RouteCall&)>;

struct Route {
    std::string method;  // "GET", "POST", "PUT", "DELETE", or "*" for any
    std::string path;    // segments joined by "/", "{name}" matches one segment, "" matches none
    std::string perm;    // permission string checked before the handler; "" unguarded
    RouteHandler handler;
    // View keys of the menus that lead to the route's screens: the user must
    // hold one of them (checked before the permission string). Empty: unguarded.
    std::vector<std::string> menus = {};
};

// Checks the current user's permission string: nobody logged in answers
// {500 "用户未登录"}, a missing permission {403 "当前操作没有权限"}. Empty when allowed.
// Set by access control; until then every guarded route is refused.
using PermissionCheck = std::function<std::optional<Answer>(const std::string& perm)>;
void SetPermissionCheck(PermissionCheck check);
std::optional<Answer> requirePerm(const std::string& perm);

// Checks that the current user holds one of the menus opening the given view
// keys: nobody logged in answers {500 "用户未登录"}, none held {403 "当前操作没有权限"}.
// Set by access control; until then every menu-guarded route is refused.
using MenuCheck = std::function<std::optional<Answer>(const std::vector<std::string>& components)>;
void SetMenuCheck(MenuCheck check);
std::optional<Answer> requireMenu(const std::vector<std::string>& components);

// How a table matches and refuses.
struct RouteTableOptions {
    // A pattern matches when it equals the first segments; later ones are ignored.
    bool prefixMatch = false;
    // The code of a refused permission (the 403 of requirePerm); "用户未登录" keeps its own.
    int refusalCode = 403;
};

// Finds the first route whose method and pattern match; runs the permission
// check, then the handler. Nothing when no route matches.
std::optional<Answer> DispatchRoutes(const std::vector<Route>& routes, const std::string& method,
                                     const Segments& segs, const std::string& body,
                                     const RouteTableOptions& options = {});

// requirePerm with the table's refusal code.
std::optional<Answer> requirePerm(const std::string& perm, int refusalCode);
// Passes when the current user holds any one of the strings; else the refusal
// of the last, with that code.
std::optional<Answer> requireAnyPerm(const std::vector<std::string>& perms, int refusalCode);

// The module switch convention: no segment → {500 ""}; unknown → {500 ": " + segment}.
Answer unknownSubRoute(const Segments& segs);

}  // namespace corvex
