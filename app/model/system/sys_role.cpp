/*
 * Maps roles and their menu grants to two tables; a grant row joins one RoleId to one MenuId.
 */
#include "app/model/system/sys_role.h"

namespace corvex {

const RecordDef& SysRole::Def() {
    using S = SysRole;
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysRole")
                                     .REC_KEY(S, RoleId)
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, RoleSort)
                                     .REC_FIELD(S, MenuCheckStrictly).defaultValue("1")
                                     .REC_FIELD(S, Status).defaultValue("'0'")
                                     .REC_FIELD(S, CreateBy)
                                     .REC_FIELD(S, CreateTime)
                                     .REC_FIELD(S, UpdateBy)
                                     .REC_FIELD(S, UpdateTime)
                                     .REC_FIELD(S, Remark)
                                     .autoTimes()
                                     .build();
    return def;
}

// Without REC_KEY a grant is addressed by its two values alone. Deleting by role and menu takes
// both copies of a pair stored twice, and replacing a role's grants means deleting by RoleId
// before inserting the new set.
const RecordDef& SysRoleMenu::Def() {
    using S = SysRoleMenu;
    static const RecordDef def =
        RecordBuilder<S>(TableName(), "SysRoleMenu").REC_FIELD(S, RoleId).REC_FIELD(S, MenuId).build();
    return def;
}

}  // namespace corvex
