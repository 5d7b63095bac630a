/*
 * Registers the fields of the user records: the write record, the list, detail and export answers,
 * and the request bodies for editing users, their roles, passwords, status, profile and avatar.
 * Each Def() builds its table once, in a function-local static, and returns the same const object
 * on later calls. The marks in the chains matter as much as the fields: noJson() keeps a password
 * out of the JSON form of a stored record, while the request bodies register theirs without it
 * because the value has to arrive that way.
 */
#include "app/dto/system/user_dto.h"

namespace corvex {

const RecordDef& SaveUser::Def() {
    using S = SaveUser;
    // Password is part of the record so that it can be written to the table, but noJson() leaves
    // it out of the JSON form. A password that arrives in a request therefore has to be copied
    // over by code; reading a body straight into SaveUser would not fill it.
    static const RecordDef def = RecordBuilder<S>("", "SaveUser")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Password).noJson()
                                     .REC_FIELD(S, LoginDate)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, CreateBy)
                                     .REC_FIELD(S, UpdateBy)
                                     .REC_FIELD(S, Remark)
                                     .build();
    return def;
}

const RecordDef& UserListResponse::Def() {
    using S = UserListResponse;
    // Leaves out the Avatar, Password and Admin fields that UserDetailResponse has, so a list row
    // never carries a password, not even inside the program.
    static const RecordDef def = RecordBuilder<S>("", "UserListResponse")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, LoginDate)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, CreateTime)
                                     .build();
    return def;
}

const RecordDef& UserDetailResponse::Def() {
    using S = UserDetailResponse;
    // Two fields are marked in opposite ways. Password is read from the table but left out of the
    // JSON, so code can compare it without sending it; Admin goes out in the JSON but has no
    // column, so it must be set after the row is read. Swapping or dropping a mark would send the
    // password or make the table mapping expect an Admin column.
    static const RecordDef def = RecordBuilder<S>("", "UserDetailResponse")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Password).noJson()
                                     .REC_FIELD(S, LoginDate)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, CreateTime)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, Admin).notStored()
                                     .build();
    return def;
}

const RecordDef& UserListRequest::Def() {
    using S = UserListRequest;
    // Page goes in with REC_EMBED, as in the other paged requests, and the remaining fields sit
    // beside it. The login date is filtered by two separate fields, one for each end of the range.
    static const RecordDef def = RecordBuilder<S>("", "UserListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, LoginDateBegin)
                                     .REC_FIELD(S, LoginDateEnd)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, IsTemplate)
                                     .build();
    return def;
}

const RecordDef& RoleAuthUserAllocatedListRequest::Def() {
    using S = RoleAuthUserAllocatedListRequest;
    // Combines the paging with one RoleId and two user filters, a much narrower set than
    // UserListRequest offers; a filter on Status or Sex would have to be registered here first.
    static const RecordDef def = RecordBuilder<S>("", "RoleAuthUserAllocatedListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, RoleId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, Phonenumber)
                                     .build();
    return def;
}

const RecordDef& CreateUserRequest::Def() {
    using S = CreateUserRequest;
    // No UserId is registered, so the body cannot choose the id of the new user. Password has no
    // noJson() here, since the mark used in SaveUser would keep the submitted value from being
    // read. RoleIds has no counterpart in SaveUser, so the roles have to be handled apart from the
    // user row.
    static const RecordDef def = RecordBuilder<S>("", "CreateUserRequest")
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Password)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, RoleIds)
                                     .build();
    return def;
}

const RecordDef& UpdateUserRequest::Def() {
    using S = UpdateUserRequest;
    // Has the fields of CreateUserRequest plus the UserId of the user to change. The two chains
    // are separate, so a new editable field has to be added to both.
    static const RecordDef def = RecordBuilder<S>("", "UpdateUserRequest")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Password)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Remark)
                                     .REC_FIELD(S, RoleIds)
                                     .build();
    return def;
}

const RecordDef& ResetPwdBatchRequest::Def() {
    using S = ResetPwdBatchRequest;
    // One Password serves the whole batch named by Ids; the record has no place for a password per
    // user.
    static const RecordDef def =
        RecordBuilder<S>("", "ResetPwdBatchRequest").REC_FIELD(S, Ids).REC_FIELD(S, Password).build();
    return def;
}

const RecordDef& ChangeStatusRequest::Def() {
    using S = ChangeStatusRequest;
    // Carries nothing but the id and the new status, so a status switch cannot overwrite other
    // user fields with blanks, as a partly filled UpdateUserRequest might.
    static const RecordDef def =
        RecordBuilder<S>("", "ChangeStatusRequest").REC_FIELD(S, UserId).REC_FIELD(S, Status).build();
    return def;
}

const RecordDef& ResetPwdRequest::Def() {
    using S = ResetPwdRequest;
    // The single-user form of ResetPwdBatchRequest. It has no field for the old password, which is
    // what sets it apart from UpdatePwdRequest.
    static const RecordDef def =
        RecordBuilder<S>("", "ResetPwdRequest").REC_FIELD(S, UserId).REC_FIELD(S, Password).build();
    return def;
}

const RecordDef& AuthRoleRequest::Def() {
    using S = AuthRoleRequest;
    // Pairs one user with RoleIds, the reverse of the role member requests, which pair one role
    // with users.
    static const RecordDef def =
        RecordBuilder<S>("", "AuthRoleRequest").REC_FIELD(S, UserId).REC_FIELD(S, RoleIds).build();
    return def;
}

const RecordDef& UpdateProfileRequest::Def() {
    using S = UpdateProfileRequest;
    // Registers just four fields. UserId, UserName, Status and RoleIds are absent, so a body read
    // through this record cannot change them, and the user concerned has to be determined from
    // somewhere else. Adding one of them here would open it to profile edits.
    static const RecordDef def = RecordBuilder<S>("", "UpdateProfileRequest")
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Email)
                                     .REC_FIELD(S, Phonenumber)
                                     .REC_FIELD(S, Sex)
                                     .build();
    return def;
}

const RecordDef& UpdatePwdRequest::Def() {
    using S = UpdatePwdRequest;
    // Carries both the old and the new password, so the receiver can check the first before it
    // stores the second; the record itself compares nothing.
    static const RecordDef def = RecordBuilder<S>("", "UpdatePwdRequest")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, OldPassword)
                                     .REC_FIELD(S, NewPassword)
                                     .build();
    return def;
}

const RecordDef& UploadFileRequest::Def() {
    using S = UploadFileRequest;
    // The file name and its content travel as two fields of one record, so both are available
    // together once the body is read.
    static const RecordDef def =
        RecordBuilder<S>("", "UploadFileRequest").REC_FIELD(S, FileName).REC_FIELD(S, FileData).build();
    return def;
}

const RecordDef& UserIdRequest::Def() {
    using S = UserIdRequest;
    static const RecordDef def = RecordBuilder<S>("", "UserIdRequest").REC_FIELD(S, UserId).build();
    return def;
}

const RecordDef& AvatarPathRequest::Def() {
    using S = AvatarPathRequest;
    static const RecordDef def = RecordBuilder<S>("", "AvatarPathRequest").REC_FIELD(S, Path).build();
    return def;
}

const RecordDef& UserExportResponse::Def() {
    using S = UserExportResponse;
    // UserId is the one field without an excel() call; the other nine each get a Chinese heading
    // for the workbook. A field added without that call would have no heading of its own.
    // Password, Avatar and Admin are not part of the export row at all.
    static const RecordDef def = RecordBuilder<S>("", "UserExportResponse")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName).excel("用户账号", 15)
                                     .REC_FIELD(S, NickName).excel("用户昵称", 15)
                                     .REC_FIELD(S, Sex).excel("性别", 10)
                                     .REC_FIELD(S, Phonenumber).excel("手机号码", 18)
                                     .REC_FIELD(S, Email).excel("用户邮箱", 25)
                                     .REC_FIELD(S, Status).excel("账号状态", 14)
                                     .REC_FIELD(S, Remark).excel("备注", 32)
                                     .REC_FIELD(S, LoginDate).excel("最后登录时间", 22)
                                     .REC_FIELD(S, CreateTime).excel("创建时间", 22)
                                     .build();
    return def;
}

}  // namespace corvex
