/*
 * Puts people straight into the table and reads results back from the database and from exported
 * files, so a test can compare a route's answer with what was really stored. The log helpers wait
 * for pending writes before they touch the log table. An export answer goes from base64 text to a
 * file in the test folder and from there to rows, while the reply macro compares an answer's code
 * and message.
 */
#pragma once
// The personnel routes as the page drives them (see app_fixture.h), the clock
// stopped at 2025-06-15 10:30, with helpers for a few people, the log rows and
// exported workbooks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model/rsda/baseinfo.h"
#include "app/model/system/sys_log.h"
#include "common/utils/base64.h"
#include "common/utils/xlsx_reader.h"
#include "tests/app/api/access_fixture.h"
#include "tests/app/api/app_fixture.h"

namespace corvex::testing {

// The fields a test sets on a person; everything else stays empty.
struct Person {
    // Lets a test write a person as a short brace list, such as {"R01", "离职", true} for someone
    // who has resigned.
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

class PersonnelFixture : public AppFixture {
protected:
    PersonnelFixture() : AppFixture(TimeValue::FromLocal(2025, 6, 15, 10, 30, 0)) {}

    int64_t addPerson(const Person& p) {
        BaseInfo rec;
        rec.Bid = p.bid;
        rec.Name = p.name;
        rec.Sflz = p.resigned;
        rec.Department = p.department;
        rec.Avatar = p.avatar;
        EXPECT_TRUE(db->Insert(rec).ok());
        // Read after the insert, which fills in the new key; a failed insert is reported but does
        // not stop the test here.
        return rec.Id;
    }
    // A missing row and a failed query both give a blank record.
    BaseInfo person(int64_t id) { return db->FindByKey<BaseInfo>(id).value_or(BaseInfo{}); }

    std::vector<OperRow> logRows() {
        WaitForPendingLogWrites();
        std::vector<OperRow> out;
        for (const auto& r : db->Find<SysOperLog>(Query().Order("oper_id")).value_or({}))
            out.push_back({r.Title, r.BusinessType, r.Status, r.OperName});
        return out;
    }
    void clearLogs() {
        // A write still pending would otherwise land after the delete and show up in the next
        // logRows.
        WaitForPendingLogWrites();
        ASSERT_TRUE(db->Exec("DELETE FROM sys_oper_log").ok());
    }

    // A failed query gives -1, which no row count can equal, so it is not mistaken for an empty
    // table.
    int64_t count(const std::string& sql, const SqlArgs& args = {}) { return db->QueryInt(sql, args).value_or(-1); }
    std::string file(const std::string& rel) const { return dir.file(rel); }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The workbook of an export answer, saved in the folder and read back.
    std::string saveWorkbook(const Json& answer, const std::string& name = "export.xlsx") {
        const std::string path = dir.file(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Undecodable data leaves an empty file.
        std::ofstream(path, std::ios::binary) << DecodeBase64(answer.at("data").get<std::string>()).value_or("");
        return path;
    }
    XlsxRows workbookRows(const Json& answer) {
        auto reader = XlsxReader::Open(saveWorkbook(answer));
        if (!reader) {
            // ASSERT macros need a void function, so the failure is recorded and an empty result
            // returned.
            ADD_FAILURE() << reader.message();
            return {};
        }
        return reader->Rows().value_or(XlsxRows{});
    }
};

// The answer is evaluated once into a_, because the argument is often a call that changes the
// database. The do-while makes the macro a single statement.
#define EXPECT_REPLY(answer, wantCode, wantMsg)                                         \
    do {                                                                                \
        const Json a_ = (answer);                                                       \
        EXPECT_EQ(a_.value("code", 0), (wantCode)) << a_.dump();                        \
        EXPECT_EQ(a_.value("msg", std::string("?")), std::string(wantMsg)) << a_.dump(); \
    } while (0)

}  // namespace corvex::testing
