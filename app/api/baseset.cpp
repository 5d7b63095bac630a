#include "app/api/baseset.h"

namespace corvex {

std::shared_ptr<BaseSetAPI> NewBaseSetAPI() { return std::make_shared<BaseSetAPI>(); }

Answer BaseSetAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    return unknownSubRoute(segs);
}

}  // namespace corvex
