// Role and menu service operations that no route reaches, and the id readers.
#include "app/service/system/menu_service.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/role_service.h"
#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

// db, link and addMenu come from the shared fixture, and the ids and counts below rest on the rows
// it sets up.
class RoleServiceTest : public testing::AccessFixture {};

TEST_F(RoleServiceTest, NamesKeysAndMenuGrantsOfAUser) {
    RoleService roles(db);
    // The clerk now holds one enabled and one disabled role. The name and key lookups leave the
    // disabled one out, but menu grants go to both, which is why menu 101 ends with two rows.
    link(kClerk, kOffRole);
    EXPECT_EQ(roles.GetRoleNamesByUserId(kClerk), std::vector<std::string>{"职员"});  // enabled roles only
    EXPECT_EQ(roles.GetRoleKeysByUserId(1), std::vector<std::string>{"admin"});
    EXPECT_EQ(roles.GetRoleKeysByUserId(kClerk), std::vector<std::string>{"common"});

    // Granted once to each role of the user that lacks it.
    roles.EnsureMenuPermission(kClerk, "角色管理");
    roles.EnsureMenuPermission(kClerk, "角色管理");
    // A menu name that matches nothing adds no row, so the count after three calls is still 2.
    roles.EnsureMenuPermission(kClerk, "没有这个菜单");
    EXPECT_EQ(db->Count<SysRoleMenu>("menu_id = 101").value_or(-1), 2);
    roles.RemoveMenuPermission(kClerk, 101);
    EXPECT_EQ(db->Count<SysRoleMenu>("menu_id = 101").value_or(-1), 0);
    roles.RemoveMenuPermission(99, 100);  // a user without roles: nothing
    EXPECT_EQ(db->Count<SysRoleMenu>("menu_id = 100").value_or(-1), 2);
}

TEST_F(RoleServiceTest, MenuLookups) {
    MenuService menus;
    // Shares its name with menu 100, so the name alone is ambiguous and the parent id is needed to
    // reach 100. Its order of 9 keeps it behind the two menus compared at the end.
    addMenu(2001, "用户管理", 0, 9, "M", "dup", "");
    EXPECT_EQ(menus.GetMenuByMenuName("用户管理").MenuId, 2001);  // the last by key
    EXPECT_EQ(menus.GetMenuByMenuNameAndParentId("用户管理", 1).MenuId, 100);
    // A miss gives a zero record, not an error.
    EXPECT_EQ(menus.GetMenuByMenuName("无").MenuId, 0);
    EXPECT_TRUE(menus.MenuHasChildren(100));
    EXPECT_FALSE(menus.MenuHasChildren(1000));
    EXPECT_TRUE(menus.MenuExistRole(1000));
    EXPECT_FALSE(menus.MenuExistRole(101));
    // Two top-level menus of equal order come by id.
    addMenu(3000, "乙", 0, 1, "M", "b", "");
    auto tree = menus.MenuSelect();
    ASSERT_GE(tree.size(), 2u);
    EXPECT_EQ(tree[0].Id, 1);
    EXPECT_EQ(tree[1].Id, 3000);
}

TEST(IdReaders, ParseIdsAndStrictLists) {
    EXPECT_EQ(parseIds("3,x, 5"), (std::vector<int64_t>{3, 5}));
    EXPECT_EQ(parseIds(" 1 ,,2,2,-4,+6,7.5"), (std::vector<int64_t>{1, 2, 2, -4, 6}));
    EXPECT_TRUE(parseIds("").empty());
    // Twenty digits do not fit in 64 bits; the item is dropped, not clamped to the largest value.
    EXPECT_TRUE(parseIds("99999999999999999999").empty());
    EXPECT_EQ(parseInteger("-12"), -12);
    // Blanks are refused here, although parseIds accepts them around an item.
    EXPECT_FALSE(parseInteger(" 12").has_value());
    EXPECT_FALSE(parseInteger("").has_value());
    EXPECT_FALSE(parseInteger("-").has_value());
    // Empty items are skipped as in parseIds, but the first item that is no number fails the whole
    // list and is named in the message.
    EXPECT_EQ(parseStringToIntSlice("1,,2", ',').value(), (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(parseStringToIntSlice("", ',').value().empty());
    EXPECT_EQ(parseStringToIntSlice("1,a", ',').message(), "parsing \"a\": invalid syntax");
}

}  // namespace
}  // namespace corvex
