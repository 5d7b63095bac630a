// The kinds' own rules: leave returns, certificate reviews and status refresh,
// and the permission strings of every guarded route.
#include <cstdlib>
#include <ctime>

#include "app/service/rsda/record_kinds.h"
#include "tests/app/api/records_fixture.h"

namespace corvex::testing {
namespace {

// Checks rules of single record kinds: how a leave gets its return date, how certificate reviews
// move an end date and affect a status, and which permission opens which route. Fixture helpers
// create a row through the API, return its id and read it back, so the tests compare what a client
// would see. The expected stamps and statuses assume that today is 2026-04-20. The permission
// tests switch the acting user and repeat requests to tell a refusal from other answers. The day
// count of a leave is tested directly, without a fixture.
class LeaveRules : public RecordsFixture {
protected:
    // Keys in extra replace the defaults or add to them. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value; after a failed add an id still comes back.
    int64_t addLeave(const Json& extra = Json::object()) {
        Json body = {{"bid", "002"}, {"leaveStartDate", "2026-04-01"}, {"leaveEndDate", "2026-04-03"}};
        body.update(extra);
        EXPECT_EQ(AnswerCode(call("POST", "/rsda/leave/addLeave", body)), 200);
        return lastId("leave_manage");
    }
    Json leave(int64_t id) { return call("GET", "/rsda/leave/" + std::to_string(id)).at("data"); }
    // Passing nullptr for returned sends a null date, which together with the status 已销假 asks for
    // today's stamp.
    Answer save(int64_t id, const char* status, const Json& returned) {
        return call("PUT", "/rsda/leave/updateLeave",
                    {{"id", id}, {"bid", "002"}, {"currentStatus", status}, {"actualReturnDate", returned}});
    }
};

// The stamp belongs to the update: status 已销假 with a null date stores today, while a date in the
// body is stored as sent.
TEST_F(LeaveRules, ReturningStampsTodayOnceAndKeepsTheDateAtLaterEdits) {
    const int64_t created = addLeave({{"currentStatus", "已销假"}});
    EXPECT_TRUE(leave(created)["actualReturnDate"].is_null()) << "a create stores what it is sent";
    EXPECT_ANSWER(save(created, "已销假", nullptr), 200, "成功");
    EXPECT_EQ(leave(created)["actualReturnDate"], "2026-04-20");
    // Today is now 2026-04-23, so a second stamp would show as a changed date.
    StepClock(std::chrono::hours(24 * 3));
    EXPECT_ANSWER(save(created, "已销假", "2026-04-20"), 200, "成功");
    EXPECT_EQ(leave(created)["actualReturnDate"], "2026-04-20") << "a later edit keeps the return date";
    // A date sent by hand wins over today, even one before the leave began on 2026-04-01.
    EXPECT_ANSWER(save(created, "已销假", "2026-01-05"), 200, "成功");
    EXPECT_EQ(leave(created)["actualReturnDate"], "2026-01-05");
    // With 已批准 nothing is stamped, so the null clears the stored date.
    EXPECT_ANSWER(save(created, "已批准", nullptr), 200, "成功");
    EXPECT_TRUE(leave(created)["actualReturnDate"].is_null());
    EXPECT_EQ(leave(created)["currentStatus"], "已批准");
}

TEST_F(LeaveRules, BatchReturnMovesOnlyRecordsWithoutAReturnDate) {
    const int64_t open = addLeave();
    const int64_t back = addLeave({{"currentStatus", "已批准"}, {"actualReturnDate", "2026-04-02"}});
    clearLogs();
    // Requests without a usable id are refused and write no log row; the single row expected at
    // the end shows it.
    for (const char* path : {"/rsda/leave/batchActualReturn", "/rsda/leave/batchActualReturn/x"})
        EXPECT_ANSWER(call("PUT", path), 500, "ID不能为空");
    // A list that mixes an open leave, a returned one and an unknown id still succeeds, and the
    // returned one keeps its status and date.
    EXPECT_ANSWER(call("PUT", "/rsda/leave/batchActualReturn/" + std::to_string(open) + "," + std::to_string(back) + ",999"),
                  200, "成功");
    EXPECT_EQ(leave(open)["currentStatus"], "已销假");
    EXPECT_EQ(leave(open)["actualReturnDate"], "2026-04-20");
    EXPECT_EQ(leave(back)["currentStatus"], "已批准");
    EXPECT_EQ(leave(back)["actualReturnDate"], "2026-04-02");
    // The title names both stored leaves, the skipped one included, and has nothing for 999.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"将[002_王五], [002_王五]的请假记录销假", 2, "0", "admin"}}));
}

TEST_F(LeaveRules, DayCountRange) {
    for (double days : {1.0, 3.0, 8.0}) addLeave({{"calculatedDays", days}});
    // Both bounds are inclusive: of 1, 3 and 8 days, a begin of 3 keeps 3 and 8, and an end of 3
    // keeps 1 and 3. A null begin sets no bound.
    struct Case {
        Json req;
        int64_t total;
    } cases[] = {{{{"calculatedDaysBegin", 3}}, 2}, {{{"calculatedDaysEnd", 3}}, 2},
                 {{{"calculatedDaysBegin", 0}, {"calculatedDaysEnd", 1}}, 1}, {{{"calculatedDaysBegin", nullptr}}, 3}};
    for (const auto& c : cases) EXPECT_EQ(call("GET", "/rsda/leave/list", c.req).at("total"), c.total) << c.req.dump();
}

// Calendar days, whatever the zone's clock changes do to the hours between them.
TEST(LeaveDays, CountCalendarDaysAcrossClockChanges) {
    // setenv may invalidate the pointer from getenv, so the text is copied first; afterwards old
    // only tells whether TZ was set.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ.
        tzset();
        SCOPED_TRACE(zone);
        // Both ends count: 17 - 10 + 1 = 8.
        EXPECT_EQ(leaveDays(TimeValue::FromLocal(2026, 4, 10), TimeValue::FromLocal(2026, 4, 17)), 8);
        // In Berlin the clock goes forward on 2026-03-29, so only 47 hours lie between these
        // midnights. Counting whole 24-hour blocks would give 1 + 1 = 2 instead of 3.
        EXPECT_EQ(leaveDays(TimeValue::FromLocal(2026, 3, 28), TimeValue::FromLocal(2026, 3, 30)), 3);
        // Berlin's clock goes back on 2026-10-25 and the span is 49 hours; rounding up to whole
        // days would give 3 + 1 = 4.
        EXPECT_EQ(leaveDays(TimeValue::FromLocal(2026, 10, 24), TimeValue::FromLocal(2026, 10, 26)), 3);
        EXPECT_EQ(leaveDays(TimeValue::FromLocal(2026, 4, 10), TimeValue::FromLocal(2026, 4, 10)), 1);
        // Reversed dates are not refused: -7 + 1 = -6.
        EXPECT_EQ(leaveDays(TimeValue::FromLocal(2026, 4, 17), TimeValue::FromLocal(2026, 4, 10)), -6);
    }
    // A TZ that was not set is removed again, since an empty TZ means something else to the C
    // library than none.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    // Without this and the restored variable, later tests in the process could run in Berlin time.
    tzset();
}

// Certificates with their review rows. In a saved list a negative id adds a review, a positive one
// updates the stored row and 0 is skipped.
class CertificateRules : public RecordsFixture {
protected:
    // The stored end date can differ from endDate, because a finished review in the list moves it.
    int64_t addCertificate(const Json& endDate, const Json& reviews = Json::array()) {
        Answer a = call("POST", "/rsda/certificate/addCertificate",
                        {{"bid", "002"}, {"cName", "证"}, {"endDate", endDate}, {"certificateReviews", reviews}});
        EXPECT_EQ(AnswerCode(a), 200) << EncodeAnswer(a);
        return lastId("certificate");
    }
    Json cert(int64_t id) { return call("GET", "/rsda/certificate/" + std::to_string(id)).at("data"); }
    Json reviews(int64_t id) { return call("GET", "/rsda/certificateReview/list/" + std::to_string(id)).at("data"); }
    // A null reviewDate makes the review pending. The planned date is the same unless given, so it
    // does not decide which review is the latest.
    static Json review(int64_t id, const Json& reviewDate, const Json& newEnd, const std::string& planned = "2026-05-01") {
        return {{"id", id}, {"plannedReviewDate", planned}, {"reviewDate", reviewDate}, {"newEndDate", newEnd}, {"result", "合格"}};
    }
    // Sends the form's end date together with the rows, so a test can see which of the two wins.
    Answer updateWith(int64_t id, const Json& endDate, const Json& rows) {
        return call("PUT", "/rsda/certificate/updateCertificate",
                    {{"id", id}, {"bid", "002"}, {"cName", "证"}, {"endDate", endDate}, {"certificateReviews", rows}});
    }
};

TEST_F(CertificateRules, RefreshComputesTheStatusFromEndDateAndLatestReview) {
    // An end date of today already counts as expired, 15 days ahead (2026-05-05) as soon due and
    // 16 days ahead as valid. A pending latest review gives 待复审 although the end date is long
    // past; once a later review is finished, the end date decides again.
    struct Case {
        const char* what;
        Json endDate;
        Json reviews;
        const char* status;
    } cases[] = {
        {"ends today", "2026-04-20", Json::array(), "已过期"},
        {"15 days ahead", "2026-05-05", Json::array(), "即将到期"},
        {"16 days ahead", "2026-05-06", Json::array(), "有效"},
        {"no end date", nullptr, Json::array(), ""},
        {"latest review pending", "2020-01-01", Json::array({review(-2, "2026-01-01", "2020-01-01"), review(-1, nullptr, nullptr)}), "待复审"},
        {"an older pending review no longer counts", "2020-01-01",
         Json::array({review(-2, nullptr, nullptr), review(-1, "2026-01-01", nullptr)}), "已过期"},
    };
    std::vector<int64_t> ids;
    for (const auto& c : cases) ids.push_back(addCertificate(c.endDate, c.reviews));
    // All six rows start with the same status, so five must change and the one 16 days ahead must
    // stay untouched.
    ASSERT_TRUE(db->Exec("UPDATE certificate SET current_status = '有效'").ok());
    // A status equal to the computed one is not written again.
    ASSERT_TRUE(db->Exec("CREATE TRIGGER same BEFORE UPDATE OF current_status ON certificate "
                         "WHEN old.current_status = new.current_status BEGIN SELECT RAISE(ABORT, 'rewritten'); END").ok());
    clearLogs();
    EXPECT_ANSWER(call("POST", "/rsda/certificate/refreshStatus"), 200, "成功");
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(cert(ids[i])["currentStatus"], cases[i].status) << cases[i].what;
    // One log row stands for the whole refresh, not one for each certificate.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"更新所有证件资料的状态", 2, "0", "admin"}}));
}

TEST_F(CertificateRules, ReviewRowsSavedWithTheCertificateMoveItsEndDate) {
    // The second review has both a review date and a new end date, so 2029-03-01 replaces the
    // 2026-01-01 sent with the certificate.
    const int64_t id = addCertificate("2026-01-01", Json::array({review(-2, nullptr, nullptr), review(-1, "2026-03-01", "2029-03-01")}));
    EXPECT_EQ(cert(id)["endDate"], "2029-03-01");
    Json rows = reviews(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]["reviewDate"].is_null());
    EXPECT_EQ(rows[0]["cId"], id);
    const int64_t pending = rows[0]["id"], done = rows[1]["id"];
    // In list order the last move wins over the form's end date; id 0 is skipped.
    EXPECT_ANSWER(updateWith(id, "2026-06-01",
                             Json::array({review(done, "2026-03-01", "2030-01-01"), review(0, "2026-03-02", "2031-01-01"),
                                          review(pending, "2026-04-01", "2032-01-01"), review(-5, nullptr, nullptr)})),
                  200, "成功");
    // The form sends 2026-06-01, the first row moves it to 2030-01-01 and the third to 2032-01-01.
    EXPECT_EQ(cert(id)["endDate"], "2032-01-01");
    // Two stored reviews plus the one added with id -5 make 3; the row with id 0 would have made
    // 4.
    EXPECT_EQ(reviews(id).size(), 3u);
    // Deleting a review leaves the moved end date; deleting the certificate takes its reviews.
    EXPECT_ANSWER(call("DELETE", "/rsda/certificateReview/" + std::to_string(pending)), 200, "成功");
    EXPECT_EQ(cert(id)["endDate"], "2032-01-01");
    EXPECT_ANSWER(call("DELETE", "/rsda/certificate/" + std::to_string(id)), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM certificate_review"), 0);
}

TEST_F(CertificateRules, TheReviewRoutes) {
    const int64_t id = addCertificate("2026-01-01", Json::array({review(-1, nullptr, nullptr)}));
    const int64_t row = reviews(id)[0]["id"];
    auto update = [&](const Json& body) { return call("PUT", "/rsda/certificateReview/update", body); };
    // The certificate is found through the stored review, so the cId of 999 in the body has no
    // effect.
    EXPECT_ANSWER(update({{"id", row}, {"reviewDate", "2026-04-01"}, {"newEndDate", "2028-04-01"}, {"cId", 999}}), 200, "成功");
    EXPECT_EQ(cert(id)["endDate"], "2028-04-01");
    // Empty texts: the dates are cleared, the result and the planned date kept.
    EXPECT_ANSWER(update({{"id", row}, {"plannedReviewDate", ""}, {"reviewDate", ""}, {"newEndDate", ""}, {"result", ""}}), 200, "成功");
    Json stored = reviews(id)[0];
    EXPECT_TRUE(stored["reviewDate"].is_null());
    EXPECT_TRUE(stored["newEndDate"].is_null());
    EXPECT_EQ(stored["result"], "合格");
    EXPECT_EQ(stored["plannedReviewDate"], "2026-05-01");
    EXPECT_EQ(cert(id)["endDate"], "2028-04-01");
    // Moving an end date needs the stored review, so an unknown id fails here. The next request
    // moves none and answers success for the same id.
    EXPECT_ANSWER(update({{"id", 999}, {"reviewDate", "2026-04-01"}, {"newEndDate", "2028-04-01"}}), 500, "record not found");
    EXPECT_ANSWER(update({{"id", 999}, {"result", "x"}}), 200, "成功");
    EXPECT_ANSWER(callText("PUT", "/rsda/certificateReview/update", "{"), 500, "invalid character in JSON body");
    // An id that is no number gives an empty list, not an error.
    EXPECT_EQ(call("GET", "/rsda/certificateReview/list/x").at("data").size(), 0u);
    // Missing, zero or non-numeric ids and methods the path does not serve are answered with 500.
    for (auto [method, path] : {std::pair{"GET", "/rsda/certificateReview/list"}, std::pair{"DELETE", "/rsda/certificateReview/0"},
                                std::pair{"DELETE", "/rsda/certificateReview/abc"}, std::pair{"GET", "/rsda/certificateReview/1"},
                                std::pair{"GET", "/rsda/certificateReview"}}) {
        SCOPED_TRACE(path);
        EXPECT_ANSWER(call(method, path), 500, "");
    }
    // The one row comes from adding the certificate.
    EXPECT_TRUE(operRows().size() == 1u) << "the review routes write no log row";
}

TEST_F(CertificateRules, ANewEndDateMustBeARealDateWhereItIsWritten) {
    // The finished review moves the end date to 2027-01-01 at once; the refused requests below
    // must leave that value.
    const int64_t id = addCertificate("2026-01-01", Json::array({review(-1, "2026-02-01", "2027-01-01")}));
    const int64_t row = reviews(id)[0]["id"];
    clearLogs();
    // New rows, on a create and an update, and the review route.
    Answer create = call("POST", "/rsda/certificate/addCertificate",
                         {{"bid", "002"}, {"cName", "新"}, {"certificateReviews", Json::array({review(-1, "2026-02-01", "2027-13-01")})}});
    EXPECT_ANSWER(create, 500, kBadNewEndDate);
    // The bad month 13 sits in the review, yet the certificate must not be stored either; the one
    // counted is the first.
    EXPECT_EQ(count("SELECT count(*) FROM certificate"), 1);
    EXPECT_ANSWER(updateWith(id, "2026-06-01", Json::array({review(-1, "2026-02-01", "2027/01/01")})), 500, kBadNewEndDate);
    EXPECT_ANSWER(call("PUT", "/rsda/certificateReview/update", review(row, "2026-02-01", "明年")), 500, kBadNewEndDate);
    // The form's 2026-06-01 did not get through either: a refused save leaves the certificate as
    // it was.
    EXPECT_EQ(cert(id)["endDate"], "2027-01-01");
    EXPECT_EQ(reviews(id).size(), 1u);
    // Both refused certificate saves are logged with status 1, while the review route leaves no
    // row.
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"新增[002_王五]的证件，名称：新", 1, "1", "admin"},
                                                {"修改[002_王五]的证件资料", 2, "1", "admin"}}));
    // A bad text stored before blocks no save and moves nothing; changing the row to another bad text is refused.
    ASSERT_TRUE(db->Exec("UPDATE certificate_review SET new_end_date = '2028.1.1' WHERE id = ?", {row}).ok());
    // The review is sent just as stored, so its bad text is not refused, and the form's end date
    // stands.
    EXPECT_ANSWER(updateWith(id, "2026-06-01", Json::array({review(row, "2026-02-01", "2028.1.1")})), 200, "成功");
    EXPECT_EQ(cert(id)["endDate"], "2026-06-01");
    // The text is the stored one, but the changed review date means the row has to be written, and
    // then the text is checked.
    EXPECT_ANSWER(updateWith(id, "2026-06-01", Json::array({review(row, "2026-02-02", "2028.1.1")})), 500, kBadNewEndDate);
    EXPECT_ANSWER(updateWith(id, "2026-06-01", Json::array({review(row, "2026-02-02", "2028-01-01")})), 200, "成功");
    EXPECT_EQ(cert(id)["endDate"], "2028-01-01");
}

// ---- permissions ----------------------------------------------------------------------

class RecordPermissions : public RecordsFixture {};

// One request and what opens it. path is a bare pointer, so its text has to live as long as the
// table.
struct Guarded {
    const char* method;
    const char* path;
    Json body;
    std::vector<std::string> allowedBy;  // any one of these opens the route
};

TEST_F(RecordPermissions, EveryGuardedRouteAsksItsString) {
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/certificate/addCertificate", {{"bid", "002"}, {"cName", "证"}})), 200);
    const int64_t certId = lastId("certificate");
    // Gives the review delete route a stored row to name.
    ASSERT_TRUE(db->Exec("INSERT INTO certificate_review (c_id, result) VALUES (?, '合格')", {certId}).ok());
    const std::string reviewId = std::to_string(lastId("certificate_review"));
    const Json upload = {{"fileName", "a.png"}, {"fileData", "aGk="}};
    std::vector<Guarded> routes;
    for (auto [seg, name] : {std::pair{"occupationInjury", "OccupationInjury"}, std::pair{"leave", "Leave"},
                             std::pair{"certificate", "Certificate"}, std::pair{"partyFee", "PartyFee"},
                             std::pair{"training", "Training"}, std::pair{"positionDetails", "PositionDetails"}}) {
        const std::string base = std::string("/rsda/") + seg + "/", perm = std::string("files:") + seg + ":";
        auto keep = [](const std::string& s) { return strdup(s.c_str()); };  // the table outlives the loop
        // One body serves six kinds: bid is for those tied to a person, trainingId for training.
        routes.push_back({"POST", keep(base + "add" + name), {{"bid", "002"}, {"trainingId", seg}}, {perm + "add"}});
        routes.push_back({"PUT", keep(base + "update" + name), {{"id", 1}}, {perm + "edit"}});
        routes.push_back({"DELETE", keep(base + "1"), nullptr, {perm + "delete"}});
        routes.push_back({"POST", keep(base + "importData"), {{"fileName", "a.xlsx"}}, {perm + "import"}});
        routes.push_back({"GET", keep(base + "export"), {{"isTemplate", false}}, {perm + "export"}});
        // The export is open only for templates, and the text yes does not ask for one; it takes a
        // true isTemplate, as tested further down.
        routes.push_back({"GET", keep(base + "export"), {{"isTemplate", "yes"}}, {perm + "export"}});
    }
    for (const char* seg : {"occupationInjury", "leave"}) {
        const std::string base = std::string("/rsda/") + seg + "/", perm = std::string("files:") + seg + ":";
        // Either permission is enough for an upload, while deleting a picture takes edit.
        routes.push_back({"POST", strdup((base + "uploadPicture").c_str()), upload, {perm + "add", perm + "edit"}});
        routes.push_back({"DELETE", strdup((base + "pictures/1").c_str()), nullptr, {perm + "edit"}});
    }
    // For certificates the review permission opens the picture routes too.
    routes.push_back({"POST", "/rsda/certificate/uploadPicture", upload,
                      {"files:certificate:add", "files:certificate:edit", "files:certificateReview:list"}});
    routes.push_back({"DELETE", "/rsda/certificate/pictures/1", nullptr, {"files:certificate:edit", "files:certificateReview:list"}});
    routes.push_back({"PUT", "/rsda/leave/batchActualReturn/1", nullptr, {"files:leave:actualReturn"}});
    routes.push_back({"POST", "/rsda/certificate/refreshStatus", nullptr, {"files:certificate:edit"}});
    routes.push_back({"PUT", "/rsda/certificateReview/update", {{"id", 1}, {"result", "x"}}, {"files:certificateReview:list"}});
    routes.push_back({"DELETE", strdup(("/rsda/certificateReview/" + reviewId).c_str()), nullptr, {"files:certificateReview:list"}});

    const int64_t nobody = userWith("nobody", {});
    // Holds a permission that no route in the table asks for, so having just any permission must
    // not be enough.
    const int64_t reader = userWith("reader", {"files:certificate:print"});
    for (const auto& r : routes) {
        SCOPED_TRACE(std::string(r.method) + " " + r.path + " " + r.body.dump());
        for (int64_t user : {nobody, reader}) {
            actAs(user);
            clearLogs();
            // SQLite's count of rows changed on this connection. It is read after clearLogs and
            // before the request, so an equal value afterwards means the refused request wrote
            // nothing.
            const int64_t before = count("SELECT total_changes()");
            EXPECT_ANSWER(call(r.method, r.path, r.body), 403, "当前操作没有权限");
            EXPECT_EQ(count("SELECT total_changes()"), before);
            EXPECT_TRUE(operRows().empty());
        }
        for (const auto& perm : r.allowedBy) {
            // Each permission gets a fresh user; the highest user id plus one keeps the names
            // distinct.
            actAs(userWith("u" + std::to_string(lastId("sys_user") + 1), {perm}));
            // Only the refusal is ruled out: an allowed request may still fail, for instance
            // because an earlier route deleted the row it names.
            EXPECT_NE(AnswerCode(call(r.method, r.path, r.body)), 403) << perm;
        }
    }
    // Templates, lists and reads are open.
    actAs(nobody);
    for (const char* seg : {"occupationInjury", "leave", "certificate", "partyFee", "training", "positionDetails"}) {
        const std::string base = std::string("/rsda/") + seg + "/";
        EXPECT_EQ(AnswerCode(call("GET", base + "export", {{"isTemplate", true}})), 200) << seg;
        EXPECT_EQ(AnswerCode(call("GET", base + "list")), 200) << seg;
        EXPECT_EQ(AnswerCode(call("GET", base + "1")), 200) << seg;
    }
    EXPECT_EQ(AnswerCode(call("GET", "/rsda/certificate/pictures/1")), 200);
    EXPECT_EQ(AnswerCode(call("GET", "/rsda/certificateReview/list/1")), 200);
    EXPECT_EQ(AnswerCode(call("GET", "/rsda/partyFee/getPaymentInfoByBid", {{"bid", "002"}})), 200);
    ClearCurrentUser();
    // With no user the answer is 500 with its own message, not the 403 of a user who lacks the
    // permission.
    EXPECT_ANSWER(call("POST", "/rsda/leave/addLeave", {{"bid", "002"}}), 500, "用户未登录");
}

TEST_F(RecordPermissions, AReviewerEditsStoredReviewRowsButSavesNoCertificate) {
    ASSERT_EQ(AnswerCode(call("POST", "/rsda/certificate/addCertificate",
                              {{"bid", "002"}, {"cName", "证"}, {"certificateReviews", Json::array({{{"id", -1}, {"result", "待定"}}})}})), 200);
    const int64_t certId = lastId("certificate"), reviewId = lastId("certificate_review");
    actAs(userWith("reviewer", {"files:certificateReview:list"}));
    EXPECT_ANSWER(call("PUT", "/rsda/certificateReview/update", {{"id", reviewId}, {"result", "合格"}}), 200, "成功");
    // Adding a review goes through saving the certificate, which the review permission does not
    // open.
    EXPECT_ANSWER(call("PUT", "/rsda/certificate/updateCertificate",
                       {{"id", certId}, {"cName", "证"}, {"certificateReviews", Json::array({{{"id", -1}, {"result", "新"}}})}}),
                  403, "当前操作没有权限");
    EXPECT_ANSWER(call("POST", "/rsda/certificate/addCertificate", {{"bid", "002"}, {"cName", "另"}}), 403, "当前操作没有权限");
    EXPECT_ANSWER(call("DELETE", "/rsda/certificateReview/" + std::to_string(reviewId)), 200, "成功");
    EXPECT_EQ(count("SELECT count(*) FROM certificate_review"), 0);
    // The refused add left nothing behind, and deleting the review kept its certificate.
    EXPECT_EQ(count("SELECT count(*) FROM certificate"), 1);
}

}  // namespace
}  // namespace corvex::testing
