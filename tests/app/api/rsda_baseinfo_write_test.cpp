// Personnel writes through the routes: create, update with the number
// cascade, delete with its cascade and files, the batch updates, working
// years, photos, and lists longer than SQLite's variable limit.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "app/service/rsda/baseinfo_service.h"
#include "tests/app/api/personnel_fixture.h"

namespace corvex::testing {

namespace fs = std::filesystem;

namespace {

// Drives the personnel routes end to end and checks four things after a request: the reply, the
// stored rows, the files on disk and the operation log. A test plants people, sub-records and
// files straight into the database and folders, sends a request, then reads the state back, so a
// refusal must leave that state as it was. Time comes from the fixture's clock, which starts at
// 2025-06-15 10:30:00 and moves only when a test steps or sets it; expected stamps and photo names
// rest on that. This class supplies the sub-record helpers and PersonnelPhotos the upload and save
// helpers.
class PersonnelWrites : public PersonnelFixture {
protected:
    // One row per person-linked table, and a certificate review, for the number.
    void addSubRecords(const std::string& bid) {
        // These rows carry nothing but the number, so a person-linked table must accept an insert
        // of bid alone. A failed ASSERT leaves this helper only, not the test that called it.
        for (const char* table : personLinkedTables)
            ASSERT_TRUE(db->Exec(std::string("INSERT INTO ") + table + " (bid) VALUES (?)", {bid}).ok()) << table;
        // The review table has no bid, so its row is tied to the certificate with the highest id,
        // the one the loop has just inserted. This must run after the loop, or the review would
        // hang off an earlier person's certificate.
        const int64_t cert = db->QueryInt("SELECT max(id) FROM certificate").value_or(0);
        ASSERT_TRUE(db->Exec("INSERT INTO certificate_review (c_id, planned_review_date) VALUES (?, '2026-01-01')", {cert}).ok());
    }
    // The counts follow the order of personLinkedTables, so one comparison with each(1) or each(0)
    // covers the whole set, and a table that was missed shows up by its position.
    std::vector<int64_t> subRecordCounts(const std::string& bid) {
        std::vector<int64_t> out;
        for (const char* table : personLinkedTables)
            out.push_back(count(std::string("SELECT count(*) FROM ") + table + " WHERE bid = ?", {bid}));
        return out;
    }
    static std::vector<int64_t> each(int64_t n) { return std::vector<int64_t>(personLinkedTables.size(), n); }
};

TEST_F(PersonnelWrites, CreateKeepsNumbersUniqueAmongPeopleInService) {
    // The resigned holder of 001 does not block the number. The first create below succeeds beside
    // that row, and the second is refused because of the serving person the first one made.
    addPerson({"001", "已离职", true});
    Json body = {{"bid", "001"},          {"name", "甲"},           {"sflz", true},
                 {"createBy", "冒名"},    {"createTime", "2020-02-02"}, {"birthDate", "1990-05-06"},
                 {"gl", 3},               {"updateBy", "某人"}};
    EXPECT_REPLY(call("POST:/rsda/baseinfo/addBaseInfo", body), 200, "成功");
    BaseInfo p = db->Last<BaseInfo>().value_or(BaseInfo{});
    // The body asked for sflz true and named another creator. A create overrides both: the person
    // starts in service and the creator is the signed-in account, while createTime and updateBy
    // are stored as sent.
    EXPECT_FALSE(p.Sflz);
    EXPECT_EQ(p.CreateBy, "admin");
    EXPECT_EQ(p.CreateTime.Text(), "2020-02-02");
    EXPECT_EQ(p.BirthDate.Text(), "1990-05-06");
    EXPECT_EQ(p.Gl, 3);
    EXPECT_EQ(p.UpdateBy, "某人");
    // The update date stays empty on a create even though the body's updateBy was kept, so a set
    // updateBy does not prove that the row was ever edited.
    EXPECT_TRUE(p.UpdateTime.IsZero());

    EXPECT_REPLY(call("POST:/rsda/baseinfo/addBaseInfo", body), 500, "新增档案失败！该编号：001已经存在！");
    EXPECT_REPLY(call("POST:/rsda/baseinfo/addBaseInfo", Json{{"bid", "002"}, {"birthDate", "1990/05/06"}}), 500,
                 "无法解析日期字符串: 1990/05/06");
    // One resigned row plus one created row. The duplicate number and the date written with
    // slashes were both turned away before an insert, and the log below holds no entry for either.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 2);
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"新增档案资料[001_甲]", 1, "0", "admin"}}));
}

TEST_F(PersonnelWrites, ConcurrentCreatesOfOneNumberLeaveOnePersonInService) {
    std::vector<std::thread> threads;
    // The vector has its full size before a thread starts, so the references stay valid. Each
    // thread writes its own slot and the answers are read after the joins, which is why no lock is
    // needed.
    std::vector<std::string> answers(8);
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] {
            answers[i] = app->ApiCall("POST:/rsda/baseinfo/addBaseInfo",
                                      Json{{"bid", "777"}, {"name", "并发" + std::to_string(i)}}.dump());
        });
    for (auto& t : threads) t.join();
    int ok = 0;
    for (const auto& a : answers) {
        Json j = Json::parse(a);
        // The seven losers must get the ordinary duplicate message. A database error or a lock
        // failure in its place would fail here, even with one row stored.
        if (j["code"] == 200) ++ok;
        else EXPECT_EQ(j["msg"], "新增档案失败！该编号：777已经存在！");
    }
    EXPECT_EQ(ok, 1);
    // The replies alone could hide a second insert, so the table is counted as well.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE bid = '777' AND sflz = 0"), 1);
    EXPECT_EQ(logRows().size(), 1u) << "a refusal logs nothing";
}

TEST_F(PersonnelWrites, UpdateChecksAChangedNumberAndCarriesItIntoTheSubRecords) {
    const int64_t id = addPerson({"A", "甲"});
    const int64_t namesake = addPerson({"A", "同号在职"});  // two serving people on one number, set up directly
    addPerson({"C", "丙"});
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET create_by = 'registrar', sflz = 0 WHERE id = ?", {id}).ok());
    addSubRecords("A");

    // The number is unchanged against the stored row: no check, whatever oldBID says.
    for (const Json& oldBid : {Json(nullptr), Json("A"), Json("Z")}) {
        Json body = {{"id", id}, {"bid", "A"}, {"name", "甲"}, {"oldBID", oldBid}};
        EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", body), 200, "成功");
    }
    clearLogs();
    // oldBID claims that C is already this person's number, but the stored row says A. The check
    // compares C with the stored A, sees a change and refuses it because the third person serves
    // under C.
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", Json{{"id", id}, {"bid", "C"}, {"name", "甲"}, {"oldBID", "C"}}), 500,
                 "修改的编号：C 重复，该编号已经存在！");
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(person(id).Bid, "A");

    ASSERT_TRUE(db->Exec("DELETE FROM baseinfo WHERE id = ?", {namesake}).ok());  // A is the person's alone now
    // The body mixes fields an edit accepts with fields it must not. Number, name and createTime
    // are taken; sflz and createBy keep their stored values; updateBy and updateTime are replaced
    // by the account and the clock's date.
    Json body = {{"id", id},          {"bid", "B"},        {"name", "甲改"},          {"oldBID", "A"},
                 {"sflz", true},      {"createBy", "冒名"}, {"updateTime", "2020-01-01"}, {"createTime", "2019-09-09"},
                 {"updateBy", "冒名"}};
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", body), 200, "成功");
    BaseInfo p = person(id);
    EXPECT_EQ(p.Bid, "B");
    EXPECT_EQ(p.Name, "甲改");
    EXPECT_FALSE(p.Sflz);
    EXPECT_EQ(p.CreateBy, "registrar");
    EXPECT_EQ(p.CreateTime.Text(), "2019-09-09");
    EXPECT_EQ(p.UpdateBy, "admin");
    EXPECT_EQ(p.UpdateTime.Text(), "2025-06-15");
    // Every row of the old number moves; reviews hang off the certificate.
    EXPECT_EQ(subRecordCounts("B"), each(1));
    EXPECT_EQ(subRecordCounts("A"), each(0));
    EXPECT_EQ(count("SELECT count(*) FROM certificate_review"), 1);

    // An unknown id fails later than a refused number: it is logged as a failed edit, titled from
    // the request body (X_无) since there is no stored row to name. The refusal of C above left no
    // entry.
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", Json{{"id", 99999}, {"bid", "X"}, {"name", "无"}}), 500,
                 "record not found");
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"修改档案资料[B_甲改]", 2, "0", "admin"},
                                                  {"修改档案资料[X_无]", 2, "1", "admin"}}));
}

// The rows of two people who bear one number cannot be told apart: neither
// may take them to another number, and nothing is written or moved.
TEST_F(PersonnelWrites, ANumberAnotherRowBearsDoesNotChange) {
    // The two flags say whether a person has resigned. Together the cases show that resignation
    // makes no difference: another row with the number is enough for a refusal, and only the
    // person who bears it alone may change it.
    struct Case {
        bool editedResigned;
        std::optional<bool> otherResigned;  // the other row bearing A; none when empty
        bool refused;
    };
    const Case cases[] = {
        {false, true, true},   // a serving person beside a resigned namesake
        {true, false, true},   // the resigned namesake of a serving person
        {true, true, true},    // two resigned people
        {false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        // Reviews have no bid and so are not among the person-linked tables; they need their own
        // delete to give the next case an empty start.
        ASSERT_TRUE(db->Exec("DELETE FROM certificate_review").ok());
        for (const char* table : personLinkedTables) ASSERT_TRUE(db->Exec(std::string("DELETE FROM ") + table).ok());
        fs::remove_all(file("upFiles/person"));
        // The photo is named after the old number, so a rename done too early would show. On a
        // refusal both the stored reference and the file must still say A.
        const int64_t id = addPerson({"A", "甲", c.editedResigned, "", "/upFiles/person/A_p.png"});
        plant("upFiles/person/A_p.png");
        if (c.otherResigned) addPerson({"A", "乙", *c.otherResigned});
        addSubRecords("A");
        clearLogs();
        // Reads as edited/other, for example 0/1 for a serving person beside a resigned one and
        // 0/- for a person with no namesake.
        const std::string label = std::to_string(c.editedResigned) + "/" + (c.otherResigned ? std::to_string(*c.otherResigned) : "-");
        Json a = call("PUT:/rsda/baseinfo/updateBaseInfo",
                      Json{{"id", id}, {"bid", "B"}, {"name", "甲"}, {"oldBID", "A"}, {"avatar", "/upFiles/person/A_p.png"}});
        if (c.refused) {
            EXPECT_REPLY(a, 500, "编号A还有其他人员档案，不能修改编号！");
            EXPECT_EQ(person(id).Bid, "A") << label;
            EXPECT_EQ(subRecordCounts("A"), each(1)) << label;
            EXPECT_EQ(person(id).Avatar, "/upFiles/person/A_p.png") << label;
            EXPECT_TRUE(exists("upFiles/person/A_p.png")) << label;
            EXPECT_TRUE(logRows().empty()) << label;
        } else {
            EXPECT_REPLY(a, 200, "成功");
            EXPECT_EQ(subRecordCounts("B"), each(1)) << label;
            // The new name is the new number followed by the clock's time: B and 2025-06-15
            // 10:30:00 give B_20250615103000.png.
            EXPECT_EQ(person(id).Avatar, "/upFiles/person/B_20250615103000.png") << label;
        }
    }
}

// A number or name that the look-ups and imports could not match is refused
// by both writes before anything is written.
TEST_F(PersonnelWrites, NumbersAndNamesMustBeMatchable) {
    const int64_t id = addPerson({"007", "甲"});
    struct Case {
        std::string bid, name;
        const char* msg;
    };
    // The embedded zero byte needs the explicit length 4, because a string built from the bare
    // literal would stop at 007. The escape before 008 stands in its own literal, since a hex
    // escape takes in following hex digits and would swallow the number.
    const Case cases[] = {
        {"", "乙", "请填写编号！"},
        {" \t\u3000", "乙", "请填写编号！"},  // blanks, the full-width one too
        {"008", "", "请填写姓名！"},
        {"008", "  ", "请填写姓名！"},
        {std::string("007\0", 4), "乙", "编号不能包含控制字符"},  // read as 007 beside the serving 007
        {"007\x7f", "乙", "编号不能包含控制字符"},
        {"\x1b" "008", "乙", "编号不能包含控制字符"},
        {"008", "乙\n丙", "编号不能包含控制字符"},
    };
    for (const auto& c : cases) {
        const Json body = {{"bid", c.bid}, {"name", c.name}};
        EXPECT_REPLY(call("POST:/rsda/baseinfo/addBaseInfo", body), 500, c.msg);
        // The same values go through the edit, where 007 is the row's own number. The two routes
        // must agree on the message, so one cannot let in what the other refuses.
        Json edit = body;
        edit["id"] = id;
        edit["oldBID"] = "007";
        EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", edit), 500, c.msg);
    }
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 1);
    EXPECT_EQ(person(id).Bid + "_" + person(id).Name, "007_甲");
    EXPECT_TRUE(logRows().empty());
    // Well-formed values pass on both routes afterwards, which shows that the refusals came from
    // the values and not from the state of the test.
    EXPECT_REPLY(call("POST:/rsda/baseinfo/addBaseInfo", Json{{"bid", "008"}, {"name", "乙"}}), 200, "成功");
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/updateBaseInfo", Json{{"id", id}, {"bid", "007"}, {"name", "甲改"}}), 200, "成功");
}

TEST_F(PersonnelWrites, DeleteCascadesIntoSubRecordsContractsAndFiles) {
    const int64_t id = addPerson({"001", "甲", false, "", "/upFiles/person/001_a.png"});
    addSubRecords("001");
    // Renewals, terminations and attachments are keyed by the contract's id, not by the number.
    // They must be found through the contract before it goes, and subRecordCounts cannot see them,
    // hence the separate counts below.
    const int64_t contract = db->QueryInt("SELECT id FROM contracts WHERE bid = '001'").value_or(0);
    for (const char* table : {"contract_renewals", "contract_terminations"})
        ASSERT_TRUE(db->Exec(std::string("INSERT INTO ") + table + " (contract_id) VALUES (?)", {contract}).ok());
    // The third attachment points at the person's own photo, so one file is named by two rows. The
    // delete must still succeed when it meets that file a second time.
    for (const char* ref : {"/upFiles/labor/c1.pdf", "/upFiles/labor/c2.pdf", "/upFiles/person/001_a.png"})
        ASSERT_TRUE(db->Exec("INSERT INTO contract_attachments (contract_id, file_path) VALUES (?, ?)", {contract, ref}).ok());
    // There is no WHERE clause, so this must run before the second person's sub-records are added.
    ASSERT_TRUE(db->Exec("UPDATE certificate_picture SET pic_url = '/upFiles/certificate/p.png'").ok());
    for (const char* f : {"upFiles/person/001_a.png", "upFiles/labor/c1.pdf", "upFiles/labor/c2.pdf",
                          "upFiles/certificate/p.png"})
        plant(f);
    // A bystander with a full set of records shows that the cascade goes by the number and spares
    // everyone else's rows.
    const int64_t other = addPerson({"002", "乙"});
    addSubRecords("002");

    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + std::to_string(id)), 200, "成功");
    EXPECT_EQ(person(id).Id, 0);
    EXPECT_EQ(subRecordCounts("001"), each(0));
    EXPECT_EQ(subRecordCounts("002"), each(1));
    for (const char* table : {"contract_renewals", "contract_terminations", "contract_attachments"})
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
    // One review for each of the two people: the cascade takes the person-linked tables and the
    // contract's children, but leaves certificate reviews in place.
    EXPECT_EQ(count("SELECT count(*) FROM certificate_review"), 2);
    EXPECT_FALSE(exists("upFiles/person/001_a.png"));
    EXPECT_FALSE(exists("upFiles/labor/c1.pdf"));
    EXPECT_FALSE(exists("upFiles/labor/c2.pdf"));
    // The certificate picture's file also outlives the delete, unlike the photo and the contract
    // attachments.
    EXPECT_TRUE(exists("upFiles/certificate/p.png"));
    EXPECT_EQ(person(other).Id, other);
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除档案资料[001_甲]", 3, "0", "admin"}}));
}

TEST_F(PersonnelWrites, DeletingOneOfTwoPeopleOfANumberKeepsTheNumbersRecords) {
    const int64_t resigned = addPerson({"001", "旧人", true});
    const int64_t serving = addPerson({"001", "新人"});
    addSubRecords("001");
    // Sub-records belong to the number, not to a row of baseinfo. While the serving person still
    // bears 001 they have to stay; the next delete removes the last bearer and takes them along.
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + std::to_string(resigned)), 200, "成功");
    EXPECT_EQ(subRecordCounts("001"), each(1));
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + std::to_string(serving)), 200, "成功");
    EXPECT_EQ(subRecordCounts("001"), each(0));
}

TEST_F(PersonnelWrites, AFailedDeleteLeavesRowsAndFiles) {
    const int64_t id = addPerson({"001", "甲", false, "", "/upFiles/person/001_a.png"});
    addSubRecords("001");
    const int64_t contract = db->QueryInt("SELECT id FROM contracts WHERE bid = '001'").value_or(0);
    ASSERT_TRUE(db->Exec("INSERT INTO contract_attachments (contract_id, file_path) VALUES (?, '/upFiles/labor/c.pdf')",
                         {contract})
                    .ok());
    plant("upFiles/person/001_a.png");
    plant("upFiles/labor/c.pdf");
    // SQLite fires this trigger for a row about to be deleted, so it relies on the
    // position_details row planted by addSubRecords. The abort strikes in the middle of the
    // cascade, when other deletes may already have run.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE DELETE ON position_details BEGIN SELECT RAISE(ABORT, '拒绝删除'); END").ok());
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + std::to_string(id)), 500, "拒绝删除");
    EXPECT_EQ(person(id).Id, id);
    EXPECT_EQ(subRecordCounts("001"), each(1));
    // Rows deleted before the abort must come back, so the cascade has to be one transaction. The
    // files must still be there too: a file removal cannot be rolled back, so it has to wait until
    // the rows are gone for good.
    EXPECT_EQ(count("SELECT count(*) FROM contract_attachments"), 1);
    EXPECT_TRUE(exists("upFiles/person/001_a.png"));
    EXPECT_TRUE(exists("upFiles/labor/c.pdf"));
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"删除档案资料[001_甲]", 3, "1", "admin"}}));
}

TEST_F(PersonnelWrites, PhotoRemovalStaysInThePersonFolder) {
    // ref is what the row stores, file is where that reference leads on disk, and removed says
    // whether the delete may take it. The person itself is deleted in each case, whatever becomes
    // of the file.
    struct Case {
        const char* ref;
        const char* file;
        bool removed;
    };
    // A plain prefix test would not do. /upFiles/person/../labor/e.pdf starts with the person
    // folder but leads to upFiles/labor/e.pdf, and personX shares the letters without being the
    // folder. Backslashes count as separators, so b.png does go.
    const Case cases[] = {
        {"/upFiles/person/a.png", "upFiles/person/a.png", true},
        {"\\upFiles\\person\\b.png", "upFiles/person/b.png", true},
        {"/upFiles/avatar/c.png", "upFiles/avatar/c.png", false},
        {"/upFiles/personX/d.png", "upFiles/personX/d.png", false},
        {"/upFiles/person/../labor/e.pdf", "upFiles/labor/e.pdf", false},
        {"/upFiles/person/../../corvexarc.db", "corvexarc.db", false},
    };
    for (const auto& c : cases) {
        // The database file exists already, and planting would write over it while it is in use.
        if (std::string(c.file) != "corvexarc.db") plant(c.file);
        const int64_t id = addPerson({"001", "甲", false, "", c.ref});
        EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + std::to_string(id)), 200, "成功");
        EXPECT_EQ(!exists(c.file), c.removed) << c.ref;
    }
}

TEST_F(PersonnelWrites, OnlyTheEditsStampTheChangeDate) {
    const int64_t id = addPerson({"001", "甲", false, "", "/upFiles/person/001_a.png"});
    // The old date and the name x are markers: a route that stamped the row would replace them.
    // The job date gives the working-years run something to count from.
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET job_date = '2000-01-01', update_time = '2001-01-01', update_by = 'x'").ok());
    const std::vector<std::pair<std::string, Json>> untouched = {
        {"POST:/rsda/baseinfo/transfer", {{"bid", "001"}, {"newDepartment", "新部"}}},
        {"POST:/rsda/baseinfo/resign", {{"bid", "001"}, {"resignDate", "2025-06-01"}, {"remark", "原因"}}},
        {"PUT:/rsda/baseinfo/emptyAvatar", {{"bId", "001"}}},
        {"PUT:/rsda/baseinfo/batchUpdateGongling", nullptr},
    };
    for (const auto& [route, body] : untouched) {
        // A route without a body gets an empty string; dumping the null value would send the text
        // null instead.
        Json a = Json::parse(app->ApiCall(route, body.is_null() ? "" : body.dump()));
        EXPECT_EQ(a["code"], 200) << route << a.dump();
        EXPECT_EQ(person(id).UpdateTime.Text(), "2001-01-01") << route;
        EXPECT_EQ(person(id).UpdateBy, "x") << route;
    }
    // A day's step makes the stamp read 2025-06-16, so it can come only from the batch edit that
    // follows.
    StepClock(std::chrono::hours(24));
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateBaseInfo",
                      Json{{"data", {{{"id", id}}}}, {"field", "nation"}, {"value", "汉"}}),
                 200, "成功");
    EXPECT_EQ(person(id).UpdateTime.Text(), "2025-06-16");
    EXPECT_EQ(person(id).UpdateBy, "admin");
}

TEST_F(PersonnelWrites, BatchUpdateSetsOnePermittedField) {
    // field and value are what the request sends; column and stored are what the table must hold
    // afterwards; titleTail is the end of the log title, after the list of people.
    struct Case {
        const char* field;
        const char* value;
        const char* column;
        Json stored;
        const char* titleTail;
    };
    // Most fields store the text as sent. hksfgk turns 是 and true into 1 and anything else listed
    // here into 0, even the text 1, and its log title shows 是 or 否 rather than the value received.
    const Case cases[] = {
        {"nation", "汉", "nation", "汉", " 的民族类型为：汉"},
        {"nativePlace", "济南", "native_place", "济南", " 的籍贯为：济南"},
        {"political", "群众", "political", "群众", " 的政治面貌为：群众"},
        {"marriage", "已婚", "marriage", "已婚", " 的婚姻状况为：已婚"},
        {"hukou", "历下", "hukou", "历下", " 的户口所在地为：历下"},
        {"educational", "大学", "educational", "大学", " 的文化程度为：大学"},
        {"interest", "读书", "interest", "读书", " 的兴趣爱好为：读书"},
        {"jiankang", "良好", "jiankang", "良好", " 的健康状况为：良好"},
        {"hksfgk", "是", "hksfgk", 1, " 的户口是否挂靠为：是"},
        {"hksfgk", "true", "hksfgk", 1, " 的户口是否挂靠为：是"},
        {"hksfgk", "1", "hksfgk", 0, " 的户口是否挂靠为：否"},
        {"hksfgk", "", "hksfgk", 0, " 的户口是否挂靠为：否"},
        {"hkgksj", "2020", "hkgksj", "2020", " 的户口挂靠时间为：2020"},
        {"hkqcsj", "2021", "hkqcsj", "2021", " 的户口迁出时间为：2021"},
        {"trade", "电工", "trade", "电工", " 的工种为：电工"},
        {"department", "技术部/一组", "department", "技术部/一组", " 的部门为：技术部/一组"},
        {"professional", "工程师", "professional", "工程师", " 的职称为：工程师"},
        {"position", "经理", "position", "经理", " 的职务为：经理"},
        {"jobtitle", "主管", "jobtitle", "主管", " 的岗位为：主管"},
    };
    const int64_t a = addPerson({"001", "甲"}), b = addPerson({"002", "乙"}), untouched = addPerson({"003", "丙"});
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET hksfgk = 1").ok());
    for (const auto& c : cases) {
        clearLogs();
        // The middle entry has no id. It must be passed over without failing the batch, and must
        // not appear in the log title, which names 001 and 002 only.
        Json body = {{"data", {{{"id", a}, {"bid", "001"}, {"name", "甲"}}, {{"bid", "x"}}, {{"id", b}, {"bid", "002"}, {"name", "乙"}}}},
                     {"field", c.field},
                     {"value", c.value}};
        EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateBaseInfo", body), 200, "成功");
        auto rows = db->QueryRows(std::string("SELECT ") + c.column + " FROM baseinfo ORDER BY id").value_or(Rows{});
        ASSERT_EQ(rows.values.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            const SqlValue& v = rows.values[i][0];
            // Number columns arrive as int64 and the others as text. A column left NULL holds
            // neither, so std::get throws and the test fails instead of comparing a default.
            Json got = std::holds_alternative<int64_t>(v) ? Json(std::get<int64_t>(v)) : Json(std::get<std::string>(v));
            EXPECT_EQ(got, c.stored) << c.field << " " << c.value;
        }
        EXPECT_EQ(logRows(), (std::vector<OperRow>{{std::string("批量修改：[001_甲], [002_乙]") + c.titleTail, 2, "0", "admin"}}));
    }
    // The third person was never in the list, so an empty update date after the whole run shows
    // that the updates were bound to the ids sent.
    EXPECT_TRUE(person(untouched).UpdateTime.IsZero());

    clearLogs();
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateBaseInfo",
                      Json{{"data", {{{"id", a}}}}, {"field", "sex"}, {"value", "女"}}),
                 500, "不支持的字段: sex");
    EXPECT_EQ(person(a).Sex, "");
    // A list with no usable id is still a success. It changes nobody, and the log title has
    // neither names nor a value, since the missing value reads as empty.
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateBaseInfo", Json{{"data", {{{"bid", "x"}}}}, {"field", "nation"}}),
                 200, "成功");
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"批量修改档案数据失败", 2, "1", "admin"},
                                                  {"批量修改： 的民族类型为：", 2, "0", "admin"}}));
}

TEST_F(PersonnelWrites, WorkingYearsCountCompletedYearsOnTheProgramClock) {
    struct Case {
        TimeValue today;
        const char* date;  // "" none
        double stored;
        double want;
    };
    // A year counts once its anniversary begins: from 2015-03-15, one second before midnight gives
    // 9 and midnight gives 10. A start on 29 February completes its first year on 1 March 2021 and
    // its fourth on 29 February 2024. A future date gives 0, and no date leaves the stored 4
    // alone.
    const Case cases[] = {
        {TimeValue::FromLocal(2025, 3, 14, 23, 59, 59), "2015-03-15", 0, 9},
        {TimeValue::FromLocal(2025, 3, 15), "2015-03-15", 0, 10},
        {TimeValue::FromLocal(2021, 2, 28, 12), "2020-02-29", 7, 0},
        {TimeValue::FromLocal(2021, 3, 1), "2020-02-29", 0, 1},
        {TimeValue::FromLocal(2024, 2, 29), "2020-02-29", 0, 4},
        {TimeValue::FromLocal(2025, 6, 15), "2030-01-01", 4, 0},
        {TimeValue::FromLocal(2025, 6, 15), "", 4, 4},
    };
    for (const auto& c : cases) {
        SetClock(c.today);
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        const SqlArg date = *c.date ? SqlArg(c.date) : SqlArg(nullptr);
        // Both date and year pairs get the same input, so gl and bdwgl must come out equal. The
        // person is marked as resigned, which shows that the run does not skip people who have
        // left.
        ASSERT_TRUE(db->Exec("INSERT INTO baseinfo (bid, job_date, gl, employ_date, bdwgl, sflz) VALUES ('1', ?, ?, ?, ?, 1)",
                             {date, c.stored, date, c.stored})
                        .ok());
        EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateGongling"), 200, "成功");
        EXPECT_EQ(count("SELECT gl FROM baseinfo"), c.want) << c.today.DatetimeText() << " " << c.date;
        EXPECT_EQ(count("SELECT bdwgl FROM baseinfo"), c.want) << c.today.DatetimeText() << " " << c.date;
    }
    // A second run finds nothing to change and writes nothing.
    ASSERT_TRUE(db->Exec("CREATE TABLE writes (n)").ok());
    ASSERT_TRUE(db->Exec("CREATE TRIGGER counted AFTER UPDATE ON baseinfo BEGIN INSERT INTO writes VALUES (1); END").ok());
    ASSERT_TRUE(db->Exec("UPDATE baseinfo SET job_date = '2020-01-01', gl = 0").ok());
    // The trigger also counted the setup UPDATE just above. Clearing it leaves only the route's
    // own writes: gl goes from 0 to 5 in the first run, and the second finds 5 already stored.
    ASSERT_TRUE(db->Exec("DELETE FROM writes").ok());
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateGongling"), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM writes"), 1);
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateGongling"), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM writes"), 1);
    EXPECT_EQ(logRows().back(), (OperRow{"重新计算并更新所有人员的工龄", 2, "0", "admin"}));

    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE UPDATE ON baseinfo BEGIN SELECT RAISE(ABORT, '不行'); END").ok());
    ASSERT_TRUE(db->Exec("UPDATE writes SET n = 2").ok());
    // By 2030 the years rise from 5 to 10, so the run has to write and meets the refusing trigger.
    // Without the jump there would be nothing to change and the trigger would not fire.
    SetClock(TimeValue::FromLocal(2030, 1, 1));
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateGongling"), 500, "不行");
    EXPECT_EQ(logRows().back(), (OperRow{"重新计算所有人员工龄失败", 2, "1", "admin"}));
}

// ---- photos ----------------------------------------------------------------------------

class PersonnelPhotos : public PersonnelFixture {
protected:
    std::string upload(const std::string& fileName, const std::string& bytes) {
        Json a = call("POST:/rsda/baseinfo/infoAvatar", Json{{"fileName", fileName}, {"fileData", EncodeBase64(bytes)}});
        EXPECT_REPLY(a, 200, "操作成功");
        return a["data"].value("imgUrl", "");
    }
    // An id of 0 means a new person and goes to the create route; any other id goes to the update
    // route. No oldBID is sent, so a change of number is judged by the stored row alone.
    Json save(const std::string& bid, const std::string& avatar, int64_t id = 0) {
        Json body = {{"bid", bid}, {"name", "甲"}, {"avatar", avatar}};
        if (id == 0) return call("POST:/rsda/baseinfo/addBaseInfo", body);
        body["id"] = id;
        return call("PUT:/rsda/baseinfo/updateBaseInfo", body);
    }
    // Directory order is unspecified, so the names are sorted before they are compared. A missing
    // folder counts as empty, because the iterator would throw on it.
    std::vector<std::string> personFiles() {
        std::vector<std::string> out;
        if (!fs::exists(file("upFiles/person"))) return out;
        for (const auto& e : fs::directory_iterator(file("upFiles/person"))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PersonnelPhotos, UploadsAreStoredUnderATimeName) {
    EXPECT_EQ(upload("crop.png", "PNG1"), "/upFiles/person/avatar_20250615103000.png");
    EXPECT_EQ(readFile(file("upFiles/person/avatar_20250615103000.png")), "PNG1");
    StepClock(std::chrono::seconds(1));
    EXPECT_EQ(upload("x.JPG", "J"), "/upFiles/person/avatar_20250615103001.png");  // the test is case-sensitive
    // The same second as the upload before, but .jpeg is stored as .jpg, so the names differ and
    // no suffix is needed. The next upload lands on this very name and gets _1, leaving the bytes
    // J in place.
    EXPECT_EQ(upload("x.jpeg", "J"), "/upFiles/person/avatar_20250615103001.jpg");
    EXPECT_EQ(upload("a.jpg", "K"), "/upFiles/person/avatar_20250615103001_1.jpg");  // never replaced
    EXPECT_EQ(readFile(file("upFiles/person/avatar_20250615103001.jpg")), "J");
    Json bad = call("POST:/rsda/baseinfo/infoAvatar", Json{{"fileName", "a.png"}, {"fileData", "%%%"}});
    EXPECT_EQ(bad["code"], 500);
    // rfind from position 0 tests for a prefix; the text after it is the decoder's own detail and
    // is left open.
    EXPECT_EQ(bad["msg"].get<std::string>().rfind("base64解码失败: ", 0), 0u) << bad.dump();
    EXPECT_TRUE(logRows().empty());
}

TEST_F(PersonnelPhotos, SavesRenameThePhotoToCarryTheNumber) {
    const std::string uploaded = upload("crop.png", "P");
    // The step separates the two times, so the name below shows that it carries the moment of the
    // save, 10:30:05, and not that of the upload.
    StepClock(std::chrono::seconds(5));
    EXPECT_REPLY(save("E001", uploaded), 200, "成功");
    BaseInfo p = db->Last<BaseInfo>().value_or(BaseInfo{});
    EXPECT_EQ(p.Avatar, "/upFiles/person/E001_20250615103005.png");
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"E001_20250615103005.png"}));

    StepClock(std::chrono::seconds(5));
    EXPECT_REPLY(save("E001", p.Avatar, p.Id), 200, "成功");  // already this number's: left alone
    EXPECT_EQ(person(p.Id).Avatar, "/upFiles/person/E001_20250615103005.png");
    EXPECT_REPLY(save("E002", p.Avatar, p.Id), 200, "成功");
    EXPECT_EQ(person(p.Id).Avatar, "/upFiles/person/E002_20250615103010.png");
    // One file is left after two renames, so the photo was moved rather than copied.
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"E002_20250615103010.png"}));
}

TEST_F(PersonnelPhotos, PhotoForms) {
    struct Case {
        std::string avatar;
        std::string planted;  // a file of the person folder before the save
        std::string stored;   // "" when the save fails
        std::string failure;
        std::vector<std::string> files;  // the person folder afterwards
    };
    const std::string png = "data:image/png;base64," + EncodeBase64("PNG");
    // A web address is cut down to its upFiles path and its file keeps its name behind the number,
    // so E001_x.png becomes E001_E001_x.png. Site paths and inline images are named by number and
    // time. References that name no file of the person folder are stored without touching a file.
    const Case cases[] = {
        {"http://127.0.0.1/upFiles/person/E001_x.png", "E001_x.png", "/upFiles/person/E001_E001_x.png", "",
         {"E001_E001_x.png"}},
        {"https://h/a/pics/x.png", "", "", "无法从 URL 提取正确的文件路径", {}},
        {"https://h/a/upFiles/person/", "", "/upFiles/person/", "", {}},
        {"/upFiles/avatar/x.png", "", "/upFiles/avatar/x.png", "", {}},
        {"/upFiles//person/./y.png", "y.png", "/upFiles/person/E001_20250615103000.png", "",
         {"E001_20250615103000.png"}},
        {png, "", "/upFiles/person/E001_20250615103000.png", "", {"E001_20250615103000.png"}},
        {"data:image/jpeg;base64," + EncodeBase64("J"), "", "/upFiles/person/E001_20250615103000.jpg", "",
         {"E001_20250615103000.jpg"}},
        {"data:image/webp;base64," + EncodeBase64("W"), "", "", "不支持的图片格式", {}},
        {"data:image/png;base64,AA,BB", "", "", "无效的 base64 图片数据", {}},
        {"/upFiles/person/none.png", "", "", "原文件不存在: upFiles/person/none.png", {}},
        {"http://h/upFiles/person/../../corvexarc.db", "", "", "非法的文件路径: http://h/upFiles/person/../../corvexarc.db",
         {}},
    };
    for (const auto& c : cases) {
        // The clock stands still here, so several cases expect the same name,
        // E001_20250615103000.png. Files left from an earlier case would clash with it and blur
        // the folder listing.
        fs::remove_all(file("upFiles/person"));
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        if (!c.planted.empty()) plant("upFiles/person/" + c.planted);
        Json a = save("E001", c.avatar);
        if (c.failure.empty()) {
            EXPECT_REPLY(a, 200, "成功");
            EXPECT_EQ(db->Last<BaseInfo>().value_or(BaseInfo{}).Avatar, c.stored) << c.avatar;
        } else {
            EXPECT_REPLY(a, 500, "新增时处理头像失败: " + c.failure);
            EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 0);
        }
        EXPECT_EQ(personFiles(), c.files) << c.avatar;
    }
    EXPECT_TRUE(exists("corvexarc.db"));
    // Six of the eleven cases succeed, and only those are logged; a photo that cannot be handled
    // stops the create before it writes a row or a log entry.
    EXPECT_TRUE(logRows().size() == 6u);
}

TEST_F(PersonnelPhotos, NumbersThatLeaveTheFolderAreRefused) {
    const std::string uploaded = upload("crop.png", "P");
    // The number becomes part of the file name, so ../x would give
    // upFiles/person/../x_20250615103000.png, one level above the folder. Both a rename and an
    // inline image must be refused, and the message quotes the photo as it was sent.
    for (const char* bid : {"../x", "../../y"}) {
        EXPECT_REPLY(save(bid, uploaded), 500, "新增时处理头像失败: 非法的文件路径: " + uploaded);
        EXPECT_REPLY(save(bid, "data:image/png;base64," + EncodeBase64("P")), 500,
                     "新增时处理头像失败: 非法的文件路径: data:image/png;base64," + EncodeBase64("P"));
    }
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"avatar_20250615103000.png"}));
    EXPECT_FALSE(exists("upFiles/x_20250615103000.png"));
}

TEST_F(PersonnelPhotos, AFailedSaveMovesThePhotoBack) {
    const std::string uploaded = upload("crop.png", "P");
    // The id does not exist, so the save fails although its photo is fine. The upload must be back
    // under its own name, or the form's next try would point at a file that is gone.
    Json a = save("E001", uploaded, 99999);
    EXPECT_REPLY(a, 500, "record not found");
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"avatar_20250615103000.png"}));
    // An inline image has no earlier name to return to; the file written for it has to disappear,
    // leaving just the upload.
    EXPECT_REPLY(save("E001", "data:image/png;base64," + EncodeBase64("P"), 99999), 500, "record not found");
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"avatar_20250615103000.png"}));

    ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON baseinfo BEGIN SELECT RAISE(ABORT, '不收'); END").ok());
    EXPECT_REPLY(save("E001", uploaded), 500, "不收");
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"avatar_20250615103000.png"}));
    // These failures are logged, unlike photo refusals, because they arise when the row itself is
    // written.
    EXPECT_EQ(logRows(), (std::vector<OperRow>{{"修改档案资料[E001_甲]", 2, "1", "admin"},
                                                  {"修改档案资料[E001_甲]", 2, "1", "admin"},
                                                  {"新增档案资料[E001_甲]", 1, "1", "admin"}}));
}

// A save takes a fresh upload or the saved row's own photo; a photo that
// another row holds stays that person's, under its own name.
TEST_F(PersonnelPhotos, APhotoAnotherRowHoldsIsRefused) {
    const int64_t other = addPerson({"E002", "乙", false, "", "/upFiles/person/E002_a.png"});
    const int64_t namesake = addPerson({"E001", "旧", true, "", "/upFiles/person/E001_old.png"});
    const int64_t own = addPerson({"E003", "丙", false, "", "/upFiles/person/E003_own.png"});
    // Different contents tell the files apart, so a swap or an overwrite would show even if the
    // names came out right.
    plant("upFiles/person/E002_a.png", "B");
    plant("upFiles/person/E001_old.png", "N");
    plant("upFiles/person/E003_own.png", "C");
    struct Case {
        int64_t id;  // 0: a new person
        const char* bid;
        const char* avatar;
    };
    // The web address, the doubled slash with a dot and the backslashes all lead to E002_a.png, so
    // the comparison with other rows has to work on the resolved path and not on the text. The
    // last case also asks for a new number, which must not be taken either.
    const Case cases[] = {
        {0, "E001", "/upFiles/person/E002_a.png"},
        {0, "E001", "http://127.0.0.1/upFiles/person/E002_a.png"},
        {0, "E001", "/upFiles//person/./E002_a.png"},
        {0, "E001", "/upFiles/person/E001_old.png"},  // already named for the number, still the namesake's
        {own, "E003", "/upFiles/person/E002_a.png"},
        {own, "E009", "\\upFiles\\person\\E002_a.png"},
    };
    for (const auto& c : cases) EXPECT_REPLY(save(c.bid, c.avatar, c.id), 500, "照片已被其他人员使用");
    EXPECT_EQ(personFiles(), (std::vector<std::string>{"E001_old.png", "E002_a.png", "E003_own.png"}));
    EXPECT_EQ(readFile(file("upFiles/person/E002_a.png")), "B");
    EXPECT_EQ(person(other).Avatar, "/upFiles/person/E002_a.png");
    EXPECT_EQ(person(namesake).Avatar, "/upFiles/person/E001_old.png");
    EXPECT_EQ(person(own).Bid + person(own).Avatar, "E003/upFiles/person/E003_own.png");
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 3);
    EXPECT_TRUE(logRows().empty());

    // The row's own photo follows its number.
    EXPECT_REPLY(save("E009", "/upFiles/person/E003_own.png", own), 200, "成功");
    EXPECT_EQ(person(own).Avatar, "/upFiles/person/E009_20250615103000.png");
    EXPECT_EQ(readFile(file("upFiles/person/E009_20250615103000.png")), "C");
}

TEST_F(PersonnelPhotos, TheClearEmptiesOnePersonsReference) {
    // Three situations for one number: a serving person beside a resigned one, a single resigned
    // person, and two resigned people. The clear picks the serving person first, and otherwise the
    // row added last, and never empties two rows.
    const int64_t resigned = addPerson({"001", "旧", true, "", "/upFiles/person/old.png"});
    const int64_t serving = addPerson({"001", "新", false, "", "/upFiles/person/new.png"});
    const int64_t newest = addPerson({"002", "只离职", true, "", "/upFiles/person/b.png"});
    const int64_t older = addPerson({"003", "甲", true, "", "/upFiles/person/c1.png"});
    const int64_t newer = addPerson({"003", "乙", true, "", "/upFiles/person/c2.png"});
    plant("upFiles/person/new.png");
    for (const char* bid : {"001", "002", "003"})
        EXPECT_REPLY(call("PUT:/rsda/baseinfo/emptyAvatar", Json{{"bId", bid}}), 200, "成功");
    EXPECT_EQ(person(serving).Avatar, "");
    EXPECT_EQ(person(resigned).Avatar, "/upFiles/person/old.png");
    EXPECT_EQ(person(newest).Avatar, "");
    EXPECT_EQ(person(newer).Avatar, "");
    EXPECT_EQ(person(older).Avatar, "/upFiles/person/c1.png");
    // Only the reference is cleared; the file stays on disk.
    EXPECT_TRUE(exists("upFiles/person/new.png"));
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/emptyAvatar", Json{{"bId", ""}}), 500, "bId不能为空");
    EXPECT_REPLY(callText("PUT:/rsda/baseinfo/emptyAvatar", "{\"bId\":5}"), 500,
                 "json: cannot unmarshal number into value of type string");
}

// ---- lists beyond the variable limit ------------------------------------------------------

TEST_F(PersonnelWrites, ListsLongerThanTheVariableLimitStayOneStatement) {
    std::vector<int64_t> ids;
    std::string segment, selections;
    Json data = Json::array();
    // The table starts empty, so the forty transfers get the ids 1 to 40 that the undo request
    // below counts through. The people's ids are collected as they are returned.
    for (int i = 0; i < 40; ++i) {
        const std::string bid = std::to_string(1000 + i);
        ids.push_back(addPerson({bid, "人" + bid}));
        ASSERT_TRUE(db->Exec("INSERT INTO info_transfer (bid, old_department) VALUES (?, '旧部')", {bid}).ok());
        segment += (i ? "," : "") + std::to_string(ids.back());
        data.push_back({{"id", ids.back()}});
    }
    // Far fewer variables than the lists hold, enough for every single statement.
    ASSERT_TRUE(db->WithConnection([](sqlite3* conn) -> Status {
                      sqlite3_limit(conn, SQLITE_LIMIT_VARIABLE_NUMBER, 8);
                      return {};
                  }).ok());
    Json list = call("GET:/rsda/baseinfo/list", Json{{"pageSize", 5}, {"selections", segment}});
    // A selection overrides paging: forty rows come back although the page size is 5.
    EXPECT_EQ(list["rows"].size(), 40u);
    EXPECT_REPLY(call("PUT:/rsda/baseinfo/batchUpdateBaseInfo", Json{{"data", data}, {"field", "trade"}, {"value", "电工"}}),
                 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE trade = '电工'"), 40);
    std::string rows;
    for (int64_t r = 1; r <= 40; ++r) rows += (r > 1 ? "," : "") + std::to_string(r);
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/transfer/" + rows), 200, "成功");
    // Undoing a transfer puts the old department back on the person, so forty matches show that
    // the whole list was handled.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo WHERE department = '旧部'"), 40);
    EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + segment), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 0);
}

}  // namespace
}  // namespace corvex::testing
