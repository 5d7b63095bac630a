/*
 * Turns the request bodies of the statistics, dashboard and reminder routes into service calls and
 * wraps the results as answers. StatisticsRoutes builds three services over one database handle
 * and hands them to the handlers in the table it returns. The reminder lists and exports run
 * through two templates that take a ReminderService method and, for exports, a workbook builder,
 * so paging and error answers are written once. An unreadable body is refused by the lists and by
 * the saving of reminder days, while exports, charts and the reading of reminder days carry on
 * with what was decoded.
 */
#include "app/api/rsda_statistics.h"

#include <memory>

#include "app/api/request_body.h"
#include "app/dto/rsda/reminder_dto.h"
#include "app/dto/rsda/statistics_dto.h"
#include "app/service/rsda/dashboard_service.h"
#include "app/service/rsda/reminder_export.h"
#include "app/service/rsda/reminder_service.h"
#include "app/service/rsda/statistics_service.h"
#include "common/utils/base64.h"

namespace corvex {

namespace {

// The whole sorted list, up to the export's row limit.
constexpr int64_t kExportRows = 99999;

// Row is deduced from the method passed in, so callers never spell it out.
template <typename Row>
using ReminderList = ReminderPage<Row> (ReminderService::*)(const ReminderListRequest&);

// An empty body is the zero request; one the reader refuses answers its error.
template <typename Row>
Answer reminderList(ReminderService& s, ReminderList<Row> list, const std::string& body) {
    ReminderListRequest req;
    if (Status st = DecodeBody(body, req); !st) return errorMsg(st.message());
    auto page = (s.*list)(req);
    // The total is the one the service reports, not a count of the rows sent.
    return successPage(ToJson(page.rows), page.total);
}

// A body that cannot be read exports as far as it was read; paging is ignored.
template <typename Row>
Answer reminderExport(ReminderService& s, ReminderList<Row> list,
                      Result<std::string> (*workbook)(const std::vector<Row>&), const std::string& body) {
    ReminderListRequest req;
    DecodeBody(body, req).ok();
    // Set after decoding so the body cannot override them: a request decoded as page 3 of 10 rows
    // is still fetched as page 1 of 99999.
    req.PageNum = 1;
    req.PageSize = kExportRows;
    auto page = (s.*list)(req);
    // With no rows the caller gets an error answer and no workbook is built.
    if (page.rows.empty()) return errorMsg("暂无数据可导出");
    auto bytes = workbook(page.rows);
    if (!bytes) return errorMsg("导出失败: " + bytes.message());
    // The file travels as Base64 text inside the ordinary answer, so the client has to decode it
    // before saving.
    return successData(EncodeBase64(*bytes));
}

// This handler and the three after it differ only in the service method they pass on.
Answer handleBaseInfoBirthdayReminders(ReminderService& s, const std::string& body) {
    return reminderList(s, &ReminderService::GetBirthdayRemindersList, body);
}
Answer handleBaseInfoLaborReminders(ReminderService& s, const std::string& body) {
    return reminderList(s, &ReminderService::GetLaborRemindersList, body);
}
Answer handleBaseInfoReviewReminders(ReminderService& s, const std::string& body) {
    return reminderList(s, &ReminderService::GetReviewRemindersList, body);
}
Answer handleBaseInfoLeaveReminders(ReminderService& s, const std::string& body) {
    return reminderList(s, &ReminderService::GetLeaveRemindersList, body);
}

// The export uses the same list method as the matching list route, so both select rows by the same
// code. The method and the workbook builder must agree on Row, or the call does not compile.
Answer handleBaseInfoExportBirthdayReminders(ReminderService& s, const std::string& body) {
    return reminderExport(s, &ReminderService::GetBirthdayRemindersList, BirthdayRemindersWorkbook, body);
}
Answer handleBaseInfoExportLaborReminders(ReminderService& s, const std::string& body) {
    return reminderExport(s, &ReminderService::GetLaborRemindersList, LaborRemindersWorkbook, body);
}
Answer handleBaseInfoExportReviewReminders(ReminderService& s, const std::string& body) {
    return reminderExport(s, &ReminderService::GetReviewRemindersList, ReviewRemindersWorkbook, body);
}
Answer handleBaseInfoExportLeaveReminders(ReminderService& s, const std::string& body) {
    return reminderExport(s, &ReminderService::GetLeaveRemindersList, LeaveRemindersWorkbook, body);
}

Answer handleBaseInfoSetReminderDays(ReminderService& s, const std::string& body) {
    SetReminderDaysRequest req;
    // The body is always read: an empty one is refused like unreadable text.
    Status st = requireBody(body);
    // Decoding runs only when the body check passed, so st keeps the first failure and one test
    // covers both steps. Nothing is saved unless both succeed.
    if (st) st = DecodeBody(body, req);
    if (!st) return errorMsg(st.message());
    if (Status saved = s.SetReminderDays(req); !saved) return errorMsg(saved.message());
    return success();
}

Answer handleBaseInfoGetReminderDays(ReminderService& s, const std::string& body) {
    TypeRequest req;
    DecodeBody(body, req).ok();
    auto days = s.GetReminderDays(req.Type);
    if (!days) return errorMsg(days.message());
    // The type is echoed beside the days, so the caller can see which one was looked up even when
    // the body was unreadable.
    return success({{"type", req.Type}, {"days", *days}});
}

}  // namespace

std::vector<Route> StatisticsRoutes() {
    const DB db = SharedDB();
    auto statistics = std::make_shared<StatisticsService>(db);
    auto dashboard = std::make_shared<DashboardService>(db);
    auto reminders = std::make_shared<ReminderService>(db);
    using ReminderHandler = Answer (*)(ReminderService&, const std::string&);
    // Adapts a handler that takes a service and a body to the route signature. Each closure holds
    // its own copy of the shared pointer, which keeps the service alive after this function
    // returns; capturing by reference would leave the routes with a dangling one.
    auto on = [reminders](ReminderHandler h) {
        return [reminders, h](const RouteCall& c) { return h(*reminders, c.body); };
    };
    return {
        {"*", "getChartDataByType", "",
         [statistics](const RouteCall& c) {
             TypeRequest req;
             DecodeBody(c.body, req).ok();  // unreadable: the default chart
             auto buckets = statistics->GetChartDataByType(req.Type);
             // No buckets are sent as JSON null, so clients must accept null here as well as chart
             // data.
             return successData(buckets.empty() ? Json(nullptr) : ToJson(buckets));
         }},
        {"*", "dashboardStats", "",
         [dashboard](const RouteCall&) { return successData(ToJson(dashboard->GetDashboardStats())); }},
        {"*", "dashboardReminders", "",
         [dashboard](const RouteCall&) { return successData(ToJson(dashboard->GetDashboardReminders())); }},
        {"*", "birthdayRemindersList", "", on(handleBaseInfoBirthdayReminders)},
        {"*", "laborRemindersList", "", on(handleBaseInfoLaborReminders)},
        {"*", "reviewRemindersList", "", on(handleBaseInfoReviewReminders)},
        {"*", "leaveRemindersList", "", on(handleBaseInfoLeaveReminders)},
        {"*", "setReminderDays", "", on(handleBaseInfoSetReminderDays)},
        {"*", "getReminderDays", "", on(handleBaseInfoGetReminderDays)},
        {"*", "exportBirthdayReminders", "", on(handleBaseInfoExportBirthdayReminders)},
        {"*", "exportLaborReminders", "", on(handleBaseInfoExportLaborReminders)},
        {"*", "exportReviewReminders", "", on(handleBaseInfoExportReviewReminders)},
        {"*", "exportLeaveReminders", "", on(handleBaseInfoExportLeaveReminders)},
    };
}

}  // namespace corvex
