/*
 * Maps the department tree to its table, once, on the first call.
 */
#include "app/model/baseset/sys_department.h"

namespace corvex {

const RecordDef& SysDepartment::Def() {
    using S = SysDepartment;
    // Ancestors repeats what the ParentId chain says: a child of root 100 has "0,100". Moving a
    // unit therefore affects the Ancestors of all units below it.
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysDepartment")
                                     .REC_KEY(S, DeptId)
                                     .REC_FIELD(S, ParentId)
                                     .REC_FIELD(S, Ancestors)
                                     .REC_FIELD(S, DeptName)
                                     .REC_FIELD(S, OrderNum)
                                     .REC_FIELD(S, Leader)
                                     .REC_FIELD(S, Phone)
                                     .build();
    return def;
}

}  // namespace corvex
