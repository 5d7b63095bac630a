#pragma once
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// The personnel tables and the tables of its record modules, in migration order.
std::vector<const RecordDef*> RsdaTableDefs();

}  // namespace corvex
