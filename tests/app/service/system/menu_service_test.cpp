// The router records built from menu rows, without a database.
#include "app/service/system/menu_service.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

// Name and icon are derived from the id, so a title "m4" in an expected record points back to row
// 4. An isFrame of 0 marks an outside link, and Visible "0" means shown.
MenuListResponse menu(int64_t id, int64_t parent, const std::string& type, const std::string& path,
                      const std::string& component = "", int64_t isFrame = 1) {
    MenuListResponse m;
    m.MenuId = id;
    m.ParentId = parent;
    m.MenuName = "m" + std::to_string(id);
    m.MenuType = type;
    m.Path = path;
    m.Component = component;
    m.IsFrame = isFrame;
    m.Icon = "icon" + std::to_string(id);
    m.Visible = "0";
    return m;
}

// Takes the rows through the whole path, from the tree rooted at parent 0 to router records to
// JSON, so the checks see the serialised field names and nulls.
Json routers(const std::vector<MenuListResponse>& rows) {
    return ToJson(MenuService::BuildRouterMenus(MenuService::MenusToTree(rows, 0)));
}

TEST(MenuRouters, TopLevelShapes) {
    struct Case {
        const char* what;
        MenuListResponse node;
        Json want;  // the parts of the record checked
    };
    // Visible "1" turns into hidden true and IsCache 1 into noCache true; the other rows leave
    // both at the opposite value.
    MenuListResponse hidden = menu(9, 0, "M", "tools");
    hidden.Visible = "1";
    hidden.IsCache = 1;
    MenuListResponse named = menu(8, 0, "C", "index", "index");
    named.RouteName = "home";
    // A top-level screen or embedded address is wrapped: the outer record has path "/" and the
    // real target becomes its single child. For the embedded address only the child carries the
    // link, while the outer meta leaves it empty. An outside link and an empty directory get no
    // wrapper, and their children are null.
    const Case cases[] = {
        {"directory without children", menu(1, 0, "M", "system"),
         {{"name", "System"}, {"path", "/system"}, {"component", "Layout"}, {"alwaysShow", false},
          {"redirect", ""}, {"children", nullptr}}},
        {"screen shown in the frame", menu(2, 0, "C", "index", "index"),
         {{"name", ""},
          {"path", "/"},
          {"component", "Layout"},
          {"children",
           {{{"name", "Index"}, {"path", "index"}, {"component", "index"}, {"hidden", false},
             {"meta", {{"title", "m2"}, {"icon", "icon2"}, {"link", ""}, {"noCache", false}}}}}}}},
        {"route name wins over the path", named,
         {{"name", ""}, {"children", {{{"name", "Home"}, {"path", "index"}}}}}},
        {"outside link at the top", menu(3, 0, "C", "https://www.example.com:8080/a", "", 0),
         {{"path", "https://www.example.com:8080/a"}, {"component", "Layout"}, {"children", nullptr}}},
        {"embedded address at the top", menu(4, 0, "M", "http://www.example.com:8080"),
         {{"name", "Http://www.example.com:8080"},
          {"path", "/"},
          {"meta", {{"title", "m4"}, {"icon", "icon4"}, {"link", ""}, {"noCache", false}}},
          {"children",
           {{{"name", "Http://www.example.com:8080"},
             {"path", "example/com/8080"},
             {"component", "InnerLink"},
             {"meta",
              {{"title", "m4"}, {"icon", "icon4"}, {"link", "http://www.example.com:8080"}, {"noCache", false}}}}}}}},
        {"hidden and not cached", hidden,
         {{"hidden", true}, {"meta", {{"title", "m9"}, {"icon", "icon9"}, {"link", ""}, {"noCache", true}}}}},
    };
    for (const auto& c : cases) {
        Json got = routers({c.node});
        // An assert, because the checks below index got[0] and would read past an empty array.
        ASSERT_EQ(got.size(), 1u) << c.what;
        for (auto it = c.want.begin(); it != c.want.end(); ++it) {
            // An expected null for children is not an array and goes to the plain comparison
            // below. An array is compared by size and then by the listed keys of its first child,
            // so keys missing from the expectation are not checked.
            if (it.key() == "children" && it->is_array()) {
                ASSERT_EQ(got[0]["children"].size(), it->size()) << c.what;
                for (auto ct = (*it)[0].begin(); ct != (*it)[0].end(); ++ct)
                    EXPECT_EQ(got[0]["children"][0][ct.key()], *ct) << c.what << " child " << ct.key();
            } else {
                EXPECT_EQ(got[0][it.key()], *it) << c.what << " " << it.key();
            }
        }
    }
}

TEST(MenuRouters, NestedDirectoriesScreensAndOrphans) {
    // The tree is rooted at 0, so row 20 cannot be reached through parent 99, and the rows under
    // system keep their order: 10, 12, 14.
    std::vector<MenuListResponse> rows = {
        menu(1, 0, "M", "system"),
        menu(10, 1, "M", "log"),                       // directory below the top: ParentView
        menu(11, 10, "C", "operlog", "monitor/operlog/index"),
        menu(12, 1, "C", "user", "system/user/index"),
        menu(13, 12, "C", "child", "x"),               // a screen never passes children on
        menu(14, 1, "C", "https://docs.example.org"),  // embedded address below the top
        menu(20, 99, "C", "orphan", "o"),              // parent missing: dropped
    };
    Json got = routers(rows);
    ASSERT_EQ(got.size(), 1u);
    const Json& kids = got[0]["children"];
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]["component"], "ParentView");
    // A directory with a child of its own sets alwaysShow, unlike the childless one in
    // TopLevelShapes.
    EXPECT_EQ(kids[0]["alwaysShow"], true);
    EXPECT_EQ(kids[0]["path"], "log");
    EXPECT_EQ(kids[0]["children"][0]["path"], "operlog");
    EXPECT_EQ(kids[1]["path"], "user");
    // Row 13 hangs under screen 12 and disappears; the field is null, not an empty array.
    EXPECT_TRUE(kids[1]["children"].is_null());
    EXPECT_EQ(kids[2]["component"], "InnerLink");
    // Only the path is rewritten: the scheme goes and the dots become slashes, while meta.link
    // keeps the address as stored.
    EXPECT_EQ(kids[2]["path"], "docs/example/org");
    EXPECT_EQ(kids[2]["meta"]["link"], "https://docs.example.org");
}

TEST(MenuRouters, HelperRules) {
    EXPECT_EQ(MenuService::InnerLinkReplacePach("https://www.a.b.c:81/x.y"), "a/b/c/81/x/y");
    EXPECT_EQ(MenuService::InnerLinkReplacePach("plain"), "plain");
    EXPECT_EQ(MenuService::GetRouteNameOrDefault("", "user"), "User");
    EXPECT_EQ(MenuService::GetRouteNameOrDefault("Already", "x"), "Already");
    EXPECT_EQ(MenuService::GetRouteNameOrDefault("", ""), "");
    // Text that does not start with a Latin letter has to pass through unchanged, without damage
    // to its multi-byte characters.
    EXPECT_EQ(MenuService::GetRouteNameOrDefault("", "首页"), "首页");
    // Only the four letters count.
    EXPECT_TRUE(MenuService::IsInnerLink(menu(1, 0, "C", "httpfoo")));
    EXPECT_FALSE(MenuService::IsInnerLink(menu(1, 0, "C", "htt")));
    // An isFrame of 0 wins over the http prefix: such a row is an outside link and is not
    // embedded.
    EXPECT_FALSE(MenuService::IsInnerLink(menu(1, 0, "C", "http://x", "", 0)));
}

}  // namespace
}  // namespace corvex
