#pragma once
// The /rsda switch: personnel records and the record modules below them.
#include <map>
#include <memory>
#include <string>

#include "app/api/route_table.h"

namespace corvex {

using EntityRouter = std::function<Answer(const std::string& method, const Segments& rest, const std::string& body)>;

class RsdaAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    // Entity routers by their segment; a known entity whose module is not
    // built answers through the switch's fallback.
    std::map<std::string, EntityRouter> entities;
};

std::shared_ptr<RsdaAPI> NewRsdaAPI();

}  // namespace corvex
