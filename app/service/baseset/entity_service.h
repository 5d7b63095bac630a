#pragma once
// What every base-settings service is to the /baseset route table: a service
// made for one request, bound to the shared handle of that moment.
namespace corvex {

class DictionaryService;
class DepartmentService;

class EntityService {
public:
    virtual ~EntityService() = default;
    virtual DictionaryService* dictionary() { return nullptr; }
    virtual DepartmentService* department() { return nullptr; }
};

}  // namespace corvex
