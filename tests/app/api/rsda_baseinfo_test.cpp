// The /rsda switch and the personnel route table: fallbacks, the list and
// its filters, the look-ups, the category tree, the number suggestion and
// who may do what.
#include <gtest/gtest.h>

#include "app/model/baseset/sys_department.h"
#include "tests/app/api/personnel_fixture.h"

namespace corvex::testing {
namespace {

using Bids = std::vector<std::string>;

// Keeps the order of the rows, so a comparison with the result checks the sorting as well. A row
// without a bid makes at() throw and fails the test.
Bids bidsOf(const Json& rows) {
    Bids out;
    for (const auto& r : rows) out.push_back(r.at("bid").get<std::string>());
    return out;
}

class PersonnelRoutes : public PersonnelFixture {};

TEST_F(PersonnelRoutes, SwitchAndTableFallbacks) {
    const int64_t id = addPerson({"001", "张三"});
    struct Case {
        const char* method;
        std::string path;
        int code;
        const char* msg;
        int64_t dataId;  // -1: no data key
    };
    const std::string own = std::to_string(id);
    // What matches no route falls back to reading the last segment as a person's id. A single
    // segment that is no positive number gives success without data, while x/y and an unknown id
    // give an empty record with id 0. An extra segment turns even the PUT of updateBaseInfo into
    // such a read, and DELETE with two segments deletes nobody. An unknown area under /rsda is an
    // error that names it.
    const Case cases[] = {
        {"GET", "/rsda", 500, "", -1},
        {"GET", "/rsda/baseinfo", 500, "", -1},
        {"GET", "/rsda/labor", 500, "", -1},
        {"GET", "/rsda/foo/bar", 500, ": foo", -1},
        {"GET", "/rsda/baseinfo/List", 200, "成功", -1},   // names are case-sensitive
        {"GET", "/rsda/baseinfo/0", 200, "成功", -1},
        {"GET", "/rsda/baseinfo/abc", 200, "成功", -1},
        {"GET", "/rsda/baseinfo/99999", 200, "成功", 0},
        {"GET", "/rsda/baseinfo/" + own, 200, "成功", id},
        {"GET", "/rsda/baseinfo/anything/" + own, 200, "成功", id},
        {"DELETE", "/rsda/baseinfo/5/" + own, 200, "成功", id},
        {"PUT", "/rsda/baseinfo/updateBaseInfo/" + own, 200, "成功", id},
        {"GET", "/rsda/baseinfo/x/y", 200, "成功", 0},
        {"POST", "/rsda/baseinfo/updateBaseInfo", 200, "成功", -1},
    };
    for (const auto& c : cases) {
        // Each request carries a body that would rename the person and change the number to 999.
        // If a fallback ran the real update, the check on 001 after the loop would catch it.
        Json a = call(std::string(c.method) + ":" + c.path, Json{{"id", id}, {"bid", "999"}, {"name", "改"}});
        EXPECT_REPLY(a, c.code, c.msg);
        if (c.dataId < 0) EXPECT_FALSE(a.contains("data")) << c.method << " " << c.path;
        else EXPECT_EQ(a["data"].value("id", int64_t{-1}), c.dataId) << c.method << " " << c.path;
    }
    EXPECT_EQ(person(id).Bid, "001") << "no fallback writes";
    // The statistics rows stand before the fallback rows.
    EXPECT_TRUE(call("GET:/rsda/baseinfo/dashboardStats/7").contains("data"));
    // The statistics data has no id, so the default -1 comes back. An id here would mean that the
    // 7 had been read as a person.
    EXPECT_EQ(call("GET:/rsda/baseinfo/dashboardStats/7")["data"].value("id", int64_t{-1}), -1);
    // A named route ignores the method and later segments.
    Json list = call("DELETE:/rsda/baseinfo/list/7", Json::object());
    // The request was a DELETE ending in 7, yet it is answered as a list with its total, and the
    // person is still there afterwards.
    EXPECT_EQ(list.value("total", -1), 1);
    EXPECT_EQ(person(id).Id, id);
}

TEST_F(PersonnelRoutes, TheDeleteReadsItsIdsAsTheyStand) {
    struct Case {
        const char* segment;  // {a} {b} {c} stand for three people's ids
        Bids left;
        const char* title;
        const char* status;
    };
    // Parts that are not plain ids are skipped instead of refusing the request. The blank in the
    // second case makes its second id such a part, so 002 stays. The title follows the order of
    // the request, as 003 before 001 shows. When no part is usable the log status is 1, but ids
    // that merely have no row count as success with nobody named.
    const Case cases[] = {
        {"{a},abc,-2,{c}", {"002"}, "删除档案资料[001_甲], [003_丙]", "0"},
        {"{a}, {b}", {"002", "003"}, "删除档案资料[001_甲]", "0"},
        {"{c},{a},99999", {"002"}, "删除档案资料[003_丙], [001_甲]", "0"},
        {"abc", {"001", "002", "003"}, "删除档案资料", "1"},
        {"99998,99999", {"001", "002", "003"}, "删除档案资料", "0"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        clearLogs();
        // A braced list is evaluated from left to right, so the three people are inserted in the
        // order a, b, c. The expected remaining numbers are compared in id order and depend on
        // this.
        std::map<std::string, std::string> ids = {{"{a}", std::to_string(addPerson({"001", "甲"}))},
                                                  {"{b}", std::to_string(addPerson({"002", "乙"}))},
                                                  {"{c}", std::to_string(addPerson({"003", "丙"}))}};
        std::string segment = c.segment;
        // Searches again after each replacement until the mark is gone. This ends because an id
        // consists of digits and cannot contain a mark.
        for (const auto& [k, v] : ids)
            for (size_t at; (at = segment.find(k)) != std::string::npos;) segment.replace(at, k.size(), v);
        // The answer is the same success in each case, even when nothing could be deleted, so only
        // the log row tells the outcomes apart.
        EXPECT_REPLY(call("DELETE:/rsda/baseinfo/" + segment), 200, "成功");
        Bids left;
        for (const auto& p : db->Find<BaseInfo>(Query().Order("id")).value_or({})) left.push_back(p.Bid);
        EXPECT_EQ(left, c.left) << c.segment;
        EXPECT_EQ(logRows(), (std::vector<OperRow>{{c.title, 3, c.status, "admin"}})) << c.segment;
    }
}

class PersonnelList : public PersonnelFixture {
protected:
    // Five people chosen to sit on the edges of the filters: 0 and 5 in gl, a missing birth date,
    // a name with a percent sign, a department below another, and one resigned person who must
    // stay out unless asked for.
    void SetUp() override {
        PersonnelFixture::SetUp();
        // id order: 001 100 A12 010 R01(resigned)
        exec("001", "张三", "男", 1, "1980-04-27", 10, "技术部");
        exec("100", "李四", "女", 0, "1990-01-01", 0, "技术部/研发组");
        exec("A12", "张小红", "女", 0, "", 25, "财务部");
        exec("010", "王五%", "男", 1, "1985-06-30", 5, "技术部");
        exec("R01", "赵六", "男", 0, "1970-01-01", 30, "技术部", true);
    }
    // Inserts one row directly, so a test can set columns without going through the add route. An
    // empty birth date is stored as NULL and not as an empty text.
    void exec(const std::string& bid, const std::string& name, const std::string& sex, int hksfgk,
              const std::string& birth, double gl, const std::string& dept, bool resigned = false) {
        ASSERT_TRUE(db->Exec("INSERT INTO baseinfo (bid, name, sex, hksfgk, birth_date, gl, department, sflz) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                             {bid, name, sex, hksfgk, birth.empty() ? SqlArg(nullptr) : SqlArg(birth), gl, dept,
                              resigned})
                        .ok());
        // Has to follow the insert at once, since another insert would change the last id. Tests
        // use the map to build selections from real ids.
        ids[bid] = db->LastInsertId();
    }
    std::map<std::string, int64_t> ids;
};

TEST_F(PersonnelList, FiltersAndPages) {
    const std::string a = std::to_string(ids["001"]), c = std::to_string(ids["A12"]),
                      r = std::to_string(ids["R01"]);
    struct Case {
        std::string body;
        Bids rows;
        // The total counts the matches before paging, so it stays at 4 while a page holds two
        // rows. With a selection it equals the number of rows returned.
        int64_t total;
    };
    // Page numbers below 1 mean the first page, and a negative size gives no rows. The huge page
    // number times 10 exceeds 64 bits and must still give an empty page. Key names ignore case. A
    // percent sign in a filter acts as a wildcard, so % alone finds all four. A birth date bound
    // alone is ignored, while either gl bound works by itself. Both kinds of bounds include their
    // ends. A list of ids replaces the paging, and with no usable id in it everyone in service is
    // returned.
    const Case cases[] = {
        {"", {}, 4},  // no page size: the count alone
        {R"({"pageNum":1,"pageSize":2})", {"001", "100"}, 4},
        {R"({"pageNum":2,"pageSize":2})", {"A12", "010"}, 4},
        {R"({"pageNum":0,"pageSize":2})", {"001", "100"}, 4},
        {R"({"pageNum":-3,"pageSize":1})", {"001"}, 4},
        {R"({"pageNum":9000000000000000000,"pageSize":10})", {}, 4},
        {R"({"pageNum":1,"pageSize":-5})", {}, 4},
        {R"({"PAGENUM":1,"pagesize":10,"seachModle":2,"name":"张"})", {"001", "A12"}, 2},
        {R"({"pageSize":10,"bid":"00"})", {"001", "100"}, 2},
        {R"({"pageSize":10,"name":"%"})", {"001", "100", "A12", "010"}, 4},
        {R"({"pageSize":10,"name":"五%"})", {"010"}, 1},
        {R"({"pageSize":10,"department":"技术部","sex":"女"})", {"100"}, 1},
        {R"({"pageSize":10,"hksfgk":"是"})", {"001", "010"}, 2},
        {R"({"pageSize":10,"hksfgk":"否"})", {"100", "A12"}, 2},
        {R"({"pageSize":10,"hksfgk":"true"})", {"001", "100", "A12", "010"}, 4},
        {R"({"pageSize":10,"birthDateBegin":"1985-01-01"})", {"001", "100", "A12", "010"}, 4},
        {R"({"pageSize":10,"birthDateBegin":"1980-04-27","birthDateEnd":"1985-06-30"})", {"001", "010"}, 2},
        {R"({"pageSize":10,"glBegin":0})", {"001", "100", "A12", "010"}, 4},
        {R"({"pageSize":10,"glBegin":5,"glEnd":10})", {"001", "010"}, 2},
        {R"({"pageSize":10,"glEnd":5,"glBegin":null})", {"100", "010"}, 2},
        {R"({"pageSize":10,"sflz":true})", {"R01"}, 1},
        {R"({"pageNum":2,"pageSize":1,"selections":")" + a + ", " + c + R"("})", {"001", "A12"}, 2},
        {R"({"pageSize":1,"selections":")" + r + R"("})", {}, 0},  // a resigned id fails the filter
        {R"({"pageSize":1,"selections":"x"})", {"001", "100", "A12", "010"}, 4},
        {R"({"pageSize":1,"selections":"all"})", {"001"}, 1},  // the list route always pages
    };
    for (const auto& c : cases) {
        // The two routes must give the same rows and totals, so each case runs through both of
        // them.
        for (const char* route : {"/rsda/baseinfo/list", "/rsda/baseinfo/listBaseInfoNoPermission"}) {
            Json answer = callText(std::string("GET:") + route, c.body);
            EXPECT_REPLY(answer, 200, "成功");
            EXPECT_EQ(bidsOf(answer["rows"]), c.rows) << c.body;
            EXPECT_EQ(answer.value("total", int64_t{-1}), c.total) << c.body;
        }
    }
    // A text in a numeric filter refuses the request, unlike an unusable selection or an unknown
    // hksfgk value, which are just ignored.
    EXPECT_REPLY(callText("GET:/rsda/baseinfo/list", R"({"glBegin":"abc"})"), 500,
                 "json: cannot unmarshal string into value of type float64");
}

TEST_F(PersonnelList, RowsCarryEveryKey) {
    Json row = callText("GET:/rsda/baseinfo/list", R"({"pageSize":1})")["rows"][0];
    // Pins the number of keys, so a field added to or dropped from the person shows up here. The
    // checks below fix how unset values look: null for a date, but an empty string for a text.
    EXPECT_EQ(row.size(), 50u);
    EXPECT_EQ(row["birthDate"], "1980-04-27");
    EXPECT_TRUE(row["jobDate"].is_null());
    EXPECT_EQ(row["gl"], 10.0);
    EXPECT_EQ(row["hksfgk"], true);
    EXPECT_EQ(row["sflz"], false);
    EXPECT_EQ(row["cym"], "");
}

TEST_F(PersonnelRoutes, LooksPeopleUpByNumber) {
    addPerson({"001", "旧", true});
    addPerson({"001", "在职甲"});
    const int64_t newer = addPerson({"001", "在职乙"});  // two serving people: the newer answers
    addPerson({"002", "离职", true});
    struct Case {
        std::string body;
        int64_t id;
    };
    // Only people in service are found, so 002, borne by a resigned person alone, answers like the
    // unknown 003. An empty or broken body is no error either. These cases get success with an
    // empty record whose id is 0.
    const Case cases[] = {
        {R"({"bid":"001"})", newer}, {R"({"bid":"002"})", 0}, {R"({"bid":"003"})", 0}, {"", 0}, {"{bad", 0},
    };
    for (const auto& c : cases) {
        Json a = callText("GET:/rsda/baseinfo/getPeapleByBid", c.body);
        EXPECT_REPLY(a, 200, "成功");
        EXPECT_EQ(a["data"]["id"], c.id) << c.body;
        if (c.id == 0) {
            EXPECT_EQ(a["data"]["bid"], "") << c.body;
        }
    }
}

TEST_F(PersonnelRoutes, CategoryTree) {
    // Keeps department 100, because the departments added below hang under it.
    ASSERT_TRUE(db->Exec("DELETE FROM department_set WHERE dept_id <> 100").ok());
    // Writes the row directly with empty ancestors, so the expected tree can be built from the
    // parent ids alone. The order number is stored to show that the tree does not sort by it: 甲部
    // has the lower one but comes after 乙部.
    auto dept = [&](int64_t id, int64_t parent, const std::string& name, int64_t order) {
        ASSERT_TRUE(db->Exec("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, order_num) "
                             "VALUES (?, ?, '', ?, ?)",
                             {id, parent, name, order})
                        .ok());
    };
    dept(101, 100, "乙部", 2);
    dept(102, 100, "甲部", 1);  // lower display order, later id: the tree keeps id order
    dept(103, 101, "乙一组", 0);
    dept(104, 100, "部门列表", 0);  // left out with everything below it
    dept(105, 104, "隐组", 0);
    // Added in this order, the two positions become nodes 200 and 201 of the second group.
    for (const char* name : {"经理", "主任"})
        ASSERT_TRUE(db->Exec("INSERT INTO position_set (position) VALUES (?)", {name}).ok());
    // The label of a group comes from the column settings. The three updates show a changed name
    // being used, an empty one falling back to the built-in 工种, and the change for sex having no
    // effect, so its group keeps the label 性别.
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET f_name = '职务名' WHERE t_name = 'baseinfo' AND field_name = 'position'").ok());
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET f_name = '' WHERE t_name = 'baseinfo' AND field_name = 'trade'").ok());
    ASSERT_TRUE(db->Exec("UPDATE fieldshow SET f_name = '性别X' WHERE t_name = 'baseinfo' AND field_name = 'sex'").ok());

    // The body is not valid JSON and must not matter, since the tree takes no parameters.
    Json a = callText("GET:/rsda/baseinfo/getTree", "{ignored");
    EXPECT_REPLY(a, 200, "成功");
    ASSERT_EQ(a["data"].size(), 1u);
    const Json& root = a["data"][0];
    EXPECT_EQ(root["id"], 0);
    EXPECT_EQ(root["label"], "所有人员");
    std::vector<std::string> labels;
    // Joins id and label into one text, so a single comparison checks the numbers, the names and
    // the order of the groups.
    for (const auto& c : root["children"]) labels.push_back(std::to_string(c["id"].get<int>()) + c["label"].get<std::string>());
    EXPECT_EQ(labels, (std::vector<std::string>{"1部门", "2职务名", "3工种", "4职称", "5岗位", "6文化程度", "7所学专业",
                                                 "8政治面貌", "9婚姻状况", "10民族", "11户口是否挂靠", "12性别"}));
    // Department nodes carry their own dept_id. 部门列表 and the group below it are absent, although
    // both are in the table.
    EXPECT_EQ(root["children"][0]["children"], Json::parse(R"([
        {"id":101,"label":"乙部","children":[{"id":103,"label":"乙一组","children":[]}]},
        {"id":102,"label":"甲部","children":[]}])"));
    // Nodes outside the department group are numbered from the group id times 100, so group 2
    // starts at 200 and group 11 at 1100.
    EXPECT_EQ(root["children"][1]["children"], Json::parse(R"([
        {"id":200,"label":"经理","children":[]},{"id":201,"label":"主任","children":[]}])"));
    // A group with no entries still has an empty array for its children, not null and not a
    // missing key.
    EXPECT_EQ(root["children"][2]["children"], Json::array());
    EXPECT_EQ(root["children"][10]["children"], Json::parse(R"([
        {"id":1100,"label":"是","children":[]},{"id":1101,"label":"否","children":[]}])"));
    EXPECT_EQ(root["children"][11]["children"], Json::parse(R"([
        {"id":1200,"label":"男","children":[]},{"id":1201,"label":"女","children":[]}])"));
}

TEST_F(PersonnelRoutes, SuggestsTheNextNumber) {
    struct Case {
        bool on;
        int64_t length;
        std::vector<std::pair<std::string, bool>> people;  // number, resigned; in id order
        const char* want;
    };
    // The next number comes from the person with the highest id, resigned or not, and not from the
    // largest number: 100 followed by 005 gives 006. The configured length only matters when there
    // is no last number, giving 001 for length 3. Otherwise the width of the last number is kept,
    // so 999 plus 1 is cut to its last three digits, 000, while 0999 becomes 1000. The largest
    // signed 64-bit value still counts up, but twenty nines give nothing, as do letters, blanks
    // and full-width digits.
    const Case cases[] = {
        {true, 3, {}, "001"},
        {true, 4, {{"", false}}, "0001"},
        {true, 0, {}, ""},
        {false, 3, {}, ""},
        {true, 3, {{"A012", false}}, ""},
        {true, 3, {{"007", true}}, "008"},
        {true, 3, {{"100", false}, {"005", false}}, "006"},
        {true, 1, {{"9", false}}, "0"},
        {true, 1, {{"999", false}}, "000"},
        {true, 1, {{"0999", false}}, "1000"},
        {true, 1, {{"0099", false}}, "0100"},
        {true, 1, {{"12", false}}, "13"},
        {true, 1, {{"9223372036854775807", false}}, "9223372036854775808"},
        {true, 1, {{"99999999999999999999", false}}, ""},
        {true, 1, {{"\xEF\xBC\x91\xEF\xBC\x92", false}}, ""},  // full-width digits
        {true, 1, {{" 12", false}}, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("DELETE FROM baseinfo").ok());
        ASSERT_TRUE(db->Exec("UPDATE baseset SET isadd = ?, id_length = ?", {c.on, c.length}).ok());
        // Inserting in the listed order makes the last pair the one with the highest id, which
        // decides the suggestion.
        for (const auto& [bid, resigned] : c.people) addPerson({bid, "某", resigned});
        // The bid in the body must not influence the answer, which depends on the stored people
        // and the settings alone.
        Json a = callText("GET:/rsda/baseinfo/getBidAutoSet", "{\"bid\":\"555\"}");
        EXPECT_REPLY(a, 200, "成功");
        EXPECT_EQ(a["data"], c.want) << c.length << " " << (c.people.empty() ? "-" : c.people.back().first);
    }
}

TEST_F(PersonnelRoutes, OneRoleUserIsRefusedWhatTheRoleLacks) {
    const int64_t serving = addPerson({"001", "在职"});
    const int64_t resigned = addPerson({"002", "离职", true});
    addPerson({"003", "另一"});
    // Written directly into the tables, so that the transfer and resign deletes have a real row to
    // aim at before any role is applied.
    ASSERT_TRUE(db->Exec("INSERT INTO info_transfer (bid) VALUES ('001')").ok());
    ASSERT_TRUE(db->Exec("INSERT INTO info_resign (bid) VALUES ('002')").ok());
    const std::string transferRow = std::to_string(db->QueryInt("SELECT max(id) FROM info_transfer").value_or(0));
    const std::string resignRow = std::to_string(db->QueryInt("SELECT max(id) FROM info_resign").value_or(0));
    // Repeats the person's present number and name, so the case that is allowed to update leaves
    // 001 as the later cases expect it.
    const Json updateBody = {{"id", serving}, {"bid", "001"}, {"name", "在职"}};
    struct Case {
        const char* method;
        std::string path;
        Json body;
        std::vector<std::string> held;
        bool allowed;
    };
    const std::string add = "files:baseinfo:add", edit = "files:baseinfo:edit";
    // The cases run in order on one database and the allowed ones really write, so the request
    // that deletes both people comes last. The avatar upload takes either add or edit. The right
    // for an export depends on the body: none for the template, and lizhiHistory instead of export
    // when sflz is true. A delete that lists both a serving and a resigned person needs both
    // delete rights.
    const Case cases[] = {
        {"POST", "/rsda/baseinfo/addBaseInfo", {{"bid", "009"}}, {edit}, false},
        {"POST", "/rsda/baseinfo/addBaseInfo", {{"bid", "009"}}, {add}, true},
        {"PUT", "/rsda/baseinfo/updateBaseInfo", updateBody, {add}, false},
        {"PUT", "/rsda/baseinfo/updateBaseInfo", updateBody, {edit}, true},
        {"POST", "/rsda/baseinfo/infoAvatar", {{"fileData", ""}}, {}, false},
        {"POST", "/rsda/baseinfo/infoAvatar", {{"fileData", ""}}, {add}, true},
        {"POST", "/rsda/baseinfo/infoAvatar", {{"fileData", ""}}, {edit}, true},
        {"PUT", "/rsda/baseinfo/emptyAvatar", {{"bId", "001"}}, {"files:baseinfo:export"}, false},
        {"PUT", "/rsda/baseinfo/emptyAvatar", {{"bId", "001"}}, {edit}, true},
        {"PUT", "/rsda/baseinfo/batchUpdateBaseInfo", {{"field", "nation"}}, {add}, false},
        {"PUT", "/rsda/baseinfo/batchUpdateGongling", nullptr, {add}, false},
        {"PUT", "/rsda/baseinfo/batchUpdateGongling", nullptr, {edit}, true},
        {"GET", "/rsda/baseinfo/export", {{"isTemplate", true}}, {}, true},
        {"GET", "/rsda/baseinfo/export", Json::object(), {"files:baseinfo:lizhiHistory"}, false},
        {"GET", "/rsda/baseinfo/export", Json::object(), {"files:baseinfo:export"}, true},
        {"GET", "/rsda/baseinfo/export", {{"sflz", true}}, {"files:baseinfo:export"}, false},
        {"GET", "/rsda/baseinfo/export", {{"sflz", true}}, {"files:baseinfo:lizhiHistory"}, true},
        {"POST", "/rsda/baseinfo/importData", {{"fileData", ""}}, {add}, false},
        {"POST", "/rsda/baseinfo/transfer", {{"bid", "001"}}, {"files:baseinfo:diaodonginfo"}, false},
        {"POST", "/rsda/baseinfo/transfer", {{"bid", "001"}}, {"files:baseinfo:diaodong"}, true},
        {"POST", "/rsda/baseinfo/batchTransfer", {{"transferList", Json::array()}}, {}, false},
        {"DELETE", "/rsda/baseinfo/transfer/" + transferRow, nullptr, {"files:baseinfo:diaodong"}, false},
        {"POST", "/rsda/baseinfo/resign", {{"bid", "003"}}, {"files:baseinfo:lizhiInfo"}, false},
        {"POST", "/rsda/baseinfo/batchResign", {{"resignList", Json::array()}}, {}, false},
        {"DELETE", "/rsda/baseinfo/resign/" + resignRow, nullptr, {"files:baseinfo:lizhi"}, false},
        {"GET", "/rsda/baseinfo/listTransferInfo", nullptr, {"files:baseinfo:diaodong"}, false},
        {"GET", "/rsda/baseinfo/listTransferInfo", nullptr, {"files:baseinfo:diaodonginfo"}, true},
        {"GET", "/rsda/baseinfo/exportTransfer", nullptr, {}, false},
        {"GET", "/rsda/baseinfo/listResignInfo", nullptr, {"files:baseinfo:diaodonginfo"}, false},
        {"GET", "/rsda/baseinfo/exportResign", nullptr, {"files:baseinfo:lizhiInfo"}, true},
        {"GET", "/rsda/baseinfo/list", nullptr, {}, true},
        {"GET", "/rsda/baseinfo/getTree", nullptr, {}, true},
        {"GET", "/rsda/baseinfo/" + std::to_string(serving), nullptr, {}, true},
        // The delete asks by the status of the listed people.
        {"DELETE", "/rsda/baseinfo/" + std::to_string(serving), nullptr, {"files:baseinfo:lizhiHistory_delete"}, false},
        {"DELETE", "/rsda/baseinfo/" + std::to_string(resigned), nullptr, {"files:baseinfo:delete"}, false},
        {"DELETE", "/rsda/baseinfo/" + std::to_string(serving) + "," + std::to_string(resigned), nullptr,
         {"files:baseinfo:delete"}, false},
        {"DELETE", "/rsda/baseinfo/99999,abc", nullptr, {}, false},
        {"DELETE", "/rsda/baseinfo/99999,abc", nullptr, {"files:baseinfo:lizhiHistory_delete"}, true},
        {"DELETE", "/rsda/baseinfo/" + std::to_string(serving) + "," + std::to_string(resigned), nullptr,
         {"files:baseinfo:delete", "files:baseinfo:lizhiHistory_delete"}, true},
    };
    for (const auto& c : cases) {
        actAsClerkWith(c.held);
        clearLogs();
        // One sum over the three tables is enough to notice that a refused request added or
        // removed a row. It is taken anew for each case because allowed cases change it.
        const int64_t before = count("SELECT count(*) FROM baseinfo") + count("SELECT count(*) FROM info_transfer") +
                               count("SELECT count(*) FROM info_resign");
        Json a = call(std::string(c.method) + ":" + c.path, c.body);
        // Allowed means only that this one message did not come back. A request may still fail for
        // another reason, such as an empty file, and count as allowed.
        const bool refused = a.value("code", 0) == 500 && a.value("msg", "") == "当前操作没有权限";
        EXPECT_EQ(!refused, c.allowed) << c.method << " " << c.path << " " << a.dump();
        // A refusal must come before any work: no log row, not even a failed one, and the same
        // number of rows as before the call.
        if (refused) {
            EXPECT_TRUE(logRows().empty()) << c.path;
            EXPECT_EQ(count("SELECT count(*) FROM baseinfo") + count("SELECT count(*) FROM info_transfer") +
                          count("SELECT count(*) FROM info_resign"),
                      before)
                << c.path;
        }
    }
}

TEST_F(PersonnelRoutes, NothingRunsLoggedOut) {
    const int64_t id = addPerson({"001", "甲"});
    // Removes the user only after the person has been added, so the requests below run with nobody
    // logged in.
    ClearCurrentUser();
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"POST", "/rsda/baseinfo/addBaseInfo"},
             {"PUT", "/rsda/baseinfo/batchUpdateGongling"},
             {"PUT", "/rsda/baseinfo/batchUpdateBaseInfo"},
             {"POST", "/rsda/baseinfo/transfer"},
             {"DELETE", "/rsda/baseinfo/" + std::to_string(id)}}) {
        // One body serves the five requests, giving a number for the add and the transfer and a
        // field for the batch update. Each must answer with the login message, before anything in
        // the body is judged.
        EXPECT_REPLY(call(method + ":" + path, Json{{"bid", "002"}, {"field", "nation"}}), 500, "用户未登录");
    }
    // The count stays at 1 in both directions: the add inserted nobody and the delete did not
    // remove 甲.
    EXPECT_EQ(count("SELECT count(*) FROM baseinfo"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM info_transfer"), 0);
    EXPECT_TRUE(logRows().empty());
}

}  // namespace
}  // namespace corvex::testing
