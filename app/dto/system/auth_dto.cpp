/*
 * Builds the record definitions for the login body and for the answer that describes a user
 * together with the roles.
 */
#include "app/dto/system/auth_dto.h"

namespace corvex {

const RecordDef& LoginRequest::Def() {
    using S = LoginRequest;
    static const RecordDef def = RecordBuilder<S>("", "LoginRequest")
                                     .REC_FIELD(S, Username)
                                     .REC_FIELD(S, Password)
                                     .REC_FIELD(S, Code)
                                     .REC_FIELD(S, Uuid)
                                     .build();
    return def;
}

const RecordDef& AuthUserInfoResponse::Def() {
    using S = AuthUserInfoResponse;
    // User is embedded rather than listed as a field, while Roles is a field of this record.
    static const RecordDef def =
        RecordBuilder<S>("", "AuthUserInfoResponse").REC_EMBED(S, User).REC_FIELD(S, Roles).build();
    return def;
}

}  // namespace corvex
