#pragma once
// The one logged-in user, held in memory; there is no token and no stored login.
#include <memory>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

struct UserTokenResponse {
    int64_t UserId = 0;
    std::string UserName;
    std::string NickName;
    std::string Password;  // the hash; never written to JSON
    std::string Status;

    static const RecordDef& Def();
};

// The stored record is never changed: login stores a new one, logout drops it.
void SetCurrentUser(std::shared_ptr<const UserTokenResponse> user);
void ClearCurrentUser();
std::shared_ptr<const UserTokenResponse> GetCurrentUser();
int64_t GetCurrentUserId();
std::string GetCurrentUserName();

}  // namespace corvex
