/*
 * Builds answers with the response helpers, passes each through EncodeAnswer and compares the
 * resulting text, in most cases byte for byte. Because whole strings are compared, the tests fix
 * the key order, the Chinese default messages and the absence of spaces as well as the values.
 * They move from the plain helpers to key order, values JSON cannot hold, file bytes as Base64,
 * and finally agreement with the JSON library's own writer.
 */
#include "framework/response/response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvex {
namespace {

TEST(Answers, HelpersGiveTheSharedShape) {
    EXPECT_EQ(EncodeAnswer(success()), R"({"code":200,"msg":"成功"})");
    JsonMap extra;
    // The caller's code and msg lose to the helper's own, 200 and 成功, while data passes through.
    // Extra fields therefore cannot turn a success into something else.
    extra["code"] = 1;
    extra["msg"] = "x";
    extra["data"] = true;
    EXPECT_EQ(EncodeAnswer(success(extra)), R"({"code":200,"data":true,"msg":"成功"})");
    EXPECT_EQ(EncodeAnswer(successPage(Json::array(), 0)), R"({"code":200,"msg":"成功","rows":[],"total":0})");
    EXPECT_EQ(EncodeAnswer(errorMsg("坏了")), R"({"code":500,"msg":"坏了"})");
    EXPECT_EQ(EncodeAnswer(errorCode(404, ": /x")), R"({"code":404,"msg":": /x"})");
    EXPECT_EQ(AnswerCode(Response::NewError().ToMap()), 500);
    EXPECT_EQ(AnswerMsg(Response::NewError().ToMap()), "失败");
}

TEST(Answers, MapsSortTheirKeysAndRecordsKeepFieldOrder) {
    JsonMap nested;
    // The keys go in against the alphabet, so alpha coming out first proves the sorting. The
    // record below does the opposite: userName stays ahead of userId although sorting would swap
    // them.
    nested["zeta"] = 1;
    nested["alpha"] = 2;
    Json record = Json::object();
    record["userName"] = "a";
    record["userId"] = 1;
    Answer a = successData(Json(nested));
    a["user"] = record;
    EXPECT_EQ(EncodeAnswer(a),
              R"({"code":200,"data":{"alpha":2,"zeta":1},"msg":"成功","user":{"userName":"a","userId":1}})");
}

TEST(Answers, UncarriableValuesGiveTheFixedFailure) {
    // JSON has no NaN or infinity. One such number replaces the whole answer, so neither code 200
    // nor a data key survives, and the next case shows the same two levels down.
    EXPECT_EQ(EncodeAnswer(successData(std::nan(""))), R"({"code":500,"msg":"JSON编码失败"})");
    Json deep = Json::array({1, Json::object({{"x", INFINITY}})});
    EXPECT_EQ(EncodeAnswer(successData(deep)), R"({"code":500,"msg":"JSON编码失败"})");
    // Invalid UTF-8 never throws; it is replaced.
    std::string text = EncodeAnswer(errorMsg(std::string("bad \xff byte")));
    EXPECT_NE(text.find("\"code\":500"), std::string::npos);
    EXPECT_NE(text.find("bad "), std::string::npos);
}

// A file's bytes travel as their Base64 text (RFC 4648), written into the
// answer's text where the value stands.
TEST(Answers, FileBytesTravelAsBase64Text) {
    struct Case {
        std::string bytes, text;
    };
    // One, two and three bytes cover the paddings ==, = and none. The last case needs its explicit
    // length because it begins with a NUL, and its text uses both / and +.
    const Case cases[] = {
        {"", ""},       {"f", "Zg=="},           {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeAnswer(successData(FileBytes(c.bytes))),
                  R"({"code":200,"data":")" + c.text + R"(","msg":"成功"})");
    // Nested too, and a large file whole.
    Answer nested = success();
    nested["files"] = Json::array({FileBytes("foo")});
    EXPECT_EQ(EncodeAnswer(nested), R"({"code":200,"files":["Zm9v"],"msg":"成功"})");
    // 3 << 20 bytes divide evenly by three, so the text is exactly 4 << 20 characters without
    // padding. Three 0x7f bytes encode as f39/, which the ending must show.
    const std::string big(3 << 20, '\x7f');
    const std::string text = EncodeAnswer(successData(FileBytes(big)));
    EXPECT_EQ(text.size(), std::string(R"({"code":200,"data":"","msg":"成功"})").size() + (4 << 20));
    EXPECT_TRUE(text.ends_with(R"(f39/f39/","msg":"成功"})")) << text.substr(text.size() - 32);
}

// The answer's text is written without recursion and without copies of
// plain texts; it reads exactly as the library's own writer would put it.
TEST(Answers, TextIsTheLibrarysOwn) {
    const Json values[] = {
        "QUJDRA==",
        "a \"quoted\" \\ path",
        "tab\tline\nend\x01\x7f",
        "汉字 and emoji \xF0\x9F\x98\x80",
        std::string("bad \xff byte"),
        Json::object(),
        Json::array(),
        Json::array({1, -2, 3.5, 1e300, true, false, nullptr, "x", Json::array({Json::object()})}),
        Json::object({{"b", Json::object({{"c", Json::array({1, 2})}})}, {"a", ""}}),
        static_cast<uint64_t>(18446744073709551615ull),
    };
    for (const Json& v : values) {
        // This object keeps insertion order, so the keys are added as code, data, msg to match the
        // sorted answer.
        Json whole = Json::object();
        whole["code"] = 200;
        whole["data"] = v;
        whole["msg"] = "成功";
        EXPECT_EQ(EncodeAnswer(successData(v)), whole.dump(-1, ' ', false, Json::error_handler_t::replace)) << v.dump();
    }
}

}  // namespace
}  // namespace corvex
