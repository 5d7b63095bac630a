/*
 * Maps login accounts and their roles to two tables; a link row joins one UserId to one RoleId, so
 * an account may hold several roles.
 */
#include "app/model/system/sys_user.h"

namespace corvex {

const RecordDef& SysUser::Def() {
    using S = SysUser;
    // noJson() covers Password alone. The hash is still a column and is loaded with the row, so a
    // login check can use it, but code that copies the struct into another type has to leave it
    // out itself.
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysUser")
                                     .REC_KEY(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex).defaultValue("'0'")
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Password).noJson()
                                     .REC_FIELD(S, LoginDate)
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

// No key is declared, so links are found and removed by UserId, RoleId or both, and a repeated
// pair counts as two rows.
const RecordDef& SysUserRole::Def() {
    using S = SysUserRole;
    static const RecordDef def =
        RecordBuilder<S>(TableName(), "SysUserRole").REC_FIELD(S, UserId).REC_FIELD(S, RoleId).build();
    return def;
}

}  // namespace corvex
