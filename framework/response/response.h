#pragma once
// The answer map every handler returns, and the builder that makes it.
#include <map>
#include <string>
#include <string_view>

#include "framework/dal/record.h"

namespace corvex {

// String-keyed answer; encoded with its keys in ascending byte order.
using Answer = std::map<std::string, Json>;

class Response {
public:
    static Response NewSuccess();  // 200 "成功"
    static Response NewError();    // 500 "失败"

    Response& SetCode(int code);
    Response& SetMsg(const std::string& msg);
    // Values are taken over, not copied: a payload may be a large file's text
    // or a deep tree.
    Response& SetData(Json data);
    Response& SetPageData(Json rows, int64_t total);
    // Copies every entry except "code" and "msg".
    Response& SetDataMap(const JsonMap& m);
    Response& Set(const std::string& key, Json value);
    // Hands the answer over; the builder is left without its payload.
    Answer ToMap();

private:
    int code_ = 200;
    std::string msg_;
    std::map<std::string, Json> payload_;
};

Answer success(const JsonMap& extra = JsonMap());
Answer successData(Json data);
Answer successPage(Json rows, int64_t total);
Answer errorMsg(const std::string& text);
Answer errorCode(int code, const std::string& text);
// {code 200, msg} with a success text other than "成功".
Answer successMsg(const std::string& text);

// A file's bytes as an answer value. The answer's JSON text carries them as
// their Base64 text, encoded straight into it: no text copy of the file is
// held beside the answer's own.
Json FileBytes(const std::string& bytes);

// Appends the Base64 text of the bytes: standard alphabet with padding.
void AppendBase64(std::string& out, std::string_view bytes);

// JSON text of an answer; the fixed {"code":500,"msg":"JSON编码失败"} when a
// value cannot be carried (a non-finite number). Invalid UTF-8 is replaced.
// Written without recursion, however deep the answer nests.
std::string EncodeAnswer(const Answer& answer);
inline const char* const kEncodeFailure = "{\"code\":500,\"msg\":\"JSON编码失败\"}";

// Reads code and msg back (for tests and callers that inspect answers).
int AnswerCode(const Answer& a);
std::string AnswerMsg(const Answer& a);

}  // namespace corvex
