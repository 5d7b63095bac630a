/*
 * Maps the two logs, operations and logins, to separate tables of the same pattern: a numbered row
 * with a status and an indexed time.
 */
#include "app/model/system/sys_log.h"

namespace corvex {

const RecordDef& SysOperLog::Def() {
    using S = SysOperLog;
    // The default is SQL text, so the inner quotes belong to it: '0' is a string literal that fits
    // the text column, and it means success.
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysOperLog")
                                     .REC_KEY(S, OperId)
                                     .REC_FIELD(S, Title)
                                     .REC_FIELD(S, BusinessType)
                                     .REC_FIELD(S, OperName)
                                     .REC_FIELD(S, Status).defaultValue("'0'")
                                     .REC_FIELD(S, OperTime).index("idx_sys_oper_log_oper_time")
                                     .build();
    return def;
}

const RecordDef& SysLogininfor::Def() {
    using S = SysLogininfor;
    // LoginTime is indexed so that reading by time or clearing a period need not scan the whole
    // log.
    static const RecordDef def = RecordBuilder<S>(TableName(), "SysLogininfor")
                                     .REC_KEY(S, InfoId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, Status).defaultValue("'0'")
                                     .REC_FIELD(S, Msg)
                                     .REC_FIELD(S, LoginTime).index("idx_sys_logininfor_login_time")
                                     .build();
    return def;
}

}  // namespace corvex
