// /system/custom: the column-display rows of the list screens.
#include "app/api/system.h"
#include "app/dto/system/fieldshow_dto.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/text_limits.h"

namespace corvex {

namespace {

// The request type must be named at the call, since it appears only in the result. The decode
// status is dropped, so callers cannot tell a bad body from a sparse one.
template <typename Request>
Request decodeRequest(const std::string& body) {
    Request req;
    DecodeBody(body, req).ok();  // a body that does not decode keeps what was filled
    return req;
}

Answer statusAnswer(const Status& st) { return st.ok() ? success() : errorMsg(st.message()); }

Answer handleFieldShowList(SystemAPI& api, const std::string& body) {
    return successData(ToJson(api.fieldshow->GetFieldShowList(decodeRequest<FieldShowListRequest>(body))));
}

Answer handleFieldShowUpdate(SystemAPI& api, const std::string& body) {
    auto field = decodeRequest<FieldShowStruct>(body);
    // A caption heads the exports of its lists.
    if (Status fits = CheckCellText({{"列名", field.NewName}}); !fits) return errorMsg(fits.message());
    return statusAnswer(api.fieldshow->UpdateCustomFiled(field));
}

Answer handleFieldShowRestore(SystemAPI& api, const std::string& body) {
    auto req = decodeRequest<FieldShowRestoreRequest>(body);
    // An Id of 1 or more restores that one row; 0 or a negative Id goes on to the restore of the
    // base names below.
    if (req.Id >= 1) return statusAnswer(api.fieldshow->RestoreSingleField(req.Id));
    return statusAnswer(api.fieldshow->RestoreBaseinfoFieldNames());
}

Answer handleFieldShowMove(SystemAPI& api, const std::string& body) {
    // An empty body is parsed as "{}". The false argument makes the parser return a discarded
    // value instead of throwing, and the next line turns that into an empty object, so the service
    // gets parsed JSON in either case.
    Json params = Json::parse(body.empty() ? "{}" : body, nullptr, false);
    if (params.is_discarded()) params = Json::object();
    return statusAnswer(api.fieldshow->UpdateFieldIndex(params));
}

}  // namespace

Answer SystemAPI::handleFieldShow(const std::string& method, const Segments& rest, const std::string& body) {
    // Only the first segment counts; with one the method is not looked at.
    Segments head = rest;
    // Cuts {"list", "x"} down to {"list"}. An empty path stays empty, which is what the PUT row
    // with the blank pattern is for.
    if (!head.empty()) head.resize(1);
    // The lambdas capture by reference, so this table must not outlive the call. The two list
    // names run the same handler.
    const std::vector<Route> routes = {
        {"PUT", "", "", [&](const RouteCall& c) { return handleFieldShowUpdate(*this, c.body); }},
        {"*", "list", "", [&](const RouteCall& c) { return handleFieldShowList(*this, c.body); }},
        {"*", "listCustomNoPermission", "", [&](const RouteCall& c) { return handleFieldShowList(*this, c.body); }},
        {"*", "updateFieldIndex", "", [&](const RouteCall& c) { return handleFieldShowMove(*this, c.body); }},
        {"*", "resotreCustomField", "", [&](const RouteCall& c) { return handleFieldShowRestore(*this, c.body); }},
        {"*", "{id}", "",
         [&](const RouteCall& c) {
             // A segment that is not an integer is answered with an empty error text before the
             // service is called.
             auto id = parseInteger(c.vars[0]);
             return id ? successData(ToJson(fieldshow->GetCustomFiledById(*id))) : errorMsg("");
         }},
    };
    // No value from DispatchRoutes means no row gave an answer, and the empty error text below is
    // used.
    if (auto answer = DispatchRoutes(routes, method, head, body)) return std::move(*answer);
    return errorMsg("");
}

}  // namespace corvex
