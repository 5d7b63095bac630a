// /system/logininfor and /system/operlog: the two journals' lists, exports,
// deletes and cleans. Both sub-routers share one shape.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/api/system.h"
#include "app/service/system/export_support.h"
#include "app/service/system/logininfor_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"

namespace corvex {

namespace {

// Past this many days either way a cut-off keeps or removes everything alike.
constexpr int64_t kMaxHistoryDays = 3650000;

// Holds what differs between the two journals, so that routeLog can serve both. The callbacks
// capture the SystemAPI object by pointer and are meant to live only as long as the request being
// handled.
struct LogFamily {
    const char* exportPerm;
    const char* removePerm;
    // Used as a printf format with a single long long argument, so the text must keep exactly one
    // "%lld" and no other conversion.
    const char* historyTitle;  // "%lld" takes the days kept
    std::function<Answer(const std::string& body)> list;
    std::function<Answer(const std::string& body)> exportRows;
    // An empty list is what the clean route passes for the whole journal, so a delete of chosen
    // rows must never call this without ids.
    std::function<Status(const std::vector<int64_t>& ids)> remove;
    std::function<Status(const Datetime& cutoff)> cleanHistory;
};

// The file's bytes travel inside the answer as Base64 text, since raw binary would not survive as
// a JSON string.
Answer exportAnswer(const Result<std::string>& bytes) {
    if (!bytes) return errorMsg("导出失败: " + bytes.message());
    return Response::NewSuccess().SetMsg("操作成功").SetData(EncodeBase64(*bytes)).ToMap();
}

// The ids of a delete: from the path segment, else a JSON array in the body.
std::vector<int64_t> idsToDelete(const std::string& segment, const std::string& body) {
    // Slashes at both ends are trimmed first, so "/12/" is read as "12".
    std::string text(segment);
    while (!text.empty() && text.front() == '/') text.erase(0, 1);
    while (!text.empty() && text.back() == '/') text.pop_back();
    std::vector<int64_t> ids;
    // Without a comma the whole text must be one integer, and anything else gives no id. With a
    // comma, as in "3,4", parseIds splits it.
    if (text.find(',') == std::string::npos) {
        if (auto id = parseInteger(text)) ids.push_back(*id);
    } else {
        ids = parseIds(text);
    }
    // The body is consulted only when the path gave no id; ids from the two places are never
    // merged.
    if (ids.empty() && !body.empty()) {
        Json parsed = Json::parse(body, nullptr, false);
        // A body that does not parse is a discarded value, not an array, so it leaves the list
        // empty.
        if (parsed.is_array()) {
            std::vector<int64_t> fromBody;
            bool allIntegers = true;
            for (const auto& v : parsed) {
                // One element that is not an integer voids the whole array: [1, "2"] yields no ids
                // rather than just 1, so a delete is never carried out in part.
                if (!v.is_number_integer()) allIntegers = false;
                else fromBody.push_back(v.get<int64_t>());
            }
            if (allIntegers) ids = std::move(fromBody);
        }
    }
    return ids;
}

// Reads the days to keep, turns them into a cut-off moment, lets the family delete by it, and
// records the outcome in the operation log. The operation log is passed separately because the
// login journal's clean is recorded there too.
Answer cleanHistory(const LogFamily& f, OperLogService& operlog, const std::string& body) {
    CleanHistoryRequest req;
    DecodeBody(body, req).ok();  // a number for days leaves the text empty
    if (req.Days.empty()) return errorMsg("未指定保留天数");
    auto days = parseInteger(req.Days);
    if (!days) return errorMsg("天数参数格式错误");
    // The clamp also makes the cast to int below exact: 5000000 days becomes 3650000, which fits.
    int64_t kept = std::clamp(*days, -kMaxHistoryDays, kMaxHistoryDays);
    // Keeping 30 days puts the cut-off 30 days before now; a negative count puts it in the future.
    Datetime cutoff(TimeValue::Now().AddDate(0, 0, -static_cast<int>(kept)));
    Status st = f.cleanHistory(cutoff);
    char title[128];
    // The title shows the number as it was sent, not the clamped one. snprintf cuts a title that
    // is too long for the buffer and still terminates it.
    std::snprintf(title, sizeof title, f.historyTitle, static_cast<long long>(*days));
    // Written after the clean, so the entry can carry its result, and a failed clean is recorded
    // as well. When the operation log itself is cleaned, the entry is added after the old rows
    // have been dealt with.
    operlog.Log(title, kBusinessClean, st.ok());
    if (!st.ok()) return errorMsg(st.message());
    return success();
}

// The routes common to both journals. The table takes its permissions and actions from the family,
// so a change here alters both.
Answer routeLog(const LogFamily& f, OperLogService& operlog, const std::string& method, const Segments& rest,
                const std::string& body) {
    // This check has to come first, because rest[0] is read below and again in the final error
    // text.
    if (rest.empty()) return errorMsg("参数不足");
    const Segments head{rest[0]};  // further segments are not looked at
    const std::vector<Route> routes = {
        {"*", "list", "", [&](const RouteCall& c) { return f.list(c.body); }},
        {"*", "export", f.exportPerm, [&](const RouteCall& c) { return f.exportRows(c.body); }},
        {"*", "clean", f.removePerm,
         [&](const RouteCall&) {
             // The empty list asks for the whole journal, unlike the delete route, which names its
             // rows.
             Status st = f.remove({});
             return st.ok() ? success() : errorMsg(st.message());
         }},
        {"*", "cleanHistory", f.removePerm, [&](const RouteCall& c) { return cleanHistory(f, operlog, c.body); }},
        {"DELETE", "{ids}", f.removePerm,
         [&](const RouteCall& c) {
             std::vector<int64_t> ids = idsToDelete(c.vars[0], c.body);
             // Without this stop, an id text that could not be read would make the same call as
             // the clean route and empty the journal.
             if (ids.empty()) return errorMsg("未指定要删除的日志ID");
             Status st = f.remove(ids);
             return st.ok() ? success() : errorMsg(st.message());
         }},
    };
    if (auto answer = DispatchRoutes(routes, method, head, body)) return std::move(*answer);
    return errorMsg("未知操作: " + rest[0]);
}

// Used by the lists and the exports alike, so both read their filters the same way.
template <typename Request>
Request decodeListRequest(const std::string& body) {
    Request req;
    DecodeBody(body, req).ok();  // an unreadable body filters nothing
    return req;
}

}  // namespace

// Fills in a LogFamily for the login journal and hands it to routeLog. The operation log must be
// set here too, because routeLog takes it by reference.
Answer SystemAPI::handleLogininfor(const std::string& method, const Segments& rest, const std::string& body) {
    LogFamily f;
    f.exportPerm = "system:logininfor:export";
    f.removePerm = "system:logininfor:remove";
    f.historyTitle = "清理登录日志[保留%lld天内]";
    f.list = [this](const std::string& b) {
        auto page = logininfor->GetLogininforList(decodeListRequest<LogininforListRequest>(b), true);
        // A failed query is shown as an empty page with a total of 0, not as an error.
        if (!page) return successPage(Json::array(), 0);
        return successPage(ToJson(page->Rows), page->Total);
    };
    f.exportRows = [this](const std::string& b) {
        auto req = decodeListRequest<LogininforListRequest>(b);
        // The flag is true in the list above; here it is true only when the request selects no
        // particular rows.
        auto page = logininfor->GetLogininforList(req, req.Selections.empty());
        // If the query failed, this stays empty and the export goes on without rows. In the login
        // journal the status is text: "1" is written as a failure and every other value as a
        // success.
        std::vector<LogininforExportResponse> rows;
        if (page)
            for (const auto& r : page->Rows)
                rows.push_back({r.InfoId, r.UserName, r.Status == "1" ? "失败" : "成功", r.Msg, ExportTimeText(r.LoginTime)});
        return exportAnswer(ExportRecords(MillisFileName("login_"), rows));
    };
    f.remove = [this](const std::vector<int64_t>& ids) { return logininfor->DeleteLogininfor(ids); };
    f.cleanHistory = [this](const Datetime& cutoff) { return logininfor->CleanHistoryLogininfor(cutoff); };
    return routeLog(f, *operlog, method, rest, body);
}

// Has the same shape as the login journal, but the service whose rows are cleaned is also the one
// that records the clean.
Answer SystemAPI::handleOperlog(const std::string& method, const Segments& rest, const std::string& body) {
    LogFamily f;
    f.exportPerm = "system:operlog:export";
    f.removePerm = "system:operlog:remove";
    f.historyTitle = "清理操作日志[保留%lld天内]";
    f.list = [this](const std::string& b) {
        auto page = operlog->GetOperLogList(decodeListRequest<OperLogListRequest>(b), true);
        // As with the login journal, a failed query gives an empty page.
        if (!page) return successPage(Json::array(), 0);
        return successPage(ToJson(page->Rows), page->Total);
    };
    f.exportRows = [this](const std::string& b) {
        auto req = decodeListRequest<OperLogListRequest>(b);
        // Selected rows switch the flag to false, as in the login export.
        auto page = operlog->GetOperLogList(req, req.Selections.empty());
        // Stays empty after a failed query. The status is a number in this journal, so it is
        // compared with 1 and not with "1"; the business type is written as its label.
        std::vector<OperLogExportResponse> rows;
        if (page)
            for (const auto& r : page->Rows)
                rows.push_back({r.OperId, r.Title, BusinessTypeLabel(r.BusinessType), r.OperName,
                                r.Status == 1 ? "失败" : "正常", ExportTimeText(r.OperTime)});
        return exportAnswer(ExportRecords(MillisFileName("operlog_"), rows));
    };
    f.remove = [this](const std::vector<int64_t>& ids) { return operlog->DeleteOperLog(ids); };
    f.cleanHistory = [this](const Datetime& cutoff) { return operlog->CleanHistoryOperLog(cutoff); };
    return routeLog(f, *operlog, method, rest, body);
}

}  // namespace corvex
