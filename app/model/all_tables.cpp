#include "app/model/rsda/tables.h"
#include "app/model/system/tables.h"
#include "framework/dal/migrate.h"

namespace corvex {

const std::vector<const RecordDef*>& AllTableDefs() {
    static const std::vector<const RecordDef*> all = [] {
        // Access control and settings first, then personnel and its records,
        // then the dictionaries and departments.
        std::vector<const RecordDef*> system = SystemAndBasesetTableDefs();
        std::vector<const RecordDef*> rsda = RsdaTableDefs();
        std::vector<const RecordDef*> out(system.begin(), system.begin() + 9);
        out.insert(out.end(), rsda.begin(), rsda.end());
        out.insert(out.end(), system.begin() + 9, system.end());
        return out;
    }();
    return all;
}

}  // namespace corvex
