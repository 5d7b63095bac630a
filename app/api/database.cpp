#include "app/api/database.h"

namespace corvex {

std::shared_ptr<DatabaseAPI> NewDatabaseAPI() { return std::make_shared<DatabaseAPI>(); }

Answer DatabaseAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    return unknownSubRoute(segs);
}

}  // namespace corvex
