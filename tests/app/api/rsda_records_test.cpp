// The personnel sub-record pattern in depth on occupational injuries, then
// what each kind does differently, through the request dispatcher.
#include <filesystem>

#include "common/utils/base64.h"
#include "tests/app/api/records_fixture.h"

namespace corvex::testing {
namespace {

// Builds a complete injury body without pictures, so a test that wants them adds fileList itself.
// The time is taken as Json rather than as a string so that a caller can pass nullptr and send a
// real JSON null.
Json injury(const std::string& bid, const std::string& place, const Json& when = "2026-04-12 13:55:37") {
    return {{"bid", bid},          {"injuryDate", when},   {"injuryPlace", place},
            {"accidentSummary", "扭伤"}, {"startDate", "2026-04-10"}, {"remarks", "测试"}};
}

// Adds nothing to the base fixture, whose database, upload directory and dispatcher the tests use.
// The tests never insert people: bids 001 and 002 resolve to 张三 and 王五 from the fixture's data,
// while 009, 100 and 00 have no person and give an empty name.
class InjuryPattern : public RecordsFixture {};

TEST_F(InjuryPattern, CreateStoresTheRecordWithItsPicturesAndLogsTheInjuryTime) {
    Json body = injury("001", "一厂区");
    body["id"] = 77;  // never read
    // Three entries go in and two pictures come out. The first has an empty url both in itself and
    // in its response, so it is dropped; the second has two urls and the one in the response wins;
    // the third has no response and falls back to its own url.
    body["fileList"] = Json::array({
        {{"name", "a.png"}, {"url", ""}, {"uid", 1}, {"response", {{"code", 200}, {"url", ""}}}},
        {{"name", "b.png"}, {"url", "/upFiles/injury/old.png"}, {"uid", 2},
         {"response", {{"code", 200}, {"msg", "操作成功"}, {"url", "/upFiles/injury/b_1.png"}}}},
        {{"name", "c.png"}, {"url", "/upFiles/injury/c.png"}},
    });
    EXPECT_ANSWER(call("POST", "/rsda/occupationInjury/addOccupationInjury", body), 200, "成功");
    const int64_t id = lastId("occupation_injury");
    EXPECT_NE(id, 77);
    Answer pics = call("GET", "/rsda/occupationInjury/pictures/" + std::to_string(id));
    // An assertion rather than an expectation, because the lines below index both elements.
    ASSERT_EQ(pics.at("data").size(), 2u) << EncodeAnswer(pics);
    EXPECT_EQ(pics.at("data")[0]["PicUrl"], "/upFiles/injury/b_1.png");
    EXPECT_EQ(pics.at("data")[0]["InjuryID"], id);
    EXPECT_EQ(pics.at("data")[0]["Bid"], "001");
    EXPECT_EQ(pics.at("data")[1]["PicUrl"], "/upFiles/injury/c.png");

    // A null injury time logs the zero time; the person is the one in service.
    EXPECT_ANSWER(call("POST", "/rsda/occupationInjury/addOccupationInjury", injury("009", "食堂", nullptr)), 200, "成功");
    // Each row is title, operation kind, status and user. The kind is 1 for an add, 2 for an
    // update and 3 for a delete; status "0" marks success and "1" a failure. Nobody has bid 009,
    // so its title ends in a bare underscore.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{
                              {"新增[001_张三]的工伤情况，受伤时间：2026-04-12 13:55:37", 1, "0", "admin"},
                              {"新增[009_]的工伤情况，受伤时间：0001-01-01 00:00:00", 1, "0", "admin"},
                          }));
}

TEST_F(InjuryPattern, UnreadableBodiesAreRefusedWithTheDecoderText) {
    // Both writing routes share the decoder, so both must refuse broken JSON and a date in another
    // layout. Only the code is checked for the date, which leaves the wording of that message
    // open.
    for (const char* path : {"/rsda/occupationInjury/addOccupationInjury", "/rsda/occupationInjury/updateOccupationInjury"}) {
        EXPECT_ANSWER(callText("POST", path, "{bad"), 500, "invalid character in JSON body");
        Answer badDate = call("POST", path, injury("001", "x", "12/04/2026"));
        EXPECT_EQ(AnswerCode(badDate), 500) << EncodeAnswer(badDate);
    }
    // Decoding comes before both the write and the log, so a body that can't be read leaves no
    // trace in either. A save that fails later in the database does log a row.
    EXPECT_EQ(count("SELECT count(*) FROM occupation_injury"), 0);
    EXPECT_TRUE(operRows().empty());
}

TEST_F(InjuryPattern, ListFiltersSearchModesRangesAndSelections) {
    // The insertion order fixes the ids 1 to 4 that the selections below refer to. The bid "00" is
    // part of every other bid, which separates a like search (4 rows) from an equal one (1 row).
    // The two times on 12 April sit at midnight and in the afternoon, to test both ends of a
    // one-day range.
    for (auto [bid, place, when] : {std::tuple{"001", "一厂区", "2026-04-12 13:55:37"},
                                    std::tuple{"100", "二厂区", "2026-04-13 08:00:00"},
                                    std::tuple{"00", "食堂", "2026-04-12 00:00:00"},
                                    std::tuple{"002", "一厂区", "2026-05-01 09:00:00"}})
        ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury", injury(bid, place, when))), 200);
    // Flattens an answer to "bid/name" texts in the order listed, with the total beside them. A
    // record without a person shows as "00/".
    auto bids = [&](const Json& req) {
        Answer a = call("GET", "/rsda/occupationInjury/list", req);
        std::vector<std::string> out;
        for (const auto& r : a.at("rows")) out.push_back(r["bid"].get<std::string>() + "/" + r["name"].get<std::string>());
        return std::pair{out, a.at("total").get<int64_t>()};
    };
    using V = std::vector<std::string>;
    // The total counts the matching records before paging: page 2 of size 2 returns the third and
    // fourth of 4 rows and still reports 4, and a missing page size counts as 0 and returns none.
    // Parameter names match in whatever case they are written. In "4,x,2" the x is skipped, and
    // ids 4 and 2 come back newest first even though the page size is 1.
    struct Case {
        const char* what;
        Json req;
        V rows;
        int64_t total;
    } cases[] = {
        // 001 is borne by a serving and a newer resigned person: the record lists once,
        // with the serving one's name; newest record first.
        {"all, one page", {{"pageNum", 1}, {"pageSize", 10}}, V{"002/王五", "00/", "100/", "001/张三"}, 4},
        {"paging", {{"PageNum", 2}, {"PAGESIZE", 2}}, V{"100/", "001/张三"}, 4},
        {"like", {{"pageSize", 10}, {"bid", "00"}, {"seachModle", 1}}, V{"002/王五", "00/", "100/", "001/张三"}, 4},
        {"equal", {{"pageSize", 10}, {"bid", "00"}, {"seachModle", 2}}, V{"00/"}, 1},
        {"mode as text is no mode", {{"pageSize", 10}, {"bid", "00"}, {"seachModle", "1"}}, V{"00/"}, 1},
        {"name", {{"pageSize", 10}, {"name", "张三"}}, V{"001/张三"}, 1},
        {"a resigned namesake's name", {{"pageSize", 10}, {"name", "李四"}}, V{}, 0},
        {"the end day counts whole",
         {{"pageSize", 10}, {"injuryDateBegin", "2026-04-12"}, {"injuryDateEnd", "2026-04-12"}},
         V{"00/", "001/张三"}, 2},
        {"one side of a range is no range", {{"pageSize", 10}, {"startDateBegin", "2030-01-01"}}, V{"002/王五", "00/", "100/", "001/张三"}, 4},
        {"selections read unpaged", {{"pageSize", 1}, {"selections", "4,x,2"}}, V{"002/王五", "100/"}, 2},
        {"selections still filter", {{"pageSize", 1}, {"selections", "4,2"}, {"injuryPlace", "二厂区"}}, V{"100/"}, 1},
        {"selections without ids read all", {{"pageSize", 1}, {"selections", "x"}}, V{"002/王五", "00/", "100/", "001/张三"}, 4},
        {"page size 0", Json::object(), V{}, 4},
    };
    for (const auto& c : cases) {
        auto [rows, total] = bids(c.req);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(total, c.total) << c.what;
    }
    // These columns come from the person joined to the record. The employment date is shown as a
    // bare date, the injury time with its time of day.
    Answer row = call("GET", "/rsda/occupationInjury/list", {{"pageSize", 1}, {"bid", "002"}});
    EXPECT_EQ(row.at("rows")[0]["department"], "技术部");
    EXPECT_EQ(row.at("rows")[0]["employDate"], "2021-07-01");
    EXPECT_EQ(row.at("rows")[0]["injuryDate"], "2026-05-01 09:00:00");
}

TEST_F(InjuryPattern, DetailUpdateAndDelete) {
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury", injury("002", "一厂区"))), 200);
    const int64_t id = lastId("occupation_injury");
    const std::string sid = std::to_string(id);
    // An id that is no number is an error with an empty message, but a number without a record
    // answers 200 with a blank record: id 0 and a null time. A caller has to look at the id to
    // tell that nothing was found.
    EXPECT_ANSWER(call("GET", "/rsda/occupationInjury/abc"), 500, "");
    Answer missing = call("GET", "/rsda/occupationInjury/999");
    EXPECT_EQ(AnswerCode(missing), 200);
    EXPECT_EQ(missing.at("data")["id"], 0);
    EXPECT_TRUE(missing.at("data")["injuryDate"].is_null());

    // Another bid in the body: the stored one stays, the new picture and the title carry the body's.
    Json upd = {{"id", id}, {"bid", "001"}, {"injuryPlace", "二厂区"}, {"injuryDate", "2026-04-13 08:00:00"},
                {"fileList", Json::array({{{"url", "/upFiles/injury/n.png"}}})}};
    // The body leaves out startDate and remarks on purpose, so that the checks below can show them
    // being overwritten with null and empty text.
    EXPECT_ANSWER(call("PUT", "/rsda/occupationInjury/updateOccupationInjury", upd), 200, "成功");
    Json row = call("GET", "/rsda/occupationInjury/" + sid).at("data");
    EXPECT_EQ(row["bid"], "002");
    EXPECT_EQ(row["injuryPlace"], "二厂区");
    EXPECT_TRUE(row["startDate"].is_null()) << "every update column is written, empty ones included";
    EXPECT_EQ(row["remarks"], "");
    EXPECT_EQ(call("GET", "/rsda/occupationInjury/pictures/" + sid).at("data")[0]["Bid"], "001");

    // The picture files of deleted records go; a file already gone is no failure.
    std::filesystem::create_directories(dir.file("upFiles/injury"));
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the delete runs.
    std::ofstream(dir.file("upFiles/injury/n.png")) << "x";
    ASSERT_TRUE(db->Exec("INSERT INTO injury_picture (injury_id, bid, pic_url) VALUES (?, '002', '/upFiles/injury/gone.png')", {id}).ok());
    // A list without a single usable id is refused and logs nothing. In the next call 999 matches
    // no record and is passed over, while the real id beside it is deleted.
    EXPECT_ANSWER(call("DELETE", "/rsda/occupationInjury/x,y"), 500, "ID");
    EXPECT_ANSWER(call("DELETE", "/rsda/occupationInjury/" + sid + ",999"), 200, "成功");
    EXPECT_FALSE(std::filesystem::exists(dir.file("upFiles/injury/n.png")));
    EXPECT_EQ(count("SELECT count(*) FROM injury_picture"), 0);
    EXPECT_ANSWER(call("DELETE", "/rsda/occupationInjury/999"), 200, "成功");
    // The update title takes its person from the body (001), the delete title from the stored
    // record (002). Deleting only 999 still succeeds and logs a title with no person in it.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{
                              {"新增[002_王五]的工伤情况，受伤时间：2026-04-12 13:55:37", 1, "0", "admin"},
                              {"修改[001_张三]的工伤情况记录", 2, "0", "admin"},
                              {"删除[002_王五]的工伤情况记录", 3, "0", "admin"},
                              {"删除的工伤情况记录", 3, "0", "admin"},
                          }));
}

TEST_F(InjuryPattern, PictureRoutesAndUnknownRoutes) {
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury",
                              [] { Json b = injury("002", "x"); b["fileList"] = {{{"url", "/upFiles/injury/p.png"}}}; return b; }())), 200);
    const int64_t pic = lastId("injury_picture");
    // Unlike the record route, the picture list answers an unreadable id with an empty list.
    EXPECT_EQ(call("GET", "/rsda/occupationInjury/pictures/abc").at("data").size(), 0u);
    std::filesystem::create_directories(dir.file("upFiles/injury"));
    std::ofstream(dir.file("upFiles/injury/p.png")) << "x";
    EXPECT_ANSWER(call("DELETE", "/rsda/occupationInjury/pictures/" + std::to_string(pic)), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM injury_picture"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("upFiles/injury/p.png"))) << "the row route leaves the file";
    // A known path with the wrong method, a missing picture id and a last segment that is neither
    // a number nor a named route all end in the same answer, code 500 with no text. The trace
    // names the pair that failed.
    for (auto [method, path] : {std::pair{"POST", "/rsda/occupationInjury/pictures/5"},
                                std::pair{"PUT", "/rsda/occupationInjury/5"}, std::pair{"GET", "/rsda/occupationInjury/pictures"},
                                std::pair{"GET", "/rsda/occupationInjury/somethingElse"}})
    {
        SCOPED_TRACE(std::string(method) + " " + path);
        EXPECT_ANSWER(call(method, path), 500, "");
    }
    EXPECT_ANSWER(call("GET", "/rsda/occupationInjury"), 500, "");
    // Named routes answer whatever the method and ignore later segments.
    EXPECT_EQ(AnswerCode(call("DELETE", "/rsda/occupationInjury/list/more")), 200);
}

TEST_F(InjuryPattern, UploadsKeepEveryFileUnderItsOwnNameInTheKindsFolder) {
    // Only the kind's segment varies, and it decides the folder. The folder need not carry the
    // segment's name: occupationInjury stores under injury.
    auto upload = [&](const std::string& seg, const Json& body) { return call("POST", "/rsda/" + seg + "/uploadPicture", body); };
    const std::string data = EncodeBase64("png bytes");
    // Directories in the sent name are cut off, with backslashes as well as slashes, and the time
    // is appended to what remains. All three uploads reduce to scan.jpg in the same second, so the
    // later ones get _1 and _2. Their order therefore matters to the expected urls.
    Answer first = upload("occupationInjury", {{"fileName", "C:\\photos\\scan.jpg"}, {"fileData", data}});
    EXPECT_ANSWER(first, 200, "操作成功");
    EXPECT_EQ(first.at("url"), "/upFiles/injury/scan_20260420100000.jpg");
    EXPECT_EQ(upload("occupationInjury", {{"fileName", "scan.jpg"}, {"fileData", data}}).at("url"),
              "/upFiles/injury/scan_20260420100000_1.jpg");
    EXPECT_EQ(upload("occupationInjury", {{"fileName", "../../scan.jpg"}, {"fileData", data}}).at("url"),
              "/upFiles/injury/scan_20260420100000_2.jpg");
    // Read after the two later uploads, so it also shows that they did not overwrite the first
    // file.
    std::ifstream stored(dir.file("upFiles/injury/scan_20260420100000.jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "png bytes");
    // Without a name the stem is the clock in milliseconds and the extension is png. Reading the
    // clock again here gives the same number only because the test clock stands still.
    const std::string unnamed = upload("leave", {{"fileName", ""}, {"fileData", data}}).at("url");
    EXPECT_EQ(unnamed, "/upFiles/leave/" + std::to_string(ClockNowMillis()) + "_20260420100000.png");
    EXPECT_EQ(upload("certificate", {{"fileName", "x.png"}, {"fileData", data}}).at("url"),
              "/upFiles/certificate/x_20260420100000.png");
    // Empty data and a body that is no JSON give the same message, since neither yields a file.
    // Text that is not Base64 has its own message, of which only the prefix is fixed. The partyFee
    // kind has no upload route at all.
    EXPECT_ANSWER(upload("leave", {{"fileName", "a.png"}, {"fileData", ""}}), 500, "上传文件不能为空");
    EXPECT_ANSWER(callText("POST", "/rsda/leave/uploadPicture", "{no json"), 500, "上传文件不能为空");
    EXPECT_EQ(AnswerMsg(upload("leave", {{"fileName", "a.png"}, {"fileData", "*"}})).rfind("文件解码失败: ", 0), 0u);
    EXPECT_ANSWER(call("POST", "/rsda/partyFee/uploadPicture", {{"fileData", data}}), 500, "");
    EXPECT_TRUE(operRows().empty()) << "an upload writes no row";
}

TEST_F(InjuryPattern, ADeleteRemovesOnlyFilesInsideTheKindsFolder) {
    namespace fs = std::filesystem;
    for (const char* f : {"upFiles/injury/own.png", "upFiles/leave/other.png"}) {
        fs::create_directories(fs::path(dir.file(f)).parent_path());
        std::ofstream(dir.file(f)) << "x";
    }
    std::ofstream(dir.file("outside.png")) << "x";
    // One url lies in the injury folder. The others name another kind's folder directly, reach it
    // through "..", climb out of upFiles, and give an absolute path. The save accepts all five, so
    // the folder rule has to be applied at the delete.
    Json body = injury("002", "x");
    body["fileList"] = Json::array({{{"url", "/upFiles/injury/own.png"}}, {{"url", "/upFiles/leave/other.png"}},
                                    {{"url", "/upFiles/injury/../leave/other.png"}}, {{"url", "/upFiles/../outside.png"}},
                                    {{"url", dir.file("outside.png")}}});
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury", body)), 200);
    EXPECT_ANSWER(call("DELETE", "/rsda/occupationInjury/" + std::to_string(lastId("occupation_injury"))), 200, "成功");
    EXPECT_FALSE(fs::exists(dir.file("upFiles/injury/own.png")));
    EXPECT_TRUE(fs::exists(dir.file("upFiles/leave/other.png")));
    EXPECT_TRUE(fs::exists(dir.file("outside.png")));
    // The rows go even where the file was left in place.
    EXPECT_EQ(count("SELECT count(*) FROM injury_picture"), 0);
}

TEST_F(InjuryPattern, APictureRowThatFailsFailsTheSave) {
    // The trigger makes SQLite reject each picture row with a text of our choosing, after the
    // record itself has been written. That is the moment at which a save without a transaction
    // would leave half its work behind.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER nopic BEFORE INSERT ON injury_picture BEGIN SELECT RAISE(ABORT, 'disk full'); END").ok());
    Json body = injury("002", "x");
    body["fileList"] = Json::array({{{"url", "/upFiles/injury/a.png"}}});
    EXPECT_ANSWER(call("POST", "/rsda/occupationInjury/addOccupationInjury", body), 500, "disk full");
    EXPECT_EQ(count("SELECT count(*) FROM occupation_injury"), 0);
    // The trigger has to be gone while a record is saved for the update to work on, and is then
    // put back. The record keeps the place "x".
    ASSERT_TRUE(db->Exec("DROP TRIGGER nopic").ok());
    body.erase("fileList");
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/occupationInjury/addOccupationInjury", body)), 200);
    ASSERT_TRUE(db->Exec("CREATE TRIGGER nopic BEFORE INSERT ON injury_picture BEGIN SELECT RAISE(ABORT, 'disk full'); END").ok());
    body["id"] = lastId("occupation_injury");
    body["injuryPlace"] = "changed";
    body["fileList"] = Json::array({{{"url", "/upFiles/injury/a.png"}}});
    EXPECT_ANSWER(call("PUT", "/rsda/occupationInjury/updateOccupationInjury", body), 500, "disk full");
    // The old place shows that the record's own update was rolled back together with the failed
    // picture.
    EXPECT_EQ(call("GET", "/rsda/occupationInjury/" + std::to_string(lastId("occupation_injury"))).at("data")["injuryPlace"], "x");
    // The failed add and the failed update are logged too, with status "1", so the log row is not
    // part of what gets rolled back.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{
                              {"新增[002_王五]的工伤情况，受伤时间：2026-04-12 13:55:37", 1, "1", "admin"},
                              {"新增[002_王五]的工伤情况，受伤时间：2026-04-12 13:55:37", 1, "0", "admin"},
                              {"修改[002_王五]的工伤情况记录", 2, "1", "admin"},
                          }));
}

}  // namespace
}  // namespace corvex::testing
