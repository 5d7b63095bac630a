#pragma once
// The personnel sub-record route tests: a copy of the shipped database (its
// column settings and menus) with a few people, two of them sharing the
// number 001 (one resigned), the administrator logged in and the program
// clock at 2026-04-20 10:00:00.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/api/dispatcher.h"
#include "app/model/rsda/baseinfo.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "framework/datetime/clock.h"
#include "framework/session/current_user.h"
#include "tests/app/api/access_fixture.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

// The access fixture's calls, log rows and workbook reader, on the shipped database.
class RecordsFixture : public AccessFixture {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(CORVEX_BINARY_DIR) + "/corvexarc.db", dir.file("corvexarc.db"));
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        db = SharedDB();
        SetExeDir(dir.path());
        SetClock(TimeValue::FromLocal(2026, 4, 20, 10, 0, 0));
        addPerson("001", "张三", false, "财务室", "2020-03-01");
        addPerson("001", "李四", true, "销售部", "2010-05-01");
        addPerson("002", "王五", false, "技术部", "2021-07-01");
        addPerson("003", "赵六", true, "技术部", "2015-01-01");
        api = NewAPI();
        actAs(1);
    }
    void TearDown() override {
        ResetClock();
        AccessFixture::TearDown();
    }

    int64_t addPerson(const std::string& bid, const std::string& name, bool resigned, const std::string& dept,
                      const std::string& employ) {
        BaseInfo p;
        p.Bid = bid;
        p.Name = name;
        p.Sflz = resigned;
        p.Department = dept;
        p.Jobtitle = "职员";
        EXPECT_TRUE(p.EmployDate.FromDb(employ).ok());
        EXPECT_TRUE(db->Insert(p).ok());
        return p.Id;
    }
    std::string jobtitleOf(int64_t personId) {
        return db->FindByKey<BaseInfo>(personId).value_or(BaseInfo{}).Jobtitle;
    }

    // A user holding exactly the given permission strings, through one role
    // granted the shipped menus that carry them.
    int64_t userWith(const std::string& name, const std::vector<std::string>& perms) {
        SysUser u;
        u.UserName = name;
        u.NickName = name;
        u.Status = "0";
        EXPECT_TRUE(db->Insert(u).ok());
        SysRole r;
        r.RoleName = name + "角色";
        r.Status = "0";
        EXPECT_TRUE(db->Insert(r).ok());
        SysUserRole link{u.UserId, r.RoleId};
        EXPECT_TRUE(db->Insert(link).ok());
        for (const auto& perm : perms) {
            auto menus = db->Find<SysMenu>(Query("perms = ?", {perm})).value_or({});
            EXPECT_FALSE(menus.empty()) << perm;
            for (const auto& m : menus) {
                SysRoleMenu g{r.RoleId, m.MenuId};
                EXPECT_TRUE(db->Insert(g).ok());
            }
        }
        return u.UserId;
    }
    // The id of the newest row of a table.
    int64_t lastId(const std::string& table) { return db->QueryInt("SELECT max(id) FROM " + table).value_or(0); }
    int64_t count(const std::string& sql, const SqlArgs& args = {}) { return db->QueryInt(sql, args).value_or(-1); }
};

}  // namespace corvex::testing
