/*
 * Sends a personnel request to the router of the entity named by its first path segment.
 * NewRsdaAPI creates the services on one database handle before it fills the router map, since
 * most routers are built from the object that holds them. Handle then only looks up the map and
 * passes on the remaining segments.
 */
#include "app/api/rsda.h"

#include "app/api/rsda_baseinfo.h"
#include "app/api/rsda_labor.h"
#include "app/api/rsda_records.h"
#include "app/api/rsda_statistics.h"
#include "app/api/rsda_weather.h"
#include "app/service/baseset/department_service.h"
#include "app/service/rsda/baseinfo_service.h"
#include "app/service/system/fieldshow_service.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/setting_service.h"

namespace corvex {

EntityRouter TableRouter(std::vector<Route> routes) {
    return [routes = std::move(routes)](const std::string& method, const Segments& rest, const std::string& body) {
        // A path that no row matches is no error here: it answers a plain success.
        return DispatchRoutes(routes, method, rest, body, RouteTableOptions{true, kBaseInfoRefusalCode}).value_or(success());
    };
}

std::shared_ptr<RsdaAPI> NewRsdaAPI() {
    // The baseinfo routes keep a reference to this object, so it must stay at its address while
    // they are in use.
    auto api = std::make_shared<RsdaAPI>();
    DB db = SharedDB();
    api->baseinfo = std::make_shared<BaseInfoService>(db);
    api->setting = std::make_shared<SystemSettingService>(db);
    api->fieldShow = std::make_shared<FieldShowService>(db);
    api->operlog = std::make_shared<OperLogService>(db);
    api->departmentService = NewDepartmentService(db);

    // One line per entity. The personnel table takes the named rows of other
    // files (statistics, reminders, …) before its fallback rows.
    api->entities["baseinfo"] = TableRouter(BaseInfoRoutes(*api, {StatisticsRoutes(), WeatherRoutes()}));
    api->entities["labor"] = NewContractsRouter();
    api->entities["occupationInjury"] = OccupationInjuryRouter(*api);
    api->entities["leave"] = LeaveRouter(*api);
    api->entities["certificate"] = CertificateRouter(*api);
    api->entities["certificateReview"] = CertificateReviewRouter(*api);
    api->entities["partyFee"] = PartyFeeRouter(*api);
    api->entities["training"] = TrainingRouter(*api);
    api->entities["positionDetails"] = PositionDetailsRouter(*api);
    return api;
}

Answer RsdaAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    // The entity alone is refused: {"baseinfo"} stops here, while {"baseinfo", "7"} reaches its
    // router as {"7"}. A router called from here thus gets at least one segment.
    if (segs.size() < 2) return errorMsg("");
    auto it = entities.find(segs[0]);
    if (it == entities.end()) return errorMsg(": " + segs[0]);
    return it->second(method, Segments(segs.begin() + 1, segs.end()), body);
}

}  // namespace corvex
