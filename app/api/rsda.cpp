#include "app/api/rsda.h"

#include "app/api/rsda_baseinfo_depttree.h"
#include "app/api/rsda_labor.h"
#include "app/api/rsda_records.h"
#include "app/service/baseset/department_service.h"

namespace corvex {

std::shared_ptr<RsdaAPI> NewRsdaAPI() {
    auto api = std::make_shared<RsdaAPI>();
    api->entities["baseinfo"] = NewBaseInfoDeptTreeRouter(NewDepartmentService(SharedDB()));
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
    if (segs.size() < 2) return errorMsg("");
    auto it = entities.find(segs[0]);
    if (it == entities.end()) return errorMsg(": " + segs[0]);
    return it->second(method, Segments(segs.begin() + 1, segs.end()), body);
}

}  // namespace corvex
