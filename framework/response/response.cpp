/*
 * Builds the answer maps that handlers return and turns them into JSON text. The free helpers
 * start from a success or error builder, chain setters that return the same object, and finish
 * with ToMap, which moves the payload out and adds code and msg. EncodeAnswer later walks that map
 * in key order and hands each value to appendJson, which appends straight to one output string.
 * Binary values stay raw bytes until that point and become Base64 only there.
 */
#include "framework/response/response.h"

#include <algorithm>
#include <cmath>

#include <sodium.h>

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
Response& Response::SetData(Json data) { payload_["data"] = std::move(data); return *this; }
Response& Response::SetPageData(Json rows, int64_t total) {
    payload_["rows"] = std::move(rows);
    payload_["total"] = total;
    return *this;
}
// A value that is not a JSON object, such as null or an array, changes nothing. Keys already in
// the payload are overwritten.
Response& Response::SetDataMap(const JsonMap& m) {
    if (!m.is_object()) return *this;
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it.key() == "code" || it.key() == "msg") continue;
        payload_[it.key()] = Json(it.value());
    }
    return *this;
}
Response& Response::Set(const std::string& key, Json value) { payload_[key] = std::move(value); return *this; }

// code and msg are written last, so an entry of either name put in through Set loses to the
// builder's own fields. The clear gives the moved-from map a defined, empty state.
Answer Response::ToMap() {
    Answer a = std::move(payload_);
    payload_.clear();
    a["code"] = code_;
    a["msg"] = msg_;
    return a;
}

Answer success(const JsonMap& extra) { return Response::NewSuccess().SetDataMap(extra).ToMap(); }
Answer successData(Json data) { return Response::NewSuccess().SetData(std::move(data)).ToMap(); }
Answer successPage(Json rows, int64_t total) {
    return Response::NewSuccess().SetPageData(std::move(rows), total).ToMap();
}
Answer errorMsg(const std::string& text) { return Response::NewError().SetMsg(text).ToMap(); }
Answer errorCode(int code, const std::string& text) { return Response::NewError().SetCode(code).SetMsg(text).ToMap(); }
Answer successMsg(const std::string& text) { return Response::NewSuccess().SetMsg(text).ToMap(); }

// Copies the bytes once into a binary JSON value; AnswerCode and AnswerMsg aside, it has to go
// through EncodeAnswer to come out as Base64, since the JSON library's own dump writes binary
// values differently.
Json FileBytes(const std::string& bytes) { return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())); }

// Encodes in place behind the existing text. For 3 bytes, room is 5: four characters and the NUL
// that libsodium writes; the last resize drops the NUL, so out grows by 4.
void AppendBase64(std::string& out, std::string_view bytes) {
    const size_t at = out.size();
    const size_t room = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);  // with its NUL
    // Room for what usually follows too, so that a large text is not moved again.
    out.reserve(at + room + 4096);
    out.resize(at + room);
    sodium_bin2base64(out.data() + at, room, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(at + room - 1);
}

namespace {

constexpr auto kReplace = Json::error_handler_t::replace;

// Appends the JSON text of v with a stack of its own; false when it holds a
// number that JSON cannot carry.
bool appendJson(const Json& v, std::string& out) {
    // One container being written. The pointer and iterator refer into the caller's tree, which
    // must stay unchanged during the walk.
    struct Open {
        const Json* value;
        Json::const_iterator next;
        bool first = true;
    };
    std::vector<Open> open;
    // A scalar, or the opening of a container that the loop then walks.
    auto start = [&](const Json& x) {
        if (x.is_object() || x.is_array()) {
            out += x.is_object() ? '{' : '[';
            open.push_back({&x, x.cbegin()});
            return true;
        }
        // The library's dump would write NaN or infinity as null, so they are caught here and
        // reported as a failure.
        if (x.is_number_float() && !std::isfinite(x.get<double>())) return false;
        if (x.is_binary()) {
            const auto& bytes = x.get_binary();
            out += '"';
            AppendBase64(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            out += '"';
            return true;
        }
        // Plain printable text, such as a file's Base64, needs no escaping: it
        // goes in as it is, without a copy made first.
        if (x.is_string()) {
            const std::string& text = x.get_ref<const std::string&>();
            // Bytes of 0x80 and above fail this test whether char is signed or not, so non-ASCII
            // text takes the dump below, which replaces invalid UTF-8.
            if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; })) {
                if (out.capacity() < out.size() + text.size() + 2) out.reserve(out.size() + text.size() + 4096);
                out += '"';
                out += text;
                out += '"';
                return true;
            }
        }
        out += x.dump(-1, ' ', false, kReplace);
        return true;
    };
    if (!start(v)) return false;
    // Each round closes the top container or writes one item of it. For [1,[2]] the rounds append
    // "1", then ",[", then "2", then "]" and "]".
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.value->cend()) {
            out += top.value->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!top.first) out += ',';
        top.first = false;
        if (top.value->is_object()) {
            out += Json(top.next.key()).dump(-1, ' ', false, kReplace);
            out += ':';
        }
        // The iterator moves on before start runs: start may push onto open and reallocate it,
        // which would leave top dangling. item points into the tree and stays valid.
        const Json& item = *top.next;
        ++top.next;
        if (!start(item)) return false;
    }
    return true;
}

}  // namespace

std::string EncodeAnswer(const Answer& answer) {
    std::string out = "{";
    try {
        for (const auto& [k, v] : answer) {
            // out begins as "{", so a length above 1 means an entry is already there and a comma
            // is due.
            if (out.size() > 1) out += ',';
            out += Json(k).dump(-1, ' ', false, kReplace);
            out += ':';
            // Text written so far is dropped, so the caller gets either the whole answer or the
            // fixed failure text. An exception ends the same way.
            if (!appendJson(v, out)) return kEncodeFailure;
        }
    } catch (const std::exception&) {
        return kEncodeFailure;
    }
    out += '}';
    return out;
}

// Gives 0 when code is missing or not an integer.
int AnswerCode(const Answer& a) {
    auto it = a.find("code");
    return it != a.end() && it->second.is_number_integer() ? it->second.get<int>() : 0;
}

std::string AnswerMsg(const Answer& a) {
    auto it = a.find("msg");
    return it != a.end() && it->second.is_string() ? it->second.get<std::string>() : "";
}

}  // namespace corvex
