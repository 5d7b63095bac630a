/*
 * Runs account queries and writes against sys_user, keeping the role links in sys_user_role and
 * the avatar files on disk in step with them. Writes that touch several rows run in a transaction
 * whose lambda returns a Status, and a failed one rolls the rows back. A file rename is outside
 * the database's reach, so CreateUser and UpdateUser record it in an AvatarRename and undo it when
 * their transaction fails. EditUser checks the name and then hands over to UpdateUser. The static
 * lookups and menu checks take the shared handle at call time instead of DB_.
 */
#include "app/service/system/user_service.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/model/system/sys_user.h"
#include "app/service/system/parse_ids.h"
#include "common/utils/stored_files.h"
#include "config/config.h"
#include "framework/dal/stored_values.h"

namespace corvex {

namespace {

// Columns carry the table name because GetUserListByRoleId joins sys_user_role, which has a
// user_id of its own; a bare user_id would be ambiguous there. Both list queries share this text,
// so their rows fill the same response type.
const char* const kListColumns =
    "sys_user.user_id, sys_user.user_name, sys_user.nick_name, sys_user.email, sys_user.phonenumber, "
    "sys_user.sex, sys_user.login_date, sys_user.status, sys_user.remark, sys_user.create_time";

// A string shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The text after the last "/" or "\"; "." and ".." name no file.
std::string lastElement(const std::string& ref) {
    // With "/upFiles/avatar/a.png" the cut falls on the last slash and "a.png" remains. A
    // reference ending in a separator gives an empty name, which renameAvatar takes as nothing to
    // rename.
    size_t cut = ref.find_last_of("/\\");
    std::string name = cut == std::string::npos ? ref : ref.substr(cut + 1);
    if (name == "." || name == "..") return "";
    return name;
}

// A rename done for a transaction, undone when the transaction does not commit.
struct AvatarRename {
    std::string from, to;
    bool done = false;
    void undo() {
        // Set only after a rename succeeded, so undo can be called on any failure, even one that
        // came before the file was touched. Clearing it afterwards makes a second call do nothing.
        if (!done) return;
        Status back = RenameStoredFile(ExeDir(), kAvatarFolder, to, from);
        if (!back) std::fprintf(stderr, "Failed to restore avatar file: %s\n", back.message().c_str());
        done = false;
    }
};

// Moves the uploaded picture to userName + "_" + file name and rewrites the
// reference; a failed rename keeps the reference as sent.
void renameAvatar(SaveUser& user, bool skipWhenPrefixed, AvatarRename& rename) {
    // References outside the avatar folder are left as they are. For user "li/wei" and
    // "/upFiles/avatar/a.png", the prefix is "li_wei_", the file becomes "li_wei_a.png" and the
    // reference "/upFiles/avatar/li_wei_a.png".
    if (!startsWith(user.Avatar, kAvatarRefPrefix)) return;
    std::string file = lastElement(user.Avatar);
    if (file.empty()) return;
    std::string prefix = AvatarNamePrefix(user.UserName) + "_";
    // An update may send back the reference already stored. Without this test each save would add
    // the prefix again, turning "li_a.png" into "li_li_a.png".
    if (skipWhenPrefixed && startsWith(file, prefix)) return;
    std::string target = prefix + file;
    if (Status moved = RenameStoredFile(ExeDir(), kAvatarFolder, file, target); !moved) {
        std::fprintf(stderr, "Failed to rename avatar file: %s\n", moved.message().c_str());
        return;
    }
    // Recorded only once the file has moved, so the caller's undo knows both names. The caller
    // must store user.Avatar after this point to get the new reference.
    rename = AvatarRename{file, target, true};
    user.Avatar = std::string(kAvatarRefPrefix) + target;
}

// The links of one account, replacing what it held; each role once.
Status replaceLinks(Database& tx, int64_t userId, const std::vector<int64_t>& roleIds) {
    // The old links go first, so an empty role list leaves the account with none. Call this inside
    // a transaction: if a later insert fails, the rollback brings the deleted links back.
    if (auto r = tx.Delete<SysUserRole>("user_id = ?", {userId}); !r) return r.status();
    for (int64_t roleId : distinctIds(roleIds)) {
        SysUserRole link{userId, roleId};
        if (Status st = tx.Insert(link); !st) return st;
    }
    return {};
}

// False has two meanings: with failed still ok the account is missing, otherwise the count itself
// failed and failed holds the reason. Callers look at failed before choosing their message.
bool userExists(Database& tx, int64_t userId, Status& failed) {
    auto n = tx.Count<SysUser>("user_id = ?", {userId});
    if (!n) failed = n.status();
    return n.ok() && *n > 0;
}

// The account holding the name (the newest when several), 0 for none.
Result<int64_t> holderOf(Database& tx, const std::string& name) {
    return tx.QueryInt("SELECT user_id FROM sys_user WHERE user_name = ? ORDER BY user_id DESC LIMIT 1", {name});
}

}  // namespace

std::string AvatarNamePrefix(const std::string& userName) {
    std::string out = userName;
    for (char& c : out)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return out;
}

Result<UserPage> UserService::GetUserList(const UserListRequest& req, bool isPage) {
    // The always-true condition lets each filter below append its own " AND ..." without knowing
    // whether it is the first. Each placeholder is added together with its argument, because the
    // two are matched by position.
    std::string where = " WHERE 1 = 1";
    SqlArgs args;
    if (!req.UserName.empty()) { where += " AND sys_user.user_name LIKE ?"; args.push_back("%" + req.UserName + "%"); }
    if (!req.NickName.empty()) { where += " AND sys_user.nick_name LIKE ?"; args.push_back("%" + req.NickName + "%"); }
    if (!req.Phonenumber.empty()) {
        where += " AND sys_user.phonenumber LIKE ?";
        args.push_back("%" + req.Phonenumber + "%");
    }
    if (!req.Sex.empty()) { where += " AND sys_user.sex = ?"; args.push_back(req.Sex); }
    if (!req.Status.empty()) { where += " AND sys_user.status = ?"; args.push_back(req.Status); }
    // The range applies only when both ends are given. A ten-character end is a day without a
    // time, so the last second of that day is added; otherwise logins later on the end day would
    // compare as greater and drop out.
    if (!req.LoginDateBegin.empty() && !req.LoginDateEnd.empty()) {
        std::string end = req.LoginDateEnd;
        if (end.size() == 10) end += " 23:59:59";
        where += " AND sys_user.login_date BETWEEN ? AND ?";
        args.push_back(req.LoginDateBegin);
        args.push_back(end);
    }

    UserPage page;
    std::string sql = std::string("SELECT ") + kListColumns + " FROM sys_user";
    bool wholeSet = req.Selections.empty() || req.Selections == "all";
    std::vector<int64_t> ids = wholeSet ? std::vector<int64_t>{} : parseIds(req.Selections);
    // The count runs before the paging arguments are appended, as its SQL has no placeholders for
    // them. For a list of selected ids no count is made and total stays 0.
    if (wholeSet) {
        auto total = DB_->QueryInt("SELECT COUNT(*) FROM sys_user" + where, args);
        if (!total) return total.error();
        page.total = *total;
    } else if (!ids.empty()) {
        where += " AND sys_user.user_id IN ?";
        args.push_back(ids);
    }
    sql += where + " ORDER BY sys_user.user_id ASC";
    if (wholeSet && isPage) {
        // Page 3 of size 10 gives offset 20, and page 0 would give -10, which is raised to 0. A
        // negative size becomes 0 and yields no rows, whereas SQLite reads a negative LIMIT as no
        // limit.
        int64_t size = std::max<int64_t>(req.Page.PageSize, 0);
        int64_t offset = std::max<int64_t>((req.Page.PageNum - 1) * size, 0);
        sql += " LIMIT ? OFFSET ?";
        args.push_back(size);
        args.push_back(offset);
    }
    auto rows = DB_->Select<UserListResponse>(sql, args);
    if (!rows) return rows.error();
    page.rows = std::move(*rows);
    return page;
}

Result<int64_t> UserService::BatchImportUsers(const std::vector<SaveUser>& users) {
    int64_t count = 0;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        for (const auto& u : users) {
            SysUser row;
            row.UserName = u.UserName;
            row.NickName = u.NickName;
            row.Email = u.Email;
            row.Phonenumber = u.Phonenumber;
            row.Sex = u.Sex;
            row.Password = u.Password;
            row.Status = u.Status;
            row.CreateBy = u.CreateBy;
            row.Remark = u.Remark;
            if (Status s = tx.Insert(row); !s) return s;
            // Counts inserts made so far, but is returned only after the commit. If the second of
            // three users fails, it stands at 1 and the caller gets the error instead.
            ++count;
        }
        return {};
    });
    if (!st) return st.error();
    return count;
}

Result<int64_t> UserService::ImportUsers(const std::vector<std::string>& names, const ImportCheck& check) {
    int64_t count = 0;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        auto stored = StoredValues(tx, "sys_user", "user_name", names);
        if (!stored) return stored.status();
        std::vector<SaveUser> users = check(*stored);
        // When check leaves nobody to insert, the transaction ends successfully and the result is
        // 0, not an error.
        if (users.empty()) return {};
        auto inserted = BatchImportUsers(users);
        if (!inserted) return inserted.status();
        count = *inserted;
        return {};
    });
    if (!st) return st.error();
    return count;
}

UserWriteOutcome UserService::CreateUser(SaveUser user, const std::vector<int64_t>& roleIds) {
    UserWriteOutcome out;
    AvatarRename rename;
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        auto holder = holderOf(tx, user.UserName);
        if (!holder) return holder.status();
        if (*holder > 0) {
            // A taken name ends the transaction with an ok status, so callers must look at
            // nameTaken before reading status as success. The check precedes the avatar rename, so
            // a refusal leaves the uploaded file under its old name.
            out.nameTaken = true;
            return {};
        }
        renameAvatar(user, false, rename);
        SysUser row;
        row.UserName = user.UserName;
        row.NickName = user.NickName;
        row.Email = user.Email;
        row.Phonenumber = user.Phonenumber;
        row.Sex = user.Sex;
        row.Avatar = user.Avatar;
        row.Password = user.Password;
        row.LoginDate = user.LoginDate;
        row.Status = user.Status;
        row.CreateBy = user.CreateBy;
        row.Remark = user.Remark;
        if (Status s = tx.Insert(row); !s) return s;
        // Links left behind for this id before it was given out go.
        return replaceLinks(tx, row.UserId, roleIds);
    });
    if (!out.status) rename.undo();
    return out;
}

UserWriteOutcome UserService::EditUser(SaveUser user, const std::optional<std::vector<int64_t>>& roleIds) {
    UserWriteOutcome out;
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        auto stored = tx.FindByKey<SysUser>(user.UserId);
        if (!stored) return stored.IsNotFound() ? Status(Error("用户不存在")) : stored.status();
        // An unchanged name skips the lookup. For a changed one, account 7 asking for a name held
        // by account 9 is refused before UpdateUser touches the avatar file or the row.
        if (stored->UserName != user.UserName) {
            auto holder = holderOf(tx, user.UserName);
            if (!holder) return holder.status();
            if (*holder > 0 && *holder != user.UserId) {
                out.nameTaken = true;
                return {};
            }
        }
        return UpdateUser(user, roleIds);
    });
    return out;
}

Status UserService::UpdateUser(SaveUser user, const std::optional<std::vector<int64_t>>& roleIds) {
    AvatarRename rename;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        Status failed;
        if (!userExists(tx, user.UserId, failed)) return failed.ok() ? Status(Error("用户不存在")) : failed;
        // Must come before the columns are gathered, so that the avatar column receives the
        // renamed reference.
        renameAvatar(user, true, rename);
        ColumnMap cols;
        // An empty field means "leave as it is", so this method cannot blank a column;
        // CleanUserAvatar exists for emptying the avatar.
        auto put = [&](const char* column, const std::string& v) {
            if (!v.empty()) cols.emplace_back(column, v);
        };
        put("user_name", user.UserName);
        put("nick_name", user.NickName);
        put("email", user.Email);
        put("phonenumber", user.Phonenumber);
        put("sex", user.Sex);
        put("avatar", user.Avatar);
        put("password", user.Password);
        put("status", user.Status);
        put("update_by", user.UpdateBy);
        put("remark", user.Remark);
        if (cols.empty()) return {};
        if (auto r = tx.Update<SysUser>(cols, "user_id = ?", {user.UserId}); !r) return r.status();
        if (!roleIds) return {};
        return replaceLinks(tx, user.UserId, *roleIds);
    });
    if (!st) rename.undo();
    return st;
}

// Stores the reference as given, without renaming a file. Only a failed update is reported;
// nothing here checks that the id matched a row.
Status UserService::UpdateUserAvatar(int64_t userId, const std::string& avatar) {
    auto r = DB_->Update<SysUser>({{"avatar", avatar}}, "user_id = ?", {userId});
    return r ? Status() : r.status();
}

Status UserService::CleanUserAvatar(int64_t userId) {
    auto r = DB_->Update<SysUser>({{"avatar", std::string()}}, "user_id = ?", {userId});
    return r ? Status() : r.status();
}

Result<std::vector<std::string>> UserService::BatchResetPwd(const std::vector<int64_t>& ids, const std::string& hash,
                                                            const std::string& updateBy) {
    std::vector<std::string> names;
    Status st = DB_->Transaction([&](Database& tx) -> Status {
        for (int64_t id : ids) {
            auto user = tx.FindByKey<SysUser>(id);
            if (!user) return user.status();
            // Names are gathered in the order of ids, and an id given twice yields its name twice.
            // They are handed out only if the whole transaction commits.
            names.push_back(user->UserName);
            auto r = tx.Update<SysUser>({{"password", hash}, {"update_by", updateBy}, {"update_time", Timestamp::Now()}},
                                        "user_id = ?", {id});
            if (!r) return r.status();
        }
        return {};
    });
    if (!st) return st.error();
    return names;
}

// Read the references before DeleteUser, since they vanish with the rows, and pass them to
// RemoveAvatarFiles afterwards. Unknown ids are simply absent and accounts without a picture give
// an empty string, so do not pair the results with ids by position.
Result<std::vector<std::string>> UserService::GetUserAvatars(const std::vector<int64_t>& ids) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    auto rows = DB_->Find<SysUser>(Query("user_id IN ?", {ids}));
    if (!rows) return rows.error();
    for (const auto& u : *rows) out.push_back(u.Avatar);
    return out;
}

Result<std::vector<std::string>> UserService::GetUserNames(const std::vector<int64_t>& ids) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    auto rows = DB_->Find<SysUser>(Query("user_id IN ?", {ids}));
    if (!rows) return rows.error();
    for (const auto& u : *rows) out.push_back(u.UserName);
    return out;
}

Status UserService::DeleteUser(const std::vector<int64_t>& ids) {
    // Accounts and links go in one transaction, so a failure of the second delete also restores
    // the accounts.
    return DB_->Transaction([&](Database& tx) -> Status {
        if (auto r = tx.Delete<SysUser>("user_id IN ?", {ids}); !r) return r.status();
        if (auto r = tx.Delete<SysUserRole>("user_id IN ?", {ids}); !r) return r.status();
        return {};
    });
}

void UserService::RemoveAvatarFiles(const std::vector<std::string>& refs) {
    for (const auto& ref : refs)
        // A missing or busy file never stops the delete.
        if (startsWith(ref, kAvatarRefPrefix)) RemoveStoredFile(ExeDir(), kAvatarFolder, ref).ok();
}

Status UserService::AddAuthRole(int64_t userId, const std::vector<int64_t>& roleIds) {
    return DB_->Transaction([&](Database& tx) -> Status {
        Status failed;
        if (!userExists(tx, userId, failed)) return failed.ok() ? Status(Error("用户不存在")) : failed;
        return replaceLinks(tx, userId, roleIds);
    });
}

Result<UserDetailResponse> UserService::GetUserByUserId(int64_t userId) {
    // A restore can replace the database handle, so it is fetched on each call and not kept.
    DB db = SharedDB();
    if (!db) return UserDetailResponse{};
    auto rows = db->Select<UserDetailResponse>(
        "SELECT user_id, user_name, nick_name, email, phonenumber, sex, avatar, password, login_date, status, "
        "create_time, remark FROM sys_user WHERE user_id = ? LIMIT 1",
        {userId});
    if (!rows || rows->empty()) return UserDetailResponse{};
    return std::move(rows->front());
}

Result<UserTokenResponse> UserService::GetUserByUsername(const std::string& userName) {
    DB db = SharedDB();
    if (!db) return UserTokenResponse{};
    auto rows = db->Select<UserTokenResponse>(
        "SELECT sys_user.user_id, sys_user.user_name, sys_user.nick_name, sys_user.password, sys_user.status "
        "FROM sys_user WHERE sys_user.user_name = ? ORDER BY sys_user.user_id DESC LIMIT 1",
        {userName});
    if (!rows || rows->empty()) return UserTokenResponse{};
    return std::move(rows->front());
}

namespace {
// Whether an enabled role of the user grants an enabled menu whose column
// holds one of the values; a failed count grants nothing.
bool grantsMenu(int64_t userId, const char* column, const std::vector<std::string>& values) {
    DB db = SharedDB();
    if (!db || values.empty()) return false;
    auto n = db->QueryInt(
        std::string("SELECT COUNT(*) FROM sys_user_role "
                    "JOIN sys_role ON sys_user_role.role_id = sys_role.role_id AND sys_role.status = ? "
                    "JOIN sys_role_menu ON sys_role_menu.role_id = sys_role.role_id "
                    "JOIN sys_menu ON sys_menu.menu_id = sys_role_menu.menu_id AND sys_menu.status = ? "
                    "WHERE sys_user_role.user_id = ? AND sys_menu.") +
            column + " IN ?",
        {"0", "0", userId, values});
    return n.ok() && *n > 0;
}
}  // namespace

// One matching permission is enough; the list is not a set that must be held in full.
Result<bool> UserService::UserHasPerms(int64_t userId, const std::vector<std::string>& perms) {
    return grantsMenu(userId, "perms", perms);
}

Result<bool> UserService::UserHasMenus(int64_t userId, const std::vector<std::string>& components) {
    return grantsMenu(userId, "component", components);
}

Result<UserPage> UserService::GetUserListByRoleId(const RoleAuthUserAllocatedListRequest& req, bool allocated) {
    std::string from;
    SqlArgs args;
    if (allocated) {
        from = " FROM sys_user JOIN sys_user_role ON sys_user_role.user_id = sys_user.user_id"
               " WHERE sys_user_role.role_id = ?";
        args.push_back(req.RoleId);
    } else {
        // The left join keeps accounts without a link and gives them a NULL sys_user_role.user_id,
        // so this branch lists those that hold no role at all.
        from = " FROM sys_user LEFT JOIN sys_user_role ON sys_user_role.user_id = sys_user.user_id"
               " WHERE sys_user_role.user_id IS NULL";
    }
    if (!req.UserName.empty()) { from += " AND sys_user.user_name LIKE ?"; args.push_back("%" + req.UserName + "%"); }
    if (!req.Phonenumber.empty()) {
        from += " AND sys_user.phonenumber LIKE ?";
        args.push_back("%" + req.Phonenumber + "%");
    }
    UserPage page;
    // The filters are complete here but the page size and offset are not yet in args, so the same
    // arguments serve the count first and the page query after.
    auto total = DB_->QueryInt("SELECT COUNT(*)" + from, args);
    if (!total) return total.error();
    page.total = *total;
    int64_t size = std::max<int64_t>(req.Page.PageSize, 0);
    int64_t offset = std::max<int64_t>((req.Page.PageNum - 1) * size, 0);
    args.push_back(size);
    args.push_back(offset);
    auto rows = DB_->Select<UserListResponse>(std::string("SELECT ") + kListColumns + from + " LIMIT ? OFFSET ?", args);
    if (!rows) return rows.error();
    page.rows = std::move(*rows);
    return page;
}

}  // namespace corvex
