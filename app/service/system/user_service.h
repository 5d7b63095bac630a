#pragma once
// Every read and write of accounts and of the user–role links. The service
// holds no permission or uniqueness logic: the routes check names and user 1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/dto/system/user_dto.h"
#include "framework/dal/database.h"
#include "framework/result/result.h"
#include "framework/session/current_user.h"

namespace corvex {

// One page of users and the number of filtered rows before paging.
struct UserPage {
    std::vector<UserListResponse> rows;
    int64_t total = 0;
};

// The avatar folder below the application folder, and the stored reference form.
inline constexpr const char* kAvatarFolder = "upFiles/avatar";
inline constexpr const char* kAvatarRefPrefix = "/upFiles/avatar/";
// An account name as it may stand in a file name: path separators become "_".
std::string AvatarNamePrefix(const std::string& userName);

// A write of an account refused because another account holds its name.
struct UserWriteOutcome {
    bool nameTaken = false;  // nothing was written
    Status status;
};

class UserService {
public:
    explicit UserService(DB db) : DB_(std::move(db)) {}

    Result<UserPage> GetUserList(const UserListRequest& req, bool isPage);
    // One transaction; the first failing insert rolls all back.
    Result<int64_t> BatchImportUsers(const std::vector<SaveUser>& users);
    // One transaction: the accounts among names that are stored already are
    // read once and handed to check, which gives the users to insert (none:
    // nothing is written). The count inserted.
    using ImportCheck = std::function<std::vector<SaveUser>(const std::unordered_set<std::string>& stored)>;
    Result<int64_t> ImportUsers(const std::vector<std::string>& names, const ImportCheck& check);
    // The name check and the insert in one transaction. The new account holds
    // exactly the given roles, each once.
    UserWriteOutcome CreateUser(SaveUser user, const std::vector<int64_t>& roleIds);
    // As UpdateUser, refusing in the same transaction a changed name that
    // another account holds.
    UserWriteOutcome EditUser(SaveUser user, const std::optional<std::vector<int64_t>>& roleIds);
    // A missing account is refused ("用户不存在") and nothing changes. roleIds
    // absent: the links stay; given (even empty): they are replaced.
    Status UpdateUser(SaveUser user, const std::optional<std::vector<int64_t>>& roleIds = std::nullopt);
    // Writes only the avatar column; the account name is not touched.
    Status UpdateUserAvatar(int64_t userId, const std::string& avatar);
    Status CleanUserAvatar(int64_t userId);
    // The names of the reset users in id order; an unknown id rolls all back.
    Result<std::vector<std::string>> BatchResetPwd(const std::vector<int64_t>& ids, const std::string& hash,
                                                   const std::string& updateBy);
    Result<std::vector<std::string>> GetUserAvatars(const std::vector<int64_t>& ids);
    Result<std::vector<std::string>> GetUserNames(const std::vector<int64_t>& ids);
    Status DeleteUser(const std::vector<int64_t>& ids);
    // Removes the stored picture files of deleted accounts; only references
    // inside the avatar folder are touched. Call after the delete committed.
    static void RemoveAvatarFiles(const std::vector<std::string>& refs);
    // A missing account is refused ("用户不存在") and nothing changes.
    Status AddAuthRole(int64_t userId, const std::vector<int64_t>& roleIds);

    // These three read the shared handle as it is at the call and never fail:
    // a missing user (or a failed read) gives the zero record, or false.
    static Result<UserDetailResponse> GetUserByUserId(int64_t userId);
    static Result<UserTokenResponse> GetUserByUsername(const std::string& userName);
    static Result<bool> UserHasPerms(int64_t userId, const std::vector<std::string>& perms);
    static Result<bool> UserHasPerms(int64_t userId, const std::string& perm) {
        return UserHasPerms(userId, std::vector<std::string>{perm});
    }
    // Whether an enabled role of the user grants an enabled menu whose
    // component is one of the given view keys.
    static Result<bool> UserHasMenus(int64_t userId, const std::vector<std::string>& components);

    Result<UserPage> GetUserListByRoleId(const RoleAuthUserAllocatedListRequest& req, bool allocated);

    DB DB_;
};

}  // namespace corvex
