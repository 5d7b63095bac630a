/*
 * Answers the statistics and weather routes and the department tree from a department service
 * alone, without an RsdaAPI. Both route tables are built once and kept in the router, which tries
 * statistics, then weather, then deptTree. A path that none of them takes gets a plain success.
 */
#include "app/api/rsda_baseinfo_depttree.h"

#include "app/api/rsda_statistics.h"
#include "app/api/rsda_weather.h"
#include "app/service/baseset/department_service.h"

namespace corvex {

EntityRouter NewBaseInfoDeptTreeRouter(std::shared_ptr<DepartmentService> departmentService) {
    return [departmentService, statistics = StatisticsRoutes(), weather = WeatherRoutes()](
               const std::string& method, const Segments& rest, const std::string& body) -> Answer {
        if (auto a = DispatchRoutes(statistics, method, rest, body, {.prefixMatch = true})) return *a;
        if (auto a = DispatchRoutes(weather, method, rest, body, {.prefixMatch = true})) return *a;
        if (!rest.empty() && rest[0] == "deptTree") {
            auto tree = DepartmentService::DeptListToTree(departmentService->GetDeptTree(), 0);
            return successData(ToJson(tree));
        }
        return success();
    };
}

}  // namespace corvex
