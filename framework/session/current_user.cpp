/*
 * Keeps the logged-in user in one process-wide shared pointer, guarded by a reader-writer lock:
 * setting and clearing take it exclusively, the getters share it.
 */
#include "framework/session/current_user.h"

#include <mutex>
#include <shared_mutex>

namespace corvex {

namespace {
std::shared_mutex currentUserLock;
std::shared_ptr<const UserTokenResponse> currentUser;
}  // namespace

const RecordDef& UserTokenResponse::Def() {
    using S = UserTokenResponse;
    // Built on the first call and reused; C++ makes that initialization thread-safe.
    static const RecordDef def = RecordBuilder<S>("", "UserTokenResponse")
                                     .REC_FIELD(S, UserId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, NickName)
                                     .REC_FIELD(S, Password).noJson()
                                     .REC_FIELD(S, Status)
                                     .build();
    return def;
}

void SetCurrentUser(std::shared_ptr<const UserTokenResponse> user) {
    std::unique_lock lock(currentUserLock);
    currentUser = std::move(user);
}

void ClearCurrentUser() {
    std::unique_lock lock(currentUserLock);
    currentUser.reset();
}

// The returned pointer keeps its record alive after a logout or a new login. Take it once when
// several fields must belong to the same user, since separate getter calls may straddle a change.
std::shared_ptr<const UserTokenResponse> GetCurrentUser() {
    std::shared_lock lock(currentUserLock);
    return currentUser;
}

// 0 means nobody is logged in.
int64_t GetCurrentUserId() {
    std::shared_lock lock(currentUserLock);
    return currentUser ? currentUser->UserId : 0;
}

std::string GetCurrentUserName() {
    std::shared_lock lock(currentUserLock);
    return currentUser ? currentUser->UserName : "";
}

}  // namespace corvex
