#include "framework/response/response.h"

#include <cmath>

namespace corvex {

Response Response::NewSuccess() {
    Response r;
    r.code_ = 200;
    r.msg_ = "成功";
    return r;
}

Response Response::NewError() {
    Response r;
    r.code_ = 500;
    r.msg_ = "失败";
    return r;
}

Response& Response::SetCode(int code) { code_ = code; return *this; }
Response& Response::SetMsg(const std::string& msg) { msg_ = msg; return *this; }
Response& Response::SetData(const Json& data) { payload_["data"] = data; return *this; }
Response& Response::SetPageData(const Json& rows, int64_t total) {
    payload_["rows"] = rows;
    payload_["total"] = total;
    return *this;
}
Response& Response::SetDataMap(const JsonMap& m) {
    if (!m.is_object()) return *this;
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it.key() == "code" || it.key() == "msg") continue;
        payload_[it.key()] = Json(it.value());
    }
    return *this;
}
Response& Response::Set(const std::string& key, const Json& value) { payload_[key] = value; return *this; }

Answer Response::ToMap() const {
    Answer a = payload_;
    a["code"] = code_;
    a["msg"] = msg_;
    return a;
}

Answer success(const JsonMap& extra) { return Response::NewSuccess().SetDataMap(extra).ToMap(); }
Answer successData(const Json& data) { return Response::NewSuccess().SetData(data).ToMap(); }
Answer successPage(const Json& rows, int64_t total) { return Response::NewSuccess().SetPageData(rows, total).ToMap(); }
Answer errorMsg(const std::string& text) { return Response::NewError().SetMsg(text).ToMap(); }
Answer errorCode(int code, const std::string& text) { return Response::NewError().SetCode(code).SetMsg(text).ToMap(); }
Answer successMsg(const std::string& text) { return Response::NewSuccess().SetMsg(text).ToMap(); }

namespace {

bool allFinite(const Json& v) {
    if (v.is_number_float()) return std::isfinite(v.get<double>());
    if (v.is_structured())
        for (const auto& e : v)
            if (!allFinite(e)) return false;
    return true;
}

}  // namespace

std::string EncodeAnswer(const Answer& answer) {
    Json out = Json::object();
    for (const auto& [k, v] : answer) {
        if (!allFinite(v)) return kEncodeFailure;
        out[k] = v;
    }
    try {
        return out.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return kEncodeFailure;
    }
}

int AnswerCode(const Answer& a) {
    auto it = a.find("code");
    return it != a.end() && it->second.is_number_integer() ? it->second.get<int>() : 0;
}

std::string AnswerMsg(const Answer& a) {
    auto it = a.find("msg");
    return it != a.end() && it->second.is_string() ? it->second.get<std::string>() : "";
}

}  // namespace corvex
