#pragma once
// The personnel routes as the page drives them: ApiCall on a copy of the
// shipped database in a private application folder, the administrator logged
// in, the program clock stopped at a fixed local time, and a few people.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/api/current_user.h"
#include "app/model/rsda/baseinfo.h"
#include "app/model/system/sys_log.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "app/service/database/database_backup.h"
#include "app/service/system/log_writer.h"
#include "application.h"
#include "common/utils/xlsx_reader.h"
#include "framework/dal/database.h"
#include "framework/datetime/clock.h"
#include "tests/support/temp_folder.h"

namespace corvex::testing {

struct LoggedRow {
    std::string title;
    int64_t type = 0;
    std::string status;
    std::string oper;
    bool operator==(const LoggedRow&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const LoggedRow& r) {
    return os << "{" << r.title << ", " << r.type << ", " << r.status << ", " << r.oper << "}";
}

class NullRuntime : public ShellRuntime {
public:
    void Quit() override {}
    void Emit(const std::string&) override {}
};

// The fields a test sets on a person; everything else stays empty.
struct Person {
    Person(std::string bid, std::string name, bool resigned = false, std::string department = "",
           std::string avatar = "")
        : bid(std::move(bid)), name(std::move(name)), resigned(resigned), department(std::move(department)),
          avatar(std::move(avatar)) {}
    std::string bid;
    std::string name;
    bool resigned;
    std::string department;
    std::string avatar;
};

class PersonnelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string shipped = std::string(CORVEX_BINARY_DIR) + "/corvexarc.db";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " is missing: build the shipped_db target";
        std::filesystem::copy_file(shipped, dir.file("corvexarc.db"));
        SetClock(TimeValue::FromLocal(2025, 6, 15, 10, 30, 0));
        app = std::make_unique<App>(dir.path());
        app->Startup(&runtime);
        db = SharedDB();
        actAs(1, "admin");
    }
    void TearDown() override {
        WaitForPendingLogWrites();
        StopAutoBackup();
        ClearCurrentUser();
        ResetClock();
        SetSharedDB(nullptr);
    }

    void actAs(int64_t id, const std::string& name) {
        auto u = std::make_shared<UserTokenResponse>();
        u->UserId = id;
        u->UserName = name;
        u->Status = "0";
        SetCurrentUser(u);
    }

    // A user holding one enabled role that grants exactly these permission strings.
    void actAsClerkWith(const std::vector<std::string>& perms) {
        if (clerkId == 0) {
            SysRole role;
            role.RoleName = "档案员";
            role.Status = "0";
            role.RoleSort = 9;
            ASSERT_TRUE(db->Insert(role).ok());
            SysUser user;
            user.UserName = "clerk";
            user.NickName = "档案员";
            user.Status = "0";
            ASSERT_TRUE(db->Insert(user).ok());
            ASSERT_TRUE(db->Exec("INSERT INTO sys_user_role (user_id, role_id) VALUES (?, ?)", {user.UserId, role.RoleId}).ok());
            clerkId = user.UserId;
            clerkRole = role.RoleId;
        }
        ASSERT_TRUE(db->Exec("DELETE FROM sys_role_menu WHERE role_id = ?", {clerkRole}).ok());
        for (const auto& perm : perms) {
            auto menus = db->Find<SysMenu>(Query("perms = ?", {perm}));
            ASSERT_TRUE(menus.ok() && !menus->empty()) << "no menu carries " << perm;
            for (const auto& m : *menus)
                ASSERT_TRUE(
                    db->Exec("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?)", {clerkRole, m.MenuId}).ok());
        }
        actAs(clerkId, "clerk");
    }

    int64_t addPerson(const Person& p) {
        BaseInfo rec;
        rec.Bid = p.bid;
        rec.Name = p.name;
        rec.Sflz = p.resigned;
        rec.Department = p.department;
        rec.Avatar = p.avatar;
        EXPECT_TRUE(db->Insert(rec).ok());
        return rec.Id;
    }
    BaseInfo person(int64_t id) { return db->FindByKey<BaseInfo>(id).value_or(BaseInfo{}); }

    Json call(const std::string& method, const std::string& path, const Json& body = nullptr) {
        return callText(method, path, body.is_null() ? "" : body.dump());
    }
    // Log rows are written by detached tasks; waiting after each call keeps them in call order.
    Json callText(const std::string& method, const std::string& path, const std::string& body) {
        Json answer = Json::parse(app->ApiCall(method + ":" + path, body));
        WaitForPendingLogWrites();
        return answer;
    }

    std::vector<LoggedRow> logRows() {
        WaitForPendingLogWrites();
        std::vector<LoggedRow> out;
        for (const auto& r : db->Find<SysOperLog>(Query().Order("oper_id")).value_or({}))
            out.push_back({r.Title, r.BusinessType, r.Status, r.OperName});
        return out;
    }
    void clearLogs() {
        WaitForPendingLogWrites();
        ASSERT_TRUE(db->Exec("DELETE FROM sys_oper_log").ok());
    }

    int64_t count(const std::string& sql, const SqlArgs& args = {}) { return db->QueryInt(sql, args).value_or(-1); }

    // A file below the application folder.
    std::string file(const std::string& rel) const { return dir.file(rel); }
    void plant(const std::string& rel, const std::string& content = "x") {
        std::filesystem::create_directories(std::filesystem::path(file(rel)).parent_path());
        std::ofstream(file(rel), std::ios::binary) << content;
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(file(rel)); }

    static std::string base64(const std::string& bytes) {
        std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        out.resize(std::strlen(out.c_str()));
        return out;
    }
    static std::string unbase64(const std::string& text) {
        std::string out(text.size(), '\0');
        size_t len = 0;
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                              nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
            return "";
        out.resize(len);
        return out;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The workbook of an export answer, saved in the folder and read back.
    std::string saveWorkbook(const Json& answer, const std::string& name = "export.xlsx") {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << unbase64(answer.at("data").get<std::string>());
        return path;
    }
    XlsxRows workbookRows(const Json& answer) {
        auto reader = XlsxReader::Open(saveWorkbook(answer));
        if (!reader) {
            ADD_FAILURE() << reader.message();
            return {};
        }
        return reader->Rows().value_or(XlsxRows{});
    }

    TempFolder dir;
    NullRuntime runtime;
    int64_t clerkId = 0, clerkRole = 0;
    std::unique_ptr<App> app;
    DB db;
};

#define EXPECT_REPLY(answer, wantCode, wantMsg)                                         \
    do {                                                                                \
        const Json a_ = (answer);                                                       \
        EXPECT_EQ(a_.value("code", 0), (wantCode)) << a_.dump();                        \
        EXPECT_EQ(a_.value("msg", std::string("?")), std::string(wantMsg)) << a_.dump(); \
    } while (0)

}  // namespace corvex::testing
