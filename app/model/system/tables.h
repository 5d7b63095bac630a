#pragma once
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// The tables of access control and of the base settings, in migration order
// (the personnel tables go between BaseSet and the dictionaries).
std::vector<const RecordDef*> SystemAndBasesetTableDefs();

}  // namespace corvex
