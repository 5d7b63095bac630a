#include "app/api/common.h"

namespace corvex {

Answer CommonAPI::Handle(const std::string& method, const Segments& segs, const std::string& body) {
    return unknownSubRoute(segs);
}

}  // namespace corvex
