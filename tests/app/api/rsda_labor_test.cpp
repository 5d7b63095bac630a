// The /rsda/labor route table: dispatch, body decoding, permissions, the
// contract writes and the attachment files.
#include <sys/stat.h>

#include "tests/app/api/rsda_labor_fixture.h"

namespace corvex::testing {
namespace {

using LaborRoutesTest = LaborFixture;

// ---- dispatch and decoding ----------------------------------------------------------

TEST_F(LaborRoutesTest, DispatchByNameThenByMethod) {
    // An expected msg of "" is a real expectation: routes that match nothing answer code 500 with
    // an empty text, so a message appearing there fails the test.
    struct Case {
        const char* route;
        const char* body;
        int code;
        const char* msg;
    };
    // The rows pin how the path is split. The name segment is matched first, whatever the method,
    // and parts after it are ignored, so PUT on list/extra/parts is still a list call. A segment
    // that is no name must parse as an id for GET or DELETE. Under attachments, "x" gets the same
    // answer as the unknown id 999, while a contract delete with no usable id answers "ID".
    const Case cases[] = {
        {"GET:/rsda/labor", "", 500, ""},
        {"GET:/rsda/labor/", "", 500, ""},  // an empty segment is no id
        {"PUT:/rsda/labor/12", "", 500, ""},
        {"POST:/rsda/labor/12", "", 500, ""},
        {"GET:/rsda/labor/abc", "", 500, ""},
        {"DELETE:/rsda/labor/abc", "", 500, "ID"},
        {"GET:/rsda/labor/List", "", 500, ""},  // names are compared exactly
        {"GET:/rsda/labor/attachments", "", 500, ""},
        {"DELETE:/rsda/labor/attachments", "", 500, ""},
        {"POST:/rsda/labor/attachments/1", "", 500, ""},
        {"DELETE:/rsda/labor/attachments/999", "", 500, "附件不存在"},
        {"DELETE:/rsda/labor/attachments/x", "", 500, "附件不存在"},
        {"GET:/rsda/labor/getLaborsRenewal", "", 200, "成功"},
        {"PUT:/rsda/labor/list/extra/parts", "", 200, "成功"},
    };
    for (const auto& c : cases) {
        // callText sends the body as raw text, which lets the tests pass an empty or malformed
        // body that a Json argument could not express.
        Json a = callText(c.route, c.body);
        EXPECT_EQ(a["code"], c.code) << c.route << " " << a.dump();
        EXPECT_EQ(a["msg"], c.msg) << c.route << " " << a.dump();
    }
    // takeLogs hands over the operation log rows written since its last call, so this one check
    // covers the whole table of cases.
    EXPECT_TRUE(takeLogs().empty());

    // Named routes answer whatever the method.
    EXPECT_EQ(call("GET:/rsda/labor/list", {{"pageNum", 1}, {"pageSize", 10}}),
              call("POST:/rsda/labor/list", {{"pageNum", 1}, {"pageSize", 10}}));
    // The second refresh runs on the same day with nothing left to change and still answers 200.
    // Success depends on there being contracts to look at, not on a status having moved.
    ASSERT_EQ(call("DELETE:/rsda/labor/updateLaborsStatus")["code"], 200);
    ASSERT_EQ(call("GET:/rsda/labor/updateLaborsStatus")["code"], 200);
    EXPECT_EQ(takeLogs().size(), 2u);
}

// Covers the difference between a found and an absent record, and the two spellings of keys in the
// answers: camel case for a contract, capitalised names such as ContractId for attachment rows.
TEST_F(LaborRoutesTest, ReadsOneContractWithItsServingPerson) {
    Json one = call("GET:/rsda/labor/1");
    EXPECT_EQ(one["code"], 200);
    EXPECT_EQ(one["data"]["id"], 1);
    EXPECT_EQ(one["data"]["contractNumber"], "HT-001");
    EXPECT_EQ(one["data"]["name"], "张明");  // not the resigned 王明
    EXPECT_EQ(one["data"]["employDate"], "2020-03-01");
    EXPECT_EQ(one["data"]["department"], "行政部/人事科");
    EXPECT_EQ(one["data"]["salary"], 5000.0);
    EXPECT_EQ(one["data"]["probationPeriodEnd"], "2024-04-01");
    // The id parser takes a leading plus sign, so "+1" reads contract 1 instead of falling through
    // to the answer for an unknown route.
    EXPECT_EQ(call("GET:/rsda/labor/+1")["data"]["id"], 1);

    // An unknown id is no error here: the answer is 200 with an empty record, where numbers are 0,
    // texts are "" and dates are null. A caller has to look at id 0 to tell that nothing was
    // found.
    Json none = call("GET:/rsda/labor/12");
    EXPECT_EQ(none["code"], 200);
    EXPECT_EQ(none["data"]["id"], 0);
    EXPECT_EQ(none["data"]["bid"], "");
    EXPECT_TRUE(none["data"]["expiryDate"].is_null());
    EXPECT_EQ(none["data"]["salary"], 0.0);

    Json files = call("GET:/rsda/labor/attachments/1");
    ASSERT_EQ(files["data"].size(), 2u);
    EXPECT_EQ(files["data"][0], Json({{"ID", 1}, {"ContractId", 1}, {"FilePath", "/upFiles/labor/a.pdf"}}));
    // A contract without files gives an empty array, not null, unlike the single-record lookups
    // for renewals and terminations, which give null when nothing matches.
    EXPECT_EQ(call("GET:/rsda/labor/attachments/99")["data"], Json::array());
}

TEST_F(LaborRoutesTest, StrictBodiesRefuseWhatDoesNotDecodeAndLenientOnesGoOn) {
    struct Case {
        const char* route;
        std::string body;
        const char* msg;
    };
    // These routes decode the body before they write, and a body that does not decode ends the
    // request. Adding a writing route with the same rule means adding it here.
    const char* const strict[] = {
        "POST:/rsda/labor/addLabors",          "PUT:/rsda/labor/updateLabors",
        "POST:/rsda/labor/addLaborsRenewal",   "PUT:/rsda/labor/updateLaborsRenewal",
        "POST:/rsda/labor/approvalLaborsRenewal", "POST:/rsda/labor/batchApprovalLaborsRenewal",
        "POST:/rsda/labor/addLaborsTermination",  "PUT:/rsda/labor/updateLaborsTermination",
        "POST:/rsda/labor/approveLaborsTermination", "POST:/rsda/labor/rejectLaborsTermination",
        "POST:/rsda/labor/addBatchLaborsRenewal", "POST:/rsda/labor/importData",
        "POST:/rsda/labor/importDataTerminations",
    };
    for (const char* route : strict) {
        // An empty body and a blank one count as the same error, input that ended too early, while
        // text that starts but is not JSON gets the other message.
        for (const auto& [body, msg] : std::vector<std::pair<std::string, std::string>>{
                 {"", "unexpected end of JSON input"},
                 {"  ", "unexpected end of JSON input"},
                 {"{not json", "invalid character in JSON body"}}) {
            Json a = callText(route, body);
            EXPECT_EQ(a["code"], 500) << route;
            EXPECT_EQ(a["msg"], msg) << route << " «" << body << "»";
        }
    }
    // Wrong types, each with the decoder's own text.
    const Case typed[] = {
        {"POST:/rsda/labor/addLabors", R"({"bid":"A004","contractNumber":"N1","salary":"5000"})",
         "json: cannot unmarshal string into value of type float64"},
        {"POST:/rsda/labor/addLabors", R"({"bid":"A004","contractNumber":"N1","expiryDate":"2025/01/01"})",
         "无法解析日期字符串: 2025/01/01"},
        {"POST:/rsda/labor/addLabors", "[]", "json: cannot unmarshal array into value of type object"},
        {"POST:/rsda/labor/addBatchLaborsRenewal", R"({"contractId":1})",
         "json: cannot unmarshal object into value of type array"},
        {"POST:/rsda/labor/batchApprovalLaborsRenewal", R"({"contractIds":"1,2","result":"通过"})",
         "json: cannot unmarshal string into value of type array"},
        {"POST:/rsda/labor/approvalLaborsRenewal", R"({"contractId":"1","result":"通过"})",
         "json: cannot unmarshal string into value of type integer"},
    };
    // Each body is valid JSON with one value of the wrong kind, or the wrong kind at the top
    // level. Only the message is compared, because it tells which check stopped the request.
    for (const auto& c : typed) {
        Json a = callText(c.route, c.body);
        EXPECT_EQ(a["msg"], c.msg) << c.route << " " << c.body;
    }
    // None of the refused bodies may leave a trace. The approval bodies above carry the result 通过,
    // so if one of them had been acted on, the count of such renewals would have gone above the
    // one in the fixture.
    EXPECT_TRUE(takeLogs().empty());
    EXPECT_EQ(count("contracts"), 5);
    EXPECT_EQ(count("contract_renewals", "result = '通过'"), 1);

    // Lenient bodies: what decodes is used, the rest stays empty.
    EXPECT_EQ(callText("GET:/rsda/labor/list", "{not json")["code"], 200);
    // Decoding goes on past the bad field: status still filters, which leaves the one terminated
    // contract. The total counts matches before paging, so it is 1 although a page size of 0
    // returns no rows.
    Json partly = call("GET:/rsda/labor/list", {{"pageNum", 1}, {"pageSize", "ten"}, {"status", "已终止"}});
    EXPECT_EQ(partly["total"], 1);
    EXPECT_EQ(partly["rows"], Json::array());  // the page size did not decode: 0 rows
    EXPECT_TRUE(call("GET:/rsda/labor/getLaborsRenewal")["data"].is_null());
    // The id is sent as text and does not decode, so the lookup runs with an empty id and finds
    // nothing instead of answering with a decoder error.
    EXPECT_TRUE(call("GET:/rsda/labor/getLaborsRenewal", {{"laborsId", "1"}})["data"].is_null());
    Json renewal = call("GET:/rsda/labor/getLaborsRenewal", {{"laborsId", 2}});
    EXPECT_EQ(renewal["data"]["ID"], 2);  // the lower of the contract's two
    EXPECT_EQ(renewal["data"]["StartDate"], "2025-06-01");
    EXPECT_TRUE(renewal["data"]["RenewalDate"].is_null());
    // Contract 4 shows that a refused termination is still returned, with the day of the decision
    // in ApprovedDate; the lookup does not filter on the outcome.
    Json termination = call("GET:/rsda/labor/getLaborsTermination", {{"laborsId", 4}});
    EXPECT_EQ(termination["data"]["Status"], "已拒绝");
    EXPECT_EQ(termination["data"]["ApprovedDate"], "2025-05-28");
    EXPECT_TRUE(call("GET:/rsda/labor/getLaborsTermination", {{"laborsId", 1}})["data"].is_null());
}

// ---- permissions ---------------------------------------------------------------------------

TEST_F(LaborRoutesTest, EachGuardedRouteNeedsItsPermission) {
    struct Case {
        const char* route;
        Json body;
        std::vector<std::string> perms;  // each of them lets the route through
    };
    // The upload body is complete and decodes, so with the right permission the route can run to
    // its end.
    const Json upload = {{"fileName", "a.pdf"}, {"fileData", EncodeBase64("pdf")}};
    // The cases share one database and run in order, so an allowed call changes what later ones
    // find: the attachment delete, for instance, takes a.pdf away for the rest of the loop. Keep
    // expectations in the loop relative to the state just before each call.
    const Case cases[] = {
        {"GET:/rsda/labor/export", {{"selections", "all"}}, {"files:labor:export"}},
        {"POST:/rsda/labor/addLabors", {{"bid", "A004"}, {"contractNumber", "N-1"}}, {"files:labor:add"}},
        {"POST:/rsda/labor/importData", {{"fileName", "x.xlsx"}, {"fileData", ""}}, {"files:labor:import"}},
        {"DELETE:/rsda/labor/attachments/1", nullptr, {"files:labor:edit"}},
        {"PUT:/rsda/labor/updateLabors", {{"id", 1}, {"contractNumber", "HT-001"}}, {"files:labor:edit"}},
        {"GET:/rsda/labor/exportRenewal", {{"isTemplate", true}}, {"files:renewal:export"}},
        {"POST:/rsda/labor/addLaborsRenewal", {{"contractId", 4}}, {"files:renewal:apply"}},
        {"POST:/rsda/labor/uploadAttachment", upload, {"files:labor:add", "files:labor:edit"}},
        {"GET:/rsda/labor/exportTermination", {{"selections", "all"}}, {"files:termination:export"}},
        {"GET:/rsda/labor/listLaborsRenewal", nullptr, {"files:renewal:list"}},
        {"POST:/rsda/labor/updateLaborsStatus", nullptr, {"files:labor:edit"}},
        {"PUT:/rsda/labor/updateLaborsRenewal", {{"contractId", 1}}, {"files:renewal:edit"}},
        {"POST:/rsda/labor/addLaborsTermination", {{"contractId", 1}}, {"files:termination:apply"}},
        {"POST:/rsda/labor/addBatchLaborsRenewal", Json::array(), {"files:renewal:apply"}},
        {"POST:/rsda/labor/approvalLaborsRenewal", {{"contractId", 4}, {"result", "不通过"}}, {"files:renewal:review"}},
        {"GET:/rsda/labor/listLaborsTermination", nullptr, {"files:termination:list"}},
        {"POST:/rsda/labor/importDataTerminations", {{"fileName", "x.xlsx"}, {"fileData", ""}},
         {"files:termination:import"}},
        {"POST:/rsda/labor/rejectLaborsTermination", {{"contractId", 2}}, {"files:termination:refuse"}},
        {"PUT:/rsda/labor/updateLaborsTermination", {{"contractId", 2}}, {"files:termination:edit"}},
        {"POST:/rsda/labor/approveLaborsTermination", {{"contractId", 2}}, {"files:termination:approve"}},
        {"POST:/rsda/labor/batchApprovalLaborsRenewal", {{"contractIds", {4}}, {"result", "不通过"}},
         {"files:renewal:review"}},
        {"GET:/rsda/labor/1", nullptr, {"files:labor:edit"}},
        {"DELETE:/rsda/labor/5", nullptr, {"files:labor:delete"}},
    };
    // Everything a refused route could have touched.
    auto fingerprint = [&] {
        // The string is built from the row count and the text values of four tables. Values that
        // are not text add an empty part, so the comparison rests on counts and texts.
        std::string f;
        for (const char* t : {"contracts", "contract_renewals", "contract_terminations", "contract_attachments"}) {
            // The fixed order by id keeps two snapshots of unchanged tables equal, since SQL
            // promises no row order without it.
            auto rows = db->QueryRows(std::string("SELECT * FROM ") + t + " ORDER BY id");
            f += rows ? std::to_string(rows->values.size()) : "?";
            if (rows)
                for (const auto& r : rows->values)
                    for (const auto& v : r) f += "|" + std::string(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "");
        }
        // The file is part of the snapshot because deleting an attachment also removes it from
        // disk, which the tables alone would not show.
        return f + "|" + std::to_string(fs::exists(dir.file("upFiles/labor/a.pdf")));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // The clerk holds two print permissions that no case lists. A refusal therefore shows that
        // the route asks for its own permission and not just for some permission in the same area.
        actAsClerkWith({"files:labor:print", "files:renewal:print"});
        // Taken anew for each case, after the writes of the earlier allowed calls, so only the
        // refused call can make a difference.
        const std::string before = fingerprint();
        Json refused = call(c.route, c.body);
        EXPECT_EQ(refused["code"], 403) << refused.dump();
        EXPECT_EQ(refused["msg"], "当前操作没有权限");
        // Comparing inside EXPECT_TRUE keeps a failure readable: it prints the short message
        // instead of two long dumps of the tables.
        EXPECT_TRUE(fingerprint() == before) << "a refused route wrote";
        EXPECT_TRUE(takeLogs().empty());
        for (const auto& perm : c.perms) {
            // The clerk is given this one permission and nothing else, so where a case lists two,
            // as the upload does, each has to be enough alone.
            actAsClerkWith({perm});
            Json allowed = call(c.route, c.body);
            // The allowed call need not succeed. Some bodies are too thin for that, such as an
            // import with no file data, and an answer other than 403 already shows that the
            // request got past the guard.
            EXPECT_NE(allowed["code"], 403) << perm << " " << allowed.dump();
        }
        // Drops what the allowed calls logged; otherwise the next case would find these rows in
        // its check that a refusal logs nothing.
        takeLogs();
    }
}

TEST_F(LaborRoutesTest, OpenRoutesAndTemplatesNeedNoPermission) {
    // This is a logged-in user with an empty permission list, which is different from having no
    // user at all, tested at the end.
    actAsClerkWith({});
    const char* const open[] = {"GET:/rsda/labor/list", "GET:/rsda/labor/getLaborsRenewal",
                                "GET:/rsda/labor/getLaborsTermination", "GET:/rsda/labor/attachments/1"};
    for (const char* route : open) EXPECT_EQ(call(route)["code"], 200) << route;
    EXPECT_EQ(call("GET:/rsda/labor/export", {{"isTemplate", true}})["code"], 200);
    EXPECT_EQ(call("GET:/rsda/labor/exportTermination", {{"isTemplate", true}})["code"], 200);
    // Only the templates are open: an unreadable flag means an export.
    EXPECT_EQ(call("GET:/rsda/labor/export", {{"isTemplate", "true"}})["code"], 403);
    // With no body the template flag stays false, so the request counts as an export of data and
    // needs the permission.
    EXPECT_EQ(call("GET:/rsda/labor/exportTermination")["code"], 403);
    // The renewal export differs from the other two: its permission is checked even for the
    // template, so the flag opens nothing here.
    EXPECT_EQ(call("GET:/rsda/labor/exportRenewal", {{"isTemplate", true}})["code"], 403);
    // Even an open route needs a user and answers 500, not 403, without one. This step comes last
    // because the calls above depend on the clerk.
    ClearCurrentUser();
    EXPECT_EQ(call("GET:/rsda/labor/list"), Json({{"code", 500}, {"msg", "用户未登录"}}));
}

// ---- contract writes -------------------------------------------------------------------------

TEST_F(LaborRoutesTest, AddChecksTheNumberAndTheOpenContractInItsTransaction) {
    // An empty logs list means that the request must leave no log row at all, which is what a
    // refused add is expected to do.
    struct Case {
        Json body;
        int code;
        std::string msg;
        std::vector<OperRow> logs;
    };
    // The number in this text is the person's bid, not the contract number: the request asks for
    // HT-100 and the answer names A002.
    const std::string openText = "劳动合同列表里已经有编号为：A002，状态为 “履行中” 或 “已到期” 的合同记录，保存失败！";
    // The order matters, since accepted rows feed the next ones. HT-101 gives A004 an open
    // contract, which is why HT-102 is then refused for the same person. Likewise A009 takes the
    // empty number, so A010 finds it already in use.
    const Case cases[] = {
        // A number of a terminated contract is still taken.
        {{{"bid", "A004"}, {"contractNumber", "HT-005"}}, 500, "合同编号已存在！", {}},
        // An expired contract is still open.
        {{{"bid", "A002"}, {"contractNumber", "HT-100"}}, 500, openText, {}},
        // Only a terminated contract: accepted, named by nobody in service.
        {{{"bid", "A004"}, {"contractNumber", "HT-101"}, {"expiryDate", "2026-01-01"}, {"status", "已终止"},
          {"id", 77}, {"fileList", {{{"name", "a"}, {"url", "/upFiles/labor/n1.pdf"}}, {{"name", "b"}, {"url", ""}}}}},
         200, "成功", {{"新增[A004_]的劳动合同，编号：HT-101", 1, "0", "admin"}}},
        {{{"bid", "A004"}, {"contractNumber", "HT-102"}}, 500, "劳动合同列表里已经有编号为：A004，状态为 “履行中” 或 “已到期” 的合同记录，保存失败！", {}},
        // A new person: accepted, also with an empty number, once.
        {{{"bid", "A009"}, {"contractNumber", ""}}, 200, "成功", {{"新增[A009_]的劳动合同，编号：", 1, "0", "admin"}}},
        {{{"bid", "A010"}, {"contractNumber", ""}}, 500, "合同编号已存在！", {}},
    };
    for (const auto& c : cases) {
        Json a = call("POST:/rsda/labor/addLabors", c.body);
        EXPECT_EQ(a["code"], c.code) << c.body.dump();
        EXPECT_EQ(a["msg"], c.msg) << c.body.dump();
        // A refusal by these checks is not logged, whereas a save that fails while writing is
        // logged with "1", as the failing attachment test shows.
        EXPECT_EQ(takeLogs(), c.logs) << c.body.dump();
    }
    const std::string added = text("SELECT id FROM contracts WHERE contract_number = 'HT-101'");
    EXPECT_NE(added, "77");  // the database gives the id
    // The request sent 已终止, but the stored status is worked out from the expiry date: 2026-01-01
    // lies after the test's day, 2025-06-01, so the contract is open.
    EXPECT_EQ(statusOf(std::stoll(added)), "履行中");
    // Two files were sent and one row is stored, because an entry with an empty url is skipped.
    EXPECT_EQ(count("contract_attachments", "contract_id = ?", {std::stoll(added)}), 1);
    EXPECT_EQ(text("SELECT file_path FROM contract_attachments WHERE contract_id = ?", {std::stoll(added)}),
              "/upFiles/labor/n1.pdf");
}

// The contract and its attachment rows must be saved in one transaction. If the contract were
// committed first, the failed file row would leave a contract behind on add, or half an edit on
// update.
TEST_F(LaborRoutesTest, AFailingAttachmentRowFailsTheWholeSave) {
    // The trigger makes SQLite abort each insert into the attachment table, and its text comes
    // back unchanged as the message of the answer.
    exec("CREATE TRIGGER no_files BEFORE INSERT ON contract_attachments BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    Json add = call("POST:/rsda/labor/addLabors",
                    {{"bid", "A009"}, {"contractNumber", "HT-200"}, {"fileList", {{{"url", "/upFiles/labor/x.pdf"}}}}});
    EXPECT_EQ(add, Json({{"code", 500}, {"msg", "disk says no"}}));
    EXPECT_EQ(count("contracts", "contract_number = 'HT-200'"), 0);
    Json edit = call("PUT:/rsda/labor/updateLabors", {{"id", 1},
                                                      {"bid", "A001"},
                                                      {"contractNumber", "HT-001"},
                                                      {"specialTerms", "改了"},
                                                      {"fileList", {{{"url", "/upFiles/labor/y.pdf"}}}}});
    EXPECT_EQ(edit, Json({{"code", 500}, {"msg", "disk says no"}}));
    // The edit had new special terms, and the stored ones are still empty, so the update was
    // rolled back together with the attachment row.
    EXPECT_EQ(text("SELECT special_terms FROM contracts WHERE id = 1"), "");
    // The log rows outlive the rollback. In each row the first number is the kind of action, 1 for
    // add, 2 for edit and 3 for delete, and the text after it is "0" for success or "1" for
    // failure.
    EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"新增[A009_]的劳动合同，编号：HT-200", 1, "1", "admin"},
                                               {"修改[A001_张明]的劳动合同", 2, "1", "admin"}}));
}

TEST_F(LaborRoutesTest, EditChecksAChangedNumberAgainstTheStoredOne) {
    // A legacy duplicate: the number of contract 1 is held twice.
    exec("INSERT INTO contracts (id, bid, contract_number, status) VALUES (9, 'A002', 'HT-001', '已终止')");
    struct Case {
        Json original;  // originalContractNumber as sent, null for none
        std::string number;
        bool saved;
    };
    // The original number in the request has no say. Moving to HT-002 is refused even when the
    // request claims HT-002 was the original, and keeping HT-001 is accepted although contract 9
    // holds it too, because the number did not change from the stored one.
    const Case cases[] = {
        {nullptr, "HT-002", false},   {"HT-999", "HT-002", false}, {"HT-002", "HT-002", false},
        {nullptr, "HT-001", true},    {"HT-002", "HT-001", true},  {nullptr, "HT-001-A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original.dump() + " → " + c.number);
        // Puts the stored number back before each case, since the check compares with it and a
        // saved case may have changed it.
        exec("UPDATE contracts SET contract_number = 'HT-001', special_terms = '' WHERE id = 1");
        Json body = {{"id", 1},          {"bid", "A001"},       {"contractNumber", c.number},
                     {"specialTerms", "新"}, {"status", "已终止"}, {"expiryDate", "2030-01-01"}};
        // For null the key is left out altogether, which stands for a client that does not send
        // the field.
        if (!c.original.is_null()) body["originalContractNumber"] = c.original;
        Json a = call("PUT:/rsda/labor/updateLabors", body);
        EXPECT_EQ(a["msg"], c.saved ? "成功" : "合同编号已存在，请使用其它编号！");
        EXPECT_EQ(text("SELECT contract_number FROM contracts WHERE id = 1"), c.saved ? c.number : "HT-001");
        // Unlike a refused add, an edit refused for its number does leave a log row, marked "1".
        EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"修改[A001_张明]的劳动合同", 2, c.saved ? "0" : "1", "admin"}}));
    }
    // The edit writes the nine columns only: neither the status nor the person.
    EXPECT_EQ(statusOf(1), "履行中");
    EXPECT_EQ(text("SELECT expiry_date FROM contracts WHERE id = 1"), "2030-01-01");
    EXPECT_EQ(count("contracts", "id = 1 AND probation_period_start IS NULL"), 1);  // sent empty
    Json other = call("PUT:/rsda/labor/updateLabors", {{"id", 5}, {"bid", "A004"}, {"contractNumber", "HT-005"}});
    EXPECT_EQ(other["code"], 200);  // a terminated contract is not refused here
    EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"修改[A004_]的劳动合同", 2, "0", "admin"}}));
    EXPECT_EQ(text("SELECT bid FROM contracts WHERE id = 5"), "A004");
    // An edit of an unknown id fails, while reading one answers 200 with an empty record.
    EXPECT_EQ(call("PUT:/rsda/labor/updateLabors", {{"id", 404}, {"contractNumber", "HT-404"}}),
              Json({{"code", 500}, {"msg", "record not found"}}));
}

TEST_F(LaborRoutesTest, DeleteRemovesEverythingOfTheContractsAndOnlyTheirOwnFiles) {
    // Id 99 does not exist and is passed over: the two others are deleted, and the log names only
    // the contracts that were found.
    Json a = call("DELETE:/rsda/labor/1,2,99");
    EXPECT_EQ(a, Json({{"code", 200}, {"msg", "成功"}}));
    EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"删除[A001_张明], [A002_李明明]的劳动合同记录", 3, "0", "admin"}}));
    EXPECT_EQ(count("contracts"), 3);
    EXPECT_EQ(count("contract_renewals", "contract_id IN (1, 2)"), 0);
    EXPECT_EQ(count("contract_terminations", "contract_id IN (1, 2)"), 0);
    EXPECT_EQ(count("contract_attachments", "contract_id IN (1, 2)"), 0);
    EXPECT_FALSE(exists("upFiles/labor/a.pdf"));
    // Attachment rows may name files outside the labor folder. The rows go with their contract,
    // but a file is removed from disk only when it lies below upFiles/labor.
    EXPECT_TRUE(exists("upFiles/person/p.jpg"));  // another folder's file stays
    EXPECT_TRUE(exists("secret.txt"));
    EXPECT_TRUE(exists("outside/o.txt"));
    // This file is in the labor folder and still stays, so files are removed by the rows of the
    // deleted contracts and not by folder.
    EXPECT_TRUE(exists("upFiles/labor/b.pdf"));
    EXPECT_EQ(statusOf(3), "已续签");  // other contracts keep their status

    // None of the parts between the commas is a number, which leaves no id to delete. The single
    // log row expected below comes from the call with 98, so this refusal is not logged.
    EXPECT_EQ(call("DELETE:/rsda/labor/,x,"), Json({{"code", 500}, {"msg", "ID"}}));
    EXPECT_EQ(call("DELETE:/rsda/labor/98")["code"], 200);
    // With no contract found the delete still succeeds, and the list of names in the log text is
    // simply empty.
    EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"删除的劳动合同记录", 3, "0", "admin"}}));
}

// The row goes in each case; the file on disk follows only for the path inside the labor folder. A
// file left behind is no error, so the answer is the same for all four.
TEST_F(LaborRoutesTest, AttachmentDeleteRemovesTheRowAndOnlyALaborFile) {
    struct Case {
        int64_t id;
        const char* file;  // the file the row names
        bool removed;
    };
    const Case cases[] = {
        {1, "upFiles/labor/a.pdf", true},
        {2, "upFiles/person/p.jpg", false},
        {3, "secret.txt", false},
        {4, "outside/o.txt", false},
    };
    for (const auto& c : cases) {
        Json a = call("DELETE:/rsda/labor/attachments/" + std::to_string(c.id));
        EXPECT_EQ(a, Json({{"code", 200}, {"msg", "成功"}})) << c.file;
        EXPECT_EQ(count("contract_attachments", "id = ?", {c.id}), 0) << c.file;
        // The two sides are opposites of one fact: the file must be gone exactly when removed is
        // true.
        EXPECT_EQ(!exists(c.file), c.removed) << c.file;
    }
    EXPECT_TRUE(takeLogs().empty());
    // Row 1 was deleted in the loop, so a second delete of the same id is refused instead of
    // passing quietly.
    EXPECT_EQ(call("DELETE:/rsda/labor/attachments/1"), Json({{"code", 500}, {"msg", "附件不存在"}}));
}

TEST_F(LaborRoutesTest, UploadsAreKeptBelowTheAttachmentFolderUnderFreshNames) {
    auto upload = [&](const std::string& name, const std::string& bytes) {
        return call("POST:/rsda/labor/uploadAttachment", {{"fileName", name}, {"fileData", EncodeBase64(bytes)}});
    };
    // The clock of the tests stands still, so this value equals the one the route reads later when
    // it needs a name for an upload that has none.
    const std::string millis = std::to_string(ClockNowMillis());
    struct Case {
        std::string name;
        std::string url;
    };
    // A stored name is the base name, an underscore, the local time to the second and the
    // extension. Directory parts are dropped, so "../../x.txt" becomes x_20250601100000.txt. An
    // empty name falls back to the milliseconds, and a name already in use gets _1 before the
    // extension.
    const Case cases[] = {
        {"../../x.txt", "/upFiles/labor/x_20250601100000.txt"},
        {"scan", "/upFiles/labor/scan_20250601100000"},
        {"", "/upFiles/labor/" + millis + "_20250601100000"},
        {"合同.pdf", "/upFiles/labor/合同_20250601100000.pdf"},
        {"合同.pdf", "/upFiles/labor/合同_20250601100000_1.pdf"},  // same name, same second
    };
    for (const auto& c : cases) {
        // The content includes the expected url, so the two uploads of 合同.pdf differ and reading
        // the file back shows which of them it holds.
        Json a = upload(c.name, "bytes of " + c.url);
        EXPECT_EQ(a, Json({{"code", 200}, {"msg", "操作成功"}, {"url", c.url}})) << c.name;
        std::ifstream in(dir.path() + c.url);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "bytes of " + c.url);
    }
    // Taken literally, "../../x.txt" would climb from upFiles/labor to the root of the test
    // directory, which is the place checked here.
    EXPECT_FALSE(exists("x.txt"));
    // A malformed body gets the text for a missing file here and not the decoder's message that
    // the strict routes give.
    EXPECT_EQ(callText("POST:/rsda/labor/uploadAttachment", "{oops"),
              Json({{"code", 500}, {"msg", "上传文件不能为空"}}));
    EXPECT_EQ(call("POST:/rsda/labor/uploadAttachment", {{"fileName", "a"}, {"fileData", "***"}})["msg"],
              "文件解码失败: illegal base64 data at input byte 0");
    EXPECT_TRUE(takeLogs().empty());
    // The count is still that of the fixture. An upload stores the file and returns its url, which
    // the client sends back in fileList when it saves the contract.
    EXPECT_EQ(count("contract_attachments"), 5);  // the row comes with the save
}

TEST_F(LaborRoutesTest, StatusRefreshMovesOpenContractsByToday) {
    // The added rows are the edge cases for the test's day, 2025-06-01: number 6 has no expiry
    // date, 7 expires that very day, and 8 is marked expired although its date is tomorrow.
    exec("INSERT INTO contracts (id, bid, contract_number, expiry_date, status) VALUES "
         "(6, 'A009', 'HT-006', NULL, '履行中'), (7, 'A009', 'HT-007', '2025-06-01', '履行中'), "
         "(8, 'A009', 'HT-008', '2025-06-02', '已到期')");
    EXPECT_EQ(call("POST:/rsda/labor/updateLaborsStatus"), Json({{"code", 200}, {"msg", "成功"}}));
    // The day of expiry already counts as expired, so 7 moves, and 8 moves back to open. Contract
    // 6 has no date to compare and keeps its status, as do the renewed contract 3 and the
    // terminated contract 5.
    const std::vector<std::pair<int64_t, const char*>> want = {{1, "履行中"}, {2, "已到期"}, {3, "已续签"}, {4, "履行中"},
                                                               {5, "已终止"}, {6, "履行中"}, {7, "已到期"}, {8, "履行中"}};
    for (const auto& [id, status] : want) EXPECT_EQ(statusOf(id), status) << id;
    // One second past local midnight is enough for the new day to count: contract 4, still open on
    // 1 June, has now expired.
    SetClock(TimeValue::FromLocal(2025, 6, 12, 0, 0, 1));
    ASSERT_EQ(call("POST:/rsda/labor/updateLaborsStatus")["code"], 200);
    EXPECT_EQ(statusOf(4), "已到期");

    // Contract 6 is still open after this, but it has no expiry date. The refresh then answers
    // that nothing needs updating, so undated contracts do not count as candidates.
    exec("UPDATE contracts SET status = '已终止' WHERE expiry_date IS NOT NULL");
    EXPECT_EQ(call("POST:/rsda/labor/updateLaborsStatus"), Json({{"code", 500}, {"msg", "没有需要更新状态的合同记录"}}));
    EXPECT_EQ(takeLogs(), (std::vector<OperRow>{{"更新所有合同的状态", 2, "0", "admin"},
                                               {"更新所有合同的状态", 2, "0", "admin"},
                                               {"更新所有合同的状态", 2, "1", "admin"}}));
}

TEST_F(LaborRoutesTest, AddTakesItsStatusFromTheExpiryDateOnTheLocalClock) {
    struct Case {
        Json expiry;
        const char* status;
    };
    // As in the refresh, a contract that ends today is expired and one that ends tomorrow is open.
    // A missing date is treated differently: an add stores null or "" as expired, while the
    // refresh leaves an undated contract as it is.
    const Case cases[] = {{"2025-06-01", "已到期"}, {"2025-06-02", "履行中"}, {nullptr, "已到期"}, {"", "已到期"},
                          {"2024-01-01", "已到期"}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own person and number, B1 to B5, so neither the duplicate number
        // check nor the open contract check can refuse it.
        const std::string bid = "B" + std::to_string(++n);
        Json a = call("POST:/rsda/labor/addLabors", {{"bid", bid}, {"contractNumber", bid}, {"expiryDate", c.expiry}});
        ASSERT_EQ(a["code"], 200) << a.dump();
        EXPECT_EQ(text("SELECT status FROM contracts WHERE bid = ?", {bid}), c.status) << c.expiry.dump();
    }
    // Just before local midnight the day has not come yet.
    SetClock(TimeValue::FromLocal(2025, 6, 1, 23, 59, 59));
    // The expiry day is one second away and the contract is still open, so whole local days are
    // compared and the time left plays no part.
    ASSERT_EQ(call("POST:/rsda/labor/addLabors", {{"bid", "C1"}, {"contractNumber", "C1"}, {"expiryDate", "2025-06-02"}})["code"], 200);
    EXPECT_EQ(text("SELECT status FROM contracts WHERE bid = 'C1'"), "履行中");
}

}  // namespace
}  // namespace corvex::testing
