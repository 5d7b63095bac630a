#include "app/api/system.h"

namespace corvex {

std::shared_ptr<SystemAPI> NewSystemAPI() { return std::make_shared<SystemAPI>(); }

Answer SystemAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    return unknownSubRoute(segs);
}

}  // namespace corvex
