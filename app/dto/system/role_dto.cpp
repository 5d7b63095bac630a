/*
 * Registers the fields of the role requests, answers and export rows, and of the three requests
 * that concern the members of a role. Each Def() builds its table on the first call and returns
 * the same const object from then on. Create and update carry the menu grants as an optional list
 * of numbers, while the member requests name users by a single id or by text. SaveRole declares no
 * Def(), so it has no table here.
 */
#include "app/dto/system/role_dto.h"

namespace corvex {

const RecordDef& RoleListRequest::Def() {
    using S = RoleListRequest;
    // The creation-time bounds are plain strings, so a bound that was not given is an empty
    // string, as with the other text filters.
    static const RecordDef def = RecordBuilder<S>("", "RoleListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, CreateTimeBegin)
                                     .REC_FIELD(S, CreateTimeEnd)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, IsTemplate)
                                     .build();
    return def;
}

const RecordDef& RoleListResponse::Def() {
    using S = RoleListResponse;
    // Flag has no column behind it, so notStored() keeps it out of the table mapping; it stays
    // false unless code sets it on the record.
    static const RecordDef def = RecordBuilder<S>("", "RoleListResponse")
                                     .REC_FIELD(S, RoleId)
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, RoleSort)
                                     .REC_FIELD(S, MenuCheckStrictly)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, CreateTime)
                                     .REC_FIELD(S, Flag).notStored()
                                     .build();
    return def;
}

const RecordDef& RoleDetailResponse::Def() {
    using S = RoleDetailResponse;
    static const RecordDef def = RecordBuilder<S>("", "RoleDetailResponse")
                                     .REC_FIELD(S, RoleId)
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, RoleSort)
                                     .REC_FIELD(S, MenuCheckStrictly)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .build();
    return def;
}

const RecordDef& RoleExportResponse::Def() {
    using S = RoleExportResponse;
    // MenuCheckStrictly is left out of the export, and CreateTime is text rather than the Datetime
    // of RoleListResponse, so the time must be formatted before the row is filled.
    static const RecordDef def = RecordBuilder<S>("", "RoleExportResponse")
                                     .REC_FIELD(S, RoleId).excel("角色编号", 10)
                                     .REC_FIELD(S, RoleName).excel("角色名称", 15)
                                     .REC_FIELD(S, RoleSort).excel("显示顺序", 12)
                                     .REC_FIELD(S, Status).excel("角色状态", 14)
                                     .REC_FIELD(S, Remark).excel("备注信息", 32)
                                     .REC_FIELD(S, CreateTime).excel("创建时间", 22)
                                     .build();
    return def;
}

const RecordDef& CreateRoleRequest::Def() {
    using S = CreateRoleRequest;
    // No RoleId is registered, so this body cannot choose one. MenuIds is optional, which keeps an
    // absent list distinct from an empty one.
    static const RecordDef def = RecordBuilder<S>("", "CreateRoleRequest")
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, RoleSort)
                                     .REC_FIELD(S, MenuCheckStrictly)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, MenuIds)
                                     .build();
    return def;
}

const RecordDef& UpdateRoleRequest::Def() {
    using S = UpdateRoleRequest;
    // Adds RoleId to the fields of CreateRoleRequest. For MenuIds, a body without the list leaves
    // the optional empty, [] gives an engaged list of zero ids, and [4,7] one of two. Code must
    // therefore test the optional itself before looking at the size, or it would confuse keeping
    // the grants with clearing them.
    static const RecordDef def = RecordBuilder<S>("", "UpdateRoleRequest")
                                     .REC_FIELD(S, RoleId)
                                     .REC_FIELD(S, RoleName)
                                     .REC_FIELD(S, RoleSort)
                                     .REC_FIELD(S, MenuCheckStrictly)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, MenuIds)
                                     .build();
    return def;
}

const RecordDef& RoleAuthUserSelectAllRequest::Def() {
    using S = RoleAuthUserSelectAllRequest;
    // UserIds is one string, such as "5,8,13" for three users, so the receiver has to split it and
    // convert each part.
    static const RecordDef def =
        RecordBuilder<S>("", "RoleAuthUserSelectAllRequest").REC_FIELD(S, RoleId).REC_FIELD(S, UserIds).build();
    return def;
}

const RecordDef& RoleAuthUserCancelRequest::Def() {
    using S = RoleAuthUserCancelRequest;
    // UserId is a single int64_t here, so no splitting is needed, unlike in the two bulk requests.
    static const RecordDef def =
        RecordBuilder<S>("", "RoleAuthUserCancelRequest").REC_FIELD(S, RoleId).REC_FIELD(S, UserId).build();
    return def;
}

const RecordDef& RoleAuthUserCancelAllRequest::Def() {
    using S = RoleAuthUserCancelAllRequest;
    // UserIds is a string as in RoleAuthUserSelectAllRequest, not a list of numbers like MenuIds.
    static const RecordDef def =
        RecordBuilder<S>("", "RoleAuthUserCancelAllRequest").REC_FIELD(S, RoleId).REC_FIELD(S, UserIds).build();
    return def;
}

}  // namespace corvex
