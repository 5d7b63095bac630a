#pragma once
// The /baseset switch: the department tree and the ten dictionaries. The
// entity's service is made per request; the handlers are written once for
// all ten dictionaries and read their texts from the member tables.
#include <memory>
#include <string>
#include <vector>

#include "app/api/route_table.h"
#include "app/service/baseset/entity_service.h"

namespace corvex {

class OperLogService;

// A new service for the entity segment on the shared handle as it is now;
// none for a text that names no entity.
std::shared_ptr<EntityService> entityServiceFactory(const std::string& segment);

class BaseSetAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    Answer handleList(const std::string& entity, EntityService& svc, const std::string& body);
    Answer handleDetail(const std::string& entity, EntityService& svc, int64_t id);
    Answer handleAdd(const std::string& entity, EntityService& svc, const std::string& body);
    Answer handleUpdate(const std::string& entity, EntityService& svc, const std::string& body);
    Answer handleUpdateOrDelete(const std::string& method, const std::string& entity, EntityService& svc,
                                const std::string& second, const std::string& body);
    Answer handleDeleteWithId(const std::string& entity, EntityService& svc, int64_t id);
    Answer handleDeleteWithIds(const std::string& entity, EntityService& svc, const std::vector<int64_t>& ids);
    Answer handleClean(const std::string& entity, EntityService& svc);
    Answer handleExport(const std::string& entity, EntityService& svc, const std::string& body);
    Answer handleImport(const std::string& entity, EntityService& svc, const std::string& body);

    std::shared_ptr<OperLogService> operlog;
};

// The display name of an entity segment ("民族类型", "部门"); other texts unchanged.
std::string getEntityName(const std::string& entity);

std::shared_ptr<BaseSetAPI> NewBaseSetAPI();

}  // namespace corvex
